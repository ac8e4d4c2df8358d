/*
 * Runs PreferencesData against real files in a temporary folder and compares the bytes it writes
 * and the values it reads. Environment variables point the settings, documents, temporary and
 * program folders into that folder, and a recording service catches prompts. A typical test writes
 * Preferences.xml through its host path, loads a new object from it, then checks fields or the
 * text of a later save. Paths therefore come in two forms: host paths for the tests' own file
 * access, Windows paths for what the object stores and reports.
 */
#include "project/PreferencesData.h"

#include "core/SettingsStore.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// A machine of its own: settings, documents, temporary and program folders
// inside one temporary folder.
class PreferencesTest : public ::testing::Test {
protected:
    // The initializers already call Host(), which reads dir_, so dir_ has to be constructed before
    // the four variables. The variables are set before any PreferencesData exists, so every load
    // in a test sees the redirected folders.
    PreferencesTest()
        : config_("XDG_CONFIG_HOME", Host("config").c_str()),
          docs_("QUORVANE_CSIDL_05", Host("docs").c_str()),
          tmp_("TMPDIR", Host("tmp").c_str()),
          prog_("QUORVANE_PROGRAM_FOLDER", Host("prog").c_str()) {
        for (const char* d : {"config", "docs", "tmp", "prog"}) std::filesystem::create_directories(Host(d));
        qv::platform::InstallServices(&prompt_);
    }
    // The body runs before the members are destroyed, so the installed pointer is cleared while
    // prompt_ still exists and never dangles into the next test.
    ~PreferencesTest() override { qv::platform::InstallServices(nullptr); }

    std::string Host(const std::string& rel) const { return dir_.hostPath(rel); }
    std::string Win(const std::string& rel) const { return dir_.winPath(rel); }
    // The constructor makes only "config"; a test that puts its own file here first has to create
    // the levels below it.
    std::string SettingsHost() const { return Host("config/Zendrow/Quorvane/3.0"); }
    std::string FileHost() const { return SettingsHost() + "/Preferences.xml"; }
    std::string SettingsWin() const { return Win("config\\Zendrow\\Quorvane\\3.0"); }

    // Loads a fresh object from the file as it is now.
    std::unique_ptr<PreferencesData> Loaded() {
        // Each call gives a new object, so a value can only have come from the file, the defaults
        // or the settings store, not from an earlier load.
        auto p = std::make_unique<PreferencesData>();
        p->Load();
        return p;
    }

    // Must stay the first member: construction follows declaration order and destruction reverses
    // it, so the folder exists before the variables name it and outlives them.
    qvtest::TempDir dir_;
    qvtest::ScopedEnv config_, docs_, tmp_, prog_;
    qv::platform::RecordingServices prompt_;
};

