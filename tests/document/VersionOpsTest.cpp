/*
 * Exercises the document's work on versions, file entries, screens and build constants, mostly on
 * a real document over temporary folders. Version tests follow a list through adding, copying,
 * renaming and removing, and watch the build configurations and the undo count along with it.
 * Entry tests compare the ways of reading a file's data, and need a built program file or are
 * skipped. Preview tests install a host that records what it is given instead of showing a window,
 * then check that the document and its screen are as they were before.
 */
#include "DocumentTestSupport.h"

#include "controls/SystemUtils.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "screens/KLNScreenStaticText.h"
#include "screens/PreviewHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using qv::platform::HostToWinPath;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// Keeps the stored order, which depends on the VersionOrder preference.
std::vector<std::string> Names(const CDesignDoc& doc) {
    std::vector<std::string> out;
    for (const auto& v : doc.Versions) out.push_back(v->VersionName);
    return out;
}

// Turns a screen into its stored bytes, so that a test can prove it unchanged without comparing
// field by field.
std::string ScreenBytes(CKLNScreenBase& screen) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    screen.Serialize(ar);
    // The archive is closed before the bytes are taken from the memory file behind it.
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// Gives an empty path when no fixture folder was set at build time, which the macro below takes as
// a reason to skip.
std::string PeFixture(const std::string& name) {
#ifdef QV_PE_FIXTURES
    return std::string(QV_PE_FIXTURES) + "/" + name;
#else
    (void)name;
    return {};
#endif
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper
// function it would not end the test.
#define REQUIRE_PE_FIXTURE(name)                                                \
    do {                                                                        \
        if (PeFixture(name).empty() || !HostExists(PeFixture(name)))            \
            GTEST_SKIP() << "PE fixture " << (name) << " was not built";        \
    } while (0)

// Records what the preview session is given.
class RecordingPreviewHost : public IPreviewHost {
public:
    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase&, CKLNScreenBase&, void*, QVPoint) override {
        return nullptr;
    }
    void PostWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override {}
    void RunPreviewSession(const std::vector<CKLNScreenBase*>& screens, void* parent,
                           const std::string& start) override {
        ++sessions;
        count = screens.size();
        this->parent = parent;
        startName = start;
        // The first screen is read below, so an empty list must end here.
        if (screens.empty()) return;
        CKLNScreenBase* s = screens[0];
        name = s->Name;
        headerColour = s->StyleData.Colors[kStyleTBBG];
        const CKLNLanguageFile* language = s->MsgStore.GetCurrentLanguage();
        // The value -2 stands for a screen without a current language, and is also the start
        // value.
        languagePrimary = language ? language->Language.Primary : -2;
    }

    int sessions = 0;
    size_t count = 0;
    void* parent = nullptr;
    // The start value differs from the empty name a single-screen preview passes, so the check
    // shows that the name was handed over.
    std::string startName = "unset";
    std::string name;
    uint32_t headerColour = 0;
    int32_t languagePrimary = -2;
};

// Makes one project language; the tests mark one of them as the default through the last argument.
std::unique_ptr<CKLNLanguageMap> Language(const std::string& name, int32_t primary, int32_t isDefault) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Default = isDefault;
    return l;
}

// A saved screen file holding a static-text screen of that name.
void WriteScreenFile(const std::string& host, const std::string& name, uint32_t type = kScreenStaticText) {
    CKLNScreenStaticText screen;
    screen.Name = name;
    CXmlDocument doc;
    doc.AddElement("KLN7ScreenData");
    // Writing through a real screen keeps the file in step with the format that LoadScreenFile
    // reads.
    ASSERT_TRUE(screen.WriteXml(doc, false));
    std::string text = doc.GetDocument();
    if (type != kScreenStaticText) {
        const std::string from = "<Type>100</Type>";
        // The type number is exchanged in the finished text, as no screen class would write such a
        // number itself. If the element were not found, replace would throw instead of leaving a
        // wrong file unnoticed.
        text.replace(text.find(from), from.size(), "<Type>" + std::to_string(type) + "</Type>");
    }
    ASSERT_TRUE(WriteHostFile(host, text));
}

} // namespace

