// bubblescope_decode_only: decodes one image at full size, as any viewer would, and exits. The speed
// benchmark starts it beside bubblescope to compare a whole read with a bare decode, process start-up
// included on both sides.

#include "imageio/image_io.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bubblescope_decode_only IMAGE\n");
        return 2;
    }
    const auto decoded = imageio::decodeFile(argv[1]);
    if (!decoded) {
        std::fprintf(stderr, "decode failed: %s\n", decoded.message.c_str());
        return 1;
    }
    std::printf("%dx%d\n", decoded.image->pixels.cols, decoded.image->pixels.rows);
    return 0;
}
