/*
 * Feeds old .qv1 project bytes to the reader and the importer, and checks what comes out. The qv1
 * writer builds the input: reader tests pass it to CLegacyProjectFile through ReadBytes, while
 * import tests write it to disk and run CLegacyProjectImporter on a document that already holds
 * placeholder versions. The importer answers 0 for success, 1 when the file cannot be opened, 2
 * when it cannot be read and 3 when cancelled. After 1 or 2 its document is unchanged; after 3 it
 * keeps the versions made so far.
 */
#include "DocumentTestSupport.h"
#include "Qv1Writer.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/WinPath.h"
#include "project/OSConditionMask.h"
#include "project/SetupFileData.h"
#include "document/LegacyProjectImporter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using qv::platform::HostToWinPath;
using qvtest::WriteHostFile;

// Runs the reader over bytes held in memory. On false, the reason is left in the ErrorText of the
// caller's project, so each call should get a fresh project.
bool ReadBytes(const std::string& bytes, CLegacyProjectFile& project) {
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the file position at the end, so without this seek the archive would find
    // nothing to load.
    file.SeekToBegin();
    CArchive ar(file, CArchive::load, 4096);
    return project.Read(ar);
}

// Takes the names from the reader's own class table, so a class added there is covered by the
// tests that use this list.
std::vector<const char*> AllClassNames() {
    size_t count = 0;
    const CRuntimeClass* const* table = CLegacyProjectFile::GetClassTable(count);
    std::vector<const char*> names;
    for (size_t i = 0; i < count; ++i) names.push_back(table[i]->m_className);
    return names;
}

// Makes an entry whose source and file name are cut from the full name at its last backslash:
// "C:\App\a.dll" gives "C:\App" and "a.dll". The other values are distinct where possible, so that
// a field read from the wrong place shows up in the comparisons.
qv1::File SampleFile(const std::string& fullName, uint32_t osFlags = 0xFFFFFFFFu) {
    qv1::File f;
    f.key = 1;
    f.fullName = fullName;
    f.fileName = fullName.substr(fullName.find_last_of('\\') + 1);
    f.source = fullName.substr(0, fullName.find_last_of('\\'));
    f.ext = "dll";
    f.dest = "%AppDir%\\Bin";
    f.size = 1234;
    f.attrib = 0x20;
    f.create = 1000000;
    f.access = 2000000;
    f.modify = 3000000;
    f.useTrueVer = 1;
    // Gives six different values, 0x10001, 0x20002 and so on up to 0x60006. The tests find the
    // first in ProdVerMS and the last in FileDateLS, which pins both ends of the row.
    for (uint32_t i = 0; i < 6; ++i) f.ver[i] = 0x10001 * (i + 1);
    f.osFlags = osFlags;
    f.compSize = 99;
    f.crc = 0xDEADBEEF;
    f.storeOnly = 1;
    return f;
}

} // namespace

// ---- The reader -----------------------------------------------------------------

TEST(LegacyProjectFile, FileEntryBytesFollowTheOldLayout) {
    // Written by hand from the old layout: the writer the other tests use
    // must agree with it.
    qv1::Writer w;
    // Only three fields are set, so the remaining non-zero bytes in the expected text are the
    // writer's defaults.
    qv1::File f;
    f.fullName = "C:\\a";
    f.size = 5;
    f.osFlags = 0x22;
    qv1::WriteFileData(w, f);
    // The lengths are passed explicitly because a plain literal would end at its first zero byte.
    // The length byte "\x04" is a literal of its own: joined to the path, the C would be taken as
    // another hex digit of the escape.
    const std::string expected = std::string("\x01\0\0\0", 4) + '\0' + "\x04" "C:\\a" + std::string(3, '\0') +
                                 std::string("\x05\0\0\0", 4) + '\0' + std::string(12, '\0') + '\0' +
                                 std::string(24, '\0') + '\0' + std::string(4, '\0') + '\0' +
                                 std::string("\0\0\0\x01\x01", 5) + std::string(4, '\0') + '\0' +
                                 std::string("\x22\0\0\0", 4) + std::string(4, '\0') + std::string(2, '\0') +
                                 std::string(8, '\0') + '\0' + std::string(4, '\0') + std::string(2, '\0');
    EXPECT_EQ(w.out, expected);
    // The pieces above add up to 96 bytes. A separate size check makes a missing or extra byte
    // easy to tell from a wrong value.
    EXPECT_EQ(w.out.size(), 96u);
}

