// --layout on the engine's command line: the counts then come from the layout unless given.

#include "bubblescope/run/command_line.h"

#include <gtest/gtest.h>

using namespace bubblescope;

TEST(LayoutCommandLine, TheLayoutMakesTheCountsOptional) {
    // The parser returns either the parsed command line or an error text. The text is fetched for
    // the message only when the assertion fails, since std::get throws on the wrong alternative.
    const auto alone = parseCommandLine({"--input", "a.jpg", "--out-dir", "o", "--layout", "form.json"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(alone)) << std::get<std::string>(alone);
    EXPECT_EQ(std::get<CommandLine>(alone).layout, "form.json");
    // Zero stands for a count that was not given on the command line.
    EXPECT_EQ(std::get<CommandLine>(alone).questions, 0);

    const auto counted = parseCommandLine({"--input", "a.jpg", "--out-dir", "o", "--questions", "20",
                                           "--choices", "4", "--layout", "form.json"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(counted));
    EXPECT_EQ(std::get<CommandLine>(counted).questions, 20);

    // With neither counts nor a layout the command line is refused.
    const auto none = parseCommandLine({"--input", "a.jpg", "--out-dir", "o"});
    ASSERT_TRUE(std::holds_alternative<std::string>(none));
    // An empty value and a missing one are both errors, and the message must name the option so
    // the user knows which argument to mend.
    for (const auto& args : {std::vector<std::string>{"--input", "a.jpg", "--out-dir", "o", "--layout", ""},
                             std::vector<std::string>{"--input", "a.jpg", "--out-dir", "o", "--layout"}}) {
        const auto bad = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(bad));
        EXPECT_NE(std::get<std::string>(bad).find("--layout"), std::string::npos)
            << std::get<std::string>(bad);
    }
    EXPECT_NE(usageText().find("--layout"), std::string::npos);
}
