#pragma once
// The 8-connected components of an ink mask, labelled on its runs of ink rather than pixel by pixel.

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

struct InkComponent {
    cv::Rect box;
    int area = 0;
    cv::Point2d centroid; // the mean of the component's pixel positions
};

// One run of ink along a row of the mask.
struct InkRun {
    int y, x0, x1; // x1 is one past the run's last pixel
};

// A page's ink is mostly long horizontal runs, so uniting the runs of neighbouring rows does a small
// part of the work of a per-pixel labelling, and no label image is written: a component's pixels are
// drawn into its own box only where they are asked for. The components come in the order
// cv::connectedComponentsWithStats numbers them (8-connectivity, its default block-based labelling:
// by the first 2x2 block of the component in raster order), with the same boxes, areas and centroids.
class InkComponents {
public:
    // `mask` is CV_8UC1; every non-zero pixel is ink.
    explicit InkComponents(const cv::Mat& mask);

    int size() const { return static_cast<int>(components_.size()); }
    const InkComponent& operator[](int i) const { return components_[static_cast<std::size_t>(i)]; }

    // Component `i` in its box: `value` on its own pixels, zero elsewhere (a neighbour reaching into the
    // box is left out). CV_8UC1, or CV_32SC1 for the border tracing that reads labels.
    cv::Mat mask(int i, int type = CV_8UC1, int value = 255) const;

private:
    using Run = InkRun;
    std::vector<InkComponent> components_;
    std::vector<Run> runs_;         // grouped by component, each group in raster order
    std::vector<int> firstRun_;     // component i's runs are runs_[firstRun_[i] .. firstRun_[i + 1])
};

} // namespace bubblescope
