// The project file: its exact form, every section read back, sections in
// any order or missing, the error texts and hostile files.

#include "DocumentTestSupport.h"

#include "core/XmlDocument.h"
#include "platform/FileAttributes.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "document/ProjectXmlSerializer.h"
#include "project/PatchVersion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using qv::platform::HostToWinPath;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// 2031-07-02, away from any year's end in every time zone.
constexpr time_t kFixedTime = 1940760000;

// The order is the one the writer uses. One test walks the array forwards to check a saved
// project, another walks it backwards to build a file in reverse order, so a new section must be
// entered at the place where it is written.
const char* const kSections[] = {"ProductID",           "ProductVersion",   "ProductType",
                                 "Versions",            "BeforeInstallingScreens", "DuringInstScreenData",
                                 "AfterInstallingScreens", "ProjectData",   "LangSettings",
                                 "QV2SessionVars",      "BuildConfigurations", "GlobalScriptIncludes"};

// Runs in a folder of its own, so the global include script is looked up
// where nothing is.
class ScopedCwd {
public:
    // The folder has to exist already; a failed change is recorded as a test failure but does not
    // stop the test. If the current folder cannot be read, the root is remembered instead, so that
    // the destructor still has a place to return to.
    explicit ScopedCwd(const std::string& host) {
        char buf[4096];
        m_old = getcwd(buf, sizeof buf) ? buf : "/";
        EXPECT_EQ(chdir(host.c_str()), 0);
    }
    // The working folder belongs to the whole process, so it must be put back before other tests
    // run. Declare the object after the DocumentFolders whose folder it enters, so that it leaves
    // that folder before they are torn down.
    ~ScopedCwd() { (void)chdir(m_old.c_str()); }

private:
    std::string m_old;
};

// Gathers pointers into the document for the serializer. Nothing is copied, so the document must
// outlive the bundle, and whatever a load fills in lands directly in the document. Tests that need
// an incomplete bundle set single pointers to null in their own copy.
CKLNDocSerializeData Bundle(CDesignDoc& doc) {
    CKLNDocSerializeData b;
    b.VersionList = &doc.Versions;
    b.DuringInstallScreens = &doc.DuringScreens;
    b.BeforeInstallScreens = &doc.BeforeScreens;
    b.AfterInstallScreens = &doc.AfterScreens;
    b.ProjectSettings = &doc.ProjectData;
    b.LanguageList = &doc.ProjectLanguages;
    b.ProjectSessionVars = &doc.SessionVars;
    b.BuildConfigurationList = &doc.BuildConfigs;
    b.IncludeScriptList = &doc.GlobalIncludes;
    return b;
}

// The element of the root with that name, from its line start to the CR LF
// behind it.
std::string Section(const std::string& text, const std::string& name) {
    // The search includes the line break in front, so a tag counts only at the start of a line.
    // The first match wins, and the 2 added below skips that CR LF. A name that is not found gives
    // an empty string.
    size_t begin = text.find("\r\n<" + name + ">");
    if (begin == std::string::npos) begin = text.find("\r\n<" + name + "/>");
    if (begin == std::string::npos) return {};
    begin += 2;
    // Both forms end name length plus 5 characters after the match: three characters of markup and
    // the CR LF. For Versions, an empty-element tag with its line end and a closing tag with its
    // line end each take 8 + 5 = 13 characters.
    size_t end = text.find("<" + name + "/>\r\n", begin) == begin ? begin + name.size() + 5
                                                                 : text.find("</" + name + ">\r\n", begin) + name.size() + 5;
    return text.substr(begin, end - begin);
}

// Cuts whole lines, so the text around the section still joins cleanly. If the section is absent,
// the failure is recorded and the text comes back unchanged, since erasing an empty match at
// position 0 removes nothing.
std::string Without(std::string text, const std::string& name) {
    const std::string s = Section(text, name);
    EXPECT_FALSE(s.empty()) << name;
    text.erase(text.find(s), s.size());
    return text;
}

// Changes the first occurrence only, so callers include enough of the surrounding tag to hit the
// right one. A search text that is not there is recorded as a failure instead of letting a test go
// on quietly with unaltered input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A new project of the shipped data with a few more things in it, as text.
std::string RichProjectText(DocumentFolders& folders) {
    CDesignDoc doc;
    doc.Clock = [] { return kFixedTime; };
    doc.OnNewDocument();
    // The value holds an ampersand and angle brackets, so it only survives a round trip if the
    // writer escapes it and the reader undoes that.
    doc.SessionVars.Set("%Extra%", "x & <y>", 1);
    const std::string path = folders.tmp.winPath("rich.qv2");
    EXPECT_TRUE(doc.SaveProjectXml(path, true));
    return ReadHostFile(folders.tmp.hostPath("rich.qv2"));
}

// Equal bytes; otherwise where they part, with a little of each side.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // If one text is the beginning of the other, the loop stops at the shorter length, which is
    // then the reported position.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // Shows up to 60 bytes before the difference and 120 in all: a difference at 100 prints bytes
    // 40 to 159. The start never lies beyond the end of either text, and PrintToString makes line
    // ends and control bytes visible.
    const size_t from = at > 60 ? at - 60 : 0;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at << "\nactual:   "
                                         << ::testing::PrintToString(actual.substr(from, 120)) << "\nexpected: "
                                         << ::testing::PrintToString(expected.substr(from, 120));
}

