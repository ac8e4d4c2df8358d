// Export of one screen language to a file and its import back.

#include "designer/ScreenLanguageExport.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qv::platform::RecordingServices;
using qv::platform::ScopedServices;

// Builds a screen whose languages sit at fixed places, English at 0 and German at 1, because the
// tests address them by index. Each language gets two messages whose texts end in its name, such
// as "Title German", so a text found in a file or screen tells where it came from.
std::unique_ptr<CKLNScreenBase> MakeScreen(uint32_t type, const std::string& name) {
    auto screen = CreateScreenByType(type);
    screen->Name = name;
    // The languages that a new screen brings along are dropped, otherwise the indexes 0 and 1
    // would not be certain.
    screen->Languages.clear();
    for (auto [lang, primary] : {std::pair<const char*, int32_t>{"English", 9}, {"German", 7}}) {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = lang;
        f->Language.Primary = primary;
        f->Language.Default = primary == 9;
        f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS",
                                                             std::string("Top ") + lang));
        f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_SCREEN_TITLE", std::string("Title ") + lang));
        screen->Languages.push_back(std::move(f));
    }
    return screen;
}

// Tells an absent message from an empty one by returning "<missing>". The language index must
// exist, as it is not checked.
std::string Text(const CKLNScreenBase& s, size_t lang, const std::string& id) {
    const CKLNMessageID* m = FindMessageById(s.Languages[lang]->Messages, id);
    return m ? m->Text : "<missing>";
}

// Changes an existing message only: the lookup result is used at once, so the ID must already be
// in that language.
void SetText(CKLNScreenBase& s, size_t lang, const std::string& id, const std::string& text) {
    FindMessageById(s.Languages[lang]->Messages, id)->Text = text;
}

} // namespace

TEST(ScreenLanguageExport, SuggestedNameAndFolder) {
    auto screen = MakeScreen(kScreenEditFields, "Edit..\\Fields");
    // The backslash cannot be part of a file name and becomes an underscore, while the dots stay.
    // The language name comes from the index, and index 2, past the last language, gives an empty
    // name.
    EXPECT_EQ(SuggestedLanguageFileName(*screen, 1), "Edit.._Fields_German.xml");
    EXPECT_EQ(SuggestedLanguageFileName(*screen, 2), "");
    // Two trailing backslashes in the project folder end up as a single separator.
    EXPECT_EQ(DefaultExportFolder("C:\\Projects\\\\"), "C:\\Projects\\Exported Screen Strings");
}

TEST(ScreenLanguageExport, ExportThenImportRestoresThatLanguageOnly) {
    RecordingServices services;
    ScopedServices scope(&services);
    qvtest::TempDir dir;
    auto screen = MakeScreen(kScreenEditFields, "Fields");
    const std::string file = dir.winPath("fields.xml");
    // The target exists already and its text is known, so the check for "old contents" below
    // proves that the export replaces the file and does not append to it.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("fields.xml"), "old contents that are longer than the new"));
    ASSERT_EQ(ExportScreenLanguage(*screen, 1, file), LanguageExportResult::Exported);
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, "Messages exported successfully.");
    const std::string written = qvtest::ReadHostFile(dir.hostPath("fields.xml"));
    // rfind with start position 0 can match at the very beginning only, so this tests how the file
    // starts.
    EXPECT_EQ(written.rfind("<ExportedScreenData>", 0), 0u) << written;
    EXPECT_NE(written.find("<ScreenType>120</ScreenType>"), std::string::npos);
    EXPECT_NE(written.find("Top German"), std::string::npos);
    EXPECT_EQ(written.find("Top English"), std::string::npos);
    EXPECT_EQ(written.find("old contents"), std::string::npos);

    // Both languages are changed after the export. The import may put back just the German title,
    // so an English title that reverts would show that it touched too much.
    SetText(*screen, 0, "IDS_SCREEN_TITLE", "changed en");
    SetText(*screen, 1, "IDS_SCREEN_TITLE", "changed de");
    // This message is not in the file. It must survive, because an import overwrites the messages
    // it finds there and does not clear the others.
    screen->Languages[1]->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_LATER", "later"));
    // No language index is passed: the import takes the language from the file and finds it among
    // the screen's languages.
    ASSERT_EQ(ImportScreenLanguage(*screen, file), LanguageImportResult::Imported);
    EXPECT_EQ(services.prompts.back().text, "Messages imported successfully.");
    EXPECT_EQ(Text(*screen, 1, "IDS_SCREEN_TITLE"), "Title German");
    EXPECT_EQ(Text(*screen, 1, "IDS_LATER"), "later");
    EXPECT_EQ(Text(*screen, 0, "IDS_SCREEN_TITLE"), "changed en");
}