// A preview whose radio buttons report to session variables: one the
// project has, and one it lacks.
class VariableSettingPreviewHost : public RecordingPreviewHost {
public:
    void RunPreviewSession(const std::vector<CKLNScreenBase*>& screens, void* parent,
                           const std::string& start) override {
        // The base class records the call first, and then the variables are set as a user's clicks
        // would set them.
        RecordingPreviewHost::RunPreviewSession(screens, parent, start);
        screens[0]->SetPreviewVariable("%Choice%", "from the preview");
        screens[0]->SetPreviewVariable("%NewChoice%", "1");
        // Read through the project context while the session is still running, since the values
        // are put back when it ends.
        seen = GetProjectContext() ? GetProjectContext()->ExpandSessionVars("%Choice%") : "";
    }
    std::string seen;
};

TEST(DocumentScreens, PreviewPutsTheSessionVariablesBack) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    // Both value and type are set, so the test can see that restoring brings back the type as
    // well.
    doc.SessionVars.Set("%Choice%", "mine", 10);
    const size_t count = doc.SessionVars.GetCount();
    auto screen = std::make_unique<CKLNScreenStaticText>();
    CKLNScreenStaticText* s = screen.get();
    doc.BeforeScreens.push_back(std::move(screen));
    // Adding a screen may count as a change, so the flag is cleared to let the last check speak
    // for the preview alone.
    doc.SetModifiedFlag(false);

    VariableSettingPreviewHost host;
    folders.services.previewHost = &host;
    int parent = 0;
    doc.PreviewScreen(s, &parent);
    folders.services.previewHost = nullptr;

    EXPECT_EQ(host.seen, "from the preview");  // the session itself sees its values
    EXPECT_EQ(doc.SessionVars.GetValue("%Choice%"), "mine");
    EXPECT_EQ(doc.SessionVars.Find("%Choice%")->Type, 10);
    // A variable that the session created is removed again, not left with an empty value.
    EXPECT_EQ(doc.SessionVars.Find("%NewChoice%"), nullptr);
    EXPECT_EQ(doc.SessionVars.GetCount(), count);
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocumentVersions, AddingRemovingRenamingAndDuplicatingInBothOrders) {
    // The preference decides at which end new versions go: 0 puts the newest last and 1 puts it
    // first. What counts as newest or previous must be the same in both.
    for (int order : {0, 1}) {
        SCOPED_TRACE("VersionOrder " + std::to_string(order));
        DocumentFolders folders(false);
        CDesignDoc doc;
        doc.Preferences.VersionOrder = order;
        doc.BuildConfigs.AddConfig("Release");
        // Starts the undo history afresh after the configuration was added. The later counts
        // include this starting state.
        doc.ResetUndoHistory();

        CPatchVersion* v10 = doc.AddVersion("1.0");
        CPatchVersion* v11 = doc.AddVersion("1.1");
        ASSERT_TRUE(v10 && v11);
        const std::vector<std::string> want = order ? std::vector<std::string>{"1.1", "1.0"}
                                                    : std::vector<std::string>{"1.0", "1.1"};
        EXPECT_EQ(Names(doc), want);
        EXPECT_EQ(doc.GetNewestVersion(), v11);
        // Asks for the newest version by meaning, so callers need not know at which end it stands.
        EXPECT_EQ(doc.GetNewestVersionName(), "1.1");
        EXPECT_EQ(doc.GetPreviousVersion(v11), v10);
        EXPECT_EQ(doc.GetPreviousVersion(v10), nullptr);
        EXPECT_EQ(doc.GetPreviousVersion(nullptr), nullptr);
        EXPECT_TRUE(doc.IsModified());
        // The starting state and the two added versions make 3.
        EXPECT_EQ(doc.GetUndoCount(), 3u);

        // The copy holds copies of the entries, with what the archive form lacks.
        auto entry = std::make_unique<CSetupFileData>();
        entry->FileName = "big.bin";
        // The size is above what 32 bits hold, so a copy cut down to 32 bits would show.
        entry->Size = 6000000000ull;
        entry->CompressedSize = 5;
        entry->CompressedMD5 = "ffff";
        // The entry is put in after the version was added and straight through the pointer, which
        // makes no undo step.
        v11->Files.push_back(std::move(entry));
        v11->BaseDir = "C:\\b";
        CPatchVersion* copy = doc.DuplicateVersion("1.1");
        ASSERT_NE(copy, nullptr);
        // The copy's name comes from counting up the source's: 1.1 gives 1.2.
        EXPECT_EQ(copy->VersionName, "1.2");
        EXPECT_EQ(copy->BaseDir, "C:\\b");
        ASSERT_EQ(copy->Files.size(), 1u);
        // Differing addresses with equal contents mean that a later change to one version's entry
        // leaves the other's alone.
        EXPECT_NE(copy->Files[0].get(), v11->Files[0].get());
        EXPECT_EQ(copy->Files[0]->FileName, "big.bin");
        EXPECT_EQ(copy->Files[0]->Size, 6000000000ull);
        EXPECT_EQ(copy->Files[0]->CompressedMD5, "ffff");
        EXPECT_EQ(order ? doc.Versions.front().get() : doc.Versions.back().get(), copy);
        EXPECT_EQ(doc.DuplicateVersion("9.9"), nullptr);

        const CBuildConfig* release = doc.BuildConfigs.FindByName("Release");
        // Adding and duplicating have entered the versions in the configuration without a call of
        // its own.
        EXPECT_EQ(release->VersionsInBuild, (std::vector<std::string>{"1.0", "1.1", "1.2"}));
        // Renamed in its place, so the oldest version stays the oldest.
        EXPECT_TRUE(doc.RenameVersion("1.0", "Gold"));
        EXPECT_EQ(release->VersionsInBuild, (std::vector<std::string>{"Gold", "1.1", "1.2"}));
        EXPECT_EQ(v10->VersionName, "Gold");
        // The old name is no longer known, so a second rename of it is refused.
        EXPECT_FALSE(doc.RenameVersion("1.0", "x"));
        EXPECT_TRUE(doc.RemoveVersion("1.1"));
        EXPECT_FALSE(doc.RemoveVersion("1.1"));
        EXPECT_EQ(doc.FindVersion("1.1"), nullptr);
        // Removing takes the version out of the document, while its name stays in the
        // configuration's list.
        EXPECT_EQ(release->VersionsInBuild, (std::vector<std::string>{"Gold", "1.1", "1.2"}));
        // The duplicate, the rename and the removal add 3 to the earlier 3. The calls that failed
        // added none.
        EXPECT_EQ(doc.GetUndoCount(), 6u);

        EXPECT_EQ(doc.GetVersionBaseDir("1.2"), "C:\\b");
        EXPECT_EQ(doc.GetVersionBaseDir("none"), "");
    }
}

