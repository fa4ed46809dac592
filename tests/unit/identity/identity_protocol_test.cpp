// The bubblescope program on one of our own forms: the identity keys of its last-line JSON object,
// their types and values, upright and turned half way round.
#include "drawn_form.h"
#include "forms/form_layout.h"
#include "identity/identity_alphabets.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using drawnform::drawnForm;

// Gives each test a scratch directory and the layout of a 40-question, five-choice form. The sheet
// is drawn from this layout and its qrText is the expected QR value, so both sides of that
// comparison come from one source.
class IdentityProtocol : public ::testing::Test {
protected:
    // The process id in the directory name keeps test processes running side by side out of each
    // other's files. Ids are reused, so anything left under the same name is removed before the
    // directory is created.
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

    // The counts on the command line repeat those set in SetUp and must change with them. A failed
    // write is recorded with EXPECT, since ASSERT cannot return from a function that yields a
    // value, so the program is still run.
    ProgramRun read(const cv::Mat& image, const std::string& name) {
        const std::string file = (dir_ / name).string();
        EXPECT_TRUE(imageio::writePng(file, image));
        return runBubblescope(
            {"--input", file, "--out-dir", (dir_ / "cache").string(), "--questions", "40", "--choices", "5"});
    }

    fs::path dir_;
    forms::FormLayout layout_;
};

// Both images go through the same expectations, so the half turn must leave no trace in the
// output. A failed ASSERT ends the whole test, and the turned image is then not tried if the
// upright one fails.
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
            // Order counts here as well as names. Only the first six keys are compared, because
            // suspectColumns may follow them.
            const std::vector<std::string> expected = {"kind",    "label", "value",
                                                       "columns", "rows",  "markedCount"};
            EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6), expected);
            EXPECT_EQ(f["kind"], kinds[i]);
            EXPECT_TRUE(f["label"].is_string() && f["value"].is_string());
            // A count written as 10.0 or as a string would fail this.
            EXPECT_TRUE(f["columns"].is_number_integer() && f["rows"].is_number_integer() &&
                        f["markedCount"].is_number_integer());
            // The key may be absent, but an empty list fails. Columns count from zero: 10 below is
            // the last of eleven digits.
            if (f.contains("suspectColumns")) {
                EXPECT_TRUE(f["suspectColumns"].is_array() && !f["suspectColumns"].empty());
            }
        }
        // The T.C. number fails its last check digit: still reported, its column flagged.
        EXPECT_EQ(j["detectedFields"][3]["suspectColumns"], nlohmann::ordered_json::array({10}));
        // The answers are read upright too.
        ASSERT_EQ(j["detectedChoices"].size(), 40u);
        // A list simply reversed by the half turn would have entry 32 here (39 - 7).
        EXPECT_EQ(j["detectedChoices"][7], 2) << name;
    }
}

} // namespace