TEST(LegacyProjectFile, ReadsSetsFilesAndEveryRecordClass) {
    // The second set has no files, which shows that the reader finds its place again for the lists
    // that follow an empty set.
    const std::string bytes = qv1::Project({{"1.0", {SampleFile("C:\\App\\a.dll"), SampleFile("C:\\App\\b.dll")}},
                                            {"2.0", {}}},
                                           1, AllClassNames());
    CLegacyProjectFile project;
    ASSERT_TRUE(ReadBytes(bytes, project)) << project.ErrorText;
    ASSERT_TRUE(project.FileSets[0] && project.FileSets[1]);
    EXPECT_FALSE(project.FileSets[2]);
    EXPECT_EQ(project.FileSets[0]->Name, "1.0");
    ASSERT_EQ(project.FileSets[0]->Files.size(), 2u);
    // Entries are held through a base class pointer, so the cast also proves that the reader
    // created the right class. The second entry is used because it is read correctly only if the
    // first one consumed exactly its own bytes.
    auto* file = dynamic_cast<CPFFileInfo*>(project.FileSets[0]->Files[1].get());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->FullName, "C:\\App\\b.dll");
    EXPECT_EQ(file->CRC, 0xDEADBEEFu);
    EXPECT_EQ(file->FileDateLS, 0x60006u);
    // The count is a literal and not taken from AllClassNames, so a change to the class table has
    // to be acknowledged here.
    EXPECT_EQ(project.Lists[0].size(), 19u);
    EXPECT_EQ(project.FileSets[1]->Files.size(), 0u);
}

TEST(LegacyProjectFile, OldClassesStayOutOfTheSharedRegistry) {
    // The old names are resolved through the reader's own table. If they were also in the shared
    // registry, another archive could create these records by name.
    for (const char* name : AllClassNames()) EXPECT_EQ(CRuntimeClass::FromName(name), nullptr) << name;
}

TEST(LegacyProjectFile, SetCountsAndTrailingBytes) {
    CLegacyProjectFile none;
    EXPECT_TRUE(ReadBytes(qv1::Project({}), none));
    EXPECT_FALSE(none.FileSets[0]);

    // A negative count reads no sets; the rest must still be there.
    std::string negative = qv1::Project({});
    // The set count follows two 4-byte numbers and the 9 bytes of the product name (a length byte
    // and 8 letters), so it starts at offset 17. All bits set reads as -1.
    negative.replace(4 + 4 + 9, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    CLegacyProjectFile neg;
    EXPECT_TRUE(ReadBytes(negative, neg)) << neg.ErrorText;

    CLegacyProjectFile trailing;
    EXPECT_TRUE(ReadBytes(qv1::Project({{"1.0", {}}}) + "garbage", trailing));

    // The limit is inclusive: 500 sets are read, the last into slot 499, and 501 are refused with
    // a message.
    std::vector<qv1::Set> many(501, qv1::Set{"v", {}});
    CLegacyProjectFile tooMany;
    EXPECT_FALSE(ReadBytes(qv1::Project(many), tooMany));
    EXPECT_FALSE(tooMany.ErrorText.empty());
    std::vector<qv1::Set> most(500, qv1::Set{"v", {}});
    CLegacyProjectFile full;
    EXPECT_TRUE(ReadBytes(qv1::Project(most), full));
    EXPECT_TRUE(full.FileSets[499]);
}

TEST(LegacyProjectFile, EveryTruncationIsRefused) {
    const std::string bytes = qv1::Project({{"1.0", {SampleFile("C:\\a.dll")}}}, 1, {"CPFVarFileSearch", "CSetupScreen"});
    // Stops one byte short of the full size, so each input lacks at least one byte. Wherever the
    // data ends, in the header, a file entry or a list record, Read must return false and leave a
    // message.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CLegacyProjectFile project;
        EXPECT_FALSE(ReadBytes(bytes.substr(0, n), project)) << "prefix " << n;
        EXPECT_FALSE(project.ErrorText.empty());
    }
}