TEST(DocumentVersions, UniqueNames) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    // With no versions and no name to start from, numbering begins at 1.0.
    EXPECT_EQ(doc.MakeUniqueVersionName(""), "1.0");
    struct Case {
        std::vector<std::string> existing;
        std::string base, want;
    };
    // A free name is kept. A taken one has its trailing digits counted up until it is free, and
    // leading zeros keep their width, so 1.09 gives 1.10. A name not ending in a digit gets a
    // blank and a number. The last case has more digits than a 64-bit integer holds and still
    // carries over correctly.
    const std::vector<Case> cases = {
        {{"1.0"}, "1.0", "1.1"},
        {{"1.0", "1.1"}, "1.0", "1.2"},
        {{"1.09"}, "1.09", "1.10"},
        {{"2.9"}, "2.9", "2.10"},
        {{"Build7"}, "Build7", "Build8"},
        {{"Beta"}, "Beta", "Beta 1"},
        {{"Beta", "Beta 1"}, "Beta", "Beta 2"},
        {{"1.0a"}, "1.0a", "1.0a 1"},
        {{"1."}, "1.", "1.1"},
        {{"1.0"}, "not. well formed..", "not. well formed.."},  // unknown: as given
        {{"1.0", "3.4"}, "", "3.5"},                           // from the newest
        {{"7.99999999999999999999"}, "7.99999999999999999999", "7.100000000000000000000"},
    };
    for (const Case& c : cases) {
        // The document is shared by the cases, so the versions of the case before must go first.
        doc.Versions.clear();
        for (const auto& n : c.existing) {
            // Versions go straight into the list with exactly the names of the case, the newest
            // last.
            doc.Versions.push_back(std::make_unique<CPatchVersion>());
            doc.Versions.back()->VersionName = n;
        }
        EXPECT_EQ(doc.MakeUniqueVersionName(c.base), c.want) << c.base;
    }
}

