#include "project/ProjectData.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "project/SessionVarManager.h"
#include "TestContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T> std::string Store(T& obj) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    obj.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

template <class T> bool Load(const std::string& bytes, T& obj) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    obj.Serialize(ar);
    return ar.Close();
}

// The names of the children of the element at path, in order.
std::vector<std::string> ChildNames(const std::string& xml, const std::string& path) {
    CXmlDocument doc;
    doc.SetDocument(xml);
    std::vector<std::string> names;
    if (!doc.FindElement(path) || !doc.EnterElement()) return names;
    while (doc.FindElement(nullptr)) names.push_back(doc.GetNodeName());
    return names;
}

std::string WriteText(const CProjectData& p) {
    CXmlDocument doc;
    doc.SetDocument("<Project>\r\n</Project>");
    doc.FindElement();
    EXPECT_EQ(p.WriteXml(doc), 1);
    return doc.GetDocument();
}

int ReadText(const std::string& xml, CProjectData& p) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument(xml));
    doc.FindElement();
    return p.ReadXml(doc);
}

std::string FontBytes(int32_t height, int32_t weight, uint8_t italic) {
    ArchiveBytes b;
    b.D(1).D(static_cast<uint32_t>(height)).D(weight).B(italic).B(0).B(0).B(0).T("Arial").D(1);
    return b.str();
}

} // namespace

TEST(ProjectData, Defaults) {
    PreferencesData prefs;
    prefs.ProjectsFolder = "C:\\Users\\ada\\Projects\\\\";
    TestProjectContext ctx;
    ctx.prefs = &prefs;
    ScopedProjectContext scoped(&ctx);

    CProjectData p;
    EXPECT_EQ(p.Create, 1);
    EXPECT_EQ(p.Filename, "%TempFolder%\\%ProductName% Patch Log.txt");
    EXPECT_EQ(p.ActionDetailLevel, 1);
    EXPECT_EQ(p.BackupFiles, 1);
    EXPECT_EQ(p.BackupFolder, "%AppFolder%\\Backup");
    EXPECT_EQ(p.Rollback, 1);
    EXPECT_EQ(p.ProjectTheme, "Quorvane Default");
    EXPECT_EQ(p.UserPrivilegeLevel, 2);
    EXPECT_EQ(p.CacheFolder, "C:\\Users\\ada\\Projects\\cache\\shared");
    EXPECT_EQ(p.MPEnabled, 1u);
    EXPECT_EQ(p.MPThreshold, 180u);
    EXPECT_EQ(p.MPPasses, 2u);
    ASSERT_EQ(p.Events.size(), 5u);
    const char* names[] = {"Global Functions", "On Startup", "On Pre Patch", "On Post Patch", "On Shutdown"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p.Events[i]->Name, names[i]);
    EXPECT_TRUE(p.Events[3]->Script.empty());
    EXPECT_EQ(p.Events[4]->Script,
              "\r\n-- Call this function at the end after all other On Shutdown actions.\r\n"
              "-- This will cause the system to be rebooted, if needed.\r\n"
              "-- Defined in _Global_Functions.lua\r\n"
              "-- Do not edit this script unless you know what your are doing\r\n"
              "g_HandleSystemReboot();\r\n");

    const CMainWindowSettingsData& m = p.MainWindowSettings;
    EXPECT_EQ(m.WindowAppearance, 1);
    EXPECT_EQ(m.SolidBackColor, 0x808000u);
    EXPECT_EQ(m.Headline, "%ProductName%");
    EXPECT_EQ(m.Footer, "%Copyright%. All rights reserved. %CompanyURL%");
    EXPECT_EQ(m.HeadingFont.Height, -37);
    EXPECT_EQ(m.HeadingFont.Weight, 700);
    EXPECT_EQ(m.HeadingFont.Italic, 1);
    EXPECT_EQ(m.SubHeadingFont.Height, -18);
    EXPECT_EQ(m.FooterFont.Italic, 0);
    EXPECT_EQ(m.FooterFont.AntiAlias, 1);
    EXPECT_EQ(m.Headline3d, 1);
    EXPECT_EQ(m.SubHeading3d, 1);
    EXPECT_EQ(m.Footer3d, 0);

    // Reset empties what a project set.
    p.MainWindowSettings.SubHeading = "Sub";
    p.ActionPlugins = {"x"};
    p.PrimerFiles.push_back(std::make_unique<CPrimerFile>());
    p.Events.clear();
    p.SetDefaults();
    EXPECT_TRUE(p.MainWindowSettings.SubHeading.empty());
    EXPECT_TRUE(p.ActionPlugins.empty());
    EXPECT_TRUE(p.PrimerFiles.empty());
    EXPECT_EQ(p.Events.size(), 5u);
}