// Ends each line, the last included, with CR LF, which is how the writer ends its lines; the
// results can be compared byte for byte.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The whole file that a first start writes, element for element.
TEST_F(PreferencesTest, FirstStartWritesEveryDefaultInSectionOrder) {
    std::filesystem::create_directories(SettingsHost());  // the document makes it at start
    {
        // The block ends the object's life before the file is read below, so the comparison sees
        // what is on disk after a whole run.
        auto p = Loaded();
        EXPECT_TRUE(prompt_.prompts.empty());
        EXPECT_EQ(p->GetFilePath(), SettingsWin() + "\\Preferences.xml");
    }
    const std::string docs = Win("docs");
    // The default for the last update is the current day, so this part of the expected text has to
    // be computed at run time.
    const std::string day = std::to_string(GetTodayJulianDay());
    // Empty strings are written as self-closing elements and flags as 0 or 1, with no indentation.
    // The SpellChecker section holds no Dictionary elements, because both dictionary lists are
    // still empty on a first start.
    const std::string expected = Lines({
        "<Preferences>",
        "<AddingFiles>", "<DropFolderMode>2</DropFolderMode>", "</AddingFiles>",
        "<Folders>",
        "<TempFilesFolder>" + Win("tmp") + "</TempFilesFolder>",
        "<OutputFolder>" + docs + "\\My Patches</OutputFolder>",
        "<ProjectsFolder>" + docs + "\\Quorvane Projects</ProjectsFolder>",
        "<PreferencesXMLLocation>" + SettingsWin() + "</PreferencesXMLLocation>",
        "<AdditionalThemesFolder/>",
        "</Folders>",
        "<Build>", "<BuildConfirm>1</BuildConfirm>", "<OpenFolderAfterBuild>1</OpenFolderAfterBuild>",
        "<BuildWithWizard>1</BuildWithWizard>", "<ExcludeFonts>Arial, Courier New, Times New Roman</ExcludeFonts>",
        "<CheckMemory>1</CheckMemory>", "<BuildLogMode>1</BuildLogMode>",
        "<BuildLogAltFolder>" + docs + "\\Quorvane Projects\\Build Logs</BuildLogAltFolder>",
        "<VerboseBuildLog>1</VerboseBuildLog>", "</Build>",
        "<Quillane>", "<MaxMemMode>0</MaxMemMode>", "<MaxMemPercent>80</MaxMemPercent>",
        "<MaxMemMegabytes>1024</MaxMemMegabytes>", "<MinFreeMegabytes>8</MinFreeMegabytes>", "</Quillane>",
        "<CodeSigning>", "<CodeSignLocation/>", "<CodeSignSPCFile/>", "<CodeSignPVKFile/>",
        "<CodeSignTimeStampURL/>", "<CodeSignSetups>0</CodeSignSetups>", "<CodeSignTool>0</CodeSignTool>",
        "<CodeSignArguments/>", "</CodeSigning>",
        "<Documents>", "<AutoSaveInterval>15</AutoSaveInterval>", "<AutoSavePurgeLevel>10</AutoSavePurgeLevel>",
        "<AutoSaveEnabled>1</AutoSaveEnabled>", "<UndoRedoLevels>10</UndoRedoLevels>",
        "<ShowProjWizard>1</ShowProjWizard>", "<VersionFileExtensions>exe,dll,ocx</VersionFileExtensions>",
        "</Documents>",
        "<StartupOptions>", "<StartupOption>0</StartupOption>", "</StartupOptions>",
        "<Languages>", "<DefaultLang>English</DefaultLang>", "<NumDefLangs>1</NumDefLangs>",
        "<Lang00>English</Lang00>", "</Languages>",
        "<Updates>", "<Frequency>30</Frequency>", "<HideInterface>0</HideInterface>",
        "<UpdateEnabled>1</UpdateEnabled>", "<JulianLastUpdateDate>" + day + "</JulianLastUpdateDate>",
        "</Updates>",
        "<GUI>", "<MissingFile>255</MissingFile>", "<KeyFile>32768</KeyFile>", "<GUIPaintTheme>0</GUIPaintTheme>",
        "<DockingPaneTheme>0</DockingPaneTheme>", "<TaskPanelTheme>0</TaskPanelTheme>",
        "<TaskPanelAnimation>0</TaskPanelAnimation>", "<DoubleClickEditsAction>1</DoubleClickEditsAction>",
        "<AutoSyntaxCheck>1</AutoSyntaxCheck>", "<ConfirmScriptCancel>1</ConfirmScriptCancel>",
        "<VersionOrder>0</VersionOrder>", "</GUI>",
        "<SpellChecker>", "<LastCustDict/>", "<AlwaysSuggestCorrections>1</AlwaysSuggestCorrections>",
        "<SuggestFromMainDictionariesOnly>0</SuggestFromMainDictionariesOnly>",
        "<IgnoreWordsInUppercase>1</IgnoreWordsInUppercase>", "<IgnoreWordsWithNumbers>1</IgnoreWordsWithNumbers>",
        "<IgnoreInternetAddresses>1</IgnoreInternetAddresses>", "<CapitalizeSentences>1</CapitalizeSentences>",
        "</SpellChecker>",
        "</Preferences>",
    });
    EXPECT_EQ(ReadHostFile(FileHost()), expected);

    // The defaults' folders were made, and the settings store holds the location.
    EXPECT_TRUE(HostExists(Host("docs/My Patches")));
    // Build Logs lies inside Quorvane Projects, so this one check covers both folders.
    EXPECT_TRUE(HostExists(Host("docs/Quorvane Projects/Build Logs")));
    EXPECT_EQ(GetSettingsStore().GetPath(), SettingsWin() + "\\AppData.ini");
    // The "?" fallback would come back if the key were missing, which keeps that case apart from a
    // wrong folder.
    EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "FolderLocation", "?"), SettingsWin());
}