// The settings of a new project as the project file holds them, from the
// documented defaults of each field, in the writer's order, up to the
// events. Every line ends in CR LF; a text field left empty is an
// empty-element tag. @DOCS@ is the documents folder.
std::string NewProjectSettings() {
    const std::string font = "<FontData>\n<FontName>Arial</FontName>\n<CharacterSet>0</CharacterSet>\n"
                             "<Height>%h</Height>\n<Weight>%w</Weight>\n<Italic>%i</Italic>\n"
                             "<Underline>0</Underline>\n<StrikeOut>0</StrikeOut>\n<AntiAlias>1</AntiAlias>\n"
                             "</FontData>\n";
    // Fills the three placeholders of the font template, each of which occurs once. The values are
    // height, weight and italic, so "-37", "700", "1" gives the heading font.
    auto fontOf = [&](const char* height, const char* weight, const char* italic) {
        return Replace(Replace(Replace(font, "%h", height), "%w", weight), "%i", italic);
    };
    std::string text = "<ProjectData>\n"
                       "<LogFile>\n"
                       "<Create>1</Create>\n"
                       "<Filename>%TempFolder%\\%ProductName% Patch Log.txt</Filename>\n"
                       "<WriteMode>0</WriteMode>\n"
                       "<ActionDetailLevel>1</ActionDetailLevel>\n"
                       "</LogFile>\n"
                       "<EnableSilentMode>0</EnableSilentMode>\n"
                       "<StartInSilentMode>0</StartInSilentMode>\n"
                       "<BackupFiles>1</BackupFiles>\n"
                       "<BackupFolder>%AppFolder%\\Backup</BackupFolder>\n"
                       "<Rollback>1</Rollback>\n"
                       "<DeleteLegacyFiles>0</DeleteLegacyFiles>\n"
                       "<UserPrivilegeLevel>2</UserPrivilegeLevel>\n"
                       "<MainWindowSettings>\n"
                       "<ShowBackGroundWindow>0</ShowBackGroundWindow>\n"
                       "<WindowStyle>0</WindowStyle>\n"
                       "<WindowAppearance>1</WindowAppearance>\n"
                       // 0x808000, 0xE3C2B4 and 0xB67159 hold blue, green, red.
                       "<SolidBackColor format=\"hex\">008080</SolidBackColor>\n"
                       "<GradientBackColor format=\"hex\">b4c2e3</GradientBackColor>\n"
                       "<GradientForeColor format=\"hex\">5971b6</GradientForeColor>\n"
                       "<ImageFile/>\n"
                       "<UseCustomIcon>0</UseCustomIcon>\n"
                       "<CustomIcon/>\n"
                       "<HideTaskbarIcon>0</HideTaskbarIcon>\n"
                       "<AlwaysOnTop>0</AlwaysOnTop>\n"
                       "<Headline>%ProductName%</Headline>\n"
                       "<HeadingFont>\n" + fontOf("-37", "700", "1") + "</HeadingFont>\n"
                       "<HeadlineTextColor format=\"hex\">ffffff</HeadlineTextColor>\n"
                       "<Headline3DColor format=\"hex\">000000</Headline3DColor>\n"
                       "<HeadlineAlign>0</HeadlineAlign>\n"
                       "<Headline3d>1</Headline3d>\n"
                       "<SubHeading/>\n"
                       "<SubHeadingFont>\n" + fontOf("-18", "700", "1") + "</SubHeadingFont>\n"
                       "<SubHeadingTextColor format=\"hex\">ffffff</SubHeadingTextColor>\n"
                       "<SubHeading3DColor format=\"hex\">000000</SubHeading3DColor>\n"
                       "<SubHeadingAlign>0</SubHeadingAlign>\n"
                       "<SubHeading3d>1</SubHeading3d>\n"
                       "<Footer>%Copyright%. All rights reserved. %CompanyURL%</Footer>\n"
                       "<FooterFont>\n" + fontOf("-16", "400", "0") + "</FooterFont>\n"
                       "<FooterTextColor format=\"hex\">ffffff</FooterTextColor>\n"
                       "<Footer3DColor format=\"hex\">000000</Footer3DColor>\n"
                       "<FooterAlign>0</FooterAlign>\n"
                       "<Footer3d>0</Footer3d>\n"
                       "</MainWindowSettings>\n"
                       "<Launcher/>\n"
                       "<ProjectTheme>Quorvane Default</ProjectTheme>\n"
                       "<ProjFileDesc>New Project</ProjFileDesc>\n"
                       "<ProjFileAuthor/>\n"
                       "<ProjFileCompany/>\n"
                       "<ProjFileNotes/>\n"
                       // The year of the fixed clock and an empty company.
                       "<ProjFileCopyright>Copyright 2031 </ProjFileCopyright>\n"
                       "<ProjFileURL/>\n"
                       "<ProjFileEmail/>\n"
                       "<ProjFileCreatedVer>3.0.0.0</ProjFileCreatedVer>\n"
                       "<ProjFileSavedVer>3.0.0.0</ProjFileSavedVer>\n"
                       "<BaseFolderArchive/>\n"
                       "<BaseFolderExternal/>\n"
                       "<CacheDiffFiles>0</CacheDiffFiles>\n"
                       "<CacheCompFileSizes>0</CacheCompFileSizes>\n"
                       "<CacheFolder>@DOCS@\\Quorvane Projects\\cache\\shared</CacheFolder>\n"
                       "<MPEnabled>1</MPEnabled>\n"
                       "<MPThreshold>180</MPThreshold>\n"
                       "<MPPasses>2</MPPasses>\n"
                       "<LMOptimization>0</LMOptimization>\n"
                       "<ActionPlugins/>\n"
                       "<PrimerFiles/>\n";
    // The literals above use bare LF for legibility, and each one becomes CR LF here. They must
    // therefore contain no CR of their own, or the result would have it twice.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

} // namespace

