#include "capture_noise.h"

namespace sheetsynth {

void addGaussianNoise(cv::Mat& image, double sigma, Random& rng) {
    // cv::RNG is OpenCV's own generator (same stream on every platform), seeded from ours.
    cv::RNG cvRng(rng.next());
    cv::Mat noise(image.size(), CV_16SC(image.channels()));
    cvRng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    cv::add(image, noise, image, cv::noArray(), image.depth());
}

void addSpeckles(cv::Mat& image, double share, Random& rng) {
    const auto count = static_cast<long>(share * image.total());
    for (long i = 0; i < count; ++i) {
        const int x = rng.integer(0, image.cols - 1), y = rng.integer(0, image.rows - 1);
        image.at<uchar>(y, x) = rng.chance(0.5) ? 0 : 255;
    }
}

} // namespace sheetsynth
