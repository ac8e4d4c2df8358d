/*
 * Runs the builder's gathering steps on real files in a temporary folder and checks what they
 * leave behind. A test fills ProjectData, the screen lists or the image list of a GatherBuilder,
 * then calls a step and hands it a CZipArchiveWriter where it takes one. The writer's list shows
 * which full paths were taken, PrimerFiles shows the bare names, and the error text and counters
 * show why a step stopped. Primer files, texts named by screens and action plugins all end up in
 * PrimerFiles.
 */
#include "GatherFixtures.h"

#include "builder/ZipArchive.h"
#include "project/PrimerFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace buildtest;

namespace {

// The steps replace SourcePath with the bare file name once an entry has been taken, so these
// strings tell handled entries ("a.txt") from ones not reached, which still hold their full path.
std::vector<std::string> PrimerNames(const CPatchBuilder& b) {
    std::vector<std::string> names;
    for (const auto& p : b.ProjectData->PrimerFiles) names.push_back(p->SourcePath);
    return names;
}

// DeleteOnExit is set to 0 so that a project's own entry can be told from one the builder adds for
// a screen's text file, which gets 1.
void AddPrimer(CPatchBuilder& b, const std::string& path, ConfigNameSet configs) {
    auto p = std::make_unique<CPrimerFile>();
    p->SourcePath = path;
    p->DeleteOnExit = 0;
    p->BuildConfigs = std::move(configs);
    b.ProjectData->PrimerFiles.push_back(std::move(p));
}

} // namespace

TEST(PrimerFiles, KeptOrDroppedByTheConfigurationUnderBareNames) {
    qvtest::TempDir dir;
    // All six files exist, so an entry can only be dropped because of its configuration names; a
    // missing one would end the step with 2050.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "lic.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(std::string("in/") + name), name));
    GatherBuilder g;
    CPatchBuilder& b = g.builder;
    const struct {
        const char* name;
        ConfigNameSet configs;
    } entries[] = {
        {"a.txt", {"All"}},             // every configuration
        {"b.txt", {"Debug"}},           // another one
        {"c.txt", {"Debug", "Release"}},
        {"d.txt", {}},                  // none
        {"e.txt", {"release"}},         // names compare case-sensitively
    };
    for (const auto& e : entries) AddPrimer(b, dir.winPath(std::string("in/") + e.name), e.configs);
    // A licence text read from a file: its entry comes after the project's
    // and is not judged by the configuration.
    auto lic = MakeScreen(kScreenLicenseAgreement, "Licence",
                          {{{"IDS_CTRL_SCROLLTEXT_FILE", dir.winPath("in/lic.txt")}}});
    // With 0 the licence screen's file message is collected; with 1 it would be left alone, as the
    // table in FileMessagesPerScreenType shows.
    ScrollingText400(*lic)->SpecifyType = 0;
    b.BeforeScreens.push_back(std::move(lic));

    CZipArchiveWriter writer;
    ASSERT_EQ(b.GatherPrimerFiles(&writer), 0) << b.GetErrorsText();
    // The entries for b, d and e are gone while the rest keep their order, and the licence comes
    // last because screens are handled after the project's entries.
    EXPECT_EQ(writer.Files(), (std::vector<std::string>{dir.winPath("in/a.txt"), dir.winPath("in/c.txt"),
                                                       dir.winPath("in/lic.txt")}));
    EXPECT_EQ(PrimerNames(b), (std::vector<std::string>{"a.txt", "c.txt", "lic.txt"}));
    const CPrimerFile& kept = *b.ProjectData->PrimerFiles[0];
    EXPECT_EQ(kept.DeleteOnExit, 0u);
    EXPECT_EQ(kept.BuildConfigs, ConfigNameSet{"All"});
    const CPrimerFile& added = *b.ProjectData->PrimerFiles[2];
    EXPECT_EQ(added.DeleteOnExit, 1u);
    EXPECT_EQ(added.BuildConfigs, ConfigNameSet{"All"});

    const std::string log = b.GetLogText();
    EXPECT_EQ(b.StatusText, "Gathering primer files...");
    EXPECT_TRUE(HasLine(log, "> Including primer file: " + dir.winPath("in/a.txt"))) << log;
    for (const char* dropped : {"b.txt", "d.txt", "e.txt"})
        EXPECT_TRUE(HasLine(log, "> Primer file excluded by build configuration: " +
                                     dir.winPath(std::string("in/") + dropped)))
            << dropped;
    EXPECT_EQ(b.ErrorCount, 0);
}

