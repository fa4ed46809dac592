/*
 * Turns pictures into JPEG or PNG bytes in memory and, for the write functions, puts those bytes
 * on disk. Each encoder first refuses input it cannot take, then hands the pixel rows and their
 * stride to turbojpeg or libpng and leaves the result in a caller's vector. Both JPEG paths, one
 * from BGR or grey pixels and one from ready-made Y, Cb and Cr planes, end in the same clean-up
 * step. Errors travel as a false return plus an optional text. No state is kept between calls.
 */
#include "imageio/image_io.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <png.h>
#include <turbojpeg.h>

namespace imageio {

namespace {

// The result is false on every path, so a caller can store the message and leave in a single
// return statement. A null error pointer just drops the text.
bool fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error,
                int* errorNumber) {
    // Reads errno, so it has to run straight after the failing call, before another library call
    // can replace the value.
    const auto failWith = [&](const std::string& what) {
        if (errorNumber) {
            *errorNumber = errno;
        }
        return fail(error, what + " " + path + ": " + std::strerror(errno));
    };
    if (errorNumber) {
        *errorNumber = 0;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return failWith("cannot open");
    }
    // Every step checked: a full disk shows at the write, the flush or the close.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!written || std::fflush(file) != 0) {
        // The message is built before fclose, which may set errno itself and hide the real cause,
        // such as a full disk.
        const bool failed = failWith("cannot write");
        std::fclose(file);
        return failed;
    }
    // fclose gives up the stream even when it reports an error, so the failure path must not close
    // it again.
    if (std::fclose(file) != 0) {
        return failWith("cannot write");
    }
    return true;
}

// The empty check is needed on its own: a default cv::Mat has type value 0, which equals CV_8UC1,
// and would pass the type test.
bool supported(const cv::Mat& pixels) {
    return !pixels.empty() && (pixels.type() == CV_8UC1 || pixels.type() == CV_8UC3);
}

// The encoder's output, or its error; the encoder and its buffer are released either way.
bool finishJpeg(tjhandle tj, int rc, unsigned char* buffer, unsigned long size,
                std::vector<std::uint8_t>& out, std::string* error) {
    if (rc != 0) {
        // Copied into a string first, because the text belongs to the handle that tjDestroy
        // releases below. On this path out keeps its old contents.
        std::string why = tjGetErrorStr2(tj);
        tjFree(buffer);
        tjDestroy(tj);
        return fail(error, "jpeg encode: " + why);
    }
    out.assign(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(tj);
    return true;
}

} // namespace

bool encodeJpeg(const cv::Mat& pixels, int quality, std::vector<std::uint8_t>& out, std::string* error) {
    if (!supported(pixels)) {
        return fail(error, "jpeg encoder takes 8-bit grey or BGR pixels");
    }
    cv::Mat continuous = pixels.isContinuous() ? pixels : pixels.clone();
    tjhandle tj = tjInitCompress();
    if (!tj) {
        return fail(error, "turbojpeg init");
    }
    // A null buffer with size 0 makes turbojpeg allocate the output itself, which is why
    // finishJpeg releases it with tjFree.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool grey = continuous.channels() == 1;
    // Quality is clamped to the range turbojpeg accepts, so 0 becomes 1 and 150 becomes 100. Grey
    // input is stored without chroma planes.
    const int rc = tjCompress2(tj, continuous.data, continuous.cols, static_cast<int>(continuous.step),
                               continuous.rows, grey ? TJPF_GRAY : TJPF_BGR, &buffer, &size,
                               grey ? TJSAMP_GRAY : TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_FASTDCT);
    return finishJpeg(tj, rc, buffer, size, out, error);
}

bool writeJpeg(const std::string& path, const cv::Mat& pixels, int quality, std::string* error, int* errorNumber) {
    std::vector<std::uint8_t> bytes;
    // The file is opened only once encoding has succeeded, so a refused picture does not truncate
    // a file already at that path.
    return encodeJpeg(pixels, quality, bytes, error) && writeBytes(path, bytes, error, errorNumber);
}

