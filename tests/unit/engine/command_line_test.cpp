/*
 * Feeds argument lists to parseCommandLine and corner texts to parseCorners and checks only what
 * they return. The first gives a variant, holding either a CommandLine or a std::string with a
 * Turkish message; the second gives an optional that is empty when the text is refused. Refusals
 * of whole command lines run from a table, one named test per row.
 */
#include "bubblescope/run/command_line.h"

#include <gtest/gtest.h>

using namespace bubblescope;

TEST(CommandLine, ReadAndDetectForms) {
    const auto read =
        parseCommandLine({"--input", "a.jpg", "--out-dir", "o", "--questions", "40", "--choices", "5",
                          "--corners", "0.06,0.08,0.94,0.08,0.94,0.92,0.06,0.92"});
    // This must be an ASSERT: std::get below throws std::bad_variant_access when the variant holds
    // the message instead.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(read));
    const auto& c = std::get<CommandLine>(read);
    EXPECT_EQ(c.input, "a.jpg");
    EXPECT_EQ(c.questions, 40);
    EXPECT_EQ(c.choices, 5);
    ASSERT_TRUE(c.corners.has_value());
    EXPECT_FLOAT_EQ((*c.corners)[2].x, 0.94f);
    EXPECT_FALSE(c.detectOnly);

    // Detection alone needs neither --questions nor --choices; without --detect-only, the same
    // omission is refused, as the noCounts row shows.
    const auto detect = parseCommandLine({"--input", "a.jpg", "--out-dir", "o", "--detect-only"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(detect));
    EXPECT_TRUE(std::get<CommandLine>(detect).detectOnly);
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* messageStart;
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, GiveATurkishMessage) {
    const auto parsed = parseCommandLine(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and the rest of the message may change freely.
    EXPECT_EQ(std::get<std::string>(parsed).rfind(GetParam().messageStart, 0), 0u)
        << std::get<std::string>(parsed);
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(
        BadCase{"unknown", {"--input", "a", "--out-dir", "o", "--fast"}, "Bilinmeyen argüman: --fast"},
        BadCase{"noValue", {"--input"}, "Argümanın değeri eksik: --input"},
        BadCase{"noInput", {"--out-dir", "o", "--detect-only"}, "--input eksik"},
        BadCase{"noOutDir", {"--input", "a", "--detect-only"}, "--out-dir eksik"},
        BadCase{"noCounts", {"--input", "a", "--out-dir", "o"}, "Okuma için --questions"},
        BadCase{"zeroQuestions",
                {"--input", "a", "--out-dir", "o", "--questions", "0", "--choices", "5"},
                "Geçersiz soru sayısı"},
        BadCase{"textChoices",
                {"--input", "a", "--out-dir", "o", "--questions", "5", "--choices", "5x"},
                "Geçersiz şık sayısı"},
        BadCase{"sevenCorners",
                {"--input", "a", "--out-dir", "o", "--detect-only", "--corners", "0,0,1,0,1,1,0"},
                "Geçersiz köşe listesi"},
        BadCase{"nanCorner",
                {"--input", "a", "--out-dir", "o", "--detect-only", "--corners", "0,0,1,0,1,1,0,nan"},
                "Geçersiz köşe listesi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, CornersAreClampedToTheImage) {
    // Coordinates outside 0 to 1 are pulled to the nearest edge, here -0.1 to 0 and 1.2 to 1,
    // while a wrong count of numbers is refused outright.
    const auto q = parseCorners("-0.1,0.2,1.2,0.2,1,1,0,1");
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ((*q)[0], cv::Point2f(0.0f, 0.2f));
    EXPECT_EQ((*q)[1], cv::Point2f(1.0f, 0.2f));
    EXPECT_FALSE(parseCorners("0,0,1,0,1,1,0,1,0").has_value());
    EXPECT_FALSE(parseCorners("").has_value());
}