TEST_F(PreferencesTest, SecondStartTakesTheProgramsDictionary) {
    // The temporary is destroyed at the end of this statement. It leaves a file whose SpellChecker
    // section names no dictionary, and it is that section which makes the next load fall back to
    // the program's own one.
    Loaded();
    auto p = Loaded();
    // The fixture makes only the empty "prog" folder, so the fallback path is entered without such
    // a file being there, unlike listed dictionaries, which have to exist.
    EXPECT_EQ(p->MainDictionaries, std::vector<std::string>{Win("prog") + "\\Data\\SpellUS.lex"});
    EXPECT_TRUE(p->CustomDictionaries.empty());
}

TEST_F(PreferencesTest, EveryValueSurvivesSaveAndLoad) {
    // Both files must really exist, since dictionaries whose file is missing are dropped on save
    // and on load.
    WriteHostFile(Host("dict/main.lex"), "x");
    WriteHostFile(Host("dict/cust.dic"), "x");
    std::string first;
    {
        auto p = Loaded();
        p->DropFolderMode = 1;
        // A negative interval passes through unchanged; neither direction clamps it.
        p->AutoSaveInterval = -5;
        p->UndoRedoLevels = 3;
        // Contains &, < and >, which XML must escape on writing and restore on reading.
        p->ExcludeFonts = "Tahoma & <Wingdings>";
        p->BuildLogAltFolder = Win("logs");
        p->MaxMemMegabytes = 2047;
        p->CodeSignLocation = Win("tools\\sign tool.exe");
        p->CodeSignArguments = "/a \"quoted\"";
        p->CodeSignTool = 1;
        p->AdditionalThemesFolder = "C:\\t1;C:\\t2";
        p->StartupOption = 2;
        p->DefaultLang = "German";
        p->DefaultLanguages = {"English", "German", "French"};
        // Larger than 2147483647, the highest signed 32-bit value, so a signed conversion in
        // either direction would show up as a negative or clipped number.
        p->JulianLastUpdateDate = 4000000000u;
        // 0x00FFFFFF is 256 * 256 * 256 - 1 = 16777215, the decimal text looked for at the end of
        // the test.
        p->MissingFile = 0x00FFFFFF;
        p->TaskPanelAnimation = 2;
        p->VersionOrder = 1;
        p->MainDictionaries = {Win("dict\\main.lex")};
        p->CustomDictionaries = {Win("dict\\cust.dic")};
        p->LastCustDict = Win("dict\\cust.dic");
        p->CapitalizeSentences = 0;
        p->ConfirmScriptCancel = 0;
        ASSERT_NE(p->Save(), 0);
        // Read while p is still alive, so the text is the result of the explicit Save() and not of
        // anything that happens at destruction.
        first = ReadHostFile(FileHost());
    }
    auto q = Loaded();
    EXPECT_EQ(q->ExcludeFonts, "Tahoma & <Wingdings>");
    EXPECT_EQ(q->CodeSignArguments, "/a \"quoted\"");
    EXPECT_EQ(q->JulianLastUpdateDate, 4000000000u);
    EXPECT_EQ(q->AutoSaveInterval, -5);
    EXPECT_EQ(q->DefaultLanguages, (std::vector<std::string>{"English", "German", "French"}));
    EXPECT_EQ(q->MainDictionaries, std::vector<std::string>{Win("dict\\main.lex")});
    EXPECT_EQ(q->CustomDictionaries, std::vector<std::string>{Win("dict\\cust.dic")});
    ASSERT_NE(q->Save(), 0);
    // Covers the fields without a check of their own: a changed value that the reader lost would
    // return to its default, and the second file would then differ from the first.
    EXPECT_EQ(ReadHostFile(FileHost()), first);
    EXPECT_NE(first.find("<JulianLastUpdateDate>4000000000<"), std::string::npos);
    EXPECT_NE(first.find("<MissingFile>16777215<"), std::string::npos);
}