TEST(LegacyProjectFile, FormatVersionZeroAddsXpToWindows2000) {
    const struct {
        int32_t format;
        uint32_t flags, expected;
    } cases[] = {{0, 0x20, 0xA0}, {0, 0x02, 0x02}, {1, 0x20, 0x20}, {-5, 0x24, 0xA4}};
    for (const auto& c : cases) {
        CLegacyProjectFile project;
        ASSERT_TRUE(ReadBytes(qv1::Project({{"1.0", {SampleFile("C:\\a", c.flags)}}}, c.format), project));
        auto* file = dynamic_cast<CPFFileInfo*>(project.FileSets[0]->Files[0].get());
        EXPECT_EQ(file->OSFlags, c.expected) << c.format << " " << c.flags;
    }
}

TEST(LegacyProjectFile, Utf16NamesAreConverted) {
    // The head is written by hand up to and including the set's name, because the name has to be
    // stored as UTF-16 here.
    qv1::Writer w;
    w.D(1);
    w.D(1);
    w.S("Quorvane");
    w.D(1);
    w.D(1);
    w.S16(u"V\u00e9rsion");
    const std::string head = w.out;
    // Drops the same stretch from an ordinary project: the 17 header bytes, the set count, the 4
    // bytes before the name and the 2 bytes of "x". What remains fits directly behind the new
    // name.
    const std::string rest = qv1::Project({{"x", {}}}).substr(4 + 4 + 9 + 4 + 4 + 2);
    CLegacyProjectFile project;
    ASSERT_TRUE(ReadBytes(head + rest, project)) << project.ErrorText;
    EXPECT_EQ(project.FileSets[0]->Name, "V\xC3\xA9rsion");
}

TEST(LegacyProjectFile, HostileObjectReferencesAreRefused) {
    const std::string empty = qv1::Project({});
    const size_t listsAt = 4 + 4 + 9 + 4;
    // Replaces the two-byte zero count of the first list with the given bytes and keeps the rest
    // of the empty project, so that only this list can cause the refusal.
    auto withList1 = [&](const std::string& list) { return empty.substr(0, listsAt) + list + empty.substr(listsAt + 2); };

    qv1::Writer unknown;
    unknown.Count(1);
    unknown.New("CNotAnOldClass");
    // One object claimed twice by owning lists.
    qv1::Writer twice;
    twice.Count(2);
    // New returns the number under which the archive remembers the object. The later Ref names it
    // again as the second entry, which would give one object two owners.
    uint32_t index = twice.New("CPFCRCData");
    twice.D(1);
    twice.D(7);
    twice.Ref(index);
    qv1::Writer dangling;
    dangling.Count(1);
    // No object has been stored under number 40, as the list has not created one yet.
    dangling.Ref(40);
    // A class of the current model is not an old record.
    qv1::Writer current;
    current.Count(1);
    current.New("CSetupFileData");
    // Lists nested far deeper than any real file.
    qv1::Writer deep;
    for (int i = 0; i < 400; ++i) {
        // Each record stops where its nested list begins, so the count written by the next pass
        // lands inside the record before it. Reading this needs one more level of recursion per
        // pass.
        deep.Count(1);
        deep.New("CPFVarFileSearch");
        deep.D(1);
        deep.S("%SearchVar%");
        for (int s = 0; s < 3; ++s) deep.S("");
        for (int b = 0; b < 3; ++b) deep.B(0);
    }
    qv1::Writer huge;
    // The value 0xFFFF in the short count announces a 32-bit count. The list then claims about two
    // billion entries with no data behind them, and must be refused without room being set aside
    // for them.
    huge.Count(0xFFFF);
    huge.D(0x7FFFFFFF);

    for (const auto* list : {&unknown, &twice, &dangling, &current, &deep, &huge}) {
        CLegacyProjectFile project;
        EXPECT_FALSE(ReadBytes(withList1(list->out), project));
        EXPECT_FALSE(project.ErrorText.empty());
        EXPECT_LE(project.ErrorText.size(), 259u);
    }
}