TEST(PrimerFiles, AMissingFileStopsTheStepWith2050) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a.txt"), "a"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("c.txt"), "c"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("lic.txt"), "l"));
    GatherBuilder g;
    CPatchBuilder& b = g.builder;
    AddPrimer(b, dir.winPath("a.txt"), {"All"});
    AddPrimer(b, dir.winPath("missing.txt"), {"Debug"});  // missing counts before the configuration
    AddPrimer(b, dir.winPath("c.txt"), {"All"});
    auto text = MakeScreen(kScreenScrollingText, "Text", {{{"IDS_CTRL_SCROLLTEXT_FILE", dir.winPath("lic.txt")}}});
    ScrollingText400(*text)->SpecifyType = 0;
    b.BeforeScreens.push_back(std::move(text));

    CZipArchiveWriter writer;
    EXPECT_EQ(b.GatherPrimerFiles(&writer), 2050);
    EXPECT_EQ(b.ErrorCount, 1);
    EXPECT_TRUE(HasLine(b.GetErrorsText(), "Error 2050: Primer file not found: " + dir.winPath("missing.txt")))
        << b.GetErrorsText();
    EXPECT_EQ(writer.Files(), std::vector<std::string>{dir.winPath("a.txt")});
    // Only the entry handled before the stop has its bare name; the other two keep their full
    // paths, and no entry is removed.
    EXPECT_EQ(PrimerNames(b), (std::vector<std::string>{"a.txt", dir.winPath("missing.txt"), dir.winPath("c.txt")}));

    GatherBuilder none;
    // A null writer is refused with 1010 before the step logs anything, even its status line.
    EXPECT_EQ(none.builder.GatherPrimerFiles(nullptr), 1010);
    EXPECT_EQ(none.builder.GetLogText(), "");
}