TEST(ScreenLanguageExport, RefusedImportsLeaveTheScreenUnchanged) {
    qvtest::TempDir dir;
    auto source = MakeScreen(kScreenEditFields, "Fields");
    // The exported title differs from the "Title German" of every target screen, so an import that
    // was wrongly carried out would be seen.
    SetText(*source, 1, "IDS_SCREEN_TITLE", "imported");
    {
        // The export shows a message of its own. Recording it in a block of its own keeps it out
        // of the prompt counts below and removes these services before others are installed.
        RecordingServices quiet;
        ScopedServices scope(&quiet);
        ASSERT_EQ(ExportScreenLanguage(*source, 1, dir.winPath("de.xml")), LanguageExportResult::Exported);
    }
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("other.xml"), "<Other><ScreenType>120</ScreenType></Other>"));
    // The root element is right but there are no messages, which must be reported as an invalid
    // file and not lead to the question about another screen type.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("nomsg.xml"),
                                      "<ExportedScreenData><ScreenType>0</ScreenType></ExportedScreenData>"));

    struct Case {
        const char* name;
        uint32_t screenType;
        bool dropGerman;
        LanguageImportResult result;
        std::string prompt;  // start of the one message shown
    } cases[] = {
        {"de.xml", kScreenButtons, false, LanguageImportResult::Declined, "The strings that you are importing"},
        {"de.xml", kScreenEditFields, true, LanguageImportResult::MissingLanguage,
         "Cannot import messages. Your project does not include support for: German"},
        {"other.xml", kScreenEditFields, false, LanguageImportResult::NotExportedFile,
         "Failed to load language file: "},
        {"nomsg.xml", kScreenButtons, false, LanguageImportResult::InvalidFile, "Invalid language file: "},
        {"absent.xml", kScreenEditFields, false, LanguageImportResult::NotOpened, ""},
    };
    // Each case gets a new screen and new services, so neither changes nor prompts carry over from
    // one case to the next.
    for (const auto& c : cases) {
        RecordingServices services;
        ScopedServices scope(&services);
        auto screen = MakeScreen(c.screenType, "Target");
        if (c.dropGerman) screen->Languages.pop_back();
        // No answer function is passed here, and a file from another screen type is then declined.
        EXPECT_EQ(ImportScreenLanguage(*screen, dir.winPath(c.name)), c.result) << c.name;
        if (c.prompt.empty()) {
            EXPECT_TRUE(services.prompts.empty()) << c.name;
        } else {
            ASSERT_EQ(services.prompts.size(), 1u) << c.name;
            EXPECT_EQ(services.prompts[0].text.rfind(c.prompt, 0), 0u) << services.prompts[0].text;
        }
        // The last language is checked. After German was dropped that is English at index 0, hence
        // the two expected titles.
        EXPECT_EQ(Text(*screen, screen->Languages.size() - 1, "IDS_SCREEN_TITLE"),
                  c.dropGerman ? "Title English" : "Title German")
            << c.name;
    }

    // Answering Yes imports into the other type.
    RecordingServices services;
    ScopedServices scope(&services);
    auto screen = MakeScreen(kScreenButtons, "Target");
    EXPECT_EQ(ImportScreenLanguage(*screen, dir.winPath("de.xml"), [] { return true; }),
              LanguageImportResult::Imported);
    EXPECT_EQ(Text(*screen, 1, "IDS_SCREEN_TITLE"), "imported");
}

TEST(ScreenLanguageExport, HiddenItemsKeepTheirTextsAndStayOutOfTheFile) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    qvtest::TempDir dir;
    auto screen = MakeScreen(kScreenRadioButtons, "Radio");
    // This has to come before the lookup below, which uses its result unchecked: MakeScreen adds
    // two messages and none for the radio buttons.
    screen->EnsureItemMessages();
    FindMessageById(screen->Languages[0]->Messages, "IDS_CTRL_RADIO_BUTTON_05")->Text = "kept while hidden";
    ASSERT_EQ(ExportScreenLanguage(*screen, 0, dir.winPath("r.xml")), LanguageExportResult::Exported);
    // Leaving a hidden item out of the file must not remove its text from the screen, so both
    // sides are checked.
    EXPECT_EQ(Text(*screen, 0, "IDS_CTRL_RADIO_BUTTON_05"), "kept while hidden");
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("r.xml")).find("kept while hidden"), std::string::npos);
}

