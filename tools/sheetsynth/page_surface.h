#pragma once
// A sheet of paper that does not lie flat: bowed or curled as a sheet lifted from a pile lies,
// and crumpled into creases. The bow keeps the paper's length (paper bends, it does not
// stretch), so a bowed page looks shorter across its bow, as a real one does.

#include <opencv2/core.hpp>
#include <vector>

namespace sheetsynth {

// One crease of a crumpled sheet: a ridge (or a valley, for a negative height) along a segment
// of the flat page, falling off linearly to nothing `widthMm` away from it.
struct Crease {
    cv::Point2d from, to; // mm on the flat page
    double widthMm = 20;
    double heightMm = 1;
};

struct PageShape {
    double bowMm = 0;      // greatest lift off a flat plane; negative: the middle sags, the edges rise
    bool bowAlongX = true; // the lift varies along the page's x axis (its printed rows curve)
    bool curl = false;     // one edge lifted rather than a bow across the page
    bool curlAtFar = true; // the curled edge is the far one (x or y = its full length)
    std::vector<Crease> creases;
};

class PageSurface {
public:
    PageSurface(cv::Size2d pageMm, const PageShape& shape);
    // The printed point (u, v) mm in space: mm about the flat page's centre, z < 0 toward the camera.
    cv::Point3d at(double u, double v) const;
    cv::Size2d pageMm() const { return page_; }

private:
    double profile(double t) const;      // 0..1 lift across the bow, t 0..1
    double creaseLift(double u, double v) const;

    cv::Size2d page_;
    PageShape shape_;
    double chord_ = 0;        // the bowed axis's length in space, shorter than the paper's
    std::vector<double> arc_; // paper length from the start of the bow at t = i / (size - 1)
};

} // namespace sheetsynth
