// The language step and the progress-screen step on a builder's build copy.

#include "BuilderFixtures.h"

#include "builder/BuildRequest.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenProgressBars.h"

#include <gtest/gtest.h>

using namespace buildtest;

namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// Builds a messages file as text, with the entries in the order given. The name and texts go in
// unescaped, so a caller must write markup characters as entities: "Next &gt;" here is read back
// by the step as "Next >".
std::string MessagesXml(const std::string& name, int primary, int isDefault, const Messages& messages) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KLN70Messages>\r\n<Language>\r\n<Name>" + name +
                      "</Name>\r\n<Default>" + std::to_string(isDefault) + "</Default>\r\n<Primary>" +
                      std::to_string(primary) + "</Primary>\r\n</Language>\r\n<Messages>\r\n";
    for (const auto& [id, text] : messages)
        xml += "<" + id + ">" + text + "</" + id + ">\r\n";
    return xml + "</Messages>\r\n</KLN70Messages>\r\n";
}

class LanguageStepsTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;
    // The builder keeps pointers to the members declared above it. Members are destroyed in
    // reverse order, so it goes first; moved above doc, config or request it would outlive what it
    // points to.
    CConsoleBuilder b{&doc};

    void SetUp() override {
        request.BuildConfig = &config;
        b.Request = &request;
    }
    // Writes through the host path and returns the Windows path of the same file, the form the
    // builder takes. A failed write is reported but does not stop the test, and the path is
    // returned all the same.
    std::string Put(const std::string& rel, const std::string& bytes) {
        EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath(rel), bytes));
        return dir.winPath(rel);
    }
    // Appends, so the order of calls is the project's order of languages. The identifiers {1, 2}
    // are the same for each language and serve as a mark that can be recognised in the result.
    void AddLanguage(const std::string& name, int primary, int isDefault, const std::string& msgFile) {
        auto language = std::make_unique<CKLNLanguageMap>();
        language->Name = name;
        language->Primary = primary;
        language->Secondary = {1, 2};
        language->Default = isDefault;
        language->MsgFile = msgFile;
        b.Languages.push_back(std::move(language));
    }
    // The log lines after the step's heading.
    std::vector<std::string> StepLines() const {
        auto lines = SplitLines(b.GetLogText());
        auto at = std::find(lines.begin(), lines.end(), "Processing language modules...");
        // A log without the heading gives an empty list rather than an iterator past the end, so
        // the caller's comparison fails with a readable difference.
        return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, lines.end());
    }
};

TEST_F(LanguageStepsTest, EveryLanguageGetsTextsTheDefaultsWhereItsOwnCannotBeRead) {
    const Messages english = {{"IDS_TITLE", "Setup"}, {"IDS_NEXT", "Next &gt;"}, {"IDS_EMPTY", ""}};
    // This file calls itself the default while the project entry below says 0. The result is
    // expected to carry 0, so the project entry decides.
    const std::string german = Put("lang/German.xml", MessagesXml("German", 7, 1, {{"IDS_TITLE", "Installation"}}));
    const std::string englishFile = Put("lang/English.xml", MessagesXml("English", 9, 0, english));
    // The root element is never closed, so the file exists but cannot be read as XML. Like a
    // missing file, that costs a language its own texts but is no error.
    const std::string broken = Put("lang/Spanish.xml", "<KLN70Messages><Messages/>");
    // German is added before English, yet the log and the results are expected to start with
    // English: the default language is handled first, the others follow in project order.
    AddLanguage("German", 7, 0, german);
    AddLanguage("English", 9, 1, englishFile);
    AddLanguage("French", 12, 0, "");
    AddLanguage("Spanish", 10, 0, broken);
    AddLanguage("Italian", 16, 0, dir.winPath("lang/absent.xml"));
    b.LanguageFiles.push_back(std::make_unique<CKLNLanguageFile>());  // from an earlier run

    ASSERT_EQ(b.ProcessLanguages(dir.win()), 0) << b.GetErrorsText();
    EXPECT_EQ(b.ErrorCount + b.WarningCount, 0);
    EXPECT_EQ(StepLines(), (std::vector<std::string>{
                               "> Default language added: English (" + englishFile + ")",
                               "> Language added: German (" + german + ")",
                               "> Language added: French (Using default language strings)",
                               "> Language added: Spanish (Using default language strings)",
                               "> Language added: Italian (Using default language strings)",
                           }));

    const auto& files = b.LanguageFiles;
    // Five results for five languages also prove that the file left from the earlier run was
    // dropped. The assertion guards the index into expected below.
    ASSERT_EQ(files.size(), 5u);
    struct Expect {
        const char* name;
        int primary;
        int isDefault;
        bool defaultTexts;
    } expected[] = {
        {"English", 9, 1, true}, {"German", 7, 0, false}, {"French", 12, 0, true},
        {"Spanish", 10, 0, true}, {"Italian", 16, 0, true},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const CKLNLanguageFile& f = *files[i];
        EXPECT_EQ(f.Language.Name, expected[i].name);
        EXPECT_EQ(f.Language.Primary, expected[i].primary);
        EXPECT_EQ(f.Language.Default, expected[i].isDefault);
        Messages got;
        for (const auto& m : f.Messages)
            got.emplace_back(m->ID, m->Text);
        if (expected[i].defaultTexts) {
            EXPECT_EQ(got, (Messages{{"IDS_TITLE", "Setup"}, {"IDS_NEXT", "Next >"}, {"IDS_EMPTY", ""}}));
        } else {
            EXPECT_EQ(got, (Messages{{"IDS_TITLE", "Installation"}}));
        }
    }
    // The fallbacks carry their own language's identifiers.
    EXPECT_EQ(files[2]->Language.Secondary, (std::vector<uint8_t>{1, 2}));
    // Copies, not shared messages.
    EXPECT_NE(files[2]->Messages[0].get(), files[0]->Messages[0].get());
}