// ---- The import -------------------------------------------------------------------

namespace {

// A progress window whose StepIt presses Cancel at a chosen step.
class CancellingProgress : public qv::platform::IProgressWindow {
public:
    // The log is held by reference because the importer owns the window and may destroy it before
    // the test reads the entries.
    CancellingProgress(int cancelAt, std::vector<std::string>& log) : m_cancelAt(cancelAt), m_log(log) {}
    void SetStatus(const std::string& t) override { m_log.push_back("status " + t); }
    void SetDetail(const std::string& t) override { m_log.push_back("detail " + t); }
    void SetCaption(const std::string& t) override { m_log.push_back("caption " + t); }
    void SetRange(int32_t, int32_t) override {}
    void SetStep(int32_t) override {}
    void SetPos(int32_t) override {}
    void StepIt() override {
        // Steps are counted from 1, so a cancelAt of 0 never cancels. The flag belongs to whoever
        // called SetCancelFlag and must stay valid while steps are made.
        if (++m_steps == m_cancelAt && m_flag) *m_flag = 1;
    }
    void SetCancelFlag(int32_t* flag) override { m_flag = flag; }

private:
    int m_cancelAt;
    int m_steps = 0;
    int32_t* m_flag = nullptr;
    std::vector<std::string>& m_log;
};

class ProgressServices : public qv::platform::RecordingServices {
public:
    std::unique_ptr<qv::platform::IProgressWindow> OpenProgressWindow(const std::string&) override {
        // The step number is copied into the window here, so cancelAt must be set before the
        // import starts.
        return std::make_unique<CancellingProgress>(cancelAt, log);
    }
    int cancelAt = 0;
    std::vector<std::string> log;
};

struct ImportFixture {
    ImportFixture() {
        // The placeholder versions of a new project.
        for (const char* name : {"1.0", "1.1", "1.2"}) doc.AddVersion(name);
        CBuildConfig* config = doc.BuildConfigs.AddConfig("Default");
        // "Other" is not one of the document's versions. It shows that the import removes only the
        // placeholder names from a configuration.
        config->VersionsInBuild = {"1.0", "1.1", "1.2", "Other"};
    }
    // Goes through a real file because the importer takes a Windows path. The importer is made
    // anew for each call, so no state carries over between imports.
    int Import(const std::string& bytes) {
        const std::string host = folders.tmp.hostPath("old.qv1");
        WriteHostFile(host, bytes);
        CLegacyProjectImporter importer(doc);
        return importer.Import(HostToWinPath(host));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& v : doc.Versions) out.push_back(v->VersionName);
        return out;
    }
    // Members are built in this order and destroyed in reverse, so the document lives entirely
    // within the lifetime of the test folders.
    DocumentFolders folders{false};
    CDesignDoc doc;
};

} // namespace