// Sections and values in reverse order read as the writer's order does.
TEST_F(PreferencesTest, ReorderedFileReadsTheSame) {
    std::string written;
    {
        // The values set here differ from the defaults, so a reader that skipped the reordered
        // elements would be noticed.
        auto p = Loaded();
        p->DropFolderMode = 0;
        p->MaxMemPercent = 55;
        p->DefaultLanguages = {"A", "B"};
        p->Save();
        written = ReadHostFile(FileHost());
    }
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(written));
    ASSERT_TRUE(doc.FindElement("Preferences"));
    std::vector<std::vector<std::string>> sections;
    // Keeps the parent and current element but sets the child position to 0, so the search below
    // starts at the first section.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    // A null name matches any element, so the loop visits every section whatever it is called.
    while (doc.FindChildElement(nullptr)) {
        std::string sub = doc.GetChildSubDocument();
        // The section's text is parsed as a document of its own, which leaves the position in the
        // outer document untouched for the next round.
        CXmlDocument s;
        ASSERT_TRUE(s.SetDocument(sub));
        s.FindElement(nullptr);
        // Entry 0 is the section's name; the entries after it are its children as XML text.
        std::vector<std::string> parts{s.GetNodeName()};
        while (s.FindChildElement(nullptr)) parts.push_back(s.GetChildSubDocument());
        sections.push_back(parts);
    }
    // One entry for each section from AddingFiles to SpellChecker; a lower count would mean that
    // the walk had stopped early and the test covered less than it claims.
    ASSERT_EQ(sections.size(), 11u);
    std::string reversed = "<Preferences>\r\n";
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        reversed += "<" + (*it)[0] + ">\r\n";
        // Stops at 1 because entry 0 is the name. With {"Languages", count, Lang00, Lang01}, i
        // runs 3, 2, 1, so the count now follows the entries it limits and the reader cannot rely
        // on meeting it first.
        for (size_t i = it->size() - 1; i >= 1; --i) reversed += (*it)[i];
        reversed += "</" + (*it)[0] + ">\r\n";
    }
    reversed += "</Preferences>\r\n";
    // Makes sure the file really changed; otherwise the checks below would prove nothing.
    ASSERT_NE(reversed, written);
    WriteHostFile(FileHost(), reversed);

    auto q = Loaded();
    EXPECT_EQ(q->DropFolderMode, 0);
    EXPECT_EQ(q->MaxMemPercent, 55);
    EXPECT_EQ(q->DefaultLanguages, (std::vector<std::string>{"A", "B"}));
    q->Save();
    // Saving restores the writer's own order, so the result equals the first file and not the
    // reversed one.
    EXPECT_EQ(ReadHostFile(FileHost()), written);
}

