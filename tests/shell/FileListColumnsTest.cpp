// The columns of a file list: texts, order, the column files and the
// layout kept between the header and the definitions.

#include "shell/FileListColumnManager.h"

#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A plain entry under C:\src whose fields the tests then overwrite. Ext is exe whatever the name
// says, so a test that depends on the extension has to set it.
std::unique_ptr<CSetupFileData> File(const std::string& name) {
    auto made = std::make_unique<CSetupFileData>();
    CSetupFileData& e = *made;
    e.FileName = name;
    e.Source = "C:\\src";
    e.FullName = "C:\\src\\" + name;
    e.Dest = "%AppFolder%";
    e.Ext = "exe";
    return made;
}

CColumnDefinition Column(const std::string& text, int asc = 1) {
    CColumnDefinition d;
    d.Text = text;
    d.SortAsc = asc;
    return d;
}

// Gives each test its own pair of column file paths in a temporary folder and records the prompts.
// Neither file exists until the test writes it, which is how the missing file cases come about.
class ColumnFiles : public ::testing::Test {
protected:
    ColumnFiles() : m_scoped(&services) {
        manager.SetFiles(tmp.winPath("user.xml"), tmp.winPath("default.xml"));
    }
    void WriteDefault(const std::string& body) { ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("default.xml"), body)); }
    void WriteUser(const std::string& body) { ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("user.xml"), body)); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& d : manager.Definitions) out.push_back(d->Text);
        return out;
    }

    qvtest::TempDir tmp;
    qv::platform::RecordingServices services;
    CFileListColumnManager manager;

private:
    // Holds the address of services, so it has to be declared after it: members are destroyed in
    // reverse order, and the scope then ends while the recorder still exists.
    qv::platform::ScopedServices m_scoped;
};

} // namespace