// Compares a new project with a reference that does not come from the writer, so a change of tag,
// order, default or line end shows up even if reader and writer still agree with each other.
TEST(ProjectFile, ANewProjectIsExactlyTheHandWrittenFile) {
    DocumentFolders folders(false);
    // Must come before ScopedCwd, which changes into this folder.
    MakeHostDirs(folders.tmp.hostPath("work"));
    ScopedCwd cwd(folders.tmp.hostPath("work"));
    CDesignDoc doc;
    doc.Clock = [] { return kFixedTime; };
    // Drops whatever was reported while the objects were set up, so the list checked at the end
    // holds only what happens from OnNewDocument on.
    folders.services.prompts.clear();
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string path = folders.tmp.winPath("new.qv2");
    ASSERT_TRUE(doc.DoSave(path));

    std::string expected = ReadHostFile(std::string(QV_FIXTURES) + "/document/new_project.qv2");
    ASSERT_FALSE(expected.empty());
    // The settings go in first because they bring a @DOCS@ marker of their own, which the loop
    // below must still find.
    expected = Replace(expected, "@SETTINGS@", NewProjectSettings());
    const std::string docs = HostToWinPath(folders.tmp.hostPath("docs"));
    // The marker is 6 characters long and may occur several times. The search restarts from the
    // beginning after each replacement and ends once no marker is left.
    for (size_t at; (at = expected.find("@DOCS@")) != std::string::npos;) expected.replace(at, 6, docs);
    EXPECT_TRUE(SameBytes(ReadHostFile(folders.tmp.hostPath("new.qv2")), expected));

    // Without shipped data the only message of New is about the screens.
    ASSERT_EQ(folders.PromptTexts(),
              std::vector<std::string>{"Could not add default screens. File not found:\r\n" +
                                       HostToWinPath(folders.programHost) + "\\Data\\_DefaultScreens.xml"});
    EXPECT_EQ(folders.services.prompts[0].caption, "Project Initialization Warning");
    // Saving through DoSave also settles the document's own state: it counts as unmodified and is
    // bound to the path it was saved under.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
}

// Checks three things in turn: the order of the sections in the text, the values a second document
// reads from it, and that saving this second document gives the same bytes again.
TEST(ProjectFile, EverySectionReadsBackAndAnUnchangedProjectSavesByteForByte) {
    DocumentFolders folders(true);
    const std::string text = RichProjectText(folders);
    // The sections stand in the writer's order, each once.
    size_t last = 0;
    for (const char* name : kSections) {
        // The tag is searched without its closing bracket, so a filled section and an
        // empty-element one both match. Requiring each position to lie beyond the last proves the
        // order.
        const size_t at = text.find("\r\n<" + std::string(name));
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Searching backwards from position 0 can only match at the very start, so this is a test of
    // how the text begins.
    EXPECT_EQ(text.rfind("<DocumentData>\r\n<ProductID>{A9481884-10F4-4345-AEF9-D74B4E41AB1F}</ProductID>\r\n"
                         "<ProductVersion>3.0.0.0</ProductVersion>\r\n<ProductType>Commercial</ProductType>\r\n",
                         0),
              0u);

    // A separate document, so every value below must have come from the file and not from the
    // project that wrote it.
    CDesignDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(folders.tmp.winPath("rich.qv2")));
    EXPECT_EQ(doc.GetFileProductVersion(), "3.0.0.0");
    ASSERT_EQ(doc.Versions.size(), 3u);
    EXPECT_EQ(doc.Versions[2]->VersionName, "1.2");
    ASSERT_EQ(doc.BeforeScreens.size(), 3u);
    EXPECT_EQ(doc.BeforeScreens[1]->Name, "Software is Current");
    ASSERT_EQ(doc.DuringScreens.Screens.size(), 1u);
    ASSERT_EQ(doc.AfterScreens.size(), 1u);
    ASSERT_EQ(doc.ProjectLanguages.size(), 1u);
    EXPECT_EQ(doc.ProjectLanguages[0]->Name, "English");
    EXPECT_EQ(doc.SessionVars.GetValue("%Extra%"), "x & <y>");
    ASSERT_EQ(doc.BuildConfigs.Configs.size(), 1u);
    ASSERT_EQ(doc.GlobalIncludes.Files.size(), 1u);
    // The blank after the year stays, although the company behind it is empty. A reader that
    // trimmed text would lose it, and the byte comparison below would fail.
    EXPECT_EQ(doc.ProjectData.ProjFileCopyright, "Copyright 2031 ");

    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("again.qv2"), true));
    EXPECT_TRUE(SameBytes(ReadHostFile(folders.tmp.hostPath("again.qv2")), text));
}

TEST(ProjectFile, SectionsInAnotherOrderLoadTheSame) {
    DocumentFolders folders(true);
    const std::string text = RichProjectText(folders);
    // Starts with an element the reader does not know. The final comparison with the original text
    // shows that it neither stops the load nor finds its way into the next save.
    std::string reversed = "<DocumentData>\r\n<Unknown>kept out</Unknown>\r\n";
    for (auto it = std::rbegin(kSections); it != std::rend(kSections); ++it) reversed += Section(text, *it);
    reversed += "</DocumentData>";
    // Guards the test itself: had the sections been put together in the old order, the comparison
    // at the end would prove nothing.
    ASSERT_NE(reversed, text);
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("reversed.qv2"), reversed));

    CDesignDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(folders.tmp.winPath("reversed.qv2")));
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("out.qv2"), true));
    // The saved file is back in the writer's order, so the order found in a file is not
    // remembered.
    EXPECT_TRUE(SameBytes(ReadHostFile(folders.tmp.hostPath("out.qv2")), text));
}