// The count is an upper limit for the index, not a number of entries to expect. With 3, indexes 0
// to 2 are looked up and the missing Lang01 is passed over, giving A and C. When nothing is left,
// because the count is zero, negative, absent or no number, the list becomes English alone.
TEST_F(PreferencesTest, DefaultLanguageListRules) {
    struct Case {
        const char* languages;
        std::vector<std::string> expected;
    } cases[] = {
        {"<NumDefLangs>3</NumDefLangs><Lang00>A</Lang00><Lang02>C</Lang02>", {"A", "C"}},
        {"<NumDefLangs>0</NumDefLangs><Lang00>A</Lang00>", {"English"}},
        {"<Lang00>A</Lang00>", {"English"}},
        {"<NumDefLangs>-4</NumDefLangs><Lang00>A</Lang00>", {"English"}},
        // Index order, not document order; the first of two equal names;
        // names that "Lang%02d" does not give are no entries.
        {"<NumDefLangs>3</NumDefLangs><Lang01>B</Lang01><Lang00>A</Lang00><Lang01>X</Lang01>"
         "<Lang2>N</Lang2><Lang002>N</Lang002><Lang02x>N</Lang02x>",
         {"A", "B"}},
        // Only indexes below the count.
        {"<NumDefLangs>1</NumDefLangs><Lang00>A</Lang00><Lang01>B</Lang01>", {"A"}},
        // A hostile count costs nothing.
        {"<NumDefLangs>2000000000</NumDefLangs><Lang00>A</Lang00><Lang100>Z</Lang100>", {"A", "Z"}},
        {"<NumDefLangs>abc</NumDefLangs><Lang00>A</Lang00>", {"English"}},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(SettingsHost());
        // The other sections are left out on purpose; they keep their defaults and raise no error.
        WriteHostFile(FileHost(), std::string("<Preferences><Languages>") + c.languages + "</Languages></Preferences>");
        auto p = Loaded();
        EXPECT_EQ(p->DefaultLanguages, c.expected) << c.languages;
    }
}

TEST_F(PreferencesTest, LanguageElementsGetThreeDigitsFromIndex100) {
    auto p = Loaded();
    // Removes the default English, so that index and name agree: L0 goes to Lang00 and L100 to
    // Lang100.
    p->DefaultLanguages.clear();
    // 101 names give the indexes 0 to 100, the smallest list that goes past two digits.
    for (int i = 0; i < 101; ++i) {
        std::string name = "L";
        name += std::to_string(i);
        p->DefaultLanguages.push_back(name);
    }
    p->Save();
    const std::string text = ReadHostFile(FileHost());
    EXPECT_NE(text.find("<NumDefLangs>101</NumDefLangs>"), std::string::npos);
    EXPECT_NE(text.find("<Lang09>L9</Lang09>"), std::string::npos);
    EXPECT_NE(text.find("<Lang100>L100</Lang100>"), std::string::npos);
    // Also checks that entries are ordered by number: sorted as text, Lang100 would come between
    // Lang10 and Lang11.
    EXPECT_EQ(Loaded()->DefaultLanguages, p->DefaultLanguages);
}