TEST(LegacyImport, VariableNamesMapInAnyCase) {
    const char* const rows[][2] = {
        {"%AppDir%", "%AppFolder%"},
        {"%CommonFiles%", "%CommonFilesFolder%"},
        {"%DeskTop%", "%DesktopFolder%"},
        {"%DeskTopNT%", "%DesktopFolderCommon%"},
        {"%FontDir%", "%FontsFolder%"},
        {"%ProgramFiles%", "%ProgramFilesFolder%"},
        {"%SrcDir%", "%SourceFolder%"},
        {"%SrcDrv%", "%SourceDrive%"},
        {"%StartMenu%", "%StartFolder%"},
        {"%StartMenuNT%", "%StartFolderCommon%"},
        {"%StartMenuPrograms%", "%StartProgramsFolder%"},
        {"%StartMenuProgramsNT%", "%StartProgramsFolderCommon%"},
        {"%Startup%", "%StartupFolder%"},
        {"%StartupNT%", "%StartupFolderCommon%"},
        {"%SysDir%", "%SystemFolder%"},
        {"%TempDir%", "%TempFolder%"},
        {"%WinDir%", "%WindowsFolder%"},
    };
    for (const auto& row : rows) EXPECT_EQ(CLegacyProjectImporter::MapLegacyVariables(row[0]), row[1]);
    // Names are also replaced inside longer text, more than once and in any case, while the text
    // between them stays.
    EXPECT_EQ(CLegacyProjectImporter::MapLegacyVariables("%appdir%\\Data\\%WINDIR%"), "%AppFolder%\\Data\\%WindowsFolder%");
    // Text without a known name comes back letter for letter, so the case-blind search must not
    // change the case of its input.
    EXPECT_EQ(CLegacyProjectImporter::MapLegacyVariables("Keep%Case%"), "Keep%Case%");
}

TEST(LegacyImport, OldOsFlagsBecomeTheCondition) {
    // Builds the expected mask from None and then adds the codes, so an empty list stands for no
    // system at all.
    auto condition = [](std::initializer_list<uint16_t> codes) {
        OSConditionMask mask;
        SetOSCondition(mask, kOSCodeNone, 0xFFFF);
        for (uint16_t code : codes) SetOSCondition(mask, code, 0xFFFF);
        return mask;
    };
    const struct {
        uint32_t flags;
        OSConditionMask expected;
    } cases[] = {
        {0x02, condition({1})}, {0x04, condition({2})}, {0x40, condition({3})}, {0x08, condition({4})},
        {0x10, condition({5})}, {0x20, condition({6})}, {0x80, condition({7})}, {0x22, condition({1, 6})},
        {0x100, condition({kOSCodeAll})}, {0x1FF, condition({kOSCodeAll})}, {0xFFFFFFFFu, condition({kOSCodeAll})},
        {0, condition({})},
    };
    ImportFixture fx;
    CLegacyProjectImporter importer(fx.doc);
    for (const auto& c : cases) {
        CPFFileInfo info;
        // This path does not exist, so the conversion works from the stored values alone.
        info.FullName = "C:\\missing\\x.dll";
        info.OSFlags = c.flags;
        auto entry = importer.ConvertFileInfo(info);
        EXPECT_EQ(entry->OSCond, c.expected) << std::hex << c.flags;
    }
    EXPECT_TRUE(IsOSMaskAll(condition({kOSCodeAll})));
    EXPECT_TRUE(IsOSMaskNone(condition({})));
}

