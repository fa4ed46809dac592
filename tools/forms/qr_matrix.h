#pragma once
// QR modules for a text, through zxing-cpp's writer; row-major, true = dark.

#include <string>
#include <vector>

namespace forms {

struct QrMatrix {
    int size = 0; // modules per side, no quiet zone
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[static_cast<size_t>(y) * size + x]; }
};

QrMatrix qrMatrix(const std::string& text);

} // namespace forms