TEST(ScreenLanguageExport, PickersStartInTheRememberedFolderAndRememberTheChoice) {
    qvtest::TempDir dir;
    // Points the settings folder into the temporary directory, so the remembered folder starts out
    // unset and what the test remembers stays in there.
    qvtest::ScopedEnv appData("QUORVANE_CSIDL_1A", dir.hostPath("appdata").c_str());
    // The settings folder, as the program's start makes it.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("appdata/Zendrow/Quorvane/3.0/AppData.ini"), ""));
    RecordingServices services;
    ScopedServices scope(&services);
    auto screen = MakeScreen(kScreenEditFields, "Fields");
    const std::string projects = dir.winPath("projects") + "\\";

    // Cancel: nothing written, nothing remembered; the default folder is
    // made for the picker all the same.
    EXPECT_EQ(ExportScreenLanguageWithPicker(*screen, 1, projects), LanguageExportResult::Cancelled);
    ASSERT_EQ(services.pickers.size(), 1u);
    // This refers into the list of recorded pickers, so it is read here, before the next picker
    // adds to that list.
    const qv::platform::PickerRequest& first = services.pickers[0];
    EXPECT_EQ(first.kind, qv::platform::PickerKind::Save);
    EXPECT_EQ(first.title, "Export German Strings");
    EXPECT_EQ(first.initialName, "Fields_German.xml");
    EXPECT_EQ(first.initialFolder, dir.winPath("projects\\Exported Screen Strings"));
    EXPECT_EQ(first.defaultExtension, "xml");
    EXPECT_TRUE(first.confirmOverwrite);
    EXPECT_EQ(first.filter, "XML files (*.xml)|*.xml|All files (*.*)|*.*||");
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("projects/Exported Screen Strings")));
    EXPECT_TRUE(services.prompts.empty());

    // A file in another folder: written, and that folder is where the next
    // export starts.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("out/keep"), ""));
    // Both answers name the same file. German is exported first and English then replaces it,
    // which is why the import further down restores the English title.
    services.pickerAnswers = {{false, dir.winPath("out\\de.xml")}, {false, dir.winPath("out\\de.xml")}};
    EXPECT_EQ(ExportScreenLanguageWithPicker(*screen, 1, projects), LanguageExportResult::Exported);
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("out/de.xml")));
    EXPECT_EQ(ExportScreenLanguageWithPicker(*screen, 0, projects), LanguageExportResult::Exported);
    ASSERT_EQ(services.pickers.size(), 3u);
    // Index 2 is the second export after the cancelled one: it starts in the folder that the first
    // finished export chose, no longer in the default folder.
    EXPECT_EQ(services.pickers[2].initialFolder, dir.winPath("out"));
    EXPECT_EQ(services.pickers[2].title, "Export English Strings");
    // No language at the index: no picker.
    EXPECT_EQ(ExportScreenLanguageWithPicker(*screen, 5, projects), LanguageExportResult::NoLanguage);
    EXPECT_EQ(services.pickers.size(), 3u);

    // The import picker asks for an existing XML file; the English file
    // just written goes back into the screen.
    SetText(*screen, 0, "IDS_SCREEN_TITLE", "changed");
    services.pickerAnswers.push_back({false, dir.winPath("out\\de.xml")});
    EXPECT_EQ(ImportScreenLanguageWithPicker(*screen), LanguageImportResult::Imported);
    const qv::platform::PickerRequest& open = services.pickers.back();
    EXPECT_EQ(open.kind, qv::platform::PickerKind::Open);
    EXPECT_TRUE(open.mustExist);
    EXPECT_EQ(open.initialName, "*.xml");
    EXPECT_EQ(Text(*screen, 0, "IDS_SCREEN_TITLE"), "Title English");
    // The queued answers are used up by now, so this picker counts as cancelled.
    EXPECT_EQ(ImportScreenLanguageWithPicker(*screen), LanguageImportResult::Cancelled);
}