TEST(DocumentVersions, StatisticsSumSizesBeyondFourGigabytes) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    CPatchVersion* v = doc.AddVersion("1.0");
    // The three sizes add up to 6000000005, beyond the 4294967295 that 32 bits can hold.
    for (uint64_t size : {3000000000ull, 3000000000ull, 5ull}) {
        v->Files.push_back(std::make_unique<CSetupFileData>());
        v->Files.back()->Size = size;
    }
    v->Files.push_back(std::make_unique<CSetupFileData>());
    v->Files.back()->FldRef = 1;
    v->Files.back()->Size = 1000;  // a folder reference adds no size
    // The start values are wrong on purpose, so that an output left unwritten would be noticed.
    int32_t files = -1, refs = -1;
    uint64_t total = 1;
    doc.GetVersionStatistics("1.0", files, refs, total);
    EXPECT_EQ(files, 3);
    EXPECT_EQ(refs, 1);
    EXPECT_EQ(total, 6000000005ull);
    // An unknown version sets the three outputs to zero; the figures of the call before must not
    // remain.
    doc.GetVersionStatistics("2.0", files, refs, total);
    EXPECT_EQ(files, 0);
    EXPECT_EQ(refs, 0);
    EXPECT_EQ(total, 0u);
}

TEST(DocumentEntries, RefreshReadsTheFileAndItsVersionForListedExtensions) {
    REQUIRE_PE_FIXTURE("app64.exe");
    DocumentFolders folders(false);
    CDesignDoc doc;
    ASSERT_TRUE(MakeHostDirs(folders.tmp.hostPath("1.0")));
    const std::string bytes = ReadHostFile(PeFixture("app64.exe"));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("1.0/app.exe"), bytes));

    struct Case {
        const char* extensions;
        bool versioned;
    };
    // Each entry on its own, and as one of a run refreshed with the
    // constants made once.
    auto refresh = [&](CSetupFileData* e, const std::string& version, bool prepared) {
        if (!prepared) return doc.RefreshFileEntry(e, version);
        CDesignDoc::FileRefresh run;
        doc.PrepareFileRefresh(run, version);
        return doc.RefreshFileEntry(e, run);
    };
    for (bool prepared : {false, true})
    for (const Case& c : {Case{"exe,dll", true}, Case{"EXE", true}, Case{"dll, exe", false}, Case{"", false}}) {
        SCOPED_TRACE(prepared ? "prepared" : "on its own");
        doc.Preferences.VersionFileExtensions = c.extensions;
        CSetupFileData e;
        // The constant is replaced by the version name, so with version 1.0 this becomes the file
        // 1.0\app.exe below the temporary folder.
        e.FullName = folders.tmp.winPath("#VERSIONTABNAME#\\app.exe");
        e.Ext = "exe";
        // Set beforehand, so that the cases without a listed extension show the mark being taken
        // away.
        e.UseTrueVer = 1;
        e.FileDateMS = 9;
        ASSERT_TRUE(refresh(&e, "1.0", prepared)) << c.extensions;
        EXPECT_EQ(e.Size, bytes.size());
        EXPECT_NE(e.TmModify, 0u);
        EXPECT_EQ(e.FileDateMS, 0u);
        EXPECT_EQ(e.UseTrueVer, c.versioned ? 1 : 0) << c.extensions;
        EXPECT_EQ(e.FileVerMS, c.versioned ? 0x00020000u : 0u);
        EXPECT_EQ(e.FileVerLS, c.versioned ? 0x000F012Cu : 0u);
        EXPECT_EQ(e.ProdVerMS, c.versioned ? 0x00030001u : 0u);
        EXPECT_EQ(e.ProdVerLS, c.versioned ? 0x00000007u : 0u);
        // The version's constant serves the refresh alone and must not stay in the document's
        // list.
        EXPECT_EQ(doc.DesignTimeConstants.Find("#VERSIONTABNAME#"), nullptr);
    }

    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "on its own");
        // A folder reference is read from its source.
        CSetupFileData ref;
        ref.FldRef = 1;
        ref.Source = folders.tmp.winPath("1.0");
        EXPECT_TRUE(refresh(&ref, "", prepared));

        // A missing file keeps what the entry had.
        CSetupFileData missing;
        missing.FullName = folders.tmp.winPath("#VERSIONTABNAME#\\app.exe");
        missing.Size = 77;
        missing.TmModify = 5;
        // Version 2.0 has no folder, so the expanded path leads to nothing.
        EXPECT_FALSE(refresh(&missing, "2.0", prepared));
        EXPECT_EQ(missing.Size, 77u);
        EXPECT_EQ(missing.TmModify, 5u);
        EXPECT_FALSE(refresh(nullptr, "", prepared));
    }
}

