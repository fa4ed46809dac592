/*
 * Turns a curved sheet into a grid of vertices as a camera sees them, then draws a flat page image
 * through that grid. meshPage() takes points from the surface, places them in camera space,
 * projects them and works out the shade at each. Its positions are unscaled, so place() must fit
 * them to the frame before locate(), corners(), outline() or drawMeshedPage() can give frame
 * pixels. Vertices are stored row by row, with index r * cols + c throughout, and the last row and
 * column sit exactly on the page's edge even when the step does not divide its size.
 */
#include "page_mesh.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

// Page-local space (mm about the page centre) to camera space: turned in the plane, then
// tilted about the in-plane axis (Rodrigues), as a flat page is in projectPage().
cv::Point3d toCamera(const PhotoCamera& cam, cv::Point3d p) {
    const double x = p.x * std::cos(cam.rotation) - p.y * std::sin(cam.rotation);
    const double y = p.x * std::sin(cam.rotation) + p.y * std::cos(cam.rotation);
    const double z = p.z;
    const double ax = std::cos(cam.axis), ay = std::sin(cam.axis);
    const double c = std::cos(cam.tilt), s = std::sin(cam.tilt);
    // The tilt axis lies in the plane, which removes its z terms from the formula. With axis = 0
    // and a tilt of 30 degrees, the point (0, 10, 0) becomes (0, 8.66, 5): shorter in y and 5 mm
    // further from the camera.
    const double along = x * ax + y * ay;
    return {x * c + ay * z * s + ax * along * (1 - c), y * c - ax * z * s + ay * along * (1 - c),
            z * c + (ax * y - ay * x) * s};
}

// Pinhole projection scaled so that points at z = 0 keep their size. At a distance of 500, a point
// with z = 5 shrinks by 500 / 505, about 0.99. It needs distanceMm + z to stay above 0.
cv::Point2d project(const PhotoCamera& cam, cv::Point3d p) {
    const double w = cam.distanceMm / (cam.distanceMm + p.z);
    return {p.x * w, p.y * w};
}

// A zero vector has no direction, so it becomes the one facing the camera instead of dividing by
// zero.
cv::Vec3d unit(cv::Vec3d v) {
    const double n = cv::norm(v);
    return n > 0 ? v / n : cv::Vec3d(0, 0, -1);
}

} // namespace

std::optional<cv::Point2d> PageMesh::locate(double u, double v) const {
    if (empty() || u < 0 || v < 0 || u > pageMm.width || v > pageMm.height)
        return std::nullopt;
    // The last cell can be narrower than a step. A page 210 wide with a step of 4 has 54 columns,
    // and its last cell runs from 208 to 210, so u = 209 gives fx = 0.5. The min also puts a point
    // on the far edge into the last cell, not one past it.
    const int c = std::min(cols - 2, int(u / stepMm)), r = std::min(rows - 2, int(v / stepMm));
    const double u0 = c * stepMm, u1 = std::min((c + 1) * stepMm, pageMm.width);
    const double v0 = r * stepMm, v1 = std::min((r + 1) * stepMm, pageMm.height);
    const double fx = u1 > u0 ? (u - u0) / (u1 - u0) : 0, fy = v1 > v0 ? (v - v0) / (v1 - v0) : 0;
    const auto& a = image[size_t(r) * cols + c];
    const auto& b = image[size_t(r) * cols + c + 1];
    const auto& d = image[size_t(r + 1) * cols + c];
    const auto& e = image[size_t(r + 1) * cols + c + 1];
    return (a * (1 - fx) + b * fx) * (1 - fy) + (d * (1 - fx) + e * fx) * fy;
}

// Reads vertices directly, so the mesh must not be empty.
std::array<cv::Point2d, 4> PageMesh::corners() const {
    return {image[0], image[size_t(cols) - 1], image.back(), image[size_t(rows - 1) * cols]};
}