YccPlanes YccPlanes::grey(int width, int height) {
    YccPlanes planes;
    planes.width = std::max(0, width);
    planes.height = std::max(0, height);
    // Halves are rounded up: a 5 x 3 picture gets 3 x 2 chroma planes and a 6 x 4 y plane, while
    // width and height stay 5 and 3. Negative sizes became 0 above and give empty planes, which
    // encodeJpeg refuses.
    const int cw = (planes.width + 1) / 2, ch = (planes.height + 1) / 2;
    planes.y = cv::Mat(2 * ch, 2 * cw, CV_8UC1, cv::Scalar(128));
    planes.cb = cv::Mat(ch, cw, CV_8UC1, cv::Scalar(128));
    planes.cr = cv::Mat(ch, cw, CV_8UC1, cv::Scalar(128));
    return planes;
}

bool encodeJpeg(const YccPlanes& planes, int quality, std::vector<std::uint8_t>& out, std::string* error) {
    const int cw = (planes.width + 1) / 2, ch = (planes.height + 1) / 2;
    // Planes may be larger than needed, since each one's stride is passed along; smaller ones
    // would let the encoder read past their end.
    const auto fits = [](const cv::Mat& m, int w, int h) {
        return m.type() == CV_8UC1 && m.cols >= w && m.rows >= h;
    };
    if (planes.width <= 0 || planes.height <= 0 || !fits(planes.y, 2 * cw, 2 * ch) ||
        !fits(planes.cb, cw, ch) || !fits(planes.cr, cw, ch)) {
        return fail(error, "jpeg encoder takes 8-bit planes of 4:2:0 sizes");
    }
    tjhandle tj = tjInitCompress();
    if (!tj) {
        return fail(error, "turbojpeg init");
    }
    const unsigned char* sources[3] = {planes.y.data, planes.cb.data, planes.cr.data};
    const int strides[3] = {static_cast<int>(planes.y.step), static_cast<int>(planes.cb.step),
                            static_cast<int>(planes.cr.step)};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjCompressFromYUVPlanes(tj, sources, planes.width, strides, planes.height, TJSAMP_420,
                                           &buffer, &size, std::clamp(quality, 1, 100), TJFLAG_FASTDCT);
    return finishJpeg(tj, rc, buffer, size, out, error);
}

bool writeJpeg(const std::string& path, const YccPlanes& planes, int quality, std::string* error,
               int* errorNumber) {
    std::vector<std::uint8_t> bytes;
    return encodeJpeg(planes, quality, bytes, error) && writeBytes(path, bytes, error, errorNumber);
}

bool encodePng(const cv::Mat& pixels, std::vector<std::uint8_t>& out, std::string* error) {
    if (!supported(pixels)) {
        return fail(error, "png encoder takes 8-bit grey or BGR pixels");
    }
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(pixels.cols);
    png.height = static_cast<png_uint_32>(pixels.rows);
    png.format = pixels.channels() == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    const auto stride = static_cast<png_int_32>(pixels.step);
    // A first pass without an output buffer only reports the bytes needed; the second pass then
    // writes into out. Rows are found through the stride, so a cropped cv::Mat needs no copy.
    if (!png_image_write_get_memory_size(png, size, 0, pixels.data, stride, nullptr)) {
        return fail(error, std::string("png size: ") + png.message);
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data, stride, nullptr)) {
        return fail(error, std::string("png encode: ") + png.message);
    }
    // The second call sets size to the bytes really written, and out is cut to that.
    out.resize(size);
    return true;
}

bool writePng(const std::string& path, const cv::Mat& pixels, std::string* error, int* errorNumber) {
    std::vector<std::uint8_t> bytes;
    return encodePng(pixels, bytes, error) && writeBytes(path, bytes, error, errorNumber);
}

} // namespace imageio