TEST_F(LanguageStepsTest, TheDefaultLanguageMustBeThereWithAReadableMessagesFile) {
    struct Case {
        const char* name;
        int isDefault;
        std::string msgFile;
        int32_t result;
        std::string error;
    } cases[] = {
        {"no default", 0, Put("ok.xml", MessagesXml("English", 9, 1, {{"IDS_A", "a"}})), 2080,
         "Error 2080: There is no default language specified for the project."},
        {"no messages file", 1, "", 2081,
         "Error 2081: Default language \"English\" does not have a messages file specified."},
        {"missing messages file", 1, dir.winPath("gone.xml"), 2082,
         "Error 2082: Failed to read default messages file: " + dir.winPath("gone.xml") + "."},
        {"not a messages file", 1, Put("other.xml", "<Other/>"), 2082,
         "Error 2082: Failed to read default messages file: " + dir.winPath("other.xml") + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.ErrorCount = 0;
        // Empties the languages and the log of the case before, so the text searched for below can
        // come from this case alone.
        b.ResetBuildData();
        AddLanguage("German", 7, 0, "");
        AddLanguage("English", 9, c.isDefault, c.msgFile);
        // A leftover that must be gone after a failure too: each failing case is expected to end
        // with an empty list, not with the files of an earlier run.
        b.LanguageFiles.push_back(std::make_unique<CKLNLanguageFile>());
        EXPECT_EQ(b.ProcessLanguages(dir.win()), c.result);
        EXPECT_EQ(b.ErrorCount, 1);
        EXPECT_NE(b.GetLogText().find(c.error + "\r\n"), std::string::npos) << b.GetLogText();
        EXPECT_TRUE(b.LanguageFiles.empty());
    }

    SCOPED_TRACE("no languages; cancelled");
    b.ResetBuildData();
    // An empty list of languages ends in the same error as a list without a default.
    EXPECT_EQ(b.ProcessLanguages(dir.win()), 2080);
    AddLanguage("English", 9, 1, "");
    // From here on the document reports a cancelled build. The English entry has no messages file,
    // which would give 2081, so the 1000 shows that cancelling is noticed before the default
    // language is examined.
    doc.building.store(0);
    EXPECT_EQ(b.ProcessLanguages(dir.win()), 1000);
}

TEST_F(LanguageStepsTest, OnlyAProgressScreenPatchKeepsItsFirstProgressScreen) {
    struct Case {
        int32_t type;
        size_t screens;
        size_t kept;
    } cases[] = {{2, 3, 1}, {2, 1, 1}, {2, 0, 0}, {1, 3, 0}, {0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.screens) + " screens");
        b.ResetBuildData();
        b.DuringScreens.Progresstype = c.type;
        for (size_t i = 0; i < c.screens; ++i)
            b.DuringScreens.Screens.push_back(std::make_unique<CKLNScreenProgressBars>());
        // Kept for comparing addresses. When no screen is kept it points to a deleted object by
        // the time the step returns, so it must not be dereferenced.
        const CKLNScreenBase* first = c.screens ? b.DuringScreens.Screens[0].get() : nullptr;
        EXPECT_EQ(b.CheckUnusedProgressScreens(), 0);
        // Has to stop the test on a mismatch, because the next check reads element 0. With type 2,
        // three screens become one and none stay none; with types 1 and 0, three become none.
        ASSERT_EQ(b.DuringScreens.Screens.size(), c.kept);
        if (c.kept) {
            EXPECT_EQ(b.DuringScreens.Screens[0].get(), first);
        }
        EXPECT_EQ(SplitLines(b.GetLogText()), std::vector<std::string>{"Checking for unused progress screens..."});
    }

    // Cancelled: stops after the first screen dropped.
    b.ResetBuildData();
    // The reset has put the type back to 2, so an undisturbed run would drop two of these three
    // screens. Cancelled, it drops one and leaves two.
    for (int i = 0; i < 3; ++i)
        b.DuringScreens.Screens.push_back(std::make_unique<CKLNScreenProgressBars>());
    doc.building.store(0);
    EXPECT_EQ(b.CheckUnusedProgressScreens(), 1000);
    EXPECT_EQ(b.DuringScreens.Screens.size(), 2u);

    // A new build copy starts with the defaults again.
    b.DuringScreens.Progresstype = 0;
    b.ResetBuildData();
    EXPECT_EQ(b.DuringScreens.Progresstype, 2);
    EXPECT_TRUE(b.DuringScreens.Screens.empty());
}

} // namespace
