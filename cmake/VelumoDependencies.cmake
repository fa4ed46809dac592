# Third-party packages, found once for the whole tree.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Qt: Core for the domain, Quick/Controls for the screens, Concurrent for background readers.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Qml Quick QuickControls2 Concurrent Network Test QuickTest Widgets)
find_package(QCoro6 REQUIRED COMPONENTS Core Network Qml)

# OpenCV: only core and imgproc. imgcodecs is deliberately not linked (it drags in ~140 libraries
# and ~140 ms of start-up per process); decoding goes through imageio/.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
add_library(velumo_opencv INTERFACE)
target_include_directories(velumo_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(velumo_opencv INTERFACE opencv_core opencv_imgproc)

find_package(nlohmann_json 3 REQUIRED)
find_package(ZXing REQUIRED)

pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# The kept session: SQLite directly (exact result codes for a locked, damaged or full database) and
# QtKeychain for the webhook token.
find_package(SQLite3 REQUIRED)
find_package(Qt6Keychain REQUIRED)
