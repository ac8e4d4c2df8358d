// Bringing a screen's languages in line with the project's.

#include "screens/ScreenLanguages.h"

#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenLicenseAgreement.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a language entry as the project lists it, without messages; AddFile turns such an entry
// into a screen's language file.
std::unique_ptr<CKLNLanguageMap> Lang(const std::string& name, int32_t primary, int32_t isDefault,
                                      std::vector<uint8_t> secondary = {}) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Default = isDefault;
    l->Secondary = std::move(secondary);
    return l;
}

// The language is assigned by value, so callers can pass a temporary that ends with the statement.
void AddFile(CKLNScreenBase& s, const CKLNLanguageMap& lang, std::vector<std::pair<std::string, std::string>> msgs) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language = lang;
    for (auto& [id, text] : msgs) f->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
    s.Languages.push_back(std::move(f));
}

// Keeps the list's order, so the comparisons check the sequence of the languages as well as their
// presence.
std::vector<std::string> Names(const CKLNScreenBase& s) {
    std::vector<std::string> v;
    for (const auto& f : s.Languages) v.push_back(f->Language.Name);
    return v;
}

// The marker separates an absent message from an empty text, which the license test depends on.
std::string Text(const CKLNLanguageFile& f, const std::string& id) {
    const CKLNMessageID* m = FindMessageById(f.Messages, id);
    return m ? m->Text : "<none>";
}

} // namespace

TEST(ScreenLanguages, KeepsMatchesAddsMissingDropsOthers) {
    auto s = CreateScreenByType(100);
    AddFile(*s, *Lang("English", 9, 1), {{"IDS_HEADER_TEXT", "Hello"}});
    AddFile(*s, *Lang("German", 7, 0), {{"IDS_HEADER_TEXT", "Hallo"}});
    CKLNLanguageMapPtrList project;
    project.push_back(Lang("English", 9, 1));
    project.push_back(Lang("French", 12, 0));
    // English matches and stays, French is added, and German goes because the project does not
    // list it.
    SyncScreenLanguages(*s, &project, "");
    EXPECT_EQ(Names(*s), (std::vector<std::string>{"English", "French"}));
    EXPECT_EQ(Text(*s->Languages[1], "IDS_HEADER_TEXT"), "Hello");  // a copy of the default language
    EXPECT_EQ(s->Languages[1]->Language.Default, 0);  // the project's flag

    // Without a default language the new one gets the type's defaults.
    auto empty = CreateScreenByType(100);
    // The order of the project's list counts here: English comes first and is filled with the
    // type's defaults, and only then is there a default language for French to copy.
    SyncScreenLanguages(*empty, &project, "");
    ASSERT_EQ(empty->Languages.size(), 2u);
    EXPECT_EQ(Text(*empty->Languages[0], "IDS_WINDOW_TITLE"), "%ProductName% Setup");
    EXPECT_EQ(Text(*empty->Languages[0], "IDS_CTRL_HEADINGTEXT_BODY"), "Title");
    // French copies English, the screen's default language by then.
    EXPECT_EQ(Text(*empty->Languages[1], "IDS_CTRL_STATICTEXT_BODY"), "Your text goes here.");

    // The flags follow the project; a missing list changes nothing.
    project[0]->Default = 0;
    SyncScreenLanguages(*s, &project, "");
    EXPECT_EQ(s->Languages[0]->Language.Default, 0);
    // Null and empty differ: a null list leaves the screen as it is, while an empty one means a
    // project without languages and removes them all.
    SyncScreenLanguages(*s, nullptr, "");
    EXPECT_EQ(s->Languages.size(), 2u);
    CKLNLanguageMapPtrList none;
    SyncScreenLanguages(*s, &none, "");
    EXPECT_TRUE(s->Languages.empty());
}

TEST(ScreenLanguages, AMatchedLanguageIsNeverDeleted) {
    // The screen's English has no secondary identifiers: the store's rule
    // matches it for English (United States), so it is kept, not deleted
    // and not doubled. No language map is installed: languages unknown to
    // this installation stay.
    auto s = CreateScreenByType(100);
    AddFile(*s, *Lang("English", 9, 1), {{"IDS_HEADER_TEXT", "Mine"}});
    CKLNLanguageMapPtrList project;
    project.push_back(Lang("English (United States)", 9, 1, {1}));
    SyncScreenLanguages(*s, &project, "");
    ASSERT_EQ(s->Languages.size(), 1u);
    EXPECT_EQ(Text(*s->Languages[0], "IDS_HEADER_TEXT"), "Mine");

    // Two project languages matching one file keep it once.
    project.push_back(Lang("English (United Kingdom)", 9, 0, {2}));
    // Both project entries have primary 9 and claim the same file. Adding a file for the second
    // entry, or dropping the first match because of it, would break the expected size of one.
    SyncScreenLanguages(*s, &project, "");
    EXPECT_EQ(s->Languages.size(), 1u);
}

