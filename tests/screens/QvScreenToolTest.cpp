// qv-screen layout from outside: new screens of every type, small saved
// screens, a project's screens, and its answers to bad requests.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Puts "layout" before the given arguments, so callers pass only what follows the subcommand. A
// test of another subcommand has to call RunBinTool itself.
qvtest::ToolRun Layout(const std::vector<std::string>& args) {
    std::vector<std::string> all{"layout"};
    all.insert(all.end(), args.begin(), args.end());
    return qvtest::RunBinTool("qv-screen", all, "");
}

// A final newline adds no empty line, so the size is the number of printed lines. Empty output
// gives an empty vector, hence the size checks before indexing.
std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Fixture(const char* name) { return std::string(QV_FIXTURES) + "/screens/" + name; }

// The first four output lines for a 497 x 362 screen with a top banner, compared as exact text.
// The control area is the body less 15 on each side: 64 + 15 = 79 and 311 - 15 = 296.
const char* const kTopBannerAreas[] = {"banner 0,0,497,63", "body 0,64,497,311", "control 15,79,482,296",
                                       "footer 0,312,497,362"};

} // namespace

TEST(QvScreenTool, NewScreensOfEveryType) {
    const struct {
        const char* type;
        size_t controls;
    } cases[] = {{"100", 6},  {"105", 5},  {"120", 102}, {"125", 7},  {"130", 8},  {"135", 38},
                 {"140", 14}, {"150", 38}, {"155", 4},   {"160", 7},  {"165", 18}, {"170", 4},
                 {"Check Boxes", 38}};
    // Each count covers every line after the four areas, footer buttons and empty texts included,
    // so giving a type another default control changes its number here.
    for (const auto& c : cases) {
        const auto run = Layout({"--new", c.type});
        ASSERT_EQ(run.exitCode, 0u) << c.type << ": " << run.err;
        const auto lines = OutputLines(run.out);
        ASSERT_EQ(lines.size(), 4 + c.controls) << c.type;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], kTopBannerAreas[i]) << c.type;
    }
    // A new screen's footer buttons: 90 by 25, 10 apart, 15 from the edges.
    const auto lines = OutputLines(Layout({"--new", "165"}).out);
    // Right to left from 497 - 15 = 482: 392 to 482, then 292 to 382, then 192 to 282. Button 103
    // stands apart at the left edge. The top is 312 + (50 - 25) / 2 = 324, rounded down.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[4], "103 1 15,324,105,349 1 1 75");
    EXPECT_EQ(lines[5], "101 1 192,324,282,349 1 1 76");
    EXPECT_EQ(lines[6], "100 1 292,324,382,349 1 1 -10");
    EXPECT_EQ(lines[7], "102 1 392,324,482,349 1 1 -9");
    EXPECT_EQ(lines[8], "203 2 15,79,482,79 1 1 0");  // an empty top text
}