// Runs along the top, down the right, back along the bottom and up the left. The loop bounds add
// each corner once and do not repeat the start: a 3 x 3 mesh gives 8 points. Positions are rounded
// to whole pixels.
std::vector<cv::Point> PageMesh::outline() const {
    std::vector<cv::Point> out;
    auto at = [&](int r, int c) { out.emplace_back(image[size_t(r) * cols + c]); };
    for (int c = 0; c < cols; ++c)
        at(0, c);
    for (int r = 1; r < rows; ++r)
        at(r, cols - 1);
    for (int c = cols - 2; c >= 0; --c)
        at(rows - 1, c);
    for (int r = rows - 2; r > 0; --r)
        at(r, 0);
    return out;
}

// Works on the current positions, so repeated calls add up. The shade is left as it is.
void PageMesh::place(double scale, cv::Point2d offset) {
    for (auto& p : image)
        p = p * scale + offset;
}

PageMesh meshPage(const PageSurface& surface, double stepMm, const PhotoCamera& camera,
                  const PagePlacement& placement, cv::Vec3d light) {
    PageMesh mesh;
    mesh.pageMm = surface.pageMm();
    mesh.stepMm = stepMm;
    // One more vertex than cells. Rounding up and capping the position at the page's size below
    // puts the last vertex on the edge itself.
    mesh.cols = int(std::ceil(mesh.pageMm.width / stepMm)) + 1;
    mesh.rows = int(std::ceil(mesh.pageMm.height / stepMm)) + 1;
    std::vector<cv::Point3d> space(size_t(mesh.cols) * mesh.rows);
    const double ct = std::cos(placement.turn), st = std::sin(placement.turn);
    for (int r = 0; r < mesh.rows; ++r)
        for (int c = 0; c < mesh.cols; ++c) {
            const cv::Point3d p = surface.at(std::min(c * stepMm, mesh.pageMm.width),
                                             std::min(r * stepMm, mesh.pageMm.height));
            // The page is turned and shifted in its own plane before the camera transform, so
            // pages with different placements share one view.
            const cv::Point3d placed(p.x * ct - p.y * st + placement.shiftMm.x,
                                     p.x * st + p.y * ct + placement.shiftMm.y, p.z + placement.depthMm);
            space[size_t(r) * mesh.cols + c] = toCamera(camera, placed);
        }
    mesh.image.resize(space.size());
    mesh.shade.resize(space.size());
    // Lambert's law with some light from everywhere: what matters is the change against a flat page.
    constexpr double ambient = 0.35, direct = 0.65;
    const cv::Vec3d towardLight = unit(light);
    // toCamera() only rotates and adds no offset, so it can turn a direction as well as a point.
    const cv::Point3d flatNormal3 = toCamera(camera, {0, 0, -1});
    const cv::Vec3d flatNormal(flatNormal3.x, flatNormal3.y, flatNormal3.z);
    // The shade is a ratio to this value, so a flat page in the same pose gets 1. If the light
    // falls squarely on the flat page, flat is 1.0, and a vertex whose normal has a dot product of
    // 0.8 gets 0.35 + 0.65 * 0.8 = 0.87.
    const double flat = ambient + direct * std::max(0.05, flatNormal.dot(towardLight));
    for (int r = 0; r < mesh.rows; ++r)
        for (int c = 0; c < mesh.cols; ++c) {
            const size_t i = size_t(r) * mesh.cols + c;
            mesh.image[i] = project(camera, space[i]);
            // The slope comes from the neighbours on both sides, or from one side at the page's
            // edge. This needs the whole `space` grid, hence the second pass.
            const cv::Point3d du = space[size_t(r) * mesh.cols + std::min(c + 1, mesh.cols - 1)] -
                                   space[size_t(r) * mesh.cols + std::max(c - 1, 0)];
            const cv::Point3d dv = space[size_t(std::min(r + 1, mesh.rows - 1)) * mesh.cols + c] -
                                   space[size_t(std::max(r - 1, 0)) * mesh.cols + c];
            cv::Vec3d n = unit(cv::Vec3d(du.x, du.y, du.z).cross(cv::Vec3d(dv.x, dv.y, dv.z)));
            // The cross product of the x and y slopes points away from the camera, so the normal
            // is flipped to the side the flat page faces.
            if (n.dot(flatNormal) < 0)
                n = -n;
            mesh.shade[i] = float(std::clamp((ambient + direct * std::max(0.0, n.dot(towardLight))) / flat, 0.3, 1.3));
        }
    return mesh;
}

