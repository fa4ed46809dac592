// The program as the application runs it: arguments, the last-line JSON object, files and messages.

#include "bubblescope/engine_options.h"
#include "drawn_sheet.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Drives the program from the outside: tests hand runBubblescope an argument list, then judge the
// exit code, the printed text, the JSON object in `last` and the image files that object names.
// The fixture draws a small sheet with known marks, places it slightly tilted on a larger
// background and stores it as a PNG in a folder of the test's own. Tests that need another picture
// write it into the same folder through path(). Expected answers and corners follow from the
// drawing code, so a change to the marks or the corner points here must be carried into the
// numbers the tests compare with.
class Protocol : public ::testing::Test {
protected:
    // The process id and the test's name make the folder unique, so test processes running side by
    // side do not share files. A failed ASSERT in here makes googletest skip the test body, which
    // could not do anything useful without the sheet.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bubblescope_protocol_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so whatever an earlier run left under this name is
        // deleted first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        drawn::Fills fills(8, std::vector<double>(5, 0.0));
        // Row q gets its mark in column q % 5, so the eight rows read 0, 1, 2, 3, 4, 0, 1, 2.
        // Tests on this sheet compare with that sequence.
        for (int q = 0; q < 8; ++q) {
            fills[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 5)] = 1.0;
        }
        const auto sheet = drawn::drawSheet({420, 594}, {{{120, 100}, 8, 5, 34, 38}}, fills);
        // Corners run top-left, top-right, bottom-right, bottom-left in pixels of the 600 x 750
        // background. No two are level, so the sheet has to be straightened before its rows line
        // up.
        const bubblescope::Quad at{cv::Point2f(90, 60), cv::Point2f(520, 80), cv::Point2f(530, 690),
                                   cv::Point2f(70, 670)};
        ASSERT_TRUE(imageio::writePng(sheetPath(), drawn::placeOnBackground(sheet.grey, {600, 750}, at, 60)));
    }
    // Also runs after a failed test, so the pictures have to be looked at before this point when a
    // failure is being studied.
    void TearDown() override { fs::remove_all(dir_); }

    std::string sheetPath() const { return (dir_ / "sheet.png").string(); }
    // Neither of the two levels exists after SetUp, so a run that writes here must create nested
    // folders.
    std::string outDir() const { return (dir_ / "cache" / "velumo_omr_cache").string(); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// Corners are [x, y] pairs in fractions of the frame, not pixels. A failed ASSERT leaves only this
// helper; the calling test goes on.
void expectCorners(const nlohmann::ordered_json& corners) {
    ASSERT_TRUE(corners.is_array());
    ASSERT_EQ(corners.size(), 4u);
    for (const auto& p : corners) {
        ASSERT_TRUE(p.is_array());
        ASSERT_EQ(p.size(), 2u);
        EXPECT_TRUE(p[0].is_number() && p[1].is_number());
        EXPECT_GE(p[0].get<double>(), 0.0);
        EXPECT_LE(p[1].get<double>(), 1.0);
    }
}

} // namespace

