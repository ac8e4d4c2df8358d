/*
 * Checks how a project's session variables get built-in values from the machine, and how variables
 * from a defaults file join the project's own. The fixture imitates a machine through environment
 * variables for the special folders, the program path and the temporary folder, so
 * RefreshBuiltinValues gives the same answers wherever the tests run. Two tests also install a
 * registry held in memory, which changes the source some values come from. Overrides have to be in
 * place before the refresh they are meant to affect, because a list keeps its values until it is
 * refreshed again.
 */
#include "core/XmlDocument.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "controls/PathUtils.h"
#include "project/ProjectSessionVarManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace pf = qv::platform;
using qvtest::ScopedEnv;

// Every special folder this machine knows, set to a distinct Windows-form
// answer (some with trailing backslashes), plus the program path and the
// temporary folder.
class FolderVarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first three paths end in one or two backslashes on purpose: the variables are
        // expected without them, so 0x24 has to come out as C:\Win.
        const std::pair<int, const char*> folders[] = {
            {0x24, "C:\\Win\\\\"},        {0x25, "C:\\Win\\Sys\\"},  {0x14, "C:\\Win\\Fonts\\"},
            {0x00, "H:\\Desk"},           {0x19, "H:\\AllDesk"},     {0x0B, "H:\\Start"},
            {0x16, "H:\\AllStart"},       {0x1A, "H:\\AppData"},     {0x23, "H:\\AllAppData"},
            {0x02, "H:\\Programs"},       {0x17, "H:\\AllPrograms"}, {0x07, "H:\\Startup"},
            {0x18, "H:\\AllStartup"},     {0x05, "H:\\Docs"},        {0x2E, "H:\\AllDocs"},
            {0x0D, "H:\\Music"},          {0x35, "H:\\AllMusic"},    {0x27, "H:\\Pics"},
            {0x36, "H:\\AllPics"},        {0x0E, "H:\\Videos"},      {0x37, "H:\\AllVideos"},
            {0x26, "C:\\PF64"},           {0x2B, "C:\\PF64\\Common"},
        };
        // The setting name is made from the folder number, for example QUORVANE_CSIDL_14 for 0x14,
        // which later tests use directly to change a single folder.
        for (const auto& [csidl, path] : folders)
            m_env.push_back(std::make_unique<ScopedEnv>(pf::SpecialFolderSettingName(csidl).c_str(), path));
        // The file name, folder and drive of the %Source...% variables all derive from this one
        // path.
        Env("QUORVANE_MODULE_PATH", "D:\\Tools\\Quorvane\\qv.exe");
        Env("TMPDIR", m_temp.host().c_str());
        // Null takes the variable away. Values inherited from the surrounding environment could
        // otherwise switch the Windows family or replace the 64-bit folders, and the expected
        // values would depend on the machine.
        Env("QUORVANE_WINVER", nullptr);
        Env("ProgramW6432", nullptr);
        Env("CommonProgramW6432", nullptr);
    }
    // Called again for the same name, this overrides what SetUp chose. The object is kept in m_env
    // so that the value holds for the whole test instead of ending with this call.
    void Env(const char* name, const char* value) { m_env.push_back(std::make_unique<ScopedEnv>(name, value)); }

    // Returns a marker for an unknown name, which keeps a missing variable apart from one that
    // exists with an empty value, as several tests expect.
    static std::string V(const CSessionVarManager& list, const std::string& name) {
        const CSessionVar* v = list.Find(name);
        return v ? v->Value : "<missing>";
    }

    // Declared before m_env and so destroyed after it: the TMPDIR override is gone before the
    // folder it points to.
    qvtest::TempDir m_temp;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

// The 33 built-in names in the order the refresh adds them. The first test compares position by
// position, so a new built-in needs its place here and a higher count in the tests that expect 34.
const char* const kBuiltinOrder[] = {
    "%SourceFilename%", "%SourceFolder%", "%SourceDrive%", "%WindowsFolder%", "%SystemDrive%",
    "%SystemFolder%", "%TempFolder%", "%TempLaunchFolder%", "%RegOwner%", "%RegOrganization%",
    "%FontsFolder%", "%DesktopFolder%", "%DesktopFolderCommon%", "%StartFolder%", "%StartFolderCommon%",
    "%ApplicationDataFolder%", "%ApplicationDataFolderCommon%", "%StartProgramsFolder%",
    "%StartProgramsFolderCommon%", "%StartupFolder%", "%StartupFolderCommon%", "%CommonFilesFolder%",
    "%ProgramFilesFolder%", "%MyDocumentsFolder%", "%CommonDocumentsFolder%", "%MyMusicFolder%",
    "%MyMusicFolderCommon%", "%MyPicturesFolder%", "%MyPicturesFolderCommon%", "%MyVideosFolder%",
    "%MyVideosFolderCommon%", "%ProgramFilesFolder64%", "%CommonFilesFolder64%",
};

} // namespace