TEST(ProjectData, NoPreferencesNoCacheFolder) {
    ScopedProjectContext none(nullptr);
    EXPECT_TRUE(CProjectData().CacheFolder.empty());
}

TEST(ProjectData, FindEventIgnoresCase) {
    CProjectData p;
    EXPECT_EQ(p.FindEvent("on STARTUP"), p.Events[1].get());
    EXPECT_EQ(p.FindEvent("On Next"), nullptr);
}

TEST(ProjectData, XmlOrderAndFormats) {
    CProjectData p;
    p.ProjFileNotes = "notes";
    p.ActionPlugins = {"Zip", "Registry"};
    p.MainWindowSettings.GradientBackColor = 0x0A0B0C;
    const std::string text = WriteText(p);

    EXPECT_EQ(ChildNames(text, "/Project/ProjectData"),
              (std::vector<std::string>{"LogFile", "EnableSilentMode", "StartInSilentMode", "BackupFiles",
                                        "BackupFolder", "Rollback", "DeleteLegacyFiles", "UserPrivilegeLevel",
                                        "MainWindowSettings", "Launcher", "ProjectTheme", "ProjFileDesc",
                                        "ProjFileAuthor", "ProjFileCompany", "ProjFileNotes", "ProjFileCopyright",
                                        "ProjFileURL", "ProjFileEmail", "ProjFileCreatedVer", "ProjFileSavedVer",
                                        "BaseFolderArchive", "BaseFolderExternal", "CacheDiffFiles",
                                        "CacheCompFileSizes", "CacheFolder", "MPEnabled", "MPThreshold", "MPPasses",
                                        "LMOptimization", "ActionPlugins", "PrimerFiles", "Events"}));
    EXPECT_EQ(ChildNames(text, "/Project/ProjectData/LogFile"),
              (std::vector<std::string>{"Create", "Filename", "WriteMode", "ActionDetailLevel"}));
    EXPECT_EQ(ChildNames(text, "/Project/ProjectData/MainWindowSettings"),
              (std::vector<std::string>{
                  "ShowBackGroundWindow", "WindowStyle", "WindowAppearance", "SolidBackColor", "GradientBackColor",
                  "GradientForeColor", "ImageFile", "UseCustomIcon", "CustomIcon", "HideTaskbarIcon", "AlwaysOnTop",
                  "Headline", "HeadingFont", "HeadlineTextColor", "Headline3DColor", "HeadlineAlign", "Headline3d",
                  "SubHeading", "SubHeadingFont", "SubHeadingTextColor", "SubHeading3DColor", "SubHeadingAlign",
                  "SubHeading3d", "Footer", "FooterFont", "FooterTextColor", "Footer3DColor", "FooterAlign",
                  "Footer3d"}));
    EXPECT_NE(text.find("<Launcher/>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<SolidBackColor format=\"hex\">008080</SolidBackColor>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<GradientBackColor format=\"hex\">0c0b0a</GradientBackColor>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<GradientForeColor format=\"hex\">5971b6</GradientForeColor>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<HeadingFont>\r\n<FontData>\r\n<FontName>Arial</FontName>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<ActionPlugins>\r\n<Plugin>Zip</Plugin>\r\n<Plugin>Registry</Plugin>\r\n</ActionPlugins>"),
              std::string::npos);
    EXPECT_NE(text.find("<MPThreshold>180</MPThreshold>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<UserPrivilegeLevel>2</UserPrivilegeLevel>\r\n"), std::string::npos);
}

