#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace velumo::tools {

struct ScreenshotOptions {
    QString file;
    QSize size{1360, 840};
    bool dark = false;
    int section = 0;
};

// FILE [--size WxH] [--theme light|dark] [--section N]. On a bad argument returns nothing and puts a
// Turkish explanation into `error`.
std::optional<ScreenshotOptions> parseScreenshotOptions(const QStringList& args, QString* error);

} // namespace velumo::tools