// Removes one section at a time from a complete project. Some sections are required and their
// absence ends the load with an error naming them, while others just leave their part of the
// document empty or at a default.
TEST(ProjectFile, MissingSections) {
    DocumentFolders folders(true);
    const std::string text = RichProjectText(folders);
    struct Case {
        const char* section;
        const char* message;  // empty: the project loads
        std::function<void(CDesignDoc&)> check;
    };
    const std::vector<Case> cases = {
        {"Versions", "Failed to read the Versions section.", nullptr},
        {"ProjectData", "Failed to read the ProjectData section.", nullptr},
        {"BuildConfigurations", "Failed to read the BuildConfigurations section.", nullptr},
        {"ProductID", "Failed to find ProductID tag.", nullptr},
        {"ProductVersion", "", [](CDesignDoc& d) { EXPECT_EQ(d.GetFileProductVersion(), ""); }},
        {"BeforeInstallingScreens", "", [](CDesignDoc& d) { EXPECT_TRUE(d.BeforeScreens.empty()); }},
        {"AfterInstallingScreens", "", [](CDesignDoc& d) { EXPECT_TRUE(d.AfterScreens.empty()); }},
        {"DuringInstScreenData", "", [](CDesignDoc& d) { EXPECT_TRUE(d.DuringScreens.Screens.empty()); }},
        {"GlobalScriptIncludes", "", [](CDesignDoc& d) { EXPECT_TRUE(d.GlobalIncludes.Files.empty()); }},
        // Without languages the project gets English from the language map.
        {"LangSettings", "", [](CDesignDoc& d) {
             // The list is not left empty here as it is for the screens: one language is put in,
             // and it is marked as the default.
             ASSERT_EQ(d.ProjectLanguages.size(), 1u);
             EXPECT_EQ(d.ProjectLanguages[0]->Name, "English");
             EXPECT_EQ(d.ProjectLanguages[0]->Default, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const std::string host = folders.tmp.hostPath("cut.qv2");
        const std::string cut = Without(text, c.section);
        ASSERT_TRUE(WriteHostFile(host, cut));
        CDesignDoc doc;
        // Cleared after the document is constructed and right before opening, so any prompt
        // counted below belongs to the load.
        folders.services.prompts.clear();
        const bool opened = doc.OnOpenDocument(folders.tmp.winPath("cut.qv2"));
        // The table states the expected outcome through the message: an empty one means the
        // project opens, any other that it is refused with exactly this text.
        EXPECT_EQ(opened, *c.message == '\0');
        if (opened) {
            EXPECT_TRUE(folders.services.prompts.empty()) << ::testing::PrintToString(folders.PromptTexts());
            if (c.check) c.check(doc);
        } else {
            // A refusal gives one prompt, made of a fixed prefix and the serializer's error text.
            ASSERT_EQ(folders.services.prompts.size(), 1u);
            EXPECT_EQ(folders.services.prompts[0].text, std::string("Error Loading Document: ") + c.message);
            EXPECT_EQ(folders.services.prompts[0].caption, "Quorvane");
            EXPECT_EQ(folders.services.prompts[0].icon, qv::platform::PromptIcon::Error);
        }
        // Opening must leave the file alone whether it succeeds or not, so this check stands
        // outside both branches.
        EXPECT_TRUE(SameBytes(ReadHostFile(host), cut));
    }
}

// Drives the serializer directly instead of through the document, so the bare error texts can be
// checked along with the warnings that carry the details.
TEST(ProjectFile, LoadErrors) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    // Holds just the sections whose removal stops a load in MissingSections. It is the base for
    // the lower-case case and the file used with the unbound serializer at the end.
    const std::string good = "<DocumentData>\r\n<ProductID>{A9481884-10F4-4345-AEF9-D74B4E41AB1F}</ProductID>\r\n"
                             "<Versions/>\r\n<ProjectData/>\r\n<BuildConfigurations/>\r\n</DocumentData>";
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        const char* error;
        const char* reason = nullptr;  // the warning behind "Invalid XML file.", after the path
    };
    // Only the letters of the last two groups change, and the file is still refused, so the
    // product ID is compared with regard to case. The string needs a name of its own because the
    // table keeps a bare pointer into it.
    const std::string lower = Replace(good, "AEF9-D74B4E41AB1F", "aef9-d74b4e41ab1f");
    const std::vector<Case> cases = {
        {"missing.qv2", nullptr, "File not found."},
        {"text.qv2", "just some text", "Invalid XML file.", "line 1: Element tag not found"},
        {"broken.qv2", "<DocumentData>\r\n<ProductID>x\r\n</DocumentData>", "Invalid XML file.",
         "line 3: End tag does not correspond to ProductID"},
        {"cut.qv2", "<DocumentData>\r\n<Versions>\r\n<PatchVersionData>\r\n", "Invalid XML file.",
         "line 4: Element tag not found"},
        {"pipe.qv2", nullptr, "Invalid XML file.", "is a named pipe"},
        {"other.qv2", "<Other>\r\n<ProductID>{A9481884-10F4-4345-AEF9-D74B4E41AB1F}</ProductID>\r\n</Other>",
         "Failed to find main document element."},
        {"noid.qv2", "<DocumentData>\r\n<Versions/>\r\n</DocumentData>", "Failed to find ProductID tag."},
        {"lower.qv2", lower.c_str(), "Not a Quorvane project file."},
    };
    // Has to exist before the loop reaches its case. Opening a named pipe for reading normally
    // waits until someone opens it for writing, so Load must recognise the pipe by its type and
    // refuse it without opening it.
    qvtest::UnwrittenPipe pipe(folders.tmp.hostPath("pipe.qv2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases have no text: for one the file must be absent, for the other the pipe already
        // stands under that name and must not be written to.
        if (c.text) {
            ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath(c.name), c.text));
        }
        // Bundle and serializer are new for each case, so an error text left from the case before
        // cannot satisfy the checks.
        CKLNDocSerializeData bundle = Bundle(doc);
        CProjectXmlSerializer serializer;
        serializer.Init(&bundle);
        folders.services.warnings.clear();
        EXPECT_EQ(serializer.Load(folders.tmp.winPath(c.name)), 0);
        EXPECT_EQ(serializer.GetLastError(), c.error);
        if (c.reason) {
            // The error text stays the same for every unreadable file. What is wrong, and where,
            // goes to the warnings with the path in front.
            EXPECT_EQ(folders.services.warnings,
                      std::vector<std::string>{folders.tmp.winPath(c.name) + ": " + c.reason});
        } else {
            // The text behind the check is only built when the check fails, which means the list
            // is not empty and front() is valid.
            EXPECT_TRUE(folders.services.warnings.empty()) << folders.services.warnings.front();
        }
    }
    // Asked after the loop, once Load has dealt with the pipe's path.
    EXPECT_FALSE(pipe.Opened());

    CKLNDocSerializeData bundle = Bundle(doc);
    CProjectXmlSerializer serializer;
    serializer.Init(&bundle);
    EXPECT_EQ(serializer.Load(""), 0);
    EXPECT_EQ(serializer.GetLastError(), "Filename cannot be empty.");

    // Anything but a bundle leaves the serializer unbound.
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("good.qv2"), good));
    // The serializer was bound to a proper bundle a moment ago. The errors that follow show that a
    // wrong object clears this binding instead of leaving the old one in use.
    CKLNLanguageMap notABundle;
    serializer.Init(&notABundle);
    EXPECT_EQ(serializer.Load(folders.tmp.winPath("good.qv2")), 0);
    EXPECT_EQ(serializer.GetLastError(), "Class has not been initialized");
    EXPECT_EQ(serializer.Save(folders.tmp.winPath("good.qv2")), 0);
    EXPECT_EQ(serializer.GetLastError(), "Class has not been initialized");
    // The refused Save had an existing file as its target, which must still hold its old bytes.
    EXPECT_EQ(ReadHostFile(folders.tmp.hostPath("good.qv2")), good);
}

