/*
 * Checks the output folder and claims a fresh file in it for an image. Preparation answers with a
 * message, empty when the folder is usable; reservation leaves an empty file on disk and returns
 * its path for the caller to fill or delete. Reserving does not create the folder, so preparation
 * has to come first.
 */
#include "bubblescope/output/output_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace bubblescope {
namespace fs = std::filesystem;

std::string prepareOutputDir(const std::string& dir) {
    if (dir.empty()) {
        return "Çıktı klasörü belirtilmedi.";
    }
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        return "Çıktı klasörü bir dosya: " + dir;
    }
    // A folder the engine makes itself is its user's alone: it holds pictures of students' sheets.
    if (fs::create_directories(dir, ec)) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // `ec` still holds the outcome of create_directories, or of permissions when the folder was
    // new, so failing to restrict a new folder is reported here too.
    if (ec || !fs::is_directory(dir, ec)) {
        return "Çıktı klasörü oluşturulamadı: " + dir;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        return "Çıktı klasörüne yazılamıyor: " + dir;
    }
    return {};
}

std::optional<std::string> reserveImagePath(const std::string& dir, const std::string& prefix,
                                            const std::string& ext) {
    static std::atomic<int> counter{0};
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Only a taken name (EEXIST) is worth another try, and the counter alone changes between
    // tries. Other errors, such as a missing folder, would repeat, so they end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(micros) +
                                 "_" + std::to_string(counter++) + "." + ext;
        const std::string path = (fs::path(dir) / name).string();
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace bubblescope
