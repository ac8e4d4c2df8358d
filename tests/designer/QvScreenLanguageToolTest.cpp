// qv-screen export-lang and import-lang from outside, on a new project.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The checks can use only the exit code, the two output streams and the files that a run leaves
// behind.
qvtest::ToolRun Screen(const std::vector<std::string>& args) { return qvtest::RunBinTool("qv-screen", args, ""); }

} // namespace

TEST(QvScreenLanguageTool, ExportThenImportAndEveryRefusal) {
    qvtest::TempDir dir;
    const std::string project = dir.hostPath("p.qv2");
    ASSERT_EQ(qvtest::RunBinTool("qv-project", {"new", project}, "").exitCode, 0u);
    // Kept for the comparison after the imports: neither the successful one nor the refused ones
    // may write to the source project, as results go to the --save path.
    const std::string original = qvtest::ReadHostFile(project);

    const std::string file = dir.hostPath("ready.xml");
    const auto exported =
        Screen({"export-lang", project, "--screen", "Ready to Patch", "--lang", "English", "--out", file});
    ASSERT_EQ(exported.exitCode, 0u) << exported.err;
    // The success message is expected on the error stream, like the refusals further down.
    EXPECT_NE(exported.err.find("Messages exported successfully."), std::string::npos) << exported.err;
    const std::string text = qvtest::ReadHostFile(file);
    // Searching backwards from position 0 can match only at the very start, so this checks what
    // the file begins with.
    EXPECT_EQ(text.rfind("<ExportedScreenData>", 0), 0u) << text;
    EXPECT_NE(text.find("<ScreenType>"), std::string::npos);
    EXPECT_NE(text.find("<KLN70Messages>"), std::string::npos);
    EXPECT_NE(text.find("<Name>English</Name>"), std::string::npos);

    // Back into the same screen: saved.
    const std::string same = dir.hostPath("same.qv2");
    const auto back = Screen({"import-lang", project, "--screen", "Ready to Patch", file, "--save", same});
    ASSERT_EQ(back.exitCode, 0u) << back.err;
    EXPECT_NE(back.err.find("Messages imported successfully."), std::string::npos);
    EXPECT_TRUE(qvtest::HostExists(same));

    // Another type without --yes, a language the project lacks, another
    // root: the message, no saved project, the project untouched.
    std::string german = text;
    const size_t at = german.find("<Name>English</Name>");
    // 20 is the length of the replaced element: 6 for the opening tag, 7 for English and 7 for the
    // closing tag.
    german.replace(at, 20, "<Name>Klingon</Name>");
    const size_t primary = german.find("<Primary>");
    // Replaces up to the closing tag but not the tag itself, which leaves <Primary>250</Primary>.
    // The name and the number both change, so the entry is no longer the exported language in
    // either respect.
    german.replace(primary, german.find("</Primary>") - primary, "<Primary>250");
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("klingon.xml"), german));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("root.xml"), "<KLN70Messages><Language/></KLN70Messages>"));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--screen", "Patching", file}, "originally exported from a different screen type"},
        {{"--screen", "Ready to Patch", dir.hostPath("klingon.xml")},
         "Cannot import messages. Your project does not include support for: Klingon"},
        {{"--screen", "Ready to Patch", dir.hostPath("root.xml")}, "Failed to load language file: "},
    };
    for (const auto& c : cases) {
        // The cases can share one path because none of them may create it. A file written by one
        // run would fail its own check and those of the runs after it.
        const std::string out = dir.hostPath("refused.qv2");
        std::vector<std::string> args{"import-lang", project};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--save", out});
        const auto run = Screen(args);
        // 1 means that the program understood the command and refused it; a command line it cannot
        // accept gives 64, as checked further down.
        EXPECT_EQ(run.exitCode, 1u) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(qvtest::HostExists(out)) << c.message;
    }
    EXPECT_EQ(qvtest::ReadHostFile(project), original);

    // With --yes the other type takes the strings.
    const auto yes = Screen({"import-lang", project, "--screen", "Patching", file, "--save", dir.hostPath("y.qv2"),
                             "--yes"});
    EXPECT_EQ(yes.exitCode, 0u) << yes.err;

    // Bad usage.
    EXPECT_EQ(Screen({"export-lang", project, "--screen", "Ready to Patch", "--out", file}).exitCode, 64u);
    EXPECT_EQ(Screen({"import-lang", project, "--screen", "Ready to Patch", file}).exitCode, 64u);
    // The command line is complete here, and only the project does not know the language, so the
    // code is 1 and not 64.
    EXPECT_EQ(Screen({"export-lang", project, "--screen", "Ready to Patch", "--lang", "Nope", "--out", file}).exitCode,
              1u);
}

TEST(QvScreenGalleryTool, AddedTemplateIsListedWhereItsStagesSay) {
    qvtest::TempDir dir;
    // The gallery is found through this variable, so it must be set before the first gallery
    // command. Pointing it into the temporary folder keeps the templates out of the user's own
    // gallery and starts with an empty one.
    qvtest::ScopedEnv data("XDG_DATA_HOME", dir.hostPath("data").c_str());
    const std::string project = dir.hostPath("p.qv2");
    ASSERT_EQ(qvtest::RunBinTool("qv-project", {"new", project}, "").exitCode, 0u);
    const auto added = Screen({"gallery-add", project, "--screen", "Ready to Patch", "--name", "Mine", "--desc",
                               "My screen", "--stages", "before,after"});
    ASSERT_EQ(added.exitCode, 0u) << added.err;
    const auto whilePatching = Screen({"gallery-add", project, "--screen", "Ready to Patch", "--name", "During",
                                       "--desc", "", "--stages", "while"});
    ASSERT_EQ(whilePatching.exitCode, 0u) << whilePatching.err;

    // The masks are sums of stage bits. Mine, added for before and after, answers to 1 and to 2,
    // and During answers to 16. The mask 15 is 1 + 2 + 4 + 8, so it lacks 16 and hides During.
    const struct {
        const char* mask;
        bool mine, during;
    } cases[] = {{"1", true, false}, {"2", true, false}, {"16", false, true}, {"15", true, false}};
    for (const auto& c : cases) {
        const auto run = Screen({"gallery-list", "--mask", c.mask});
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        // The tab ties the match to the name column; in the path the name is followed by a slash
        // or by .dat.
        EXPECT_EQ(run.out.find("Mine\t") != std::string::npos, c.mine) << c.mask << "\n" << run.out;
        EXPECT_EQ(run.out.find("During\t") != std::string::npos, c.during) << c.mask << "\n" << run.out;
    }
    // The listing also works without a mask, and the template's path ends its line.
    EXPECT_NE(Screen({"gallery-list"}).out.find("/Mine/Mine.dat\n"), std::string::npos);

    // A name that would leave the gallery is refused and writes nothing.
    const auto bad = Screen({"gallery-add", project, "--screen", "Ready to Patch", "--name", "..", "--desc", "",
                             "--stages", "before"});
    // As a folder name, ".." would lead to the gallery's parent.
    EXPECT_EQ(bad.exitCode, 1u);
    // An unknown stage word counts as bad usage, although the project, screen and name are all
    // acceptable.
    EXPECT_EQ(Screen({"gallery-add", project, "--screen", "Ready to Patch", "--name", "X", "--desc", "", "--stages",
                      "sometime"})
                  .exitCode,
              64u);
}