TEST(ScreenLanguages, LicenseScreensAlwaysHaveTheFileMessage) {
    CKLNScreenLicenseAgreement s;
    AddFile(s, *Lang("English", 9, 1), {{"IDS_CTRL_SCROLLTEXT_FILE", "C:\\eula.txt"}});
    CKLNLanguageMapPtrList project;
    project.push_back(Lang("English", 9, 1));
    project.push_back(Lang("German", 7, 0));
    SyncScreenLanguages(s, &project, "");
    ASSERT_EQ(s.Languages.size(), 2u);
    EXPECT_EQ(Text(*s.Languages[0], "IDS_CTRL_SCROLLTEXT_FILE"), "C:\\eula.txt");
    EXPECT_EQ(Text(*s.Languages[1], "IDS_CTRL_SCROLLTEXT_FILE"), "C:\\eula.txt");

    // Nothing here can supply a path: the only language is not marked as default and has no
    // messages. The message is still added with an empty text; if it were absent, Text would
    // return its marker.
    auto fresh = CreateScreenByType(125);
    AddFile(*fresh, *Lang("German", 7, 0), {});
    SyncScreenLanguages(*fresh, &project, "");
    EXPECT_EQ(Text(*fresh->Languages[0], "IDS_CTRL_SCROLLTEXT_FILE"), "");
}

TEST(ScreenLanguages, TemplateMessagesFiles) {
    qvtest::TempDir program, user;
    // Builds a messages file for one language, with only a window title, so the title tells which
    // file a text came from.
    auto messages = [](const std::string& name, int primary, const std::string& title) {
        return "<KLN70Messages><Language><Name>" + name + "</Name><Default>0</Default><Primary>" +
               std::to_string(primary) + "</Primary><Secondary/></Language><Messages><IDS_WINDOW_TITLE>" + title +
               "</IDS_WINDOW_TITLE></Messages></KLN70Messages>";
    };
    // Two files offer French, so the test can tell which of them is chosen; their names differ in
    // the first letter to make the order of listing plain.
    qvtest::WriteHostFile(program.hostPath("Screens/Welcome/a_fr.xml"), messages("French", 12, "Bienvenue"));
    qvtest::WriteHostFile(program.hostPath("Screens/Welcome/b_fr.xml"), messages("French", 12, "Second"));
    // A well-formed XML file with another root element has to be passed over.
    qvtest::WriteHostFile(program.hostPath("Screens/Welcome/notes.xml"), "<Other/>");
    // The user's folder holds the template folder directly, whereas the program's has a Screens
    // level above it.
    qvtest::WriteHostFile(user.hostPath("Welcome/de.xml"), messages("Deutsch", 7, "Willkommen"));
    // The program folder is found through this variable, so it has to be set before the lookups
    // and stay set until the last one.
    qvtest::ScopedEnv env("QUORVANE_PROGRAM_FOLDER", program.hostPath("").c_str());

    auto s = CreateScreenByType(100);
    // The template name selects the subfolder searched in both places.
    s->TemplateName = "Welcome";
    AddFile(*s, *Lang("English", 9, 1), {{"IDS_WINDOW_TITLE", "Welcome"}});
    CKLNLanguageMapPtrList project;
    project.push_back(Lang("English", 9, 1));
    project.push_back(Lang("French", 12, 0));
    project.push_back(Lang("German", 7, 0));
    project.push_back(Lang("Italian", 16, 0));
    EXPECT_EQ(FindTemplateMessagesFile(*s, project[1].get(), user.win()), program.winPath("Screens\\Welcome\\a_fr.xml"));
    // Without a language there is nothing to look for, and the result is an empty path.
    EXPECT_EQ(FindTemplateMessagesFile(*s, nullptr, user.win()), "");

    SyncScreenLanguages(*s, &project, user.win());
    // The project calls the language German and the file calls it Deutsch. They are paired by the
    // primary identifier 7 and not by name, and the new entry carries the file's name.
    ASSERT_EQ(Names(*s), (std::vector<std::string>{"English", "French", "Deutsch", "Italian"}));
    EXPECT_EQ(Text(*s->Languages[1], "IDS_WINDOW_TITLE"), "Bienvenue");  // the first file listed
    EXPECT_EQ(Text(*s->Languages[2], "IDS_WINDOW_TITLE"), "Willkommen");  // from the user's folder
    EXPECT_EQ(Text(*s->Languages[3], "IDS_WINDOW_TITLE"), "Welcome");     // no file: the default language
}