TEST(PrimerFiles, TwoFilesOfOneNameInTheArchiveStopTheStepWith2058) {
    // The patch stores bare names, and on its target names that differ only
    // in letter case are one file: such a pair is refused, never one of them
    // left out. One file named twice goes in once.
    qvtest::TempDir dir;
    for (const char* name : {"a/readme.txt", "A/README.txt", "b/readme.txt", "lic.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name), name));
    // Lic.TXT is a second name for the same file. This needs a host file system that tells letter
    // case apart; on another, create_symlink would throw because the name is already there.
    std::filesystem::create_symlink(dir.hostPath("lic.txt"), dir.hostPath("Lic.TXT"));
    struct Case {
        const char* what;
        std::vector<std::string> primers;
        std::string licence;  // a licence screen's file, gathered after the primers
        int32_t result;
        // Number of files in the writer afterwards. It is 1 in every row: the second file is
        // either refused or recognised as the one already held.
        size_t listed;
    } cases[] = {
        {"case only", {"a/readme.txt", "A/README.txt"}, "", 2058, 1},
        {"other folder", {"a/readme.txt", "b/readme.txt"}, "", 2058, 1},
        {"licence against a primer", {"A/README.txt"}, "a/readme.txt", 2058, 1},
        {"one file twice", {"a/readme.txt", "a/readme.txt"}, "", 0, 1},
        {"one file by a link in another case", {"lic.txt"}, "Lic.TXT", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GatherBuilder g;
        CPatchBuilder& b = g.builder;
        for (const std::string& p : c.primers) AddPrimer(b, dir.winPath(p), {"All"});
        if (!c.licence.empty()) {
            auto lic = MakeScreen(kScreenLicenseAgreement, "Licence",
                                  {{{"IDS_CTRL_SCROLLTEXT_FILE", dir.winPath(c.licence)}}});
            ScrollingText400(*lic)->SpecifyType = 0;
            b.BeforeScreens.push_back(std::move(lic));
        }
        CZipArchiveWriter writer;
        EXPECT_EQ(b.GatherPrimerFiles(&writer), c.result);
        EXPECT_EQ(writer.Files().size(), c.listed);
        if (c.result == 0) {
            EXPECT_EQ(b.ErrorCount, 0);
            continue;
        }
        // The message names the file gathered first, then the newcomer. In the licence row that is
        // A/README.txt from the primers, followed by a/readme.txt from the screen.
        const std::string first = c.primers[0];
        const std::string second = c.licence.empty() ? c.primers[1] : c.licence;
        EXPECT_TRUE(HasLine(b.GetErrorsText(), "Error 2058: Two files would have one name in the patch: " +
                                                   dir.winPath(first) + " and " + dir.winPath(second)))
            << b.GetErrorsText();
        EXPECT_EQ(b.ErrorCount, 1);
    }
}

TEST(ScrollingTextFiles, FileMessagesPerScreenType) {
    qvtest::TempDir dir;
    for (const char* name : {"one.txt", "two.txt", "four.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(std::string("texts/") + name), name));
    // gone.txt is not written to disk, so its message stands for a text file that cannot be found.
    const std::string one = dir.winPath("texts/one.txt"), two = dir.winPath("texts/two.txt"),
                      four = dir.winPath("texts/four.txt"), gone = dir.winPath("texts/gone.txt");
    // Language 1: two existing files; language 2: a missing file first.
    const std::vector<MessageTable> languages = {
        {{"IDS_CTRL_SCROLLTEXT_BODY_01", "body"}, {"IDS_CTRL_SCROLLTEXT_FILE_01", one},
         {"IDS_CTRL_SCROLLTEXT_FILE_02", two}},
        {{"IDS_CTRL_SCROLLTEXT_FILE_01", gone}, {"IDS_CTRL_SCROLLTEXT_FILE_02", four}},
    };
    // A collected file's message is rewritten to this prefix plus the bare name, so texts\one.txt
    // becomes %TempLaunchFolder%\one.txt. A message whose file was not taken keeps its text.
    const std::string tl = "%TempLaunchFolder%\\";
    // In the rows with SpecifyType 0 or 2, the first file message settles a language: language 1
    // takes one.txt and leaves two.txt, and language 2 meets gone.txt and does not go on to
    // four.txt. The custom row tries each file message, so it passes over gone.txt and still takes
    // four.txt. The body message is left as it is throughout.
    const struct {
        uint32_t type;
        int32_t specifyType;
        std::vector<std::string> files;
        std::vector<std::string> first, second;  // the texts afterwards
    } cases[] = {
        {kScreenScrollingText, 1, {}, {"body", one, two}, {gone, four}},
        {kScreenLicenseAgreement, 1, {}, {"body", one, two}, {gone, four}},
        {kScreenScrollingTextProgress, 1, {}, {"body", one, two}, {gone, four}},
        // The first file message of each language only, found or not.
        {kScreenScrollingText, 0, {one}, {"body", tl + "one.txt", two}, {gone, four}},
        {kScreenLicenseAgreement, 2, {one}, {"body", tl + "one.txt", two}, {gone, four}},
        {kScreenScrollingTextProgress, 0, {one}, {"body", tl + "one.txt", two}, {gone, four}},
        // A custom screen may show several files.
        {kScreenCustom, 1, {one, two, four}, {"body", tl + "one.txt", tl + "two.txt"}, {gone, tl + "four.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " SpecifyType " + std::to_string(c.specifyType));
        GatherBuilder g;
        auto screen = MakeScreen(c.type, "Screen", languages);
        // The check allows for a screen with no scrolling text control 400, for which
        // ScrollingText400 gives null.
        if (auto* text = ScrollingText400(*screen)) text->SpecifyType = c.specifyType;
        CZipArchiveWriter writer;
        g.builder.CollectScrollingTextFiles(screen.get(), &writer);
        EXPECT_EQ(writer.Files(), c.files);
        std::vector<std::string> names;
        for (const std::string& f : c.files) names.push_back(f.substr(f.rfind('\\') + 1));
        EXPECT_EQ(PrimerNames(g.builder), names);
        EXPECT_EQ(MessageTexts(*screen, 0), c.first);
        EXPECT_EQ(MessageTexts(*screen, 1), c.second);
        EXPECT_EQ(g.builder.ErrorCount + g.builder.WarningCount, 0);  // a missing text file is no message
    }
}

TEST(ScrollingTextFiles, GatheredFromTheTextScreensBeforeAndAfterPatching) {
    qvtest::TempDir dir;
    for (const char* name : {"static.txt", "lic.txt", "custom.txt", "progress.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name), name));
    // Builds one language with a single file message. The id has no number at its end, unlike
    // those in the table test, and is accepted all the same.
    auto fileMessage = [&](const char* name) {
        return std::vector<MessageTable>{{{"IDS_CTRL_SCROLLTEXT_FILE", dir.winPath(name)}}};
    };
    GatherBuilder g;
    CPatchBuilder& b = g.builder;
    // A static text screen carries the same message id but is not a source of files, so its text
    // must stay as it is.
    b.BeforeScreens.push_back(MakeScreen(kScreenStaticText, "Static", fileMessage("static.txt")));
    b.BeforeScreens.push_back(MakeScreen(kScreenLicenseAgreement, "Licence", fileMessage("lic.txt")));
    ScrollingText400(*b.BeforeScreens.back())->SpecifyType = 0;
    b.AfterScreens.push_back(MakeScreen(kScreenCustom, "Custom", fileMessage("custom.txt")));
    b.DuringScreens.Screens.push_back(
        MakeScreen(kScreenScrollingTextProgress, "Progress", fileMessage("progress.txt")));
    // Set to 0 so that the file would be collected if this screen were looked at; the message
    // staying unchanged shows that GatherPrimerFiles passes over DuringScreens.
    ScrollingText400(*b.DuringScreens.Screens.back())->SpecifyType = 0;

    CZipArchiveWriter writer;
    ASSERT_EQ(b.GatherPrimerFiles(&writer), 0);
    EXPECT_EQ(writer.Files(), (std::vector<std::string>{dir.winPath("lic.txt"), dir.winPath("custom.txt")}));
    EXPECT_EQ(MessageTexts(*b.AfterScreens[0], 0), std::vector<std::string>{"%TempLaunchFolder%\\custom.txt"});
    EXPECT_EQ(MessageTexts(*b.BeforeScreens[0], 0), std::vector<std::string>{dir.winPath("static.txt")});
    EXPECT_EQ(MessageTexts(*b.DuringScreens.Screens[0], 0), std::vector<std::string>{dir.winPath("progress.txt")});
}

// ---- Action plugins -----------------------------------------------------------

namespace {

// A plugins folder with the test plugins and their support files:
//   deps.lmd, one.dll, data\two.dat      both support files present
//   half\deps.lmd, half\one.dll          the second one missing
//   sub\nodeps.lmd                       no dependency export
//   win.lmd, win.lmd.xml, w1.dll, w2.dat a Windows plugin and its descriptor
class PluginFolder {
public:
    // Reads the built plugins, copies them under several names, then scans. The scan has to come
    // last, since it can only find what is on disk at that moment. ok turns false if a plugin
    // could not be read or a write failed, and the tests check it before using the list.
    PluginFolder() {
        const std::string built = std::string(QV_BUILD_TEST_PLUGIN_DIR) + "/";
        const std::string deps = qvtest::ReadHostFile(built + "deps.lmd");
        const std::string nodeps = qvtest::ReadHostFile(built + "nodeps.lmd");
        ok = !deps.empty() && !nodeps.empty();
        const std::pair<const char*, std::string> files[] = {
            {"deps.lmd", deps},
            {"one.dll", "1"},
            {"data/two.dat", "2"},
            {"half/deps.lmd", deps},
            {"half/one.dll", "1"},
            {"sub/nodeps.lmd", nodeps},
            {"win.lmd", "MZ not for this machine"},
            {"win.lmd.xml",
             "<PluginDescriptor><PluginName>Win</PluginName><Dependencies>w1.dll|w2.dat</Dependencies>"
             "<SDKVersion>2</SDKVersion></PluginDescriptor>"},
            {"w1.dll", "w1"},
            {"w2.dat", "w2"},
        };
        for (const auto& [name, bytes] : files)
            ok = ok && qvtest::WriteHostFile(dir.hostPath(std::string("plugins/") + name), bytes);
        list.ScanPluginsFolder();
    }

    std::string Path(const std::string& rel) const { return dir.winPath("plugins") + "\\" + rel; }

    // dir has to stay declared before list, whose initialiser uses its path.
    qvtest::TempDir dir;
    bool ok = false;
    CActionPluginList list{-1, dir.winPath("plugins")};
};

} // namespace

TEST(ActionPlugins, LibrariesAndTheirSupportFiles) {
    PluginFolder f;
    ASSERT_TRUE(f.ok);
    // These are deps.lmd, half\deps.lmd, sub\nodeps.lmd and win.lmd: the scan goes into subfolders
    // and does not count the DLL, DAT and XML files.
    ASSERT_EQ(f.list.GetCount(), 4) << "plugins found by the scan";
    // Plugins are named by their path below the folder: HALF\Deps.lmd finds half\deps.lmd,
    // reported in the disk's spelling, while plain nodeps.lmd is not found because the file lies
    // in sub. A failure keeps what the writer already has, so the half row ends with two files and
    // the gone.lmd row stops before deps.lmd. The win.lmd bytes are no loadable library; its
    // support files come from the descriptor's list, split at the bar.
    const struct {
        std::vector<std::string> plugins;
        int32_t result;
        std::vector<std::string> files;  // below the plugins folder
        std::vector<std::string> primers;
        std::string error;
    } cases[] = {
        {{"deps.lmd"}, 0, {"deps.lmd", "one.dll", "data\\two.dat"}, {"deps.lmd", "one.dll", "two.dat"}, ""},
        {{"HALF\\Deps.lmd"}, 1033, {"half\\deps.lmd", "half\\one.dll"}, {"deps.lmd", "one.dll"},
         "Error 1033: Plugin support file: \"" + f.Path("half\\data\\two.dat") + "\" not found."},
        {{"sub\\nodeps.lmd"}, 0, {"sub\\nodeps.lmd"}, {"nodeps.lmd"}, ""},
        {{"win.lmd"}, 0, {"win.lmd", "w1.dll", "w2.dat"}, {"win.lmd", "w1.dll", "w2.dat"}, ""},
        {{"sub\\nodeps.lmd", "gone.lmd", "deps.lmd"}, 3051, {"sub\\nodeps.lmd"}, {"nodeps.lmd"},
         "Error 3051: Error: Plugin \"gone.lmd\" is not available"},
        {{"nodeps.lmd"}, 3051, {}, {}, "Error 3051: Error: Plugin \"nodeps.lmd\" is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugins.front());
        GatherBuilder g;
        g.doc.plugins = &f.list;
        CPatchBuilder& b = g.builder;
        b.ProjectData->ActionPlugins = c.plugins;
        CZipArchiveWriter writer;
        EXPECT_EQ(b.IncludeActionPlugins(&writer), c.result);
        std::vector<std::string> files;
        for (const std::string& rel : c.files) files.push_back(f.Path(rel));
        EXPECT_EQ(writer.Files(), files);
        EXPECT_EQ(PrimerNames(b), c.primers);
        EXPECT_EQ(b.ErrorCount, c.error.empty() ? 0 : 1);
        if (!c.error.empty()) {
            EXPECT_TRUE(HasLine(b.GetErrorsText(), c.error)) << b.GetErrorsText();
        }
        EXPECT_EQ(b.StatusText, "Including Action Plugins...");
        if (!files.empty()) {
            EXPECT_TRUE(HasLine(b.GetLogText(), "> Adding plugin: " + files[0])) << b.GetLogText();
        }
        // Index 0 is the plugin itself. No row gives the writer files of two plugins, so
        // everything after it is a support file.
        for (size_t i = 1; i < files.size(); ++i)
            EXPECT_TRUE(HasLine(b.GetLogText(), "> Adding plugin support file: " + files[i])) << b.GetLogText();
    }
}

TEST(ActionPlugins, NoPluginsNoListAndAVanishedLibrary) {
    PluginFolder f;
    ASSERT_TRUE(f.ok);
    {
        GatherBuilder g;
        CZipArchiveWriter writer;
        // With no plugin named in the project the step returns before writing its status line.
        EXPECT_EQ(g.builder.IncludeActionPlugins(&writer), 0);
        EXPECT_EQ(g.builder.GetLogText(), "");
    }
    {
        // A document that knows no plugins.
        GatherBuilder g;
        // doc.plugins is still null here, so the name cannot be looked up and the result is the
        // same 3051 as for an unknown plugin.
        g.builder.ProjectData->ActionPlugins = {"deps.lmd"};
        CZipArchiveWriter writer;
        EXPECT_EQ(g.builder.IncludeActionPlugins(&writer), 3051);
        EXPECT_TRUE(writer.Files().empty());
    }
    {
        // Found by the scan, gone at build time: 3051 without a message.
        GatherBuilder g;
        g.doc.plugins = &f.list;
        g.builder.ProjectData->ActionPlugins = {"sub\\nodeps.lmd"};
        // The scan ran in PluginFolder's constructor, so the list still knows the file after it is
        // removed.
        std::filesystem::remove(f.dir.hostPath("plugins/sub/nodeps.lmd"));
        CZipArchiveWriter writer;
        EXPECT_EQ(g.builder.IncludeActionPlugins(&writer), 3051);
        EXPECT_EQ(g.builder.ErrorCount, 0);
        // The path had been handed to the writer before the step failed, and it stays in the list.
        EXPECT_EQ(writer.Files(), std::vector<std::string>{f.Path("sub\\nodeps.lmd")});
    }
}

TEST(GatherSteps, ACancelledBuildStopsEachStepAt1000) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a.txt"), "a"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("b.txt"), "b"));
    const struct {
        const char* step;
        std::function<int32_t(CPatchBuilder&, CZipArchiveWriter&)> run;
        size_t files;  // what the step gave the writer before it noticed
    } cases[] = {
        {"primer files", [](CPatchBuilder& b, CZipArchiveWriter& w) { return b.GatherPrimerFiles(&w); }, 1},
        {"fonts", [](CPatchBuilder& b, CZipArchiveWriter&) { return b.CollectFonts(); }, 0},
        {"images", [&](CPatchBuilder& b, CZipArchiveWriter&) { return b.BuildImageFiles(dir.win()); }, 0},
        {"archive", [](CPatchBuilder& b, CZipArchiveWriter& w) { return b.AddImagesToArchive(&w); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        GatherBuilder g;
        CPatchBuilder& b = g.builder;
        AddPrimer(b, dir.winPath("a.txt"), {"All"});
        AddPrimer(b, dir.winPath("b.txt"), {"All"});
        b.Images.AddImage(dir.winPath("a.txt"), 1);
        b.Images.AddImage(dir.winPath("b.txt"), 1);
        // The archive step runs here without the image step before it, so ConvertedPath is filled
        // by hand with the existing source file.
        for (size_t i = 0; i < b.Images.GetCount(); ++i) b.Images.GetAt(i)->ConvertedPath = b.Images.GetAt(i)->Path;
        // Cleared before the step starts, not during it. The primer and archive steps notice only
        // after handing over a file, so they end with one of their two files in the writer; fonts
        // and images end with none.
        g.doc.building.store(0);
        CZipArchiveWriter writer;
        EXPECT_EQ(c.run(b, writer), 1000);
        EXPECT_EQ(writer.Files().size(), c.files);
        EXPECT_EQ(b.ErrorCount, 1);
        EXPECT_TRUE(HasLine(b.GetErrorsText(), "Error 1000: Build cancelled by user")) << b.GetErrorsText();
    }
}