// Sets one pointer of the bundle to null at a time and expects saving and loading to fail in the
// same way, with the file from the first save left as it was.
TEST(ProjectFile, MissingPartsOfTheBundle) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("p.qv2"), true));
    const std::string before = ReadHostFile(folders.tmp.hostPath("p.qv2"));
    // In each case exactly one of the two texts is filled. A null pointer is reported either by an
    // error text of its own or by an empty error text together with the name of the section that
    // failed.
    struct Case {
        std::function<void(CKLNDocSerializeData&)> cut;
        const char* error;    // the error text
        const char* section;  // or the section that failed without one
    };
    const std::vector<Case> cases = {
        {[](auto& b) { b.DuringInstallScreens = nullptr; }, "Invalid during install screens list pointer.", ""},
        {[](auto& b) { b.ProjectSettings = nullptr; }, "Invalid project data pointer.", ""},
        {[](auto& b) { b.ProjectSessionVars = nullptr; }, "Invalid session var manager pointer.", ""},
        {[](auto& b) { b.BuildConfigurationList = nullptr; }, "Invalid build config manager pointer.", ""},
        {[](auto& b) { b.IncludeScriptList = nullptr; }, "Invalid includes list pointer.", ""},
        {[](auto& b) { b.BeforeInstallScreens = nullptr; }, "", "BeforeInstallingScreens"},
        {[](auto& b) { b.AfterInstallScreens = nullptr; }, "", "AfterInstallingScreens"},
        {[](auto& b) { b.LanguageList = nullptr; }, "", "LangSettings"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Made anew from the document for each case, so only one pointer is null at a time and the
        // document itself stays whole.
        CKLNDocSerializeData bundle = Bundle(doc);
        cases[i].cut(bundle);
        CProjectXmlSerializer serializer;
        serializer.Init(&bundle);
        EXPECT_EQ(serializer.Save(folders.tmp.winPath("p.qv2")), 0);
        EXPECT_EQ(serializer.GetLastError(), cases[i].error);
        EXPECT_EQ(serializer.GetFailedSection(), cases[i].section);
        // The target already holds a good project, so a save that fails halfway must not have
        // shortened or replaced it.
        EXPECT_TRUE(SameBytes(ReadHostFile(folders.tmp.hostPath("p.qv2")), before));

        // Reads the intact file with the same incomplete bundle, so the failure can only come from
        // the null pointer and not from the text.
        CProjectXmlSerializer reader;
        reader.Init(&bundle);
        EXPECT_EQ(reader.Load(folders.tmp.winPath("p.qv2")), 0);
        EXPECT_EQ(reader.GetLastError(), cases[i].error);
        EXPECT_EQ(reader.GetFailedSection(), cases[i].section);
    }
}