TEST(ProjectData, XmlRoundTrip) {
    CProjectData p;
    p.Create = 0;
    p.Filename = "log <1>.txt";
    p.WriteMode = 2;
    p.ActionDetailLevel = 3;
    p.EnableSilentMode = 1;
    p.DeleteLegacyFiles = 1;
    p.UserPrivilegeLevel = -1;
    p.ProjFileCopyright = "(c) Me";
    p.ProjFileNotes = "n";
    p.BaseFolderExternal = "ext";
    p.CacheDiffFiles = 1;
    p.CacheFolder = "C:\\cache";
    p.MPEnabled = 0;
    p.MPThreshold = 4000000000u;
    p.LMOptimization = -7;
    p.ActionPlugins = {"A"};
    auto primer = std::make_unique<CPrimerFile>();
    primer->SourcePath = "C:\\p.dll";
    p.PrimerFiles.push_back(std::move(primer));
    p.Events.resize(1);
    p.Events[0]->Script = "x = 1";
    CMainWindowSettingsData& m = p.MainWindowSettings;
    m.ShowBackGroundWindow = 1;
    m.SolidBackColor = 0x123456;
    m.Headline3DColor = 0xFFFFFF;
    m.SubHeading3d = 0;
    m.Footer3d = 1;
    m.FooterFont.FontName = "Tahoma";
    m.FooterFont.Underline = 1;
    m.HeadlineAlign = -2;

    CProjectData q;
    ASSERT_EQ(ReadText(WriteText(p), q), 1);
    EXPECT_EQ(q.Create, 0);
    EXPECT_EQ(q.Filename, "log <1>.txt");
    EXPECT_EQ(q.WriteMode, 2);
    EXPECT_EQ(q.ActionDetailLevel, 3);
    EXPECT_EQ(q.EnableSilentMode, 1);
    EXPECT_EQ(q.DeleteLegacyFiles, 1);
    EXPECT_EQ(q.UserPrivilegeLevel, -1);
    EXPECT_EQ(q.ProjFileCopyright, "(c) Me");
    EXPECT_EQ(q.ProjFileNotes, "n");
    EXPECT_EQ(q.BaseFolderExternal, "ext");
    EXPECT_EQ(q.CacheDiffFiles, 1);
    EXPECT_EQ(q.CacheFolder, "C:\\cache");
    EXPECT_EQ(q.MPEnabled, 0u);
    EXPECT_EQ(q.MPThreshold, 4000000000u);
    EXPECT_EQ(q.LMOptimization, -7);
    EXPECT_EQ(q.ActionPlugins, std::vector<std::string>{"A"});
    ASSERT_EQ(q.PrimerFiles.size(), 1u);
    EXPECT_EQ(q.PrimerFiles[0]->SourcePath, "C:\\p.dll");
    ASSERT_EQ(q.Events.size(), 1u);
    EXPECT_EQ(q.Events[0]->Name, "Global Functions");
    EXPECT_EQ(q.Events[0]->Script, "x = 1");
    const CMainWindowSettingsData& n = q.MainWindowSettings;
    EXPECT_EQ(n.ShowBackGroundWindow, 1);
    EXPECT_EQ(n.SolidBackColor, 0x123456u);
    EXPECT_EQ(n.Headline3DColor, 0xFFFFFFu);
    EXPECT_EQ(n.SubHeading3d, 0);
    EXPECT_EQ(n.Footer3d, 1);
    EXPECT_EQ(n.FooterFont.FontName, "Tahoma");
    EXPECT_EQ(n.FooterFont.Underline, 1);
    EXPECT_EQ(n.FooterFont.Height, -16);
    EXPECT_EQ(n.HeadlineAlign, -2);
}

// One stray Windows-1252 byte in one text must not turn the proper UTF-8
// of the others into mojibake; what is saved loads back unchanged.
TEST(ProjectData, StrayByteInOneTextKeepsTheOthers) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.xml"),
                                      "<Project>\r\n<ProjectData><ProjFileAuthor>Ren\xE9</ProjFileAuthor>"
                                      "<ProjFileCompany>Caf\xC3\xA9 \xE2\x82\xAC</ProjFileCompany>"
                                      "</ProjectData>\r\n</Project>"));
    auto load = [&](const std::string& name, CProjectData& p) {
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(dir.winPath(name)));
        ASSERT_TRUE(doc.FindElement());
        ASSERT_EQ(p.ReadXml(doc), 1);
    };
    CProjectData first;
    load("p.xml", first);
    EXPECT_EQ(first.ProjFileAuthor, "Ren\xC3\xA9");
    EXPECT_EQ(first.ProjFileCompany, "Caf\xC3\xA9 \xE2\x82\xAC");

    CXmlDocument out;
    out.SetDocument("<Project>\r\n</Project>");
    out.FindElement();
    ASSERT_EQ(first.WriteXml(out), 1);
    ASSERT_TRUE(out.SaveFile(dir.winPath("saved.xml")));
    CProjectData second;
    load("saved.xml", second);
    EXPECT_EQ(second.ProjFileAuthor, first.ProjFileAuthor);
    EXPECT_EQ(second.ProjFileCompany, first.ProjFileCompany);
    EXPECT_EQ(WriteText(second), WriteText(first));
}