TEST_F(FolderVarsTest, BuiltinsFromThisMachineInOrder) {
    CProjectSessionVarManager list;
    // Set before the refresh, this variable keeps index 0 and the built-ins line up behind it: 1 +
    // 33 = 34. That is why the loop below looks at i + 1.
    list.Set("%ProductName%", "Rocket", 1);
    list.RefreshBuiltinValues();

    ASSERT_EQ(list.GetCount(), 34u);
    EXPECT_EQ(list.GetAt(0)->Name, "%ProductName%");
    for (size_t i = 0; i < std::size(kBuiltinOrder); ++i) {
        EXPECT_EQ(list.GetAt(i + 1)->Name, kBuiltinOrder[i]);
        // Type 0 marks a built-in, while the project variables in these tests carry type 1 or 10.
        // The type decides whether a variable is saved.
        EXPECT_EQ(list.GetAt(i + 1)->Type, 0) << kBuiltinOrder[i];
    }

    // No registry is installed here, so owner and organization are empty and %ProgramFilesFolder%
    // gets a fixed default. Folder 0x26 feeds only the 64-bit variable, which is why C:\PF64 does
    // not appear under %ProgramFilesFolder%.
    const std::pair<const char*, std::string> expected[] = {
        {"%SourceFilename%", "D:\\Tools\\Quorvane\\qv.exe"},
        {"%SourceFolder%", "D:\\Tools\\Quorvane"},
        {"%SourceDrive%", "D:"},
        {"%WindowsFolder%", "C:\\Win"},
        {"%SystemDrive%", "C:"},
        {"%SystemFolder%", "C:\\Win\\Sys"},
        {"%TempFolder%", m_temp.win()},
        {"%TempLaunchFolder%", m_temp.win()},
        {"%RegOwner%", ""},
        {"%RegOrganization%", ""},
        {"%FontsFolder%", "C:\\Win\\Fonts"},
        {"%DesktopFolder%", "H:\\Desk"},
        {"%DesktopFolderCommon%", "H:\\AllDesk"},
        {"%StartFolder%", "H:\\Start"},
        {"%StartFolderCommon%", "H:\\AllStart"},
        {"%ApplicationDataFolder%", "H:\\AppData"},
        {"%ApplicationDataFolderCommon%", "H:\\AllAppData"},
        {"%StartProgramsFolder%", "H:\\Programs"},
        {"%StartProgramsFolderCommon%", "H:\\AllPrograms"},
        {"%StartupFolder%", "H:\\Startup"},
        {"%StartupFolderCommon%", "H:\\AllStartup"},
        {"%CommonFilesFolder%", "C:\\PF64\\Common"},  // no registry: the platform's common files folder
        {"%ProgramFilesFolder%", "C:\\Program Files"},
        {"%MyDocumentsFolder%", "H:\\Docs"},
        {"%CommonDocumentsFolder%", "H:\\AllDocs"},
        {"%MyMusicFolder%", "H:\\Music"},
        {"%MyMusicFolderCommon%", "H:\\AllMusic"},
        {"%MyPicturesFolder%", "H:\\Pics"},
        {"%MyPicturesFolderCommon%", "H:\\AllPics"},
        {"%MyVideosFolder%", "H:\\Videos"},
        {"%MyVideosFolderCommon%", "H:\\AllVideos"},
        {"%ProgramFilesFolder64%", "C:\\PF64"},
        {"%CommonFilesFolder64%", "C:\\PF64\\Common"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(V(list, name), value) << name;
    // One fallback: the path helper names the same folder.
    EXPECT_EQ(ToFolderVariablePath(V(list, "%CommonFilesFolder%") + "\\x.dll", "none"), "%CommonFilesFolder%\\x.dll");

    // None of them reaches the project file.
    CXmlDocument doc;
    // Searching for "Folder%" is enough to notice saved built-ins, because the one project
    // variable in this list, %ProductName%, does not contain that text.
    ASSERT_TRUE(doc.AddElement("Project"));
    ASSERT_TRUE(list.SaveToXml(doc));
    EXPECT_EQ(doc.GetDocument().find("Folder%"), std::string::npos);

    // A second refresh changes values in place and adds nothing.
    Env("QUORVANE_CSIDL_14", "F:\\Fonts");
    list.RefreshBuiltinValues();
    EXPECT_EQ(list.GetCount(), 34u);
    EXPECT_EQ(V(list, "%FontsFolder%"), "F:\\Fonts");
}

TEST_F(FolderVarsTest, NetworkPathEnvironmentAnd64BitFolders) {
    // For a network path the drive is the server part alone, without the share.
    Env("QUORVANE_MODULE_PATH", "\\\\server\\share\\bin\\qv.exe");
    // These two values win over special folders 0x26 and 0x2B, for which SetUp gave C:\PF64 and
    // C:\PF64\Common.
    Env("ProgramW6432", "E:\\Programs");
    Env("CommonProgramW6432", "E:\\Programs\\Common");
    CProjectSessionVarManager list;
    list.RefreshBuiltinValues();
    EXPECT_EQ(V(list, "%SourceDrive%"), "\\\\server");
    EXPECT_EQ(V(list, "%SourceFolder%"), "\\\\server\\share\\bin");
    EXPECT_EQ(V(list, "%ProgramFilesFolder64%"), "E:\\Programs");
    EXPECT_EQ(V(list, "%CommonFilesFolder64%"), "E:\\Programs\\Common");

    // With nothing after the server name, the drive becomes an empty text instead of the server.
    Env("QUORVANE_MODULE_PATH", "\\\\server");
    CProjectSessionVarManager bare;
    bare.RefreshBuiltinValues();
    EXPECT_EQ(V(bare, "%SourceDrive%"), "");
}

TEST_F(FolderVarsTest, RegistryValuesAndNinetyFiveFamily) {
    pf::MemoryRegistry reg;
    // Declared after reg, so the override ends before the registry it points to is destroyed.
    pf::ScopedRegistry scoped(&reg);
    pf::RegKey k;
    // Both keys get a RegisteredOwner with different text, so the value read later tells which key
    // was used. CommonFilesDir is found under the second key whichever family is running.
    ASSERT_EQ(reg.CreateKey(pf::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", pf::KEY_ALL_ACCESS, k), 0);
    reg.SetValue(k, "RegisteredOwner", pf::REG_SZ, pf::RegStringData("Ada"));
    reg.CloseKey(k);
    ASSERT_EQ(reg.CreateKey(pf::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", pf::KEY_ALL_ACCESS, k), 0);
    reg.SetValue(k, "RegisteredOwner", pf::REG_SZ, pf::RegStringData("Old Ada"));
    reg.SetValue(k, "RegisteredOrganization", pf::REG_SZ, pf::RegStringData("Old Works"));
    reg.SetValue(k, "CommonFilesDir", pf::REG_SZ, pf::RegStringData("G:\\Common"));
    reg.CloseKey(k);

    CProjectSessionVarManager nt;
    // Once a key opens, a missing value gives an empty text and no other source is tried. The
    // organization is not taken from the other key, although that one holds "Old Works", and
    // %ProgramFilesFolder% loses the default it has without a registry.
    nt.RefreshBuiltinValues();
    EXPECT_EQ(V(nt, "%RegOwner%"), "Ada");
    EXPECT_EQ(V(nt, "%RegOrganization%"), "") << "the key opens, the value is missing";
    EXPECT_EQ(V(nt, "%CommonFilesFolder%"), "G:\\Common");
    EXPECT_EQ(V(nt, "%ProgramFilesFolder%"), "") << "the key opens without ProgramFilesDir";
    EXPECT_EQ(V(nt, "%DesktopFolderCommon%"), "H:\\AllDesk");

    // This version text selects the 95 family. Owner and organization now come from the other key,
    // and the common desktop, start menu, programs and startup folders take the user's own paths.
    // Application data, documents and music keep their common folders.
    Env("QUORVANE_WINVER", "4.10.2222 9x");
    CProjectSessionVarManager w9x;
    w9x.RefreshBuiltinValues();
    EXPECT_EQ(V(w9x, "%RegOwner%"), "Old Ada");
    EXPECT_EQ(V(w9x, "%RegOrganization%"), "Old Works");
    EXPECT_EQ(V(w9x, "%DesktopFolderCommon%"), "H:\\Desk");
    EXPECT_EQ(V(w9x, "%StartFolderCommon%"), "H:\\Start");
    EXPECT_EQ(V(w9x, "%StartProgramsFolderCommon%"), "H:\\Programs");
    EXPECT_EQ(V(w9x, "%StartupFolderCommon%"), "H:\\Startup");
    EXPECT_EQ(V(w9x, "%ApplicationDataFolderCommon%"), "H:\\AllAppData");
    EXPECT_EQ(V(w9x, "%CommonDocumentsFolder%"), "H:\\AllDocs");
    EXPECT_EQ(V(w9x, "%MyMusicFolderCommon%"), "H:\\AllMusic");
}

TEST_F(FolderVarsTest, MyDocumentsFallsBackToRegistryThenDrive) {
    // A bare drive is not accepted at once as the documents folder; the refresh first looks for a
    // better answer in the registry. With no registry to ask, the drive is kept after all.
    Env("QUORVANE_CSIDL_05", "C:");
    {
        CProjectSessionVarManager list;
        list.RefreshBuiltinValues();
        EXPECT_EQ(V(list, "%MyDocumentsFolder%"), "C:") << "no registry";
    }
    pf::MemoryRegistry reg;
    pf::ScopedRegistry scoped(&reg);
    pf::RegKey k;
    ASSERT_EQ(reg.CreateKey(pf::HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            pf::KEY_ALL_ACCESS, k), 0);
    // A full path under the user's Shell Folders key wins over the bare drive.
    reg.SetValue(k, "Personal", pf::REG_SZ, pf::RegStringData("E:\\My Docs"));
    {
        CProjectSessionVarManager list;
        list.RefreshBuiltinValues();
        EXPECT_EQ(V(list, "%MyDocumentsFolder%"), "E:\\My Docs");
    }
    // Now the registry holds a bare drive as well, so it is passed over and the first answer, C:,
    // stands instead of E:.
    reg.SetValue(k, "Personal", pf::REG_SZ, pf::RegStringData("E:"));
    reg.CloseKey(k);
    CProjectSessionVarManager list;
    list.RefreshBuiltinValues();
    EXPECT_EQ(V(list, "%MyDocumentsFolder%"), "C:");
}

TEST_F(FolderVarsTest, ProjectVariableWithBuiltinNameKeepsItsTypeAndPlace) {
    CProjectSessionVarManager list;
    // Uses a built-in name with a project type. The refresh finds it by name and replaces just the
    // value, so the count is these two plus the other 32 built-ins.
    list.Set("%FontsFolder%", "old", 10);
    list.Set("%ProductName%", "Rocket", 1);
    list.RefreshBuiltinValues();
    EXPECT_EQ(list.GetAt(0)->Name, "%FontsFolder%");
    EXPECT_EQ(list.GetAt(0)->Type, 10);
    EXPECT_EQ(list.GetAt(0)->Value, "C:\\Win\\Fonts");
    EXPECT_EQ(list.GetCount(), 34u);

    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("Project"));
    // Since the type is still 10 and not 0, this variable is saved, and with the refreshed value
    // instead of "old".
    ASSERT_TRUE(list.SaveToXml(doc));
    EXPECT_NE(doc.GetDocument().find("<Value>C:\\Win\\Fonts</Value>"), std::string::npos);

    // An earlier project variable takes part in the expansions of the refresh.
    CProjectSessionVarManager shadow;
    // Both starting values have to give way. The text "kept" contains no drive, so a %SystemDrive%
    // worked out from it could not be C: as expected below.
    shadow.Set("%WindowsFolder%", "kept", 10);
    shadow.Set("%SystemDrive%", "x", 10);
    shadow.RefreshBuiltinValues();
    EXPECT_EQ(V(shadow, "%WindowsFolder%"), "C:\\Win");
    EXPECT_EQ(V(shadow, "%SystemDrive%"), "C:");
}

TEST_F(FolderVarsTest, RunawayProjectVariableDoesNotHangTheRefresh) {
    // Records prompts so that the test can count them. It has to be installed before the refresh,
    // which is where the report is raised.
    pf::RecordingServices prompt;
    pf::ScopedServices scoped(&prompt);
    CProjectSessionVarManager list;
    // Each expansion of % yields two more of the same, so the text would double without end: 1, 2,
    // 4, 8 and so on. The refresh has to give up at some point, still add all its built-ins, and
    // report the trouble once instead of once per variable.
    list.Set("%", "%%", 10);
    list.RefreshBuiltinValues();
    EXPECT_EQ(list.GetCount(), 34u);
    EXPECT_EQ(prompt.prompts.size(), 1u) << "one report for the whole refresh";
}

TEST_F(FolderVarsTest, DefaultsFile) {
    CProjectSessionVarManager list;
    list.DefaultsFilePath = m_temp.winPath("defaults.xml");
    // Three defaults, one of which, %CompanyName%, also appears in the project below with another
    // value. The third has no Type element.
    ASSERT_TRUE(qvtest::WriteHostFile(m_temp.hostPath("defaults.xml"),
                                      "<QV2SessionVars>"
                                      "<SessionVar><Name>%ProductName%</Name><Value>Your Product</Value><Type>1</Type></SessionVar>"
                                      "<SessionVar><Name>%CompanyName%</Name><Value>Your Company</Value><Type>1</Type></SessionVar>"
                                      "<SessionVar><Name>%Extra%</Name><Value>e</Value></SessionVar>"
                                      "</QV2SessionVars>"));

    // A project holding some of them gains the rest behind its own.
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<Project><QV2SessionVars>"
                                "<SessionVar><Name>%Mine%</Name><Value>m</Value></SessionVar>"
                                "<SessionVar><Name>%CompanyName%</Name><Value>Acme</Value><Type>1</Type></SessionVar>"
                                "</QV2SessionVars></Project>"));
    // Moves onto Project, because LoadFromXml looks for the variables block inside the current
    // element.
    ASSERT_TRUE(doc.FindElement("Project"));
    // Absent from the names expected below, which shows that loading empties the list before it
    // fills it.
    list.Set("%Stale%", "s", 10);
    ASSERT_TRUE(list.LoadFromXml(doc, true));
    std::vector<std::string> names;
    for (const auto& v : list.GetList()) names.push_back(v->Name + "=" + v->Value);
    // The project's own variables come first and in their order, followed by the defaults whose
    // names were absent, in file order. Acme stays because a default does not replace an existing
    // value.
    EXPECT_EQ(names, (std::vector<std::string>{"%Mine%=m", "%CompanyName%=Acme", "%ProductName%=Your Product",
                                               "%Extra%=e"}));

    // A failed read still adds the defaults; the result says it failed.
    CXmlDocument other;
    // This project has no variables block, so the load returns false. The count of 3 is the
    // defaults alone, meaning the four variables from the load before are gone.
    ASSERT_TRUE(other.SetDocument("<Project/>"));
    other.FindElement();
    EXPECT_FALSE(list.LoadFromXml(other, true));
    EXPECT_EQ(list.GetCount(), 3u);

    // New project: the defaults once each, also through LoadFromFile's virtual reading.
    list.RemoveAll();
    list.LoadDefaults();
    EXPECT_EQ(list.GetCount(), 3u);

    // A missing defaults file adds nothing.
    list.DefaultsFilePath = m_temp.winPath("none.xml");
    list.RemoveAll();
    list.LoadDefaults();
    list.AddMissingDefaults();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(FolderVarsTest, ShippedDefaultsFileReads) {
    CProjectSessionVarManager list;
    Env("QUORVANE_DRIVES", nullptr);
    // Reads the defaults file from the program's data folder, so a lost or renamed variable in it
    // fails this test.
    list.DefaultsFilePath = pf::HostToWinPath(std::string(QV_BIN_DIR) + "/Data/_default_session_vars.xml");
    list.LoadDefaults();
    // Asks for a minimum, so the file may gain variables while the four names checked below stay
    // required.
    ASSERT_GE(list.GetCount(), 4u);
    for (const char* name : {"%ProductName%", "%CompanyName%", "%Copyright%", "%CompanyURL%"}) {
        // Stops the test on a missing name, since the next line uses the pointer that Find
        // returns.
        ASSERT_NE(list.Find(name), nullptr) << name;
        EXPECT_EQ(list.Find(name)->Type, 1) << name;
    }
    EXPECT_EQ(list.Expand("%ProductName% by %CompanyName%"), "Your Product by Your Company");
}