// Goes through targets that cannot be written, then one that can although it is read-only. A
// failed save has to report the stage that failed and leave what was there in place.
TEST(ProjectFile, SavingReplacesTheFileOnlyWhenTheNewOneIsWhole) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.OnNewDocument();
    CKLNDocSerializeData bundle = Bundle(doc);
    CProjectXmlSerializer serializer;
    serializer.Init(&bundle);

    EXPECT_EQ(serializer.Save(""), 0);
    EXPECT_EQ(serializer.GetLastError(), "Filename cannot be empty.");

    // A folder in the way cannot be replaced.
    ASSERT_TRUE(MakeHostDirs(folders.tmp.hostPath("dir.qv2/inside")));
    EXPECT_EQ(serializer.Save(folders.tmp.winPath("dir.qv2")), 0);
    EXPECT_EQ(serializer.GetLastError(), "Failed to delete existing file.");
    EXPECT_TRUE(HostExists(folders.tmp.hostPath("dir.qv2/inside")));

    // Nothing stands in the way here, so the step that removes an old file passes and the failure
    // comes from writing into a folder that does not exist.
    EXPECT_EQ(serializer.Save(folders.tmp.winPath("no/such/folder/p.qv2")), 0);
    EXPECT_EQ(serializer.GetLastError(), "XML save to file failed.");

    // A read-only file is replaced, and the new one can be written again.
    const std::string host = folders.tmp.hostPath("ro.qv2");
    ASSERT_TRUE(WriteHostFile(host, "old"));
    ASSERT_EQ(chmod(host.c_str(), 0444), 0);
    EXPECT_EQ(serializer.Save(folders.tmp.winPath("ro.qv2")), 1);
    EXPECT_EQ(ReadHostFile(host).rfind("<DocumentData>\r\n", 0), 0u);
    // Isolates the read-only bit: the new file must not inherit the attribute of the one it
    // replaced.
    EXPECT_EQ(qv::platform::GetFileAttributes(folders.tmp.winPath("ro.qv2")) & qv::platform::kFileAttributeReadOnly,
              0u);

    // The save dialog's failure path deletes nothing either.
    qv::platform::PickerAnswer answer;
    // An empty path makes DoSave ask for one, and this queued answer sends it to the folder that
    // cannot be replaced.
    answer.cancelled = false;
    answer.path = folders.tmp.winPath("dir.qv2");
    folders.services.pickerAnswers.push_back(answer);
    EXPECT_FALSE(doc.DoSave(""));
    EXPECT_TRUE(HostExists(folders.tmp.hostPath("dir.qv2/inside")));
    ASSERT_FALSE(folders.services.prompts.empty());
    // Only the last prompt is checked, because creating the new document earlier in the test may
    // have left others in the list.
    EXPECT_EQ(folders.services.prompts.back().text, "Failed to delete existing file.");
    EXPECT_EQ(folders.services.prompts.back().caption, "Error Saving Document");
}

// An empty list must still be written as an element, because a file without the Versions section
// is refused on loading.
TEST(ProjectFile, AProjectWithoutVersionsWritesAnEmptyVersionsElement) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.OnNewDocument();
    doc.Versions.clear();
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("p.qv2"), true));
    const std::string text = ReadHostFile(folders.tmp.hostPath("p.qv2"));
    // One search across the neighbouring lines checks both the short form of the tag and its place
    // between the product type and the screens.
    EXPECT_NE(text.find("\r\n<ProductType>Commercial</ProductType>\r\n<Versions/>\r\n<BeforeInstallingScreens/>\r\n"),
              std::string::npos);
    CDesignDoc other;
    ASSERT_TRUE(other.OnOpenDocument(folders.tmp.winPath("p.qv2")));
    // An empty element is taken at its word: the versions that a new project starts with are not
    // put back on loading.
    EXPECT_TRUE(other.Versions.empty());
}

TEST(ProjectFile, TheDetailLevelOfVersionSevenFiles) {
    DocumentFolders folders(false);
    struct Case {
        const char* productVersion;
        int level, expected;
    };
    const Case cases[] = {{"7.0.0.0", 0, 1}, {"7.0.0.0", 2, 2}, {"7.0.0.1", 0, 0}, {"7.0", 0, 0}, {"3.0.0.0", 0, 0}};
    CDesignDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("p.qv2"), true));
    const std::string text = ReadHostFile(folders.tmp.hostPath("p.qv2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.productVersion) + " " + std::to_string(c.level));
        // The opening tag and the bracket behind the value are part of the search text, so no
        // other field with the same number is touched.
        std::string t = Replace(text, "<ProductVersion>3.0.0.0<", std::string("<ProductVersion>") + c.productVersion + "<");
        t = Replace(t, "<ActionDetailLevel>1<", "<ActionDetailLevel>" + std::to_string(c.level) + "<");
        ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("v.qv2"), t));
        CDesignDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(folders.tmp.winPath("v.qv2")));
        EXPECT_EQ(opened.ProjectData.ActionDetailLevel, c.expected);
        // Raising the level on loading is not an edit by the user, so the document must not ask to
        // be saved because of it.
        EXPECT_FALSE(opened.IsModified());
    }
}