TEST(ProjectData, XmlReadFindsAndKeeps) {
    // Nested below another element, fields reordered, wrong types, unknown
    // elements, no LogFile: the log settings keep their values.
    CProjectData p;
    p.Create = 0;
    p.WriteMode = 2;
    ASSERT_EQ(ReadText("<Project><Settings><Other/><Deep><ProjectData>"
                       "<Events/><MPPasses>7</MPPasses><Unknown><ProjectTheme>no</ProjectTheme></Unknown>"
                       "<ProjectTheme>Dark</ProjectTheme><MPThreshold>many</MPThreshold>"
                       "<MainWindowSettings><Footer3d>1</Footer3d><SolidBackColor format=\"dec\">255"
                       "</SolidBackColor><FooterFont><FontData><Height>-20</Height></FontData></FooterFont>"
                       "</MainWindowSettings></ProjectData></Deep></Settings></Project>",
                       p),
              1);
    EXPECT_EQ(p.Create, 0);
    EXPECT_EQ(p.WriteMode, 2);
    EXPECT_EQ(p.MPPasses, 7u);
    EXPECT_EQ(p.ProjectTheme, "Dark");
    EXPECT_EQ(p.MPThreshold, 0u);
    EXPECT_TRUE(p.Events.empty());
    EXPECT_EQ(p.MainWindowSettings.Footer3d, 1);
    EXPECT_EQ(p.MainWindowSettings.SolidBackColor, 255u);
    EXPECT_EQ(p.MainWindowSettings.FooterFont.Height, -20);
    EXPECT_EQ(p.MainWindowSettings.FooterFont.Weight, 400);
    EXPECT_EQ(p.MainWindowSettings.Headline, "%ProductName%");

    // No Events element at all: no events either.
    CProjectData q;
    ASSERT_EQ(ReadText("<Project><ProjectData><LogFile><Create>0</Create></LogFile></ProjectData></Project>", q), 1);
    EXPECT_TRUE(q.Events.empty());
    EXPECT_EQ(q.Create, 0);
    EXPECT_EQ(q.Filename, "%TempFolder%\\%ProductName% Patch Log.txt");

    // No ProjectData anywhere: 0 and nothing changed.
    CProjectData r;
    r.ProjectTheme = "Mine";
    EXPECT_EQ(ReadText("<Project><Versions><V/></Versions></Project>", r), 0);
    EXPECT_EQ(r.ProjectTheme, "Mine");
    EXPECT_EQ(r.Events.size(), 5u);
}

TEST(ProjectData, MainWindowSettingsGoldenBytes) {
    CMainWindowSettingsData m;
    m.ImageFile = "bg.jpg";
    m.SubHeading = "S";
    ArchiveBytes want;
    want.D(1).B(0).D(0).D(1).D(0x808000).D(0xE3C2B4).D(0xB67159).T("bg.jpg").B(0).T("").B(0).B(0)
        .T("%ProductName%");
    std::string bytes = want.str() + FontBytes(-37, 700, 1);
    ArchiveBytes mid;
    mid.D(0xFFFFFF).D(0).D(0).B(1).T("S");
    bytes += mid.str() + FontBytes(-18, 700, 1);
    ArchiveBytes tail;
    tail.D(0xFFFFFF).D(0).D(0).B(1).T("%Copyright%. All rights reserved. %CompanyURL%");
    bytes += tail.str() + FontBytes(-16, 400, 0);
    ArchiveBytes end;
    end.D(0xFFFFFF).D(0).D(0).B(0);
    bytes += end.str();
    EXPECT_EQ(Store(m), bytes);

    CMainWindowSettingsData n;
    n.SetDefaults();
    n.ImageFile = "x";
    ASSERT_TRUE(Load(bytes, n));
    EXPECT_EQ(n.ImageFile, "bg.jpg");
    EXPECT_EQ(n.SubHeading, "S");
}