TEST_F(PreferencesTest, HostileValuesReadWithoutLoss) {
    std::filesystem::create_directories(SettingsHost());
    WriteHostFile(FileHost(), Lines({
        "<?xml version=\"1.0\"?>",
        "<Preferences>",
        "<Unknown><DropFolderMode>1</DropFolderMode></Unknown>",
        "<Build><BuildLogMode>12abc</BuildLogMode><CheckMemory>abc</CheckMemory>",
        "<VerboseBuildLog><x>1</x></VerboseBuildLog><Stray/></Build>",
        "<Quillane><MaxMemPercent> 70</MaxMemPercent><MaxMemPercent>99</MaxMemPercent></Quillane>",
        "<GUI><KeyFile>-1</KeyFile></GUI>",
        "<Documents><VersionFileExtensions>exe &amp; dll</VersionFileExtensions></Documents>",
        "</Preferences>",
    }));
    auto p = Loaded();
    EXPECT_TRUE(prompt_.prompts.empty());
    EXPECT_EQ(p->DropFolderMode, 2);  // only inside its own section
    // Number reading takes the leading digits of "12abc" and ignores the rest.
    EXPECT_EQ(p->BuildLogMode, 12);
    // The element is present but holds no digits, so it gives 0 and not the default of 1, which
    // applies only when the element is absent.
    EXPECT_EQ(p->CheckMemory, 0);
    EXPECT_EQ(p->VerboseBuildLog, 0);  // an element in place of a number reads as no number
    // Two rules in one value: the leading space is skipped, and the first of two equal elements
    // wins over the 99 that follows.
    EXPECT_EQ(p->MaxMemPercent, 70);
    // The field is unsigned, so -1 wraps to 4294967295 and keeps all its bits.
    EXPECT_EQ(p->KeyFile, 0xFFFFFFFFu);
    EXPECT_EQ(p->VersionFileExtensions, "exe & dll");
    // Missing sections keep their defaults; no SpellChecker section, no dictionary.
    EXPECT_EQ(p->AutoSaveInterval, 15);
    EXPECT_EQ(p->DefaultLanguages, std::vector<std::string>{"English"});
    EXPECT_TRUE(p->MainDictionaries.empty());
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideAndReported) {
    // Text without markup, an element that is never closed, and an empty file: each exists on disk
    // but fails to parse, which is a different case from a missing file.
    const char* damaged[] = {"not xml at all", "<Preferences><Build><BuildConfirm>0</Build>", ""};
    for (const char* bytes : damaged) {
        // The recorder lives as long as the fixture, so the notices of the previous round must go
        // before the count is checked.
        prompt_.prompts.clear();
        std::filesystem::create_directories(SettingsHost());
        WriteHostFile(FileHost(), bytes);
        auto p = Loaded();
        // The second text sets BuildConfirm to 0 before it breaks off; the default of 1 shows that
        // nothing is taken from a file that fails to parse.
        EXPECT_EQ(p->BuildConfirm, 1) << bytes;
        // The name is the same in every round, so this also requires a new copy to replace the
        // older one.
        EXPECT_EQ(ReadHostFile(FileHost() + ".bad"), bytes);
        ASSERT_EQ(prompt_.prompts.size(), 1u) << bytes;
        EXPECT_EQ(prompt_.prompts[0].caption, "Notice");
        EXPECT_NE(prompt_.prompts[0].text.find("Preferences.xml.bad"), std::string::npos);
        // The defaults took the damaged file's place.
        CXmlDocument doc;
        // p is still alive here, so the load itself wrote the new file, without waiting for a
        // later save.
        EXPECT_TRUE(doc.LoadFile(p->GetFilePath()));
        EXPECT_TRUE(doc.FindElement("Preferences"));
    }
}

TEST_F(PreferencesTest, FileOfAnotherKindIsLeftAndCopied) {
    std::filesystem::create_directories(SettingsHost());
    // Well-formed XML with another root element. It parses, but its BuildConfirm must not be taken
    // over.
    const std::string other = "<Settings><BuildConfirm>0</BuildConfirm></Settings>";
    WriteHostFile(FileHost(), other);
    {
        auto p = Loaded();
        EXPECT_EQ(p->BuildConfirm, 1);
        ASSERT_EQ(prompt_.prompts.size(), 1u);
        EXPECT_EQ(prompt_.prompts[0].text, "Could not parse preferences file.  Using default settings.");
        EXPECT_EQ(prompt_.prompts[0].caption, "Notice");
        EXPECT_EQ(prompt_.prompts[0].icon, qv::platform::PromptIcon::Information);
        // Unlike a damaged file, this one stays untouched for as long as the object lives.
        EXPECT_EQ(ReadHostFile(FileHost()), other);
    }
    // The exit's save replaces it; the copy keeps what it held.
    EXPECT_EQ(ReadHostFile(FileHost() + ".bad"), other);
}

TEST_F(PreferencesTest, MissingDictionariesAreDroppedOnReadAndWrite) {
    WriteHostFile(Host("dict/a.lex"), "x");
    {
        auto p = Loaded();
        // gone.lex is never created. It stands before a.lex, so a missing entry must be skipped
        // without ending the list.
        p->MainDictionaries = {Win("dict\\gone.lex"), Win("dict\\a.lex")};
        p->CustomDictionaries = {Win("dict\\gone.dic")};
        p->Save();
        const std::string text = ReadHostFile(FileHost());
        EXPECT_EQ(text.find("gone"), std::string::npos);
        EXPECT_NE(text.find("<Dictionary>" + Win("dict\\a.lex") + "</Dictionary>"), std::string::npos);
    }
    // The saved file still names a.lex, so the load below has to do the dropping this time.
    std::filesystem::remove(Host("dict/a.lex"));
    auto q = Loaded();
    // With its only entry dropped, the list counts as empty and the program's dictionary takes its
    // place.
    EXPECT_EQ(q->MainDictionaries, std::vector<std::string>{Win("prog") + "\\Data\\SpellUS.lex"});
}