// Each case damages a good project in one way and states whether it should still open. Unknown
// elements and wrong value types are tolerated, while a wrong root, extreme nesting or bytes that
// are no XML are refused.
TEST(ProjectFile, HostileFilesNeverCrashAndAreNeverWritten) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("p.qv2"), true));
    const std::string text = ReadHostFile(folders.tmp.hostPath("p.qv2"));
    std::string nested;
    // Opens 3000 elements inside each other and closes them all, so the text is well formed and
    // only its depth can be the reason for refusing it.
    for (int i = 0; i < 3000; ++i) nested += "<a>";
    for (int i = 0; i < 3000; ++i) nested += "</a>";

    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
        std::function<void(CDesignDoc&)> check;
    };
    // The binary case gives its length, 6, because it contains zero bytes that would otherwise end
    // the string. In the windows-1252 case, single bytes become UTF-8 in memory: E9 turns into C3
    // A9, and 80, the euro sign, into E2 82 AC.
    const std::vector<Case> cases = {
        {"unknown", Replace(text, "<Versions>", "<Stray><Deep>1</Deep></Stray>\r\n<Versions>"), true,
         [](CDesignDoc& d) { EXPECT_EQ(d.Versions.size(), 3u); }},
        {"wrong types",
         Replace(Replace(text, "<ActionDetailLevel>1<", "<ActionDetailLevel>lots<"), "<VersionName>1.1</VersionName>",
                 "<VersionName><b>1</b></VersionName>"),
         true, nullptr},
        {"screen types",
         Replace(text, "<BeforeInstallingScreens/>",
                 "<BeforeInstallingScreens>\r\n<Screen><Type>x</Type><Name>A</Name></Screen>\r\n<Screen><Name>B</Name>"
                 "</Screen>\r\n<Screen><Type>999</Type><Name>C</Name></Screen>\r\n<Screen><Type>100</Type><Name>D</Name>"
                 "</Screen>\r\n</BeforeInstallingScreens>"),
         true,
         [](CDesignDoc& d) {
             // Of the four screens only the one with type 100 remains. A type that is no number, a
             // missing type and the type 999 each drop their own screen without failing the load.
             ASSERT_EQ(d.BeforeScreens.size(), 1u);
             EXPECT_EQ(d.BeforeScreens[0]->Name, "D");
         }},
        {"deep nesting", Replace(text, "<ProjFileNotes/>", "<ProjFileNotes>" + nested + "</ProjFileNotes>"), false,
         nullptr},
        {"huge text", Replace(text, "<ProjFileNotes/>", "<ProjFileNotes>" + std::string(4 << 20, 'n') + "</ProjFileNotes>"),
         true, [](CDesignDoc& d) { EXPECT_EQ(d.ProjectData.ProjFileNotes.size(), size_t(4) << 20); }},
        {"windows-1252", Replace(text, "<ProjFileDesc>New Project<", "<ProjFileDesc>Caf\xE9 \x80<"), true,
         [](CDesignDoc& d) { EXPECT_EQ(d.ProjectData.ProjFileDesc, "Caf\xC3\xA9 \xE2\x82\xAC"); }},
        {"wrong root", Replace(Replace(text, "<DocumentData>", "<Project>"), "</DocumentData>", "</Project>"), false,
         nullptr},
        {"binary", std::string("\0\x01\xFF<\0>", 6), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a folder of its own, so an Autosave folder found below could only have
        // been made by this case.
        qvtest::TempDir dir;
        const std::string host = dir.hostPath("h.qv2");
        ASSERT_TRUE(WriteHostFile(host, c.bytes));
        CDesignDoc opened;
        opened.Preferences.AutoSavePurgeLevel = 3;
        EXPECT_EQ(opened.OnOpenDocument(dir.winPath("h.qv2")), c.opens);
        if (c.opens && c.check) c.check(opened);
        if (!c.opens) {
            // A refused project leaves no path behind. Otherwise a later save or autosave could
            // write an unloaded document over the file.
            EXPECT_EQ(opened.GetPathName(), "");
            EXPECT_EQ(opened.AutoSaveProject(), 0);
        }
        EXPECT_TRUE(SameBytes(ReadHostFile(host), c.bytes));
        EXPECT_FALSE(HostExists(dir.hostPath("Autosave")));
    }
}

namespace {

// Entries that reach every branch of the entry writer: texts to escape, an
// empty text and one with a zero byte, the largest numbers, a changed OS
// mask, an empty and a longer configuration set, a folder reference.
void AddVariedEntries(CDesignDoc& doc) {
    // Replaces the versions of the new project, so the result depends only on what is built here.
    // The third version has an empty name and gets no entries, which covers both of these cases as
    // well.
    doc.Versions.clear();
    const char* const names[] = {"1.0", "2.0 <beta> & more", ""};
    for (const char* name : names) {
        auto version = std::make_unique<CPatchVersion>();
        version->VersionName = name;
        version->BaseDir = std::string("C:\\Base\\") + name;
        doc.Versions.push_back(std::move(version));
    }
    // Builds an entry with the common fields filled and the rest at their defaults. The number
    // goes into the names and the install order, so entry 2 is f2.dat with order 1002.
    auto entry = [](int i) {
        auto e = std::make_unique<CSetupFileData>();
        e->FullName = "C:\\Base\\f" + std::to_string(i) + ".dat";
        e->FileName = "f" + std::to_string(i) + ".dat";
        e->Source = "C:\\Base";
        e->Ext = "dat";
        e->RTSource = "Archive";
        e->Dest = "%AppFolder%\\sub";
        e->InstallOrder = 1000 + i;
        return e;
    };
    auto plain = entry(1);
    auto rich = entry(2);
    rich->Desc = "a < b & c > d \"quoted\" 'single'";
    rich->MD5 = "0123456789abcdef0123456789abcdef";
    // The length is given because the text has a zero byte in the middle: 4 + 1 + 4 = 9. Without
    // it the string would end after "zero".
    rich->Notes = std::string("zero\0byte", 9);
    rich->RTCond = "%IsWin% == true";
    rich->Key = 1;
    rich->ForceInstall = 1;
    rich->Recurse = 0;
    rich->MatchMode = 2;
    // Takes more than 32 bits (78187493520), so a size cut to 32 bits anywhere on the way would
    // come back changed.
    rich->Size = 0x1234567890ull;
    rich->Attrib = 0xFF;
    rich->TmCreate = 0xFFFFFFFFu;  // written as a signed number
    rich->TmAccess = 0x80000000u;
    rich->TmModify = 1;
    rich->UseTrueVer = 1;
    rich->ProdVerMS = 0xFFFFFFFFu;
    rich->ProdVerLS = 2;
    rich->FileVerMS = 3;
    rich->FileVerLS = 4;
    rich->FileDateMS = 5;
    rich->FileDateLS = 6;
    rich->InstallOrder = -7;
    // Gives neighbouring words different values, 0, 4099, 8198 and so on, so a mask with swapped
    // or dropped words is noticed. The cast keeps the low 16 bits should the product grow beyond
    // them.
    for (size_t w = 0; w < rich->OSCond.size(); ++w) rich->OSCond[w] = static_cast<uint16_t>(w * 4099);
    rich->BuildConfigs = {"Release", "Debug & <Test>", ""};
    rich->CompSize = 9;
    rich->CRC = 0xDEADBEEFu;
    rich->StoreOnly = 1;
    rich->CompressedSize = 11;
    rich->CompressedMD5 = "fedcba9876543210fedcba9876543210";
    auto none = entry(3);
    // An emptied set is not the same as an untouched one, which the plain entry keeps, so both
    // have to be written and read back.
    none->BuildConfigs.clear();
    auto folder = entry(4);
    folder->FldRef = 1;
    folder->FileName = "*.*";
    doc.Versions[0]->Files.push_back(std::move(plain));
    doc.Versions[1]->Files.push_back(std::move(rich));
    doc.Versions[1]->Files.push_back(std::move(none));
    doc.Versions[1]->Files.push_back(std::move(folder));
}

// Runs the work on a thread of its own for every `each` indices; counts
// its calls in *calls when given.
CPatchVersion::ForEachRange OnThreads(size_t each, std::atomic<int>* calls = nullptr) {
    // Returns a runner that splits count into ranges of `each`, the last one possibly shorter: 10
    // with 3 gives 0-3, 3-6, 6-9 and 9-10, ends excluded. `each` must not be 0, or the loop would
    // never advance. The counter is held by pointer and must outlive the runner.
    return [each, calls](size_t count, const std::function<void(size_t, size_t)>& work) {
        if (calls) ++*calls;
        std::vector<std::thread> threads;
        for (size_t i = 0; i < count; i += each)
            threads.emplace_back([&work, i, count, each] { work(i, std::min(count, i + each)); });
        // All threads are joined before returning, because they hold a reference to work, which is
        // only valid during the call.
        for (auto& t : threads) t.join();
    };
}

} // namespace