TEST(ProjectData, ArchiveGoldenBytesInDeclaredTextOrder) {
    ScopedProjectContext none(nullptr);
    CProjectData p;
    const char* texts[] = {"theme", "desc", "author", "company", "copyright", "url",
                           "email", "notes", "created", "saved", "", "arch", "ext"};
    std::string* fields[] = {&p.ProjectTheme, &p.ProjFileDesc, &p.ProjFileAuthor, &p.ProjFileCompany,
                             &p.ProjFileCopyright, &p.ProjFileURL, &p.ProjFileEmail, &p.ProjFileNotes,
                             &p.ProjFileCreatedVer, &p.ProjFileSavedVer, &p.ReservedText,
                             &p.BaseFolderArchive, &p.BaseFolderExternal};
    for (size_t i = 0; i < 13; ++i) *fields[i] = texts[i];
    p.CacheFolder = "C:\\c";
    p.LMOptimization = -1;
    p.UserPrivilegeLevel = 0;
    p.ActionPlugins = {"Zip"};
    auto primer = std::make_unique<CPrimerFile>();
    primer->SourcePath = "p";
    p.PrimerFiles.push_back(std::move(primer));
    p.Events.resize(2);  // "Global Functions", "On Startup"
    p.Events[1]->Args = "a";

    ArchiveBytes head;
    head.D(1).B(1).T("%TempFolder%\\%ProductName% Patch Log.txt").B(0).B(1).B(0).B(0).B(1)
        .T("%AppFolder%\\Backup").B(1).B(0);
    ArchiveBytes rest;
    for (const char* t : texts) rest.T(t);
    rest.B(0).B(0).T("C:\\c").D(1).D(180).D(2).D(0xFFFFFFFFu);
    rest.W(1).T("Zip");
    rest.W(1).NewClass("CPrimerFile").D(1).T("p").D(1).W(1).T("All");
    // CQXEvent: class index 3, first event object 4; args, name, script.
    rest.W(2).NewClass("CQXEvent").D(1).T("").T("Global Functions").T("");
    rest.W(0x8003).D(1).T("a").T("On Startup").T("");
    const std::string bytes = Store(p);
    EXPECT_EQ(bytes, head.str() + Store(p.MainWindowSettings) + rest.str());

    // Loading replaces the lists and leaves the privilege level alone.
    CProjectData q;
    q.UserPrivilegeLevel = 1;
    ASSERT_TRUE(Load(bytes, q));
    EXPECT_EQ(q.UserPrivilegeLevel, 1);
    EXPECT_EQ(q.ProjFileNotes, "notes");
    EXPECT_EQ(q.ProjFileEmail, "email");
    EXPECT_EQ(q.BaseFolderExternal, "ext");
    EXPECT_EQ(q.LMOptimization, -1);
    EXPECT_EQ(q.ActionPlugins, std::vector<std::string>{"Zip"});
    ASSERT_EQ(q.PrimerFiles.size(), 1u);
    ASSERT_EQ(q.Events.size(), 2u);
    EXPECT_EQ(q.Events[1]->Args, "a");
    ASSERT_TRUE(Load(bytes, q));
    EXPECT_EQ(q.ActionPlugins.size(), 1u);
    EXPECT_EQ(q.Events.size(), 2u);

    for (size_t cut : {size_t(2), bytes.size() / 3, bytes.size() - 1}) {
        CProjectData r;
        EXPECT_FALSE(Load(bytes.substr(0, cut), r)) << cut;
    }
}

TEST(ProjectData, ExpandVariables) {
    CSessionVarManager vars;
    vars.Set("%ProductName%", "Widget", 10);
    vars.Set("%TempFolder%", "C:\\Temp", 10);
    CProjectData p;
    auto primer = std::make_unique<CPrimerFile>();
    primer->SourcePath = "%ProductName%.dll";
    p.PrimerFiles.push_back(std::move(primer));
    p.MainWindowSettings.ImageFile = "%ProductName%.jpg";
    p.MainWindowSettings.SubHeading = "%ProductName% Setup";
    p.ProjFileDesc = "%ProductName%";
    p.ExpandVariables(vars);
    EXPECT_EQ(p.PrimerFiles[0]->SourcePath, "Widget.dll");
    EXPECT_EQ(p.Filename, "C:\\Temp\\Widget Patch Log.txt");
    EXPECT_EQ(p.MainWindowSettings.ImageFile, "Widget.jpg");
    EXPECT_EQ(p.MainWindowSettings.Headline, "Widget");
    EXPECT_EQ(p.MainWindowSettings.SubHeading, "Widget Setup");
    EXPECT_EQ(p.ProjFileDesc, "%ProductName%");
    EXPECT_EQ(p.BackupFolder, "%AppFolder%\\Backup");
}