TEST_F(PreferencesTest, LoadKeepsLastCustDictWhenTheFileLacksIt) {
    std::filesystem::create_directories(SettingsHost());
    WriteHostFile(FileHost(), "<Preferences><SpellChecker/></Preferences>");
    // Built directly instead of through Loaded(), because the field has to be set before Load()
    // runs. The section is present but empty, so it is read and only the element is lacking.
    PreferencesData p;
    p.LastCustDict = "C:\\mine.dic";
    p.Load();
    EXPECT_EQ(p.LastCustDict, "C:\\mine.dic");
}

TEST_F(PreferencesTest, SaveRemakesADeletedFolderAndFollowsTheSettingsStore) {
    auto p = Loaded();
    // Takes the folder away under a loaded object; Save() has to create it again before it can
    // write.
    std::filesystem::remove_all(SettingsHost());
    EXPECT_NE(p->Save(), 0);
    EXPECT_TRUE(HostExists(FileHost()));

    // The settings store names another folder: the file lives there.
    ASSERT_TRUE(GetSettingsStore().WriteProfileString("Preferences", "FolderLocation", Win("elsewhere") + "\\\\"));
    auto q = Loaded();
    // The stored folder ends in two backslashes, yet exactly one stands before the file name:
    // trailing ones are removed before the name is added.
    EXPECT_EQ(q->GetFilePath(), Win("elsewhere") + "\\Preferences.xml");
    // The fixture does not create "elsewhere", so the load made the folder as well as the file.
    EXPECT_TRUE(HostExists(Host("elsewhere/Preferences.xml")));
}

TEST_F(PreferencesTest, ObjectWithoutDefaultsSavesNothing) {
    // Load() is never called, so the object has no path. Save() then returns 0, its value for
    // failure, instead of writing to some default place.
    PreferencesData p;
    EXPECT_EQ(p.GetFilePath(), "");
    EXPECT_EQ(p.Save(), 0);
}

TEST(PreferencesHelpers, ExcludedFonts) {
    PreferencesData p;
    p.ExcludeFonts = "Arial,, arial ,Arial";
    std::vector<std::string> fonts{"stale"};
    p.GetExcludedFonts(fonts);
    // The text is split at commas, blanks are trimmed, and empty pieces and repeats are dropped.
    // Repeats are compared with case, so "arial" stays beside "Arial" while the last "Arial" goes.
    // "stale" is gone because the output is replaced, not extended.
    EXPECT_EQ(fonts, (std::vector<std::string>{"Arial", "arial"}));
    p.ExcludeFonts = " , ,";
    p.GetExcludedFonts(fonts);
    EXPECT_TRUE(fonts.empty());
}

TEST(PreferencesHelpers, JulianDayNumbers) {
    // The arguments are month, day, year. The pairs 12/31/1999 with 1/1/2000 and 2/29/2024 with
    // 3/1/2024 must differ by exactly 1, across a year's end and a leap day; 10/15/1582 is the
    // first day of the Gregorian calendar.
    struct {
        int m, d, y;
        int32_t jdn;
    } cases[] = {{1, 1, 2000, 2451545}, {1, 1, 1970, 2440588}, {2, 29, 2024, 2460370},
                 {3, 1, 2024, 2460371}, {12, 31, 1999, 2451544}, {10, 15, 1582, 2299161}};
    for (const auto& c : cases) EXPECT_EQ(JulianDayNumber(c.m, c.d, c.y), c.jdn) << c.y << "-" << c.m << "-" << c.d;
}

} // namespace
