/*
 * Checks how newly added files get their destination and storage type. Groups are keyed by source
 * folder and remember the file names seen there along with the folder's last settings. Rebuild
 * fills them from an existing file list or empties them; after that each request for defaults also
 * records the file, so the order of the requests matters. Folder and file names are compared
 * without regard to case.
 */
#include "DocumentTestSupport.h"

#include "document/SourceFolderGroups.h"
#include "platform/WinPathString.h"

#include <gtest/gtest.h>

#include <string>

using qv::platform::StripTrailingBackslashes;

namespace {

using doctest::DocumentFolders;

std::unique_ptr<CSetupFileData> Entry(const std::string& source, const std::string& name, const std::string& dest,
                                      const std::string& rtSource = "Archive") {
    auto e = std::make_unique<CSetupFileData>();
    e->Source = source;
    e->FileName = name;
    e->FullName = source + "\\" + name;
    e->Dest = dest;
    e->RTSource = rtSource;
    return e;
}

} // namespace

TEST(SourceFolderGroups, DefaultsForNewFiles) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Paths.WindowsFolder = "C:\\Windows";
    doc.Paths.SystemFolder = "C:\\Windows\\System32";
    CSourceFolderGroups groups(&doc);
    groups.Rebuild(nullptr);

    // The cases share one set of groups and run in this order, so a path counts as a duplicate
    // because an earlier row added it. The System32 folder lies inside the Windows folder and has
    // to win for the driver file.
    struct Case {
        const char* path;
        bool duplicate;
        const char* dest;
    } cases[] = {
        {"C:\\App\\a.dll", false, "%AppFolder%"},
        {"C:\\App\\a.dll", true, "unchanged"},  // twice in one batch
        {"c:\\app\\A.DLL", true, "unchanged"},  // the same file in another case
        {"C:\\App\\b.dll", false, "%AppFolder%"},
        {"C:\\App\\bin\\c.dll", false, "%AppFolder%\\bin"},
        {"C:\\App\\bin\\deep\\d.dll", false, "%AppFolder%\\bin\\deep"},
        {"D:\\Other\\e.dll", false, "%AppFolder%"},
        {"C:\\Windows\\System32\\drivers\\f.sys", false, "%SystemFolder%\\drivers"},
        {"C:\\Windows\\Fonts\\g.ttf", false, "%WindowsFolder%\\Fonts"},
        {"nobackslash.txt", false, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs start with a marker, which shows that duplicates and a path without a
        // folder leave them untouched.
        std::string dest = "unchanged", rt = "unchanged";
        EXPECT_EQ(groups.GetDefaultsForNewFile(c.path, "C:\\App", dest, rt), c.duplicate);
        EXPECT_EQ(dest, c.dest);
        EXPECT_EQ(rt, std::string(c.dest) == "unchanged" ? "unchanged" : "Archive");
    }
}

TEST(SourceFolderGroups, RebuildTakesTheLastNewNameOfEachFolderAndExpandsConstants) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    CPatchVersion::FileList files;
    // The first three entries differ in a trailing backslash or in case, yet they form one group.
    // With the constant's folder that makes two.
    files.push_back(Entry("C:\\App\\", "a.dll", "%AppFolder%\\first", "Archive"));
    files.push_back(Entry("C:\\App", "b.dll", "%AppFolder%\\changed", "External"));
    files.push_back(Entry("C:\\APP", "A.DLL", "%AppFolder%\\ignored", "Ignored"));  // not new to the group
    files.push_back(Entry("#PROJECTDIR#\\x", "p.txt", "%AppFolder%\\p"));

    CSourceFolderGroups groups(&doc);
    groups.Rebuild(&files);
    ASSERT_EQ(groups.Groups().size(), 2u);
    const CSourceFolderGroup* app = groups.FindGroup("c:\\app");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->FileNames, (std::vector<std::string>{"a.dll", "b.dll"}));
    // The second entry adds a new name and so replaces the settings of the first. The third
    // repeats a known name in another case, so its settings are passed over.
    EXPECT_EQ(app->Destination, "%AppFolder%\\changed");
    EXPECT_EQ(app->Type, "External");

    // A new file of the folder follows the user's changed destination.
    std::string dest, rt;
    EXPECT_FALSE(groups.GetDefaultsForNewFile("C:\\App\\c.dll", "C:\\Elsewhere", dest, rt));
    EXPECT_EQ(dest, "%AppFolder%\\changed");
    EXPECT_EQ(rt, "External");

    // The folder key is the expanded source.
    doc.BuildDesignTimeConstants();
    const std::string expanded = StripTrailingBackslashes(doc.DesignTimeConstants.Expand("#PROJECTDIR#\\x"));
    EXPECT_NE(groups.FindGroup(expanded), nullptr);
    // The unexpanded text may be found only when expansion leaves it as it is, so the check holds
    // whatever the constant's value is here.
    EXPECT_EQ(groups.FindGroup("#PROJECTDIR#\\x") != nullptr, expanded == "#PROJECTDIR#\\x");

    groups.Rebuild(nullptr);
    EXPECT_TRUE(groups.Groups().empty());
    EXPECT_EQ(groups.FindGroup("c:\\app"), nullptr);
    std::string again;
    // The file was in the group before the last Rebuild. It now counts as new, so emptying the
    // groups also forgets the names.
    EXPECT_FALSE(groups.GetDefaultsForNewFile("C:\\App\\a.dll", "C:\\App", again, rt));  // new once more
}