TEST(LegacyImport, ReplacesThePlaceholderVersionsAndMapsEveryField) {
    ImportFixture fx;
    fx.folders.services.answers.clear();
    // The first entry points to a file that is absent, and so keeps its stored size and times. The
    // second names a real file of 8 bytes, and so takes them from disk.
    qv1::File kept = SampleFile("C:\\gone\\%SysDir%\\a.dll", 0x20);
    const std::string present = fx.folders.tmp.hostPath("present.txt");
    WriteHostFile(present, "12345678");
    qv1::File refreshed = SampleFile(HostToWinPath(present));
    refreshed.ext = "txt";

    ASSERT_EQ(fx.Import(qv1::Project({{"Old", {kept, refreshed}}, {"Old", {}}}, 0)), 0);
    EXPECT_EQ(fx.Names(), (std::vector<std::string>{"Old", "Old"}));
    // The placeholders left the configuration too; other names stay.
    const auto& inBuild = fx.doc.BuildConfigs.Configs[0]->VersionsInBuild;
    // Two sets share the name "Old". Both become versions, but the configuration lists the name
    // once, behind the names it kept.
    EXPECT_EQ(inBuild, (std::vector<std::string>{"Other", "Old"}));

    const auto& files = fx.doc.Versions[0]->Files;
    ASSERT_EQ(files.size(), 2u);
    const CSetupFileData& a = *files[0];
    EXPECT_EQ(a.FullName, "C:\\gone\\%SystemFolder%\\a.dll");
    EXPECT_EQ(a.FileName, "a.dll");
    EXPECT_EQ(a.Source, "C:\\gone\\%SystemFolder%");
    EXPECT_EQ(a.Dest, "%AppFolder%\\Bin");
    EXPECT_EQ(a.Ext, "dll");
    EXPECT_EQ(a.Key, 1);
    EXPECT_EQ(a.Size, 1234u);
    EXPECT_EQ(a.Attrib, 0x20);
    EXPECT_EQ(a.TmCreate, 1000000u);
    EXPECT_EQ(a.TmAccess, 2000000u);
    EXPECT_EQ(a.TmModify, 3000000u);
    EXPECT_EQ(a.UseTrueVer, 1);
    EXPECT_EQ(a.ProdVerMS, 0x10001u);
    EXPECT_EQ(a.FileDateLS, 0x60006u);
    EXPECT_EQ(a.CompSize, 99u);
    EXPECT_EQ(a.CRC, 0xDEADBEEFu);
    EXPECT_EQ(a.StoreOnly, 1);
    // SampleFile sets nothing for the fields from here to Updates, so these are the values that an
    // imported entry starts with.
    EXPECT_EQ(a.FldRef, 0);
    EXPECT_EQ(a.Recurse, 0);
    EXPECT_EQ(a.MatchMode, 0);
    EXPECT_EQ(a.InstallOrder, 1000);
    EXPECT_EQ(a.BuildConfigs, (ConfigNameSet{"All"}));
    EXPECT_TRUE(a.RTSource.empty());
    EXPECT_TRUE(a.Updates.empty());
    // Format version 0: Windows 2000 brings Windows XP.
    EXPECT_TRUE(HasOSCondition(a.OSCond, 6, 0xFFFF));
    EXPECT_TRUE(HasOSCondition(a.OSCond, 7, 0xFFFF));
    EXPECT_FALSE(HasAnyOSCondition(a.OSCond, 1, 0xFFFF));
    // The file on disk replaces the old size and times.
    EXPECT_EQ(files[1]->Size, 8u);
    // The new time depends on when the test runs, so it can only be compared with the old one.
    EXPECT_NE(files[1]->TmModify, 3000000u);
}

TEST(LegacyImport, NoSetsLeavesNoVersions) {
    ImportFixture fx;
    // A project without sets is a valid one: the import succeeds and still removes the
    // placeholders.
    EXPECT_EQ(fx.Import(qv1::Project({})), 0);
    EXPECT_TRUE(fx.doc.Versions.empty());
    EXPECT_EQ(fx.doc.BuildConfigs.Configs[0]->VersionsInBuild, (std::vector<std::string>{"Other"}));
}

TEST(LegacyImport, FailuresLeaveTheDocumentUnchanged) {
    ImportFixture fx;
    // The first 40 bytes are only part of the project, so reading fails. The placeholders must
    // survive, which means that they may be removed only after the whole file has been read.
    EXPECT_EQ(fx.Import(qv1::Project({{"New", {}}}).substr(0, 40)), 2);
    EXPECT_EQ(fx.Names(), (std::vector<std::string>{"1.0", "1.1", "1.2"}));
    ASSERT_FALSE(fx.folders.services.warnings.empty());
    // Searching backwards from position 0 can only match at the start, so this checks the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(fx.folders.services.warnings.back().rfind("Failed to serialize file: ", 0), 0u);

    CLegacyProjectImporter importer(fx.doc);
    EXPECT_EQ(importer.Import(HostToWinPath(fx.folders.tmp.hostPath("absent.qv1"))), 1);
    EXPECT_EQ(fx.folders.services.warnings.back().rfind("Failed to open file: ", 0), 0u);
    EXPECT_EQ(fx.Names().size(), 3u);
}