// Guards the split of a refresh into a reading step, which leaves the entry alone, and a taking
// step, which fills it in.
TEST(DocumentEntries, AnEntryReadApartComesOutAsARefreshedOne) {
    // Each entry refreshed at once and, as a twin, read into a record and
    // then taken: the same fields and answer. A path that holds a constant
    // is not read apart (it is expanded on the document's thread).
    REQUIRE_PE_FIXTURE("app64.exe");
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Preferences.VersionFileExtensions = "exe";
    ASSERT_TRUE(MakeHostDirs(folders.tmp.hostPath("1.0/sub")));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("1.0/app.exe"), ReadHostFile(PeFixture("app64.exe"))));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("1.0/small.exe"), "MZ"));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("1.0/notes.txt"), std::string(100, 'n')));
    // One prepared run serves all cases, as it would for a whole list of entries.
    CDesignDoc::FileRefresh run;
    doc.PrepareFileRefresh(run, "1.0");
    struct Case {
        const char* path;
        bool fldRef, found;
    } cases[] = {
        {"1.0\\app.exe", false, true},   {"1.0\\small.exe", false, true}, {"1.0\\notes.txt", false, true},
        {"1.0\\sub", true, true},        {"1.0\\sub", false, true},       {"1.0\\gone.exe", false, false},
    };
    // Gathers the numeric fields that a refresh may change, so that two entries can be compared in
    // one step.
    auto fields = [](const CSetupFileData& e) {
        return std::vector<uint64_t>{e.Size,      e.Attrib,    e.UseTrueVer, e.TmCreate,   e.TmAccess,  e.TmModify,
                                     e.ProdVerMS, e.ProdVerLS, e.FileVerMS,  e.FileVerLS, e.FileDateMS, e.FileDateLS};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSetupFileData refreshed, apart;
        for (CSetupFileData* e : {&refreshed, &apart}) {
            e->FldRef = c.fldRef;
            (c.fldRef ? e->Source : e->FullName) = folders.tmp.winPath(c.path);
            e->Ext = "exe";
            e->Size = 77;  // what a missing file leaves
            e->FileDateMS = 9;
        }
        EXPECT_EQ(doc.RefreshFileEntry(&refreshed, run), c.found);
        CDesignDoc::FileRead read;
        // The return value says whether the entry could be read apart at all. It is true even for
        // the missing file, whose absence is told by read.found.
        ASSERT_TRUE(doc.ReadFileEntry(apart, run, read));
        EXPECT_EQ(read.found, c.found);
        // The entry still holds 77 and 9 here: reading has filled the record and nothing else.
        EXPECT_EQ(fields(apart), (std::vector<uint64_t>{77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0}));  // not yet taken
        EXPECT_EQ(doc.TakeFileRead(&apart, read), c.found);
        // For the missing file this means that both keep their old values.
        EXPECT_EQ(fields(apart), fields(refreshed));
    }
    CSetupFileData named;
    named.FullName = folders.tmp.winPath("#VERSIONTABNAME#\\app.exe");
    CDesignDoc::FileRead read;
    EXPECT_FALSE(doc.ReadFileEntry(named, run, read));
    // The same entry succeeds by the direct way, where the constant is expanded.
    EXPECT_TRUE(doc.RefreshFileEntry(&named, run));
    EXPECT_FALSE(doc.TakeFileRead(nullptr, read));
}

