#pragma once

#include "form_renderer.h"
#include "forms/form_layout.h"

#include <QGuiApplication>
#include <QImage>
#include <opencv2/core.hpp>
#include <string>

// The form renderer draws text, and Qt's fonts need an application: one offscreen application per test
// program, made the first time a test asks for it.
inline void ensureGuiAppForFonts() {
    if (QGuiApplication::instance()) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "bubblescope_test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// Our printed form for `qrText` at `dpi`, grey and unfilled; empty where the text names no form.
inline cv::Mat renderedBlankForm(const std::string& qrText, double dpi) {
    ensureGuiAppForFonts();
    const auto definition = forms::definitionFromQrText(qrText);
    const auto layout = definition ? forms::computeFormLayout(*definition).layout : std::nullopt;
    if (!layout) {
        return {};
    }
    const QImage image = forms::renderFormImage(*layout, dpi).convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat grey(image.height(), image.width(), CV_8UC1, const_cast<uchar*>(image.constBits()),
                       static_cast<std::size_t>(image.bytesPerLine()));
    return grey.clone();
}