// The file entries' part of a project, written as the project file always
// held it: the Versions section is compared with a saved reference.
TEST(ProjectFile, FileEntriesSaveExactlyAsTheReferenceAndReadBack) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Clock = [] { return kFixedTime; };
    ASSERT_TRUE(doc.OnNewDocument());
    AddVariedEntries(doc);
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("entries.qv2"), true));
    const std::string text = ReadHostFile(folders.tmp.hostPath("entries.qv2"));
    const std::string expected = ReadHostFile(std::string(QV_FIXTURES) + "/document/entries_versions.xml");
    // A fixture that cannot be read might come back empty, and so does a section that is not
    // found. Without this check the two would compare as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(SameBytes(Section(text, "Versions"), expected));

    // Read one after another, and each entry from a copy of its own text on
    // other threads, one entry a range.
    const CPatchVersion::ForEachRange onThreads = OnThreads(1);
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "entries read on threads" : "entries read in order");
        CDesignDoc other;
        // Has to be set before OnOpenDocument, which is where the entries are read.
        if (parallel) other.SetEntryRanges(onThreads);
        ASSERT_TRUE(other.OnOpenDocument(folders.tmp.winPath("entries.qv2")));
        ASSERT_EQ(other.Versions.size(), doc.Versions.size());
        for (size_t v = 0; v < doc.Versions.size(); ++v) {
            const CPatchVersion& a = *doc.Versions[v];
            const CPatchVersion& b = *other.Versions[v];
            EXPECT_EQ(b.VersionName, a.VersionName);
            EXPECT_EQ(b.BaseDir, a.BaseDir);
            ASSERT_EQ(b.Files.size(), a.Files.size()) << v;
            for (size_t i = 0; i < a.Files.size(); ++i) {
                EXPECT_TRUE(b.Files[i]->IsEqual(*a.Files[i])) << v << " " << i;
            }
        }
        // Saving again goes beyond the comparison of entries: it covers the whole project and
        // would also reveal a field that IsEqual does not look at.
        ASSERT_TRUE(other.SaveProjectXml(folders.tmp.winPath("again.qv2"), true));
        EXPECT_TRUE(SameBytes(ReadHostFile(folders.tmp.hostPath("again.qv2")), text));
    }
}

// A save that makes the entries' text on threads, a window of parts at a
// time, writes the same bytes as one made in order: over several windows,
// a last part cut short, and an empty slot among the entries.
TEST(ProjectFile, EntriesWrittenOnThreadsGiveTheSameFile) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Clock = [] { return kFixedTime; };
    ASSERT_TRUE(doc.OnNewDocument());
    AddVariedEntries(doc);
    // Refers to the vector itself, not to its elements, so it stays valid while the loop below
    // makes the vector grow.
    auto& files = doc.Versions[1]->Files;
    const size_t varied = files.size();
    // Fills the version up to 8269 entries by copying the varied ones in turn. Each copy gets a
    // name and install order of its own, so entries written in the wrong place change the bytes.
    for (size_t i = 0; files.size() < 2 * 4096 + 77; ++i) {
        auto e = std::make_unique<CSetupFileData>();
        e->CopyFrom(*files[i % varied]);
        e->FileName = "n" + std::to_string(i) + "-" + e->FileName;
        e->InstallOrder = static_cast<int32_t>(i);
        files.push_back(std::move(e));
    }
    // Puts a null pointer well inside the list, making 8270 slots. The writer has to cope with it
    // in the same way on both paths.
    files.insert(files.begin() + 5000, nullptr);
    std::atomic<int> calls{0};
    const CPatchVersion::ForEachRange onThreads = OnThreads(3, &calls);
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("order.qv2"), false));
    ASSERT_TRUE(doc.SaveProjectXml(folders.tmp.winPath("threads.qv2"), false, onThreads));
    // Equal files alone would not prove that threads were used, since a save that ignored the
    // runner would match too. The counter shows that it was called, and more than once.
    EXPECT_GE(calls.load(), 3) << "the entries were not written a window at a time";
    const std::string inOrder = ReadHostFile(folders.tmp.hostPath("order.qv2"));
    // Makes sure the comparison covers more than 4 MiB of text, so that two files cut short in the
    // same way do not pass.
    EXPECT_GT(inOrder.size(), size_t(4) << 20);
    EXPECT_TRUE(SameBytes(ReadHostFile(folders.tmp.hostPath("threads.qv2")), inOrder));
}