TEST(DocumentEntries, SelfRegistrationTestExpandsTheConstants) {
    REQUIRE_PE_FIXTURE("app64.exe");
    DocumentFolders folders(false);
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("program/lib.dll"), ReadHostFile(PeFixture("app64.exe"))));
    uint32_t error = 0;
    // No document: the constant stays and names nothing.
    EXPECT_FALSE(IsSelfRegisteringLibrary("#QVDIR#\\lib.dll", &error));
    EXPECT_EQ(error, kLibraryNotFound);
    CDesignDoc doc;
    doc.SessionVars.Set("%Lib%", "lib", 10);
    // A folder constant and a session variable stand in one path, and both must be expanded to
    // reach program\lib.dll.
    EXPECT_FALSE(IsSelfRegisteringLibrary("#QVDIR#\\%Lib%.dll", &error));
    EXPECT_EQ(error, kLibraryNoExport);  // found and read: it exports no DllRegisterServer
}

TEST(DocumentScreens, LoadScreenFileNamesTheScreenUniquely) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    // The file is written without project languages; loading has to give the screen the document's
    // own.
    doc.ProjectLanguages.push_back(Language("English", 9, 1));
    WriteScreenFile(folders.tmp.hostPath("Welcome Page.xml"), "Welcome");
    const std::string path = folders.tmp.winPath("Welcome Page.xml");

    CKLNScreenList list;
    ASSERT_TRUE(doc.LoadScreenFile(&list, path));
    // The same file is loaded three times into one list, so the second and third screens need new
    // names: 01 and 02 are added after a blank.
    ASSERT_TRUE(doc.LoadScreenFile(&list, path));
    ASSERT_TRUE(doc.LoadScreenFile(&list, path));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Name, "Welcome");
    EXPECT_EQ(list[1]->Name, "Welcome 01");
    EXPECT_EQ(list[2]->Name, "Welcome 02");
    // The template name is the file's name without its extension and is not the screen's name
    // inside the file.
    EXPECT_EQ(list[0]->TemplateName, "Welcome Page");
    EXPECT_EQ(list[0]->Type, static_cast<uint32_t>(kScreenStaticText));
    ASSERT_EQ(list[0]->Languages.size(), 1u);
    EXPECT_EQ(list[0]->Languages[0]->Language.Name, "English");

    // Refusals: no list, no file, a type without a class, no Type, not XML.
    WriteScreenFile(folders.tmp.hostPath("odd.xml"), "Odd", 175);
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("notype.xml"), "<KLN7ScreenData><Screen><Name>x</Name></Screen></KLN7ScreenData>"));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("junk.xml"), "<KLN7ScreenData><Screen>"));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("other.xml"), "<Other><Screen><Type>100</Type></Screen></Other>"));
    EXPECT_FALSE(doc.LoadScreenFile(nullptr, path));
    for (const char* bad : {"missing.xml", "odd.xml", "notype.xml", "junk.xml", "other.xml"})
        EXPECT_FALSE(doc.LoadScreenFile(&list, folders.tmp.winPath(bad))) << bad;
    // None of the refused files left a half-read screen in the list.
    EXPECT_EQ(list.size(), 3u);
}

