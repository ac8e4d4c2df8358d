// The screen gallery: written templates, the scan of both roots by mask,
// the OK checks, and language file names that stay inside the template.

#include "designer/ScreenGallery.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "screens/KLNLanguageFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Clearing the list first leaves exactly two languages, whatever the new screen came with. A test
// can pass another first name to try out file naming, while Primary 9 still marks that language as
// the default.
std::unique_ptr<CKLNScreenBase> TwoLanguageScreen(uint32_t type, const std::string& english = "English") {
    auto screen = CreateScreenByType(type);
    screen->Name = "Source";
    screen->Languages.clear();
    // The first element spells out its pair type and the bare braces of the second convert to it.
    for (auto [lang, primary] : {std::pair<std::string, int32_t>{english, 9}, {"German", 7}}) {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = lang;
        f->Language.Primary = primary;
        f->Language.Default = primary == 9;
        f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_SCREEN_TITLE", "Title " + lang));
        screen->Languages.push_back(std::move(f));
    }
    return screen;
}

// The order of the fields matters: scope takes the address of services, so services has to be
// built first and destroyed last. The document comes after scope and so lives entirely within it.
struct Gallery {
    Gallery() : scope(&services) {
        doc.OnNewDocument();
        // Tests rely on this order: index 0 is the program root and index 1 the user root, which
        // Write uses when no root is given.
        roots = {dir.winPath("program\\Screens\\"), dir.winPath("user\\")};
    }
    // ASSERT_EQ needs a void function and leaves only Write when it fails, so the calling test
    // carries on. The second check shows that writing also stores the template name in the screen
    // that was passed in.
    void Write(const std::string& name, int32_t bits, uint32_t type = kScreenButtons, const std::string& root = "") {
        auto screen = TwoLanguageScreen(type);
        ASSERT_EQ(WriteGalleryTemplate(*screen, root.empty() ? roots[1] : root, name, name + " screen.", bits),
                  GalleryWriteResult::Written);
        EXPECT_EQ(screen->TemplateName, name);
    }
    std::vector<std::string> Names(int32_t mask) {
        std::vector<std::string> names;
        for (const auto& e : ScanGallery(roots, mask, doc)) names.push_back(e.Name + "@" + e.Path.substr(e.Path.rfind('\\') + 1));
        return names;
    }
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope;
    qvtest::TempDir dir;
    CDesignDoc doc;
    std::vector<std::string> roots;
};

} // namespace

TEST(ScreenGallery, RootsAndVisibilityBits) {
    // The program folder gets "Screens\" appended, while the data folder is used as given. Two
    // trailing backslashes or none both end up as exactly one.
    EXPECT_EQ(GalleryRoots("C:\\Prog\\\\", "C:\\Data\\Screens"),
              (std::vector<std::string>{"C:\\Prog\\Screens\\", "C:\\Data\\Screens\\"}));
    // With no flag set the result is 15 rather than 0, so the template still shows up under some
    // mask.
    EXPECT_EQ(GalleryVisibilityBits(false, false, false), 15);
    EXPECT_EQ(GalleryVisibilityBits(false, true, false), 16);
    EXPECT_EQ(GalleryVisibilityBits(true, false, true), 3);
}

