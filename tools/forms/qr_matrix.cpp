#include "qr_matrix.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace forms {

QrMatrix qrMatrix(const std::string& text) {
    // Quartile error correction: the code must survive pencil smudges and JPEG at quality 50.
    auto writer = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).setEccLevel(4);
    const ZXing::BitMatrix bits = writer.encode(text, 0, 0);
    QrMatrix m;
    m.size = bits.width();
    m.dark.resize(static_cast<size_t>(m.size) * m.size);
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            m.dark[static_cast<size_t>(y) * m.size + x] = bits.get(x, y);
    return m;
}

} // namespace forms