TEST(DocumentScreens, LanguagesFollowTheProject) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    doc.ProjectLanguages.push_back(Language("English", 9, 1));
    doc.ProjectLanguages.push_back(Language("German", 7, 0));
    // One screen goes into each of the three lists, so that a list forgotten by the update would
    // show.
    doc.BeforeScreens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.DuringScreens.Screens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.AfterScreens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.SyncScreenLanguages();
    for (CKLNScreenBase* screen : doc.GetThemedScreens()) {
        ASSERT_EQ(screen->Languages.size(), 2u);
        EXPECT_EQ(screen->Languages[0]->Language.Primary, 9);
        EXPECT_EQ(screen->Languages[0]->Language.Default, 1);
        EXPECT_EQ(screen->Languages[1]->Language.Primary, 7);
        // A language new to a screen comes with its messages and not just as an empty entry.
        EXPECT_FALSE(screen->Languages[1]->Messages.empty());
    }
    // German is taken away again: the update must remove languages as well as add them.
    doc.ProjectLanguages.pop_back();
    doc.SyncScreenLanguages();
    for (CKLNScreenBase* screen : doc.GetThemedScreens()) EXPECT_EQ(screen->Languages.size(), 1u);
}

TEST(DocumentScreens, PreviewShowsAThemedExpandedCopyAndLeavesTheScreen) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    doc.Clock = [] { return time_t(1700000000); };  // November 2023 in every zone
    doc.ProjectLanguages.push_back(Language("English", 9, 1));
    doc.ProjectLanguages.push_back(Language("German", 7, 0));
    const CKLNThemeData* theme = doc.Themes.FindTheme(doc.ProjectData.ProjectTheme);
    ASSERT_NE(theme, nullptr);

    auto screen = std::make_unique<CKLNScreenStaticText>();
    screen->Name = "Shot #CURRENTYEAR#";
    // The exclusive or flips 16 bits of the theme's colour, so the screen's colour differs from it
    // whatever the theme holds.
    screen->StyleData.Colors[kStyleTBBG] = theme->StyleData.Colors[kStyleTBBG] ^ 0x00FFFF;
    CKLNScreenStaticText* s = screen.get();
    doc.BeforeScreens.push_back(std::move(screen));
    doc.SyncScreenLanguages();
    // Taken after the languages were put in, since that changes the screen.
    const std::string before = ScreenBytes(*s);

    RecordingPreviewHost host;
    folders.services.previewHost = &host;
    int parent = 0;
    doc.PreviewScreen(s, &parent);
    EXPECT_EQ(host.sessions, 1);
    EXPECT_EQ(host.count, 1u);
    EXPECT_EQ(host.parent, &parent);
    EXPECT_EQ(host.startName, "");
    EXPECT_EQ(host.name, "Shot 2023");
    // The preview shows the theme's colour although the screen itself was never themed.
    EXPECT_EQ(host.headerColour, theme->StyleData.Colors[kStyleTBBG]);
    EXPECT_EQ(host.languagePrimary, 9);  // no current language: the first one
    EXPECT_EQ(ScreenBytes(*s), before);

    // With a current language set, the preview uses it in place of the first one.
    doc.CurrentLanguage.Primary = 7;
    doc.PreviewScreen(s, nullptr);
    EXPECT_EQ(host.languagePrimary, 7);
    EXPECT_EQ(ScreenBytes(*s), before);
    EXPECT_EQ(s->Name, "Shot #CURRENTYEAR#");

    doc.PreviewScreen(nullptr, nullptr);
    // Previewing no screen starts no session, so the count stays at 2.
    EXPECT_EQ(host.sessions, 2);
    folders.services.previewHost = nullptr;
}