TEST(FileListColumns, EveryColumnsText) {
    const auto exeFile = File("setup.exe");
    CSetupFileData& exe = *exeFile;
    // 5 * 2^30 is 5,368,709,120, more than 32 bits can hold. A size cut to 32 bits would show as
    // 1,073,741,824.
    exe.Size = 5ull << 30;
    exe.UseTrueVer = 1;
    // A version is four 16-bit parts, the high half of each number first: 3 and 1, then 2 and
    // 65535, read 3.1.2.65535. The last part is the largest that fits.
    exe.ProdVerMS = (3u << 16) | 1;
    exe.ProdVerLS = (2u << 16) | 65535;
    exe.FileVerMS = (10u << 16);
    exe.FileVerLS = 7;
    exe.BuildConfigs = {"Default", "Beta"};
    exe.RTCond = "x == 1";
    exe.Key = 1;
    exe.ForceInstall = 1;
    struct tm when {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 1;
    when.tm_mday = 5;
    when.tm_hour = 12;
    // Lets mktime work out daylight saving itself. Months count from 0, so tm_mon 1 is February,
    // and noon keeps the day the same even if the hour shifts by one.
    when.tm_isdst = -1;
    exe.TmModify = static_cast<uint32_t>(mktime(&when));

    const auto refFile = File("*.dll");
    CSetupFileData& ref = *refFile;
    // Together with MatchMode this turns the name into NOT(*.dll); the readme entry below has
    // FldRef alone and keeps its plain name. The size is not zero, so the empty Size text expected
    // for this entry cannot be put down to a zero size.
    ref.FldRef = 1;
    ref.MatchMode = 1;
    ref.Size = 4096;
    ref.Missing = 1;

    const auto plainFile = File("readme");
    CSetupFileData& plain = *plainFile;
    plain.FldRef = 1;  // a reference that matches

    struct Case {
        const char* column;
        const CSetupFileData* entry;
        std::string text;
    } cases[] = {
        {"Filename", &exe, "setup.exe"},
        {"Filename", &ref, "NOT(*.dll)"},
        {"Filename", &plain, "readme"},
        {"Source", &exe, "C:\\src"},
        {"Destination", &exe, "%AppFolder%"},
        {"Size", &exe, "5,368,709,120"},
        {"Size", &ref, ""},
        {"Date", &exe, "05-Feb-2024"},
        {"Product Ver", &exe, "3.1.2.65535"},
        {"File Ver", &exe, "10.0.0.7"},
        {"File Ver", &ref, ""},
        {"Build Configurations", &exe, "Default,Beta"},
        {"Script Condition", &exe, "x == 1"},
        {"Status", &exe, "OK"},
        {"Status", &ref, "Missing"},
        {"Force Install", &exe, "TRUE"},
        {"Force Install", &ref, ""},
        {"Extension", &exe, "exe"},
        {"Keyfile", &exe, "TRUE"},
        {"Keyfile", &ref, ""},
        {"filename", &exe, ""},  // names are exact
        {"Notes", &exe, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " of " + c.entry->FileName);
        EXPECT_EQ(CFileListColumnManager::GetEntryText(*c.entry, c.column), c.text);
    }
    // Only asks that there is some text for an entry whose OS condition was never set; the wording
    // is left open.
    EXPECT_FALSE(CFileListColumnManager::GetEntryText(exe, "OS Condition").empty());
}

TEST(FileListColumns, Comparisons) {
    // The names tell a comparison that ignores case from one by bytes: b sorts after a and gives
    // 1, while a capital B (66) would sort before a (97).
    const auto smallFile = File("B.txt"), bigFile = File("a.txt");
    CSetupFileData &small = *smallFile, &big = *bigFile;
    // Compared in 64 bits this is one less than the other size and gives -1. In 32 bits it would
    // be 4,294,967,295 against 0 and give 1.
    small.Size = 0xFFFFFFFFull;
    big.Size = 1ull << 32;  // 0 in 32 bits
    small.TmModify = 0x7FFFFFFF;
    // Read as a signed 32-bit number this is -2,147,483,648, so the small entry counts as the
    // later one and the result is 1. An unsigned comparison would give -1.
    big.TmModify = 0x80000000u;  // a negative time sorts first
    // With equal high numbers the low ones decide, and they count as unsigned: 0xFFFFFFFF is above
    // 1, where a signed reading would make it -1 and turn the result round.
    small.ProdVerMS = big.ProdVerMS = 5;
    small.ProdVerLS = 0xFFFFFFFF;
    big.ProdVerLS = 1;
    struct Case {
        const char* column;
        int result;  // small against big, ascending
    } cases[] = {
        {"Filename", 1}, {"Size", -1}, {"Date", 1}, {"Product Ver", 1}, {"OS Condition", 0},
        {"Status", 0},   {"Unknown", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const CColumnDefinition up = Column(c.column, 1), down = Column(c.column, 0);
        EXPECT_EQ(CFileListColumnManager::CompareEntries(small, big, &up), c.result);
        // Descending is the exact negation, so entries that are equal one way stay equal the other
        // way.
        EXPECT_EQ(CFileListColumnManager::CompareEntries(small, big, &down), -c.result);
    }
    EXPECT_EQ(CFileListColumnManager::CompareEntries(small, big, nullptr), 0);
    EXPECT_EQ(CFileListColumnManager::BoolText(true), "TRUE");
    EXPECT_EQ(CFileListColumnManager::BoolText(false), "FALSE");
}

TEST(FileListColumns, RepeatedSortsFlipTheDirectionAndKeepEqualRowsInOrder) {
    qvtest::TempDir tmp;
    qvtest::ScopedEnv program("QUORVANE_PROGRAM_FOLDER", tmp.host().c_str());
    qvtest::ScopedEnv appdata("QUORVANE_CSIDL_1A", tmp.host().c_str());
    qvtest::ScopedEnv allUsers("QUORVANE_CSIDL_23", tmp.host().c_str());
    qvtest::ScopedEnv documents("QUORVANE_CSIDL_05", tmp.host().c_str());
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    CDesignDoc doc;
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    const char* rows[][2] = {{"b", "dll"}, {"a", "exe"}, {"c", "dll"}, {"d", "exe"}};
    for (const auto& r : rows) {
        auto e = File(r[0]);
        e->Ext = r[1];
        version->Files.push_back(std::move(e));
    }
    // The document takes the version over here and the local pointer is empty afterwards, so the
    // rows have to be added before this line.
    doc.Versions.push_back(std::move(version));
    CDesignViewModel model(doc, "1.0");
    model.ReloadList(false);

    CFileListColumnManager manager;
    for (const char* t : {"Filename", "Extension"}) manager.Definitions.push_back(std::make_unique<CColumnDefinition>(Column(t)));
    CModelColumnHost host(&model);
    manager.BuildColumns(host);
    auto names = [&] {
        std::string out;
        for (int i = 0; i < model.GetRowCount(); ++i) out += model.GetEntry(i)->FileName;
        return out;
    };
    // A sort uses the direction stored in the column's definition and then flips it for the next
    // one. Extension starts ascending, so the dll rows b and c come before the exe rows a and d.
    manager.SortByColumn(host, 1);
    EXPECT_EQ(names(), "bcad");  // equal extensions keep their order
    EXPECT_EQ(manager.Definitions[1]->SortAsc, 0);
    manager.SortByColumn(host, 1);
    // Descending moves the exe rows to the front but keeps a before d and b before c. Simply
    // reversing the ascending list would give dacb.
    EXPECT_EQ(names(), "adbc");
    manager.SortByColumn(host, 0);
    // Filename has its own flag, still 1 after the two sorts by extension, so its first sort is
    // ascending.
    EXPECT_EQ(names(), "abcd");
    manager.SortByColumn(host, 0);
    EXPECT_EQ(names(), "dcba");
    EXPECT_EQ(manager.Definitions[0]->SortAsc, 1);
    // Row 0 is now d, an exe file. Index 2 lies past the two header columns and gives an empty
    // text, not an error.
    EXPECT_EQ(manager.GetColumnText(model.GetEntry(0), 1, &host), "exe");
    EXPECT_EQ(manager.GetColumnText(model.GetEntry(0), 2, &host), "");
    // A column index has a meaning only through the header, so without one the text is empty and
    // the search gives -1.
    host.hasHeader = false;
    EXPECT_EQ(manager.GetColumnText(model.GetEntry(0), 1, &host), "");
    EXPECT_EQ(manager.FindHeaderIndex(&host, manager.Definitions[0].get()), -1);
}

TEST_F(ColumnFiles, TheUserFileFirstWithDefaultsForMissingChildren) {
    WriteDefault("<Columns><ColumnData><Text>Filename</Text></ColumnData></Columns>");
    WriteUser("<Columns><ColumnData><Text>Size</Text><Visible>0</Visible></ColumnData>"
              "<ColumnData><Width>40</Width><Text>Mystery</Text><SortAsc>0</SortAsc></ColumnData>"
              "<ColumnData/></Columns>");
    // The user file wins although the default file is good. Missing children become width 100,
    // visible 1, ascending 1 and an empty text, and a column with an unknown name or no content at
    // all still keeps its place.
    manager.Load();
    ASSERT_EQ(Texts(), (std::vector<std::string>{"Size", "Mystery", ""}));
    EXPECT_EQ(manager.Definitions[0]->Width, 100);
    EXPECT_EQ(manager.Definitions[0]->Visible, 0);
    EXPECT_EQ(manager.Definitions[0]->SortAsc, 1);
    EXPECT_EQ(manager.Definitions[1]->Width, 40);
    EXPECT_EQ(manager.Definitions[1]->Visible, 1);
    EXPECT_EQ(manager.Definitions[1]->SortAsc, 0);
    EXPECT_TRUE(services.prompts.empty());

    // A user file that does not read falls back to the default file.
    WriteUser("<Columns><ColumnData>");
    // Loading replaces the definitions, so the three rows from before must not remain beside the
    // default one.
    manager.Load();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Filename"});
    // This is well-formed XML, but its root is not Columns, and that counts as unreadable too.
    WriteUser("<Other/>");
    manager.Load();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Filename"});
}

TEST_F(ColumnFiles, AMissingOrDamagedDefaultFileIsReported) {
    // Neither file exists at this point. The absent user file causes no message of its own, hence
    // the single prompt.
    manager.Load();
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, "Failed to find column defaults file: " + tmp.winPath("default.xml"));
    EXPECT_EQ(services.prompts[0].caption, "Error");
    EXPECT_FALSE(services.prompts[0].ownedByMainWindow);
    // The file is there now but its root is never closed, so the message changes from find to
    // load. The one complete column inside is not kept either.
    WriteDefault("<Columns><ColumnData><Text>x</Text></ColumnData>");
    manager.Load();
    ASSERT_EQ(services.prompts.size(), 2u);
    EXPECT_EQ(services.prompts[1].text, "Failed to load column defaults file: " + tmp.winPath("default.xml"));
    EXPECT_TRUE(manager.Definitions.empty());
}

TEST_F(ColumnFiles, SaveWritesTheOrderAndAFailedSaveKeepsTheOldFile) {
    WriteDefault("<Columns><ColumnData><Text>Filename</Text></ColumnData><ColumnData><Text>Size</Text>"
                 "</ColumnData><ColumnData><Text>Date</Text></ColumnData></Columns>");
    manager.Load();
    // The order of the vector is the order in the file: Filename, Size, Date is saved as Date,
    // Size, Filename.
    std::swap(manager.Definitions[0], manager.Definitions[2]);
    manager.Definitions[1]->Visible = 0;
    // A negative width is written and read back as it is, without being brought into a range.
    manager.Definitions[1]->Width = -7;
    ASSERT_TRUE(manager.Save());
    std::string written = qvtest::ReadHostFile(tmp.hostPath("user.xml"));
    // Line breaks are dropped so that the comparison rests on the elements and their order, not on
    // how the writer lays out its lines.
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    written.erase(std::remove(written.begin(), written.end(), '\n'), written.end());
    EXPECT_EQ(written,
              "<Columns><ColumnData><Text>Date</Text><SortAsc>1</SortAsc><Visible>1</Visible><Width>100</Width>"
              "</ColumnData><ColumnData><Text>Size</Text><SortAsc>1</SortAsc><Visible>0</Visible><Width>-7</Width>"
              "</ColumnData><ColumnData><Text>Filename</Text><SortAsc>1</SortAsc><Visible>1</Visible>"
              "<Width>100</Width></ColumnData></Columns>");
    CFileListColumnManager again;
    again.SetFiles(manager.UserColumnFile, manager.DefaultColumnFile);
    again.Load();
    ASSERT_EQ(again.Definitions.size(), 3u);
    EXPECT_EQ(again.Definitions[1]->Width, -7);

    // The new file cannot be written whole (files may not grow past a few
    // bytes here): the message, and the old file stays as it was.
    const std::string old = qvtest::ReadHostFile(tmp.hostPath("user.xml"));
    // Makes the new content differ from the old. Otherwise an unchanged file could also mean that
    // the same text had been written again.
    manager.Definitions.pop_back();
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that Save can report.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    // Only the soft limit goes down; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = manager.Save();
    // The limit holds for the whole process, so it is put back before the results are checked: a
    // failing ASSERT returns at once and would leave it in place for later tests.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, "Failed to save column data: " + tmp.winPath("user.xml"));
    EXPECT_EQ(qvtest::ReadHostFile(tmp.hostPath("user.xml")), old);
}

TEST(FileListColumns, BuildCaptureAndApplyWidths) {
    CFileListColumnManager manager;
    for (const char* t : {"Filename", "Size", "Date"}) manager.Definitions.push_back(std::make_unique<CColumnDefinition>(Column(t)));
    manager.Definitions[1]->Visible = 0;
    manager.Definitions[2]->Width = 0x10050;  // only the low 16 bits reach the column
    CModelColumnHost host;
    // Hidden definitions get no header column, so the two indexes drift apart: Date is definition
    // 2 but header column 1, and Size is not found at all.
    manager.BuildColumns(host);
    ASSERT_EQ(host.GetColumnCount(), 2);
    EXPECT_EQ(host.columns[0].text, "Filename");
    EXPECT_EQ(host.columns[1].text, "Date");
    EXPECT_EQ(host.columns[1].definition, manager.Definitions[2].get());
    EXPECT_EQ(manager.FindHeaderIndex(&host, manager.Definitions[1].get()), -1);

    // The user drags a width, the list loses a column.
    host.columns[0].width = 222;
    host.columns.pop_back();
    // Copies the header back into the definitions: a column that is present passes on its width,
    // and a definition whose column is gone becomes hidden.
    manager.CaptureLayout(host);
    EXPECT_EQ(manager.Definitions[0]->Width, 222);
    EXPECT_EQ(manager.Definitions[0]->Visible, 1);
    EXPECT_EQ(manager.Definitions[2]->Visible, 0);

    manager.Definitions[2]->Visible = 1;
    manager.Definitions[0]->Width = 50;
    // The column is inserted without a definition. After ApplyWidths it has the stored width and
    // points to the Date definition again.
    host.InsertColumn(1, "Date", 1);
    manager.ApplyWidths(host);
    EXPECT_EQ(host.columns[0].width, 50);
    // 0x10050 without its upper bits is 0x50, or 80.
    EXPECT_EQ(host.columns[1].width, 0x50);
    EXPECT_EQ(host.columns[1].definition, manager.Definitions[2].get());
}

TEST(FileListColumns, TheShippedDefaultFileNamesOnlyKnownColumns) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    CFileListColumnManager manager;
    // With no user file named, the shipped default file is the one that gets loaded.
    manager.SetFiles("", qv::platform::HostToWinPath(std::string(QV_BIN_DIR) + "/Data/_columns_default.xml"));
    manager.Load();
    ASSERT_EQ(manager.Definitions.size(), 14u);
    const std::vector<std::string> known{"Filename", "Source", "Destination", "Size", "Date",
                                         "Product Ver", "File Ver", "Build Configurations", "OS Condition",
                                         "Script Condition", "Status", "Force Install", "Extension", "Keyfile"};
    std::vector<std::string> texts;
    for (const auto& d : manager.Definitions) texts.push_back(d->Text);
    // Both lists are sorted because the order in the file is free, apart from Filename, which has
    // to come first. A column added to that file has to be added to the known names and to the
    // count above.
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> sorted = known;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(texts, sorted);
    EXPECT_EQ(manager.Definitions[0]->Text, "Filename");
    EXPECT_TRUE(services.prompts.empty());
}