TEST(LegacyImport, CancelDuringTheThirdSetKeepsWhatWasMade) {
    ImportFixture fx;
    ProgressServices services;
    services.cancelAt = 4;  // files: 1 in set one, 1 in set two, the second of set three
    // Declared after the services it points to, so it is gone before they are.
    qv::platform::ScopedServices scoped(&services);
    const std::string bytes = qv1::Project({{"A", {SampleFile("C:\\x\\1")}},
                                            {"B", {SampleFile("C:\\x\\2")}},
                                            {"C", {SampleFile("C:\\x\\3"), SampleFile("C:\\x\\4"), SampleFile("C:\\x\\5")}},
                                            {"D", {SampleFile("C:\\x\\6")}}});
    EXPECT_EQ(fx.Import(bytes), 3);
    EXPECT_EQ(fx.Names(), (std::vector<std::string>{"A", "B", "C"}));
    // The fourth step raises the flag while "4" is being handled, and that file is not kept. C
    // therefore ends with one file, and D is never made.
    EXPECT_EQ(fx.doc.Versions[2]->Files.size(), 1u);
    EXPECT_EQ(services.log.front(), "status Importing versions...");
    EXPECT_EQ(services.log[1], "caption Importing Quorvane 1.0 Project");
    EXPECT_EQ(services.log[2], "detail A");
}

TEST(LegacyImport, DocumentOperationAndTool) {
    DocumentFolders folders(true);
    // The variable has the name of the writer's namespace. The calls below still compile, because
    // a name in front of :: is looked up only among namespaces and types.
    const std::string qv1 = folders.tmp.hostPath("old.qv1"), out = folders.tmp.hostPath("new.qv2");
    ASSERT_TRUE(WriteHostFile(qv1, qv1::Project({{"Release 1", {SampleFile("C:\\App\\a.dll")}}, {"Release 2", {}}})));

    {
        CDesignDoc doc;
        doc.SetPathName("C:\\some\\where.qv2");
        EXPECT_EQ(doc.ImportLegacyProject(HostToWinPath(qv1)), 0);
        // The imported project has no path, so a later save cannot write over the .qv2 file that
        // was open before.
        EXPECT_TRUE(doc.GetPathName().empty());
        ASSERT_EQ(doc.Versions.size(), 2u);
        EXPECT_EQ(doc.Versions[0]->VersionName, "Release 1");
        // A failed import leaves a fresh new project.
        EXPECT_EQ(doc.ImportLegacyProject(HostToWinPath(folders.tmp.hostPath("absent.qv1"))), 1);
        EXPECT_EQ(doc.Versions.size(), 3u);
        EXPECT_FALSE(doc.IsModified());
    }

    const std::string program = std::string(QV_BIN_DIR) + "/qv-project";
    // Runs the tool through the shell and returns its exit code, or -1 if it did not exit
    // normally. Its output goes to out.txt, which each run overwrites.
    auto run = [&](const std::string& in) {
        const std::string command = "'" + program + "' import-qv1 '" + in + "' '" + out + "' >" +
                                    folders.tmp.hostPath("out.txt") + " 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(qv1), 0);
    EXPECT_EQ(qvtest::ReadHostFile(folders.tmp.hostPath("out.txt")), "0\n");
    const std::string saved = qvtest::ReadHostFile(out);
    EXPECT_NE(saved.find("<VersionName>Release 2</VersionName>"), std::string::npos);
    EXPECT_EQ(saved.find("<VersionName>1.1</VersionName>"), std::string::npos);
    EXPECT_NE(saved.find("<FullName>C:\\App\\a.dll</FullName>"), std::string::npos);

    // The result of the first run has to go, or the last check could not show that a failed import
    // writes no file.
    std::remove(out.c_str());
    ASSERT_TRUE(WriteHostFile(qv1, "not a 1.0 project"));
    EXPECT_EQ(run(qv1), 2);
    EXPECT_EQ(qvtest::ReadHostFile(folders.tmp.hostPath("out.txt")), "2\n");
    EXPECT_FALSE(qvtest::HostExists(out));
}