TEST(DocumentScreens, DeleteAllButFirst) {
    CKLNScreenList list;
    // An empty list has no first element to keep and must pass without harm.
    DeleteAllButFirst(&list);
    // The list type is written out because a null pointer gives the compiler nothing to deduce it
    // from.
    DeleteAllButFirst<CKLNScreenList>(nullptr);
    for (int i = 0; i < 3; ++i) list.push_back(std::make_unique<CKLNScreenStaticText>());
    CKLNScreenBase* first = list[0].get();
    DeleteAllButFirst(&list);
    ASSERT_EQ(list.size(), 1u);
    // The same object must remain, not just any one screen.
    EXPECT_EQ(list[0].get(), first);
}

TEST(DocumentConstants, TheDocumentPicksTheConfigurationAndItsFolders) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Clock = [] { return time_t(1700000000); };
    // Both configurations define the same constant with different values, so its value tells which
    // configuration was used.
    doc.BuildConfigs.AddConfig("Debug")->Vars.push_back(std::make_unique<CBCVar>());
    doc.BuildConfigs.Configs[0]->Vars[0]->Name = "#WHO#";
    doc.BuildConfigs.Configs[0]->Vars[0]->Value = "debug";
    doc.BuildConfigs.AddConfig("Release")->Vars.push_back(std::make_unique<CBCVar>());
    doc.BuildConfigs.Configs[1]->Vars[0]->Name = "#WHO#";
    doc.BuildConfigs.Configs[1]->Vars[0]->Value = "release";

    struct Case {
        std::string selected, want;
    };
    // The name must match exactly, including its case. No choice, "release" and an unknown name
    // all lead to the first configuration.
    for (const Case& c : {Case{"", "debug"}, Case{"Release", "release"}, Case{"release", "debug"}, Case{"Gone", "debug"}}) {
        doc.SelectedBuildConfig = c.selected;
        // The constants are worked out by this call; changing the selection alone does not alter
        // them.
        doc.BuildDesignTimeConstants();
        EXPECT_EQ(doc.DesignTimeConstants.GetValue("#WHO#"), c.want) << c.selected;
    }

    // A given configuration and list; the document's own list stays.
    CDesignTimeConstants mine;
    // The path is set after the document's own list was last built, which makes the two lists
    // differ below.
    doc.SetPathName("C:\\Work\\p.qv2");
    doc.BuildDesignTimeConstants(doc.BuildConfigs.Configs[1].get(), &mine);
    EXPECT_EQ(mine.GetValue("#WHO#"), "release");
    EXPECT_EQ(mine.GetValue("#QVDIR#"), doc.Paths.ProgramFolder);
    EXPECT_EQ(mine.GetValue("#WINDIR#"), "C:\\Windows");
    EXPECT_EQ(mine.GetValue("#PROJECTFILEDIR#"), "C:\\Work");
    EXPECT_EQ(mine.GetValue("#CURRENTYEAR#"), "2023");
    // Still the value from before the project had a path, so the build into the other list did not
    // touch this one.
    EXPECT_EQ(doc.DesignTimeConstants.GetValue("#PROJECTFILEDIR#"), "C:\\");

    // No configuration: folders and dates only.
    doc.BuildConfigs.RemoveAll();
    // The old list is replaced and not added to: the constant of the removed configurations is
    // gone.
    doc.BuildDesignTimeConstants();
    EXPECT_EQ(doc.DesignTimeConstants.Find("#WHO#"), nullptr);
    EXPECT_EQ(doc.DesignTimeConstants.GetAt(0)->Name, "#WINDIR#");
}
