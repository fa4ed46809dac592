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
    // A screen or sheet to open over the shell before the picture is taken (see screenshot_openers.h).
    QString open;
    // An image for the screens that show one (e.g. the single-image screen).
    QString image;
    // A folder whose sheets are read with the real scanner into the store before anything opens
    // (or, for a screen that scans a folder itself, the folder it scans).
    QString folder;
    // Read the image too, not only detect its paper.
    bool read = false;
    // 0-based index of a result in the store, for the screens that show one result.
    int index = 0;
    // A tab or view of the opened screen, by the name that screen gives it.
    QString tab;
};

// FILE [--size WxH] [--theme light|dark] [--section N] [--open NAME] [--image PATH] [--folder DIR]
// [--read] [--index N] [--tab NAME]. On a bad argument returns nothing and puts a Turkish explanation
// into `error`.
std::optional<ScreenshotOptions> parseScreenshotOptions(const QStringList& args, QString* error);

} // namespace velumo::tools
