// The bubblescope program on one of our own forms: the identity keys of its last-line JSON object,
// their types and values, upright and turned half way round.
#include "form_layout.h"
#include "identity/identity_alphabets.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double kPxPerMm = 8.0;

cv::Point at(double xMm, double yMm) {
    return {cvRound(xMm * kPxPerMm), cvRound(yMm * kPxPerMm)};
}

void bubble(cv::Mat& page, const forms::Bubble& b, bool filled) {
    cv::circle(page, at(b.x, b.y), cvRound(b.r * kPxPerMm), cv::Scalar(70), 2, cv::LINE_AA);
    if (filled) {
        cv::circle(page, at(b.x, b.y), cvRound(b.r * kPxPerMm) - 1, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
    }
}

// Our 40-question form with its identity grids filled, its answers filled A, B, C, ... and its QR.
cv::Mat drawnForm(const forms::FormLayout& layout) {
    cv::Mat page(cvRound(layout.pageHeightMm * kPxPerMm), cvRound(layout.pageWidthMm * kPxPerMm), CV_8UC1,
                 cv::Scalar(240));
    for (const auto& q : layout.questions) {
        for (std::size_t c = 0; c < q.bubbles.size(); ++c) {
            bubble(page, q.bubbles[c], static_cast<int>(c) == q.index % 5);
        }
    }
    const std::map<forms::GridKind, std::string> values = {{forms::GridKind::studentNumber, "2024000517"},
                                                           {forms::GridKind::tcKimlikNo, "10000000147"},
                                                           {forms::GridKind::booklet, "D"}};
    const std::vector<std::string> name = {"Ş", "Ü", "K", "R", "Ü", " ", "Ç", "İ", "F", "T", "Ç", "İ"};
    for (const auto& g : layout.grids) {
        for (std::size_t c = 0; c < g.bubbles.size(); ++c) {
            for (std::size_t r = 0; r < g.bubbles[c].size(); ++r) {
                const std::string& symbol = g.bubbles[c][r].label;
                bool filled = false;
                if (g.kind == forms::GridKind::studentName) {
                    filled = c < name.size() && name[c] == symbol;
                } else if (g.kind == forms::GridKind::booklet) {
                    filled = symbol == values.at(g.kind);
                } else {
                    const std::string& v = values.at(g.kind);
                    filled = c < v.size() && v.substr(c, 1) == symbol;
                }
                bubble(page, g.bubbles[c][r], filled);
            }
        }
    }
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(layout.qrText, 0, 0);
    const double module = layout.qr.w / bits.width();
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            if (bits.get(x, y)) {
                cv::rectangle(page, at(layout.qr.x + x * module, layout.qr.y + y * module),
                              at(layout.qr.x + (x + 1) * module, layout.qr.y + (y + 1) * module) -
                                  cv::Point(1, 1),
                              cv::Scalar(20), cv::FILLED);
            }
        }
    }
    // On a darker desk, so that the paper is found.
    cv::Mat desk(page.rows + 160, page.cols + 160, CV_8UC1, cv::Scalar(70));
    page.copyTo(desk(cv::Rect(80, 80, page.cols, page.rows)));
    return desk;
}

class IdentityProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bubblescope_identity_protocol_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        forms::FormDefinition definition;
        definition.templateId = "deneme-40";
        definition.questionCount = 40;
        definition.choiceCount = 5;
        layout_ = *forms::computeFormLayout(definition).layout;
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProgramRun read(const cv::Mat& image, const std::string& name) {
        const std::string file = (dir_ / name).string();
        EXPECT_TRUE(imageio::writePng(file, image));
        return runBubblescope(
            {"--input", file, "--out-dir", (dir_ / "cache").string(), "--questions", "40", "--choices", "5"});
    }

    fs::path dir_;
    forms::FormLayout layout_;
};

TEST_F(IdentityProtocol, IdentityKeysOfOurFormUprightAndTurned) {
    const cv::Mat upright = drawnForm(layout_);
    cv::Mat turned;
    cv::rotate(upright, turned, cv::ROTATE_180);
    for (const auto& [name, image] : {std::pair{"upright.png", upright}, std::pair{"turned.png", turned}}) {
        const ProgramRun run = read(image, name);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
        const auto& j = run.last;
        ASSERT_TRUE(j.is_object()) << run.stdoutText;
        EXPECT_EQ(j["status"], "ok");
        EXPECT_EQ(j["studentNumber"], "2024000517") << name;
        EXPECT_EQ(j["studentName"], "ŞÜKRÜ ÇİFTÇİ") << name;
        EXPECT_EQ(j["booklet"], "D") << name;
        EXPECT_EQ(j["tcKimlikNo"], "10000000147") << name;
        EXPECT_EQ(j["qrCode"], layout_.qrText) << name;
        ASSERT_TRUE(j["detectedFields"].is_array());
        ASSERT_EQ(j["detectedFields"].size(), 4u);
        const char* kinds[] = {"studentNumber", "studentName", "booklet", "tcKimlikNo"};
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& f = j["detectedFields"][i];
            std::vector<std::string> keys;
            for (const auto& item : f.items()) {
                keys.push_back(item.key());
            }
            const std::vector<std::string> expected = {"kind",    "label", "value",
                                                       "columns", "rows",  "markedCount"};
            EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6), expected);
            EXPECT_EQ(f["kind"], kinds[i]);
            EXPECT_TRUE(f["label"].is_string() && f["value"].is_string());
            EXPECT_TRUE(f["columns"].is_number_integer() && f["rows"].is_number_integer() &&
                        f["markedCount"].is_number_integer());
            if (f.contains("suspectColumns")) {
                EXPECT_TRUE(f["suspectColumns"].is_array() && !f["suspectColumns"].empty());
            }
        }
        // The T.C. number fails its last check digit: still reported, its column flagged.
        EXPECT_EQ(j["detectedFields"][3]["suspectColumns"], nlohmann::ordered_json::array({10}));
        // The answers are read upright too.
        ASSERT_EQ(j["detectedChoices"].size(), 40u);
        EXPECT_EQ(j["detectedChoices"][7], 2) << name;
    }
}

} // namespace