TEST(QvScreenTool, SavedScreensAndAGivenRectangle) {
    // With the banner at the side, the body starts one pixel after it and reaches down to the
    // footer's top at 312. The same inset of 15 gives 168 + 15 = 183 and 312 - 15 = 297.
    auto side = OutputLines(Layout({Fixture("side-banner.dat")}).out);
    ASSERT_GE(side.size(), 4u);
    EXPECT_EQ(side[0], "banner 0,0,167,312");
    EXPECT_EQ(side[1], "body 168,0,497,312");
    EXPECT_EQ(side[2], "control 183,15,482,297");

    auto odd = OutputLines(Layout({Fixture("unknown-banner.dat")}).out);
    ASSERT_GE(odd.size(), 4u);
    EXPECT_EQ(odd[0], "banner 0,0,0,0");  // only the footer is computed
    EXPECT_EQ(odd[2], "control 0,0,0,0");
    EXPECT_EQ(odd[3], "footer 0,312,497,362");

    // Items 5, 2, 9 in Cols 9 (taken as 4): item 5 first, item 2 in the second column.
    const std::string boxes = Layout({Fixture("checkboxes-cols9.dat")}).out;
    // Four columns with gaps of 5 fit the width from 15 to 482: (467 - 15) / 4 = 113, so each left
    // edge is 118 after the one before. The ids are 1300 plus the item's number.
    EXPECT_NE(boxes.find("1305 10 15,107,128,122 0 0 1\n"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("1302 10 133,107,246,122 0 0 2\n"), std::string::npos);
    EXPECT_NE(boxes.find("1309 10 251,107,364,122 0 0 3\n"), std::string::npos);

    const std::string buttons = Layout({Fixture("buttons-two.dat")}).out;
    EXPECT_NE(buttons.find("121 1 15,94,75,124 "), std::string::npos) << buttons;
    EXPECT_NE(buttons.find("122 1 15,138,75,168 "), std::string::npos);

    // Into a given rectangle: a narrow footer keeps its 90-pixel buttons.
    const auto narrow = OutputLines(Layout({"--new", "100", "--rect", "0,0,300,362"}).out);
    // Counted from the new right edge: 300 - 15 = 285, less 90 gives 195, and the next button ends
    // 10 before that, at 185.
    ASSERT_GE(narrow.size(), 8u);
    EXPECT_EQ(narrow[3], "footer 0,312,300,362");
    EXPECT_EQ(narrow[7], "102 1 195,324,285,349 1 1 -9");
    EXPECT_EQ(narrow[6], "100 1 95,324,185,349 1 1 -10");
}

TEST(QvScreenTool, AProjectsScreenByName) {
    qvtest::TempDir dir;
    const std::string project = dir.hostPath("p.qv2");
    // The project has to exist before qv-screen can read it, and the checks below rely on a new
    // project holding both named screens.
    ASSERT_EQ(qvtest::RunBinTool("qv-project", {"new", project}, "").exitCode, 0u);
    const auto ready = Layout({project, "--screen", "Ready to Patch"});
    ASSERT_EQ(ready.exitCode, 0u) << ready.err;
    EXPECT_EQ(OutputLines(ready.out)[0], "banner 0,0,497,63");
    const auto during = Layout({project, "--screen", "Patching", "--list", "during"});
    ASSERT_EQ(during.exitCode, 0u) << during.err;
    // The leading newline ties 900 to the start of a line, so a longer id ending in 900 can't
    // match.
    EXPECT_NE(during.out.find("\n900 7 "), std::string::npos);
    // A valid list word that doesn't hold the screen is a failed lookup, exit 1 with the screen
    // named; an unknown word such as "sometime" is bad usage, 64.
    const auto wrongList = Layout({project, "--screen", "Patching", "--list", "after"});
    EXPECT_EQ(wrongList.exitCode, 1u);
    EXPECT_NE(wrongList.err.find("Patching"), std::string::npos);
}

TEST(QvScreenTool, FailuresAndBadUsage) {
    // Exit 1 means a well-formed request that can't be met, 64 a command line that is wrong in
    // itself.
    const struct {
        std::vector<std::string> args;
        uint32_t exit;
    } cases[] = {
        {{"--new", "110"}, 1},                          // a type without a class
        {{"/nonexistent/screen.dat"}, 1},
        {{}, 64},
        {{"--new"}, 64},
        {{"--new", "Nothing"}, 64},
        {{"--new", "100", "--rect", "1,2,3"}, 64},
        {{"--new", "100", "--rect", "a,b,c,d"}, 64},
        {{"--new", "100", "--bogus"}, 64},
        {{"x.qv2", "--screen", "S", "--list", "sometime"}, 64},
        {{"a.dat", "b.dat"}, 64},
    };
    for (const auto& c : cases) {
        const auto run = Layout(c.args);
        // The case without arguments has no first element to print.
        EXPECT_EQ(run.exitCode, c.exit) << (c.args.empty() ? "" : c.args[0]);
        if (c.exit == 1) {
            EXPECT_NE(run.err.find("qv-screen: "), std::string::npos);
        }
        // Standard output stays empty on both kinds of failure, so a caller never reads a partial
        // layout.
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(qvtest::RunBinTool("qv-screen", {"render"}, "").exitCode, 64u);
}
