#include "exif_orientation_tag.h"

namespace sheetsynth {

cv::Mat storedForOrientation(const cv::Mat& upright, int orientation) {
    cv::Mat stored;
    switch (orientation) {
    case 3:
        cv::rotate(upright, stored, cv::ROTATE_180);
        break;
    case 6: // the viewer turns it 90° clockwise, so it is stored turned the other way
        cv::rotate(upright, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    case 8:
        cv::rotate(upright, stored, cv::ROTATE_90_CLOCKWISE);
        break;
    default:
        stored = upright;
    }
    return stored;
}

bool insertExifOrientation(std::vector<std::uint8_t>& jpeg, int orientation) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    // Big-endian TIFF: header, IFD0 with one entry (0x0112 SHORT count 1), no next IFD.
    const std::vector<std::uint8_t> tiff = {'M',  'M',
                                            0x00, 0x2A,
                                            0x00, 0x00,
                                            0x00, 0x08, // header, IFD at 8
                                            0x00, 0x01, // one entry
                                            0x01, 0x12,
                                            0x00, 0x03,
                                            0x00, 0x00,
                                            0x00, 0x01, // tag, SHORT, count 1
                                            0x00, std::uint8_t(orientation),
                                            0x00, 0x00, // value, padding
                                            0x00, 0x00,
                                            0x00, 0x00}; // no next IFD
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, 0x00, 0x00, 'E', 'x', 'i', 'f', 0x00, 0x00};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    const size_t length = segment.size() - 2; // the length field counts itself, not the marker
    segment[2] = std::uint8_t(length >> 8);
    segment[3] = std::uint8_t(length & 0xFF);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return true;
}

} // namespace sheetsynth