// Ten questions are asked of a sheet that prints eight, so one run shows both the read answers and
// what becomes of rows that are not there.
TEST_F(Protocol, ReadModeKeysTypesAndFiles) {
    const ProgramRun run = runBubblescope(
        {"--input", sheetPath(), "--out-dir", outDir(), "--questions", "10", "--choices", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto& j = run.last;
    // Must come before the lookups below: indexing a constant JSON value by key throws when it is
    // not an object.
    ASSERT_TRUE(j.is_object()) << run.stdoutText;
    EXPECT_EQ(j["status"], "ok");
    // The application never creates the output folder; the engine did.
    ASSERT_TRUE(j["flatImagePath"].is_string());
    ASSERT_TRUE(j["overlayImagePath"].is_string());
    EXPECT_TRUE(fs::exists(j["flatImagePath"].get<std::string>()));
    EXPECT_TRUE(fs::exists(j["overlayImagePath"].get<std::string>()));
    // The image lies directly in the output folder, not in a subfolder of it.
    EXPECT_EQ(fs::path(j["flatImagePath"].get<std::string>()).parent_path(), fs::path(outDir()));
    expectCorners(j["paperCorners"]);
    EXPECT_EQ(j["cornersSource"], "auto");
    EXPECT_TRUE(j["processingMs"].is_number_integer());
    EXPECT_NE(j["engineNote"].get<std::string>().find("OpenCV"), std::string::npos);

    ASSERT_TRUE(j["detectedChoices"].is_array());
    ASSERT_EQ(j["detectedChoices"].size(), 10u);
    for (int q = 0; q < 8; ++q) {
        EXPECT_EQ(j["detectedChoices"][static_cast<std::size_t>(q)], q % 5) << q;
    }
    EXPECT_TRUE(j["detectedChoices"][8].is_null());
    ASSERT_TRUE(j["sections"].is_array());
    ASSERT_EQ(j["sections"].size(), 1u);
    // With a single section, its list has to equal the top-level one, including the empty entries
    // for the questions not printed.
    const auto& s = j["sections"][0];
    EXPECT_EQ(s["sectionIndex"], 0);
    EXPECT_TRUE(s["name"].is_string());
    EXPECT_EQ(s["questionCount"], 10);
    EXPECT_EQ(s["choiceCount"], 5);
    EXPECT_EQ(s["detectedChoices"], j["detectedChoices"]);
    // Two questions were asked for that the sheet does not print: flagged, so the user sees them.
    ASSERT_TRUE(j["suspects"].is_array());
    ASSERT_EQ(j["suspects"].size(), 2u);
    for (const auto& sus : j["suspects"]) {
        EXPECT_TRUE(sus["questionIndex"].is_number_integer());
        EXPECT_EQ(sus["kind"], "ambiguous");
        EXPECT_TRUE(sus["choices"].is_array());
        EXPECT_TRUE(sus["levels"].is_array());
    }

    // A second run never reuses the first run's file names.
    const ProgramRun again =
        runBubblescope({"--input", sheetPath(), "--out-dir", outDir(), "--questions", "8", "--choices", "5"});
    EXPECT_NE(again.last["flatImagePath"], j["flatImagePath"]);
    EXPECT_NE(again.last["overlayImagePath"], j["overlayImagePath"]);
    // Eight questions asked and eight printed: with the two surplus ones gone, nothing is left to
    // flag.
    EXPECT_TRUE(again.last["suspects"].empty());
}

// A large photo is decoded at a reduced scale; a sheet taken from afar covers a small part of it and is
// read from the file decoded again at full size, not from the few pixels it had in the reduced frame.
TEST_F(Protocol, SheetTakenFromAfarIsReadAtFullResolution) {
    drawn::Fills fills(8, std::vector<double>(5, 0.0));
    // Shifted by two from the fixture's marks, so every row differs from sheet.png and reading the
    // wrong picture could not pass.
    for (int q = 0; q < 8; ++q) {
        fills[static_cast<std::size_t>(q)][static_cast<std::size_t>((q + 2) % 5)] = 1.0;
    }
    const auto sheet = drawn::drawSheet({420, 594}, {{{120, 100}, 8, 5, 34, 38}}, fills);
    // 700 x 990 px on a 3400 x 2550 frame: 8 % of it, and under 500 px long at half scale.
    const bubblescope::Quad at{cv::Point2f(1300, 800), cv::Point2f(2000, 830), cv::Point2f(1980, 1820),
                               cv::Point2f(1290, 1790)};
    const std::string photo = path("afar.jpg");
    ASSERT_TRUE(imageio::writeJpeg(photo, drawn::placeOnBackground(sheet.grey, {3400, 2550}, at, 60), 92));
    const ProgramRun run =
        runBubblescope({"--input", photo, "--out-dir", outDir(), "--questions", "8", "--choices", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto info = imageio::probeFile(run.last["flatImagePath"].get<std::string>());
    ASSERT_TRUE(info.has_value());
    // The sheet's long side is about 990 px in the file and 495 px at half scale, so 900 can be
    // met from the full-size pixels but not from the reduced ones without enlarging.
    EXPECT_GE(std::max(info->width, info->height), 900);
    for (int q = 0; q < 8; ++q) {
        EXPECT_EQ(run.last["detectedChoices"][static_cast<std::size_t>(q)], (q + 2) % 5) << q;
    }
    const auto& corners = run.last["paperCorners"];
    // Fractions of the frame do not depend on the decoding scale. The tolerance of 0.003 is about
    // 10 px across and 8 px down in the full-size photo.
    EXPECT_NEAR(corners[0][0].get<double>(), 1300.0 / 3400, 0.003);
    EXPECT_NEAR(corners[0][1].get<double>(), 800.0 / 2550, 0.003);
}

// Decoded again at full size, a sheet just short of the size it needs doubles its side (about 920 px at
// half scale, 1840 at full): its flat sheet stays at a size the later stages read quickly, and its
// answers still read.
TEST_F(Protocol, SheetDecodedAgainKeepsAModestFlatSheet) {
    drawn::Fills fills(8, std::vector<double>(5, 0.0));
    for (int q = 0; q < 8; ++q) {
        fills[static_cast<std::size_t>(q)][static_cast<std::size_t>((q + 3) % 5)] = 1.0;
    }
    const auto sheet = drawn::drawSheet({420, 594}, {{{120, 100}, 8, 5, 34, 38}}, fills);
    const bubblescope::Quad at{cv::Point2f(1100, 580), cv::Point2f(2400, 600), cv::Point2f(2390, 2420),
                               cv::Point2f(1090, 2400)};
    const std::string photo = path("nearer.jpg");
    ASSERT_TRUE(imageio::writeJpeg(photo, drawn::placeOnBackground(sheet.grey, {4000, 3000}, at, 60), 92));
    const ProgramRun run =
        runBubblescope({"--input", photo, "--out-dir", outDir(), "--questions", "8", "--choices", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto info = imageio::probeFile(run.last["flatImagePath"].get<std::string>());
    ASSERT_TRUE(info.has_value());
    // The left edge is about 1820 px long in the file and 910 px at half scale, so a flat sheet
    // above 1000 px has more pixels than the reduced frame offered.
    EXPECT_GT(std::max(info->width, info->height), 1000); // read from the sharper decode ...
    // The limit is taken from the default tuning rather than written as a number, so the test
    // follows when that default is changed.
    EXPECT_LE(std::max(info->width, info->height),
              bubblescope::FlatTuning{}.maxRedecodedLongSide); // ... kept modest
    for (int q = 0; q < 8; ++q) {
        EXPECT_EQ(run.last["detectedChoices"][static_cast<std::size_t>(q)], (q + 3) % 5) << q;
    }
}

// Neither --questions nor --choices is given: finding the sheet has to work without them.
TEST_F(Protocol, DetectOnlyGivesAPreviewOfTheReportedSize) {
    const ProgramRun run = runBubblescope({"--input", sheetPath(), "--out-dir", outDir(), "--detect-only"});
    ASSERT_EQ(run.exitCode, 0);
    const auto& j = run.last;
    ASSERT_TRUE(j.is_object()) << run.stdoutText;
    EXPECT_EQ(j["status"], "ok");
    ASSERT_TRUE(j["previewSize"].is_array());
    ASSERT_EQ(j["previewSize"].size(), 2u);
    ASSERT_TRUE(j["sourcePreviewPath"].is_string());
    const auto preview = imageio::decodeFile(j["sourcePreviewPath"].get<std::string>());
    ASSERT_TRUE(preview);
    // The size is listed as width, then height, and is compared with the decoded preview file
    // itself, since positions on the preview depend on the two agreeing.
    EXPECT_EQ(j["previewSize"][0], preview.image->pixels.cols);
    EXPECT_EQ(j["previewSize"][1], preview.image->pixels.rows);
    EXPECT_TRUE(fs::exists(j["flatImagePath"].get<std::string>()));
    expectCorners(j["paperCorners"]);
    EXPECT_EQ(j["cornersSource"], "auto");
    // The sheet's top-left was put at (90, 60) of 600 x 750.
    EXPECT_NEAR(j["paperCorners"][0][0].get<double>(), 90.0 / 600, 0.01);
    EXPECT_NEAR(j["paperCorners"][0][1].get<double>(), 60.0 / 750, 0.01);
}

// The eight numbers are x,y pairs in the fixture's corner order, as fractions of 600 x 750: 0.15 *
// 600 = 90 and 0.08 * 750 = 60 give the top-left. They describe where the sheet really lies, so
// the second run can also read its answers through them.
TEST_F(Protocol, GivenCornersAreManualAndKept) {
    const ProgramRun run =
        runBubblescope({"--input", sheetPath(), "--out-dir", outDir(), "--detect-only", "--corners",
                        "0.15000,0.08000,0.86667,0.10667,0.88333,0.92000,0.11667,0.89333"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.last["cornersSource"], "manual");
    // Index 2 is the bottom-right corner. The tolerance of 1e-5 is the last decimal passed in, so
    // a corner moved to a nearby detected edge would fail.
    EXPECT_NEAR(run.last["paperCorners"][2][0].get<double>(), 0.88333, 1e-5);
    EXPECT_NEAR(run.last["paperCorners"][2][1].get<double>(), 0.92, 1e-5);

    const ProgramRun read =
        runBubblescope({"--input", sheetPath(), "--out-dir", outDir(), "--questions", "8", "--choices", "5",
                        "--corners", "0.15000,0.08000,0.86667,0.10667,0.88333,0.92000,0.11667,0.89333"});
    EXPECT_EQ(read.last["cornersSource"], "manual");
    EXPECT_EQ(read.last["detectedChoices"], nlohmann::ordered_json({0, 1, 2, 3, 4, 0, 1, 2}));
}

// One expected failure. `name` only labels the test output; `message` is compared as a prefix, so
// the text after it may vary, such as a path.
struct Failing {
    const char* name;
    int exitCode;
    const char* message; // the start of "message"
};

// Two kinds of failure are told apart by exit code: a picture or folder that cannot be used gives
// 0 with status "error", while wrong or missing arguments give 2. Both still have to print the
// JSON object with a message.
TEST_F(Protocol, FailuresAreMessagesNeverCrashes) {
    {
        // The space after \xE0 ends the hex escape; a letter from a to f there would be taken into
        // it. The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the program opens it.
        std::ofstream(path("noise.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 not really a jpeg at all";
        const std::string png = path("cut.png");
        std::vector<std::uint8_t> bytes;
        const cv::Mat img(300, 300, CV_8UC1, cv::Scalar(128));
        ASSERT_TRUE(imageio::encodePng(img, bytes));
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size() / 2));
        // An ordinary file under the name later passed as --out-dir, so the folder cannot be
        // created there.
        std::ofstream(path("a_file"), std::ios::binary) << "x";
        // A JPEG cut at 90 % and closed with an end marker: it decodes, but with invented rows.
        std::vector<std::uint8_t> jpeg;
        const imageio::DecodeResult drawn = imageio::decodeFile(sheetPath());
        ASSERT_TRUE(drawn);
        ASSERT_TRUE(imageio::encodeJpeg(drawn.image->pixels, 90, jpeg));
        // Multiplied before dividing, because 9 / 10 in integers would be 0 and empty the buffer.
        jpeg.resize(jpeg.size() * 9 / 10);
        jpeg.insert(jpeg.end(), {0xFF, 0xD9});
        std::ofstream(path("cut.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    const std::string missing = path("missing.jpg");
    const std::vector<std::pair<std::vector<std::string>, Failing>> cases{
        {{"--input", missing, "--out-dir", outDir(), "--detect-only"}, {"missing", 0, "Dosya bulunamadı: "}},
        {{"--input", path("noise.jpg"), "--out-dir", outDir(), "--detect-only"},
         {"noise", 0, "decode_failed"}},
        {{"--input", path("cut.png"), "--out-dir", outDir(), "--questions", "5", "--choices", "5"},
         {"truncated", 0, "decode_failed"}},
        {{"--input", path("cut.jpg"), "--out-dir", outDir(), "--questions", "8", "--choices", "5"},
         {"cutJpeg", 0, "Görsel bozuk: "}},
        {{"--input", sheetPath(), "--out-dir", path("a_file"), "--detect-only"},
         {"outDirIsAFile", 0, "Çıktı klasörü"}},
        {{"--input", sheetPath(), "--out-dir", outDir(), "--questions", "five", "--choices", "5"},
         {"badNumber", 2, "Geçersiz soru sayısı"}},
        {{"--input", sheetPath()}, {"noOutDir", 2, "--out-dir eksik"}},
        {{"--bogus"}, {"unknown", 2, "Bilinmeyen argüman"}},
    };
    for (const auto& [args, want] : cases) {
        const ProgramRun run = runBubblescope(args);
        EXPECT_EQ(run.exitCode, want.exitCode) << want.name;
        // Stops the whole loop, not just this case, because the lookups below need an object.
        ASSERT_TRUE(run.last.is_object()) << want.name << ": " << run.stdoutText;
        EXPECT_EQ(run.last["status"], "error") << want.name;
        // rfind with start position 0 can match only at the beginning, so a result of 0 means
        // "starts with" and npos means it does not.
        EXPECT_EQ(run.last["message"].get<std::string>().rfind(want.message, 0), 0u)
            << want.name << ": " << run.last["message"];
    }
}

// The last argument list lacks --out-dir, which on its own is an error with exit code 2; with
// --help present the usage and exit code 0 win.
TEST_F(Protocol, HelpIsTheUsageNotAnUnknownArgument) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--input", sheetPath(), "--help"}}) {
        const ProgramRun run = runBubblescope(args);
        EXPECT_EQ(run.exitCode, 0) << args.back();
        EXPECT_EQ(run.stdoutText.rfind("kullanım: bubblescope", 0), 0u) << run.stdoutText;
        for (const char* option : {"--input", "--out-dir", "--questions", "--choices", "--detect-only", "--corners"}) {
            EXPECT_NE(run.stdoutText.find(option), std::string::npos) << option;
        }
    }
}

// The claimed size is 2.5 billion pixels, about 2.5 GB even at one byte each, so the refusal
// should rest on the header and not on an attempt to allocate the image.
TEST_F(Protocol, AbsurdImageSizeIsRefusedQuickly) {
    // A PNG header claiming 50000 x 50000 pixels, followed by nothing.
    const unsigned char header[] = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,
                                    13,   'I',  'H', 'D', 'R',  0,    0,    0xC3, 0x50, 0,    0,
                                    0xC3, 0x50, 8,   0,   0,    0,    0,    0x3B, 0x1E, 0x5A, 0x42};
    // Written with an explicit length because the header contains zero bytes, at which text output
    // with << would stop.
    std::ofstream(path("huge.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(header), sizeof header);
    const ProgramRun run = runBubblescope(
        {"--input", path("huge.png"), "--out-dir", outDir(), "--questions", "5", "--choices", "5"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.last["status"], "error");
    // Any non-empty text passes; the wording of this refusal is left open, unlike the prefixes in
    // the failure table.
    EXPECT_TRUE(run.last["message"].is_string());
    EXPECT_NE(run.last["message"], "");
}
