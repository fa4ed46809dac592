#pragma once
// A page seen by a phone camera, as a fine mesh of its printed points: where each one lands in
// the frame and how brightly the light falls on it there. Drawing through the mesh rather than
// through one homography is what lets a bowed or crumpled page look bowed or crumpled.

#include "page_surface.h"

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace sheetsynth {

struct PhotoCamera {
    double rotation = 0;   // the page turned in its plane (radians)
    double tilt = 0;       // the page tilted about an in-plane axis (radians)
    double axis = 0;       // that axis's direction (radians)
    double distanceMm = 500;
};

// A page lying beside or under the photographed one: turned and shifted in the same plane.
struct PagePlacement {
    double turn = 0;       // radians
    cv::Point2d shiftMm;   // of its centre from the photographed page's centre
    double depthMm = 0;    // > 0: below the photographed page
};

struct PageMesh {
    int cols = 0, rows = 0;
    double stepMm = 0;
    cv::Size2d pageMm;
    std::vector<cv::Point2d> image; // per vertex, row-major: frame pixels (after place())
    std::vector<float> shade;       // per vertex: light on it relative to a flat page facing the same way

    bool empty() const { return image.empty(); }
    // Where the printed point (u, v) mm landed (bilinear between vertices); none off the page.
    std::optional<cv::Point2d> locate(double u, double v) const;
    // TL, TR, BR, BL of the paper.
    std::array<cv::Point2d, 4> corners() const;
    // The paper's outline, vertex by vertex around its edge.
    std::vector<cv::Point> outline() const;
    // Scales and moves every vertex: image = p · scale + offset.
    void place(double scale, cv::Point2d offset);
};

// Meshes the surface every `stepMm`, seen through `camera` (image positions unscaled: the caller
// fits them into the frame with place()). `light` points from the page towards the light, in
// camera space (z < 0 toward the camera).
PageMesh meshPage(const PageSurface& surface, double stepMm, const PhotoCamera& camera,
                  const PagePlacement& placement, cv::Vec3d light);

// Draws `source` (the page, `sourcePxPerMm`) into the BGR frame through the mesh, each pixel
// darkened or lightened by the mesh's shading. Pixels off the paper stay as they are.
void drawMeshedPage(cv::Mat& frame, const cv::Mat& source, double sourcePxPerMm, const PageMesh& mesh);

} // namespace sheetsynth