// Works backwards from frame pixels. Triangles fill maps that say which source position and light
// belong to each pixel, and remap() then samples the source. Working in strips of 128 rows keeps
// the maps small. Both images must be 8-bit BGR.
void drawMeshedPage(cv::Mat& frame, const cv::Mat& source, double sourcePxPerMm, const PageMesh& mesh) {
    CV_Assert(frame.type() == CV_8UC3 && source.type() == CV_8UC3);
    constexpr int strip = 128;
    // Rounds up: 1000 rows make 8 strips, the last one 104 rows high.
    const int strips = (frame.rows + strip - 1) / strip;
    struct Triangle {
        int v[3];
        double minX, maxX, minY, maxY;
    };
    std::vector<Triangle> triangles;
    std::vector<std::vector<int>> byStrip(size_t(std::max(0, strips)));
    auto add = [&](int a, int b, int c) {
        Triangle t{{a, b, c}, 1e18, -1e18, 1e18, -1e18};
        for (int k : t.v) {
            t.minX = std::min(t.minX, mesh.image[k].x);
            t.maxX = std::max(t.maxX, mesh.image[k].x);
            t.minY = std::min(t.minY, mesh.image[k].y);
            t.maxY = std::max(t.maxY, mesh.image[k].y);
        }
        if (t.maxX < 0 || t.maxY < 0 || t.minX >= frame.cols || t.minY >= frame.rows)
            return;
        triangles.push_back(t);
        // A triangle is listed in each strip it touches: one from y = 120 to y = 140 goes into
        // strips 0 and 1.
        const int s0 = std::max(0, int(t.minY) / strip), s1 = std::min(strips - 1, int(t.maxY) / strip);
        for (int s = s0; s <= s1; ++s)
            byStrip[size_t(s)].push_back(int(triangles.size()) - 1);
    };
    for (int r = 0; r + 1 < mesh.rows; ++r)
        for (int c = 0; c + 1 < mesh.cols; ++c) {
            const int i = r * mesh.cols + c;
            // The two triangles of a cell share the diagonal from its top right to its bottom left
            // vertex.
            add(i, i + 1, i + mesh.cols);
            add(i + 1, i + mesh.cols + 1, i + mesh.cols);
        }
    // Source coordinates of a vertex: its printed position on the page, in source pixels.
    auto sourceAt = [&](int k) {
        const int r = k / mesh.cols, c = k % mesh.cols;
        return cv::Point2d(std::min(c * mesh.stepMm, mesh.pageMm.width) * sourcePxPerMm,
                           std::min(r * mesh.stepMm, mesh.pageMm.height) * sourcePxPerMm);
    };
    const float maxX = float(source.cols - 1), maxY = float(source.rows - 1);
    // The paper's edge is softened afterwards: a lens never draws a hard stair-stepped outline.
    const cv::Mat before = frame.clone();
    cv::Mat paperMask = cv::Mat::zeros(frame.size(), CV_8U);
    for (int s = 0; s < strips; ++s) {
        const int y0 = s * strip, height = std::min(strip, frame.rows - y0);
        // -1 means no paper here. Source positions are clamped to 0 or more, so the sign alone
        // tells paper from background later.
        cv::Mat mapX(height, frame.cols, CV_32F, cv::Scalar(-1)), mapY(height, frame.cols, CV_32F, cv::Scalar(-1));
        cv::Mat light(height, frame.cols, CV_32F, cv::Scalar(1));
        for (int ti : byStrip[size_t(s)]) {
            const Triangle& t = triangles[size_t(ti)];
            const cv::Point2d a = mesh.image[t.v[0]], b = mesh.image[t.v[1]], c = mesh.image[t.v[2]];
            // Twice the signed area. The weights are divided by it, so its sign cancels and either
            // winding works. A triangle seen edge-on has none and is skipped.
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-12)
                continue;
            const cv::Point2d sa = sourceAt(t.v[0]), sb = sourceAt(t.v[1]), sc = sourceAt(t.v[2]);
            const int ya = std::max(y0, int(std::ceil(t.minY))), yb = std::min(y0 + height - 1, int(std::floor(t.maxY)));
            const int xa = std::max(0, int(std::ceil(t.minX))), xb = std::min(frame.cols - 1, int(std::floor(t.maxX)));
            for (int y = ya; y <= yb; ++y) {
                float* mx = mapX.ptr<float>(y - y0);
                float* my = mapY.ptr<float>(y - y0);
                float* lf = light.ptr<float>(y - y0);
                for (int x = xa; x <= xb; ++x) {
                    // The weights of the corners b and c, with w0 the remainder for a. At a itself
                    // they are 0, 0 and 1. A negative weight means that the pixel lies outside the
                    // triangle.
                    const double w1 = ((x - a.x) * (c.y - a.y) - (y - a.y) * (c.x - a.x)) / area;
                    const double w2 = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / area;
                    const double w0 = 1 - w1 - w2;
                    // This slack stops rounding from leaving a pixel on a shared edge out of both
                    // triangles, which would show as a hole.
                    constexpr double eps = -1e-9;
                    if (w0 < eps || w1 < eps || w2 < eps)
                        continue;
                    mx[x] = std::clamp(float(w0 * sa.x + w1 * sb.x + w2 * sc.x), 0.0f, maxX);
                    my[x] = std::clamp(float(w0 * sa.y + w1 * sb.y + w2 * sc.y), 0.0f, maxY);
                    lf[x] = float(w0 * mesh.shade[t.v[0]] + w1 * mesh.shade[t.v[1]] + w2 * mesh.shade[t.v[2]]);
                }
            }
        }
        cv::Mat paper;
        cv::remap(source, paper, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        for (int y = 0; y < height; ++y) {
            const float* mx = mapX.ptr<float>(y);
            const float* lf = light.ptr<float>(y);
            const auto* from = paper.ptr<cv::Vec3b>(y);
            auto* to = frame.ptr<cv::Vec3b>(y0 + y);
            uchar* on = paperMask.ptr<uchar>(y0 + y);
            for (int x = 0; x < frame.cols; ++x)
                if (mx[x] >= 0) {
                    on[x] = 255;
                    for (int ch = 0; ch < 3; ++ch)
                        to[x][ch] = cv::saturate_cast<uchar>(from[x][ch] * lf[x]);
                }
        }
    }
    cv::Mat alpha;
    // Blurring lowers the mask just inside the outline as well as spreading it outside. Only
    // pixels on the paper are blended below, so the edge softens inwards and the background stays
    // untouched.
    cv::GaussianBlur(paperMask, alpha, cv::Size(3, 3), 0.6);
    for (int y = 0; y < frame.rows; ++y) {
        const uchar* a = alpha.ptr<uchar>(y);
        const uchar* on = paperMask.ptr<uchar>(y);
        const auto* under = before.ptr<cv::Vec3b>(y);
        auto* to = frame.ptr<cv::Vec3b>(y);
        // Adding 127 rounds the integer division. With a = 191, paper 200 over background 100
        // gives 44727 / 255, stored as 175.
        for (int x = 0; x < frame.cols; ++x)
            if (on[x] && a[x] < 255)
                for (int ch = 0; ch < 3; ++ch)
                    to[x][ch] = uchar((to[x][ch] * a[x] + under[x][ch] * (255 - a[x]) + 127) / 255);
    }
}

} // namespace sheetsynth
