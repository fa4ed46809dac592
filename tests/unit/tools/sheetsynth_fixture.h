#pragma once
// Shared by the synthesiser's tests: a small rendered form, and a check that the marks the truth
// file counts on are really in the pixels where a page-to-image mapping says they are.

#include "sheet_generator.h"

#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sheetsynth_test {

inline sheetsynth::BlankForm renderTestForm(const forms::FormDefinition& definition) {
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "sheetsynth_test";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    return sheetsynth::renderBlankForm(*forms::computeFormLayout(definition).layout);
}

// The small two-section form most tests use.
inline forms::FormDefinition testFormDefinition() {
    return {"t-24", "Deneme", forms::FormFamily::kttFiducial, 24, 5, {{"Türkçe", 12}, {"Matematik", 12}}};
}

// Page millimetres to image pixels; none where the point is off the page.
using Locate = std::function<std::optional<cv::Point2d>(double u, double v)>;

inline cv::Mat greyOf(const cv::Mat& image) {
    if (image.channels() == 1)
        return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Through the truth's four paper corners: right for every flat page.
inline Locate cornerLocator(const sheetsynth::GeneratedSheet& sheet) {
    std::vector<cv::Point2f> page = {{0, 0}, {210, 0}, {210, 297}, {0, 297}}, image;
    for (const auto& p : sheet.truth["paperCorners"])
        image.emplace_back(float(p[0].get<double>() * sheet.image.cols), float(p[1].get<double>() * sheet.image.rows));
    const cv::Mat h = cv::getPerspectiveTransform(page, image);
    return [h](double u, double v) -> std::optional<cv::Point2d> {
        std::vector<cv::Point2f> in = {cv::Point2f(float(u), float(v))}, out;
        cv::perspectiveTransform(in, out, h);
        return cv::Point2d(out[0]);
    };
}

// Mean grey level inside a bubble.
inline double bubbleMean(const cv::Mat& grey, const Locate& locate, const forms::Bubble& b) {
    double sum = 0;
    int n = 0;
    for (int i = 0; i <= 24; ++i) {
        const double u = i < 24 ? b.x + 0.6 * b.r * std::cos(i * CV_PI / 12) : b.x;
        const double v = i < 24 ? b.y + 0.6 * b.r * std::sin(i * CV_PI / 12) : b.y;
        const auto p = locate(u, v);
        if (p && p->x >= 0 && p->y >= 0 && p->x < grey.cols - 1 && p->y < grey.rows - 1) {
            sum += grey.at<uchar>(cvRound(p->y), cvRound(p->x));
            ++n;
        }
    }
    return n ? sum / n : 255;
}

// Every clearly answered question of `situations` whose bubbles are all in the frame: its chosen
// bubble is much darker than the other bubbles of its row. Returns how many were checked.
inline int checkMarksAgainstPixels(const sheetsynth::GeneratedSheet& sheet, const forms::FormLayout& layout,
                                   const std::set<std::string>& situations, const Locate& locate) {
    const cv::Mat grey = greyOf(sheet.image);
    const cv::Rect inside(0, 0, grey.cols, grey.rows);
    int checked = 0;
    for (const auto& a : sheet.truth["answers"]) {
        if (!situations.count(a["situation"].get<std::string>()))
            continue;
        const auto& q = layout.questions[a["question"].get<int>() - 1];
        bool visible = true;
        for (const auto& b : q.bubbles) {
            const auto p = locate(b.x, b.y);
            visible = visible && p && inside.contains(cv::Point(*p));
        }
        if (!visible)
            continue;
        const int chosen = a["choice"];
        double darkestOther = 255;
        for (int c = 0; c < int(q.bubbles.size()); ++c)
            if (c != chosen)
                darkestOther = std::min(darkestOther, bubbleMean(grey, locate, q.bubbles[c]));
        EXPECT_LT(bubbleMean(grey, locate, q.bubbles[chosen]) + 25, darkestOther) << "question " << a["question"];
        ++checked;
    }
    return checked;
}

} // namespace sheetsynth_test