TEST(ScreenGallery, LanguageFileNamesStayInsideTheTemplate) {
    // Characters are replaced one for one, and dots and spaces only at the ends. In "..\..\evil"
    // the two leading dots and the backslash become "___", the inner ".." stays, and the next
    // backslash becomes "_".
    const struct {
        const char* language;
        const char* file;
    } cases[] = {
        {"English", "English.xml"},
        {"..", "__.xml"},
        {"..\\..\\evil", "___.._evil.xml"},
        {"a/b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.xml"},
        {" Dutch. ", "_Dutch__.xml"},
        {"Chinese (Simplified)", "Chinese (Simplified).xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(GalleryLanguageFileName(c.language), c.file) << c.language;

    Gallery g;
    // Taken literally from user\T, three steps up would land above the temporary directory, where
    // the walk below can't see the file.
    auto screen = TwoLanguageScreen(kScreenButtons, "..\\..\\..\\escaped");
    ASSERT_EQ(WriteGalleryTemplate(*screen, g.roots[1], "T", "", 1), GalleryWriteResult::Written);
    namespace fs = std::filesystem;
    // The count is needed beside the folder check: a file written outside the directory would
    // never be visited, and the total would be 2 instead of 3.
    int inside = 0;
    for (const auto& e : fs::recursive_directory_iterator(g.dir.host())) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(e.path().parent_path().filename(), "T") << e.path();
        ++inside;
    }
    EXPECT_EQ(inside, 3);  // T.dat and two language files
    EXPECT_TRUE(qvtest::HostExists(g.dir.hostPath("user/T/German.xml")));
}

TEST(ScreenGallery, ScanFiltersByMaskAndFindsBothRootsAndDeeperTemplates) {
    Gallery g;
    g.Write("Both", kGalleryBefore | kGalleryAfter);
    g.Write("Progress", kGalleryWhile, kScreenProgressBars);
    // The same name goes into both roots, and the scan has to keep both entries rather than let
    // one hide the other.
    g.Write("Same", kGalleryAll, kScreenButtons, g.roots[0]);
    g.Write("Same", kGalleryAll);
    // This root is two folders below the user root and isn't in the list of roots, so Deep is
    // found only if the scan descends.
    g.Write("Deep", kGalleryBefore, kScreenButtons, g.dir.winPath("user\\nested\\more"));
    // Not templates: another root, no name, no visibility, not XML.
    ASSERT_TRUE(qvtest::WriteHostFile(g.dir.hostPath("user/x/x.dat"), "<Other><Name>X</Name></Other>"));
    ASSERT_TRUE(qvtest::WriteHostFile(g.dir.hostPath("user/y/y.dat"),
                                      "<KLN7ScreenData><Name/><GalleryVisiblity>15</GalleryVisiblity></KLN7ScreenData>"));
    ASSERT_TRUE(qvtest::WriteHostFile(g.dir.hostPath("user/z/z.dat"), "<KLN7ScreenData><Name>Z</Name></KLN7ScreenData>"));
    ASSERT_TRUE(qvtest::WriteHostFile(g.dir.hostPath("user/w/w.dat"), "\x01\x02 binary"));

    // Entries are sorted by name across the roots: Deep was written last but comes second, and the
    // program's Same follows the user's Deep.
    EXPECT_EQ(g.Names(kGalleryBefore),
              (std::vector<std::string>{"Both@Both.dat", "Deep@Deep.dat", "Same@Same.dat", "Same@Same.dat"}));
    EXPECT_EQ(g.Names(kGalleryAfter), (std::vector<std::string>{"Both@Both.dat", "Same@Same.dat", "Same@Same.dat"}));
    // 15 holds no while-patching bit.
    EXPECT_EQ(g.Names(kGalleryWhile), std::vector<std::string>{"Progress@Progress.dat"});
    // The program root comes first among equal names.
    const auto entries = ScanGallery(g.roots, kGalleryAfter, g.doc);
    // Stops the test before the indexing below if an entry is missing. Expected are Both, then
    // Same from the program root, then Same from the user root.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[1].Path.find("program"), std::string::npos);
    EXPECT_EQ(entries[0].Description, "Both screen.");
    ASSERT_NE(entries[0].Screen, nullptr);
    EXPECT_EQ(entries[0].Screen->Type, kScreenButtons);
    // The four unusable files were skipped without a message to the user.
    EXPECT_TRUE(g.services.prompts.empty());
}

TEST(ScreenGallery, OkChecksTheSelection) {
    Gallery g;
    g.Write("A", kGalleryAll);
    g.Write("B", kGalleryAll);
    g.Write("C", kGalleryAll);
    const auto entries = ScanGallery(g.roots, kGalleryAll, g.doc);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(ChooseGalleryTemplates(entries, {}, false).Notice, "Select a screen to add.");
    // Index 0 points at nothing in an empty list, and the answer is the same notice as for no
    // selection.
    EXPECT_EQ(ChooseGalleryTemplates({}, {0}, false).Notice, "Select a screen to add.");
    EXPECT_EQ(ChooseGalleryTemplates(entries, {0, 1, 2}, true).Notice, "Select only one screen.");
    // Selected as 2 then 0, the paths still come back in list order, 0 then 2.
    const GalleryChoice two = ChooseGalleryTemplates(entries, {2, 0}, false);
    EXPECT_TRUE(two.Notice.empty());
    EXPECT_EQ(two.Paths, (std::vector<std::string>{entries[0].Path, entries[2].Path}));
}

TEST(ScreenGallery, WriterReportsAFolderItCannotCreate) {
    Gallery g;
    // A plain file already holds the name of the root, so no folder can be made there.
    ASSERT_TRUE(qvtest::WriteHostFile(g.dir.hostPath("blocked"), "a file where the root should be"));
    auto screen = TwoLanguageScreen(kScreenButtons);
    EXPECT_EQ(WriteGalleryTemplate(*screen, g.dir.winPath("blocked"), "T", "", 1), GalleryWriteResult::FolderFailed);
    ASSERT_EQ(g.services.prompts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(g.services.prompts[0].text.rfind("Failed to create folder: ", 0), 0u);
    EXPECT_EQ(g.services.prompts[0].caption, "Error");
}

// The program's own templates are offered in their groups.
TEST(ScreenGallery, TheProgramsTemplatesAreListedByGroup) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    CDesignDoc doc;
    doc.OnNewDocument();
    // These are the templates in the build's Screens folder, not ones written by the test.
    const std::vector<std::string> roots{qv::platform::HostToWinPath(std::string(QV_BIN_DIR) + "/Screens") + "\\"};
    // The lists are exact and sorted, so adding, renaming or regrouping a template there means
    // changing them too. Custom belongs to two groups and is expected in both.
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {kGalleryBefore, {"Cannot Locate Software", "Custom", "Ready to Patch", "Software is Current"}},
        {kGalleryWhile, {"Patching"}},
        {kGalleryAfter, {"Custom", "Patch Complete"}},
    };
    for (const auto& [mask, expected] : cases) {
        std::vector<std::string> names;
        for (const auto& e : ScanGallery(roots, mask, doc)) {
            names.push_back(e.Name);
            EXPECT_FALSE(e.Description.empty()) << e.Name;
            EXPECT_NE(e.Screen, nullptr) << e.Name;
        }
        EXPECT_EQ(names, expected) << mask;
    }
    // A fresh install's gallery gives a custom screen, whose properties
    // sheet is the custom-screen editor.
    const auto before = ScanGallery(roots, kGalleryBefore, doc);
    const auto custom = std::find_if(before.begin(), before.end(), [](const auto& e) { return e.Name == "Custom"; });
    // The iterator is dereferenced next, so a missing Custom has to end the test here.
    ASSERT_NE(custom, before.end());
    // The loaded screen is appended to the list, which is why the checks below look at back().
    ASSERT_TRUE(doc.LoadScreenFile(&doc.BeforeScreens, custom->Path));
    EXPECT_EQ(doc.BeforeScreens.back()->Type, kScreenCustom);
    EXPECT_EQ(doc.BeforeScreens.back()->TemplateName, "Custom");
    EXPECT_NE(doc.BeforeScreens.back()->FindControlById(100), nullptr);  // Next
}
