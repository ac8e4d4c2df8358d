// The wx services: prompts, pickers, the wait cursor, printing, and that
// the application base installed them.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include "tests/ui/GtkAccess.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/utils.h>


using namespace qv::platform;
using namespace qvtest;

namespace {

// The tests work on the services object the running application owns, not on one of their own, so
// a state they change, such as the wait cursor, has to be put back. Dialogs are met by expectation
// classes, which check the set-up and answer in place of a user. What a chosen path becomes is
// tested by calling the static functions directly, since the expected pickers here are cancelled.
class WxServicesTest : public UiTest {
protected:
    CWxServices& ui_ = CUiApplication::Get()->GetUiServices();
};

// GTK shows a mnemonic as "_".
wxString Mnemonic(wxString label) {
    // Every underscore is replaced, so "_Retry" compares as "&Retry"; a label with a real
    // underscore would be changed too.
    label.Replace("_", "&");
    return label;
}

// Checks the message dialog's style, caption, text and labels, then presses
// a button.
class ExpectPrompt : public wxExpectModalBase<wxMessageDialog, ExpectPrompt> {
public:
    // An empty label means that the button's label is not checked.
    ExpectPrompt(long style, int press, wxString yesLabel = {}, wxString okLabel = {})
        : m_style(style), m_press(press), m_yes(std::move(yesLabel)), m_ok(std::move(okLabel)) {}

protected:
    // Called instead of the modal loop; the value returned is what ShowModal gives to the code
    // that opened the dialog.
    int OnInvoked(wxMessageDialog* dlg) const override {
        // wxCENTRE only places the dialog, so it is masked out before the styles are compared
        // exactly.
        EXPECT_EQ(dlg->GetMessageDialogStyle() & ~wxCENTRE, m_style);
        EXPECT_EQ(dlg->GetCaption(), "Caption");
        EXPECT_EQ(dlg->GetMessage(), "first\nsecond");
        if (!m_yes.empty()) {
            EXPECT_EQ(Mnemonic(dlg->GetYesLabel()), m_yes);
        }
        if (!m_ok.empty()) {
            EXPECT_EQ(Mnemonic(dlg->GetOKLabel()), m_ok);
        }
        return m_press;
    }

private:
    long m_style;
    int m_press;
    wxString m_yes, m_ok;
};

TEST_F(WxServicesTest, TheApplicationBaseInstalledThem) {
    // Compares identity, not type: the cast to the base makes both addresses comparable.
    EXPECT_EQ(&GetServices(), static_cast<Services*>(&ui_));
    EXPECT_NE(ui_.ImageDrawing(), nullptr);
    EXPECT_NE(ui_.Fonts(), nullptr);
}

TEST_F(WxServicesTest, PromptsShowTheirButtonsIconAndDefaultAndAnswerWindowsValues) {
    // A row pairs a request with the wx style it must produce, then the wx button pressed with the
    // Windows value Ask must return. Abort, Retry, Ignore borrows the Yes, No, Cancel dialog:
    // pressing wxID_YES answers kIdAbort, wxID_NO answers kIdRetry, and a default of kIdIgnore
    // becomes wxCANCEL_DEFAULT. Retry, Cancel likewise borrows the OK button.
    struct {
        PromptButtons buttons;
        PromptIcon icon;
        int defaultAnswer;
        long style;
        int press;
        int answer;
        const char* yesLabel;
        const char* okLabel;
    } cases[] = {
        {PromptButtons::Ok, PromptIcon::Information, kIdOk, wxOK | wxICON_INFORMATION | wxOK_DEFAULT, wxID_OK,
         kIdOk, "", ""},
        {PromptButtons::OkCancel, PromptIcon::Warning, kIdCancel, wxOK | wxCANCEL | wxICON_WARNING | wxCANCEL_DEFAULT,
         wxID_CANCEL, kIdCancel, "", ""},
        {PromptButtons::YesNo, PromptIcon::Question, kIdNo, wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT, wxID_YES,
         kIdYes, "", ""},
        {PromptButtons::YesNo, PromptIcon::Question, kIdYes, wxYES_NO | wxICON_QUESTION | wxYES_DEFAULT, wxID_NO,
         kIdNo, "", ""},
        {PromptButtons::YesNoCancel, PromptIcon::Error, kIdYes,
         wxYES_NO | wxCANCEL | wxICON_ERROR | wxYES_DEFAULT, wxID_CANCEL, kIdCancel, "", ""},
        {PromptButtons::RetryCancel, PromptIcon::None, kIdRetry, wxOK | wxCANCEL | wxICON_NONE | wxOK_DEFAULT,
         wxID_OK, kIdRetry, "", "&Retry"},
        {PromptButtons::AbortRetryIgnore, PromptIcon::Error, kIdIgnore,
         wxYES_NO | wxCANCEL | wxICON_ERROR | wxCANCEL_DEFAULT, wxID_NO, kIdRetry, "&Abort", ""},
        {PromptButtons::AbortRetryIgnore, PromptIcon::Error, kIdRetry,
         wxYES_NO | wxCANCEL | wxICON_ERROR | wxNO_DEFAULT, wxID_YES, kIdAbort, "&Abort", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PromptRequest r;
        r.text = "first\r\nsecond";
        r.caption = "Caption";
        r.buttons = c.buttons;
        r.icon = c.icon;
        r.defaultAnswer = c.defaultAnswer;
        int answer = 0;
        // The macro hands the dialog opened by this statement to the expectation, and the test
        // fails if none opens.
        wxTEST_DIALOG(answer = ui_.Ask(r), ExpectPrompt(c.style, c.press, c.yesLabel, c.okLabel));
        EXPECT_EQ(answer, c.answer);
    }
}

// Checks the file dialog's set-up, then cancels it.
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile> {
public:
    ExpectFile(long style, wxString wildcard, wxString name) : m_style(style), m_wildcard(std::move(wildcard)),
                                                              m_name(std::move(name)) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        // Compared both ways, so a flag the dialog has but the test did not name fails as well.
        for (long flag : {wxFD_OPEN, wxFD_SAVE, wxFD_FILE_MUST_EXIST, wxFD_OVERWRITE_PROMPT})
            EXPECT_EQ(dlg->HasFdFlag(flag), (m_style & flag) != 0) << flag;
        EXPECT_EQ(dlg->GetWildcard(), m_wildcard);
        EXPECT_EQ(dlg->GetFilename(), m_name);
        return wxID_CANCEL;
    }

private:
    long m_style;
    wxString m_wildcard, m_name;
};

class ExpectDir : public wxExpectModalBase<wxDirDialog, ExpectDir> {
protected:
    int OnInvoked(wxDirDialog* dlg) const override {
        EXPECT_TRUE(dlg->GetWindowStyle() & wxDD_DIR_MUST_EXIST);
        return wxID_CANCEL;
    }
};

// First the requests are checked against the dialogs they open, each cancelled; then host paths
// are turned into answers without a dialog.
TEST_F(WxServicesTest, PickersSetUpTheirDialogsAndAnswerWindowsForm) {
    TempDir dir;
    PickerRequest open;
    open.kind = PickerKind::Open;
    open.filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";
    open.initialFolder = dir.win();
    // A pattern is no file name: the dialog is expected to start with an empty name.
    open.initialName = "*.*";
    open.mustExist = true;
    PickerAnswer a;
    wxTEST_DIALOG(a = ui_.Pick(open), ExpectFile(wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                                                  "Text files (*.txt)|*.txt|All files (*.*)|*", ""));
    EXPECT_TRUE(a.cancelled);
    PickerRequest save;
    save.kind = PickerKind::Save;
    save.confirmOverwrite = true;
    save.initialName = "setup.exe";
    save.defaultExtension = "qv2";
    // Without a filter the wildcard is "*", and the default extension leaves the suggested name
    // alone.
    wxTEST_DIALOG(a = ui_.Pick(save), ExpectFile(wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "*", "setup.exe"));
    EXPECT_TRUE(a.cancelled);
    PickerRequest folder;
    folder.kind = PickerKind::Folder;
    folder.mustExist = true;
    wxTEST_DIALOG(a = ui_.Pick(folder), ExpectDir());
    EXPECT_TRUE(a.cancelled);

    // The chosen host path, in Windows form at once.
    struct {
        PickerKind kind;
        std::string host;
        std::string win;
    } cases[] = {
        {PickerKind::Open, dir.hostPath("a.txt"), dir.winPath("a.txt")},
        {PickerKind::Save, dir.hostPath("project"), dir.winPath("project.qv2")},
        {PickerKind::Save, dir.hostPath("project.old"), dir.winPath("project.old")},
        {PickerKind::Folder, dir.host(), dir.win()},
    };
    for (const auto& c : cases) {
        PickerRequest r;
        r.kind = c.kind;
        // Set for every kind, but only a saved name without an extension gains it: "project"
        // becomes "project.qv2", while "project.old" and the folder stay as they are.
        r.defaultExtension = "qv2";
        const PickerAnswer picked = CWxServices::PickedPathAnswer(r, c.host);
        EXPECT_FALSE(picked.cancelled);
        EXPECT_EQ(picked.path, c.win);
        EXPECT_EQ(picked.path.substr(0, 3), "Z:\\");
    }
    // An empty host path counts as a cancelled dialog.
    EXPECT_TRUE(CWxServices::PickedPathAnswer(open, "").cancelled);
    {
        // With the temporary folder mapped as C, the same kind of host path is named from that
        // drive instead of Z.
        ScopedEnv drives("QUORVANE_DRIVES", ("C=" + dir.host()).c_str());
        EXPECT_EQ(CWxServices::PickedPathAnswer(open, dir.hostPath("x/y.txt")).path, "C:\\x\\y.txt");
    }
}

TEST_F(WxServicesTest, WaitCursorNestsAndPrintRefusesAMissingFile) {
    ui_.ShowWaitCursor(true);
    EXPECT_TRUE(wxIsBusy());
    ui_.ShowWaitCursor(false);
    EXPECT_FALSE(wxIsBusy());
    ui_.ShowWaitCursor(false);  // one end too many does nothing
    EXPECT_FALSE(wxIsBusy());
    TempDir dir;
    // Two refusals: a file that is not in an existing folder, and a path on a drive this test maps
    // to nothing.
    EXPECT_FALSE(ui_.PrintHtml(dir.winPath("missing.htm")));
    EXPECT_FALSE(ui_.PrintHtml("Q:\\unmapped\\page.htm"));
}

} // namespace

namespace {

// Checks the set-up of a multiple-choice open dialog, then cancels it.
class ExpectMultipleOpen : public wxExpectModalBase<wxFileDialog, ExpectMultipleOpen> {
protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        EXPECT_TRUE(dlg->HasFdFlag(wxFD_MULTIPLE));
        // Entries without a pattern are gone, names lose their blanks.
        EXPECT_EQ(dlg->GetWildcard(), "All Files (*.*)|*|Text (.txt)|*.txt");
        // Looked up by name, once for the program. A function that is not found leaves a null
        // pointer, which the check below turns into a failure instead of a crash.
        static const auto widgetFor = GtkCall<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
        static const auto label = GtkCall<const char* (*)(void*)>("gtk_button_get_label");
        void* accept = widgetFor ? widgetFor(dlg->GetHandle(), -3) : nullptr;
        EXPECT_TRUE(accept && label && std::string(label(accept)) == "Add");
        return wxID_CANCEL;
    }
};

}  // namespace

// The dialog's set-up is checked first, then OpenedPathsAnswer is fed results directly. Choice 0
// answers the files themselves; 1 and 2 answer the folder with "\\*.*" whatever was picked, and
// only the choice tells them apart.
TEST_F(WxServicesTest, AddModeDialogSetsUpAndAnswersTheFolderOfAFolderMode) {
    TempDir dir;
    PickerRequest r;
    r.kind = PickerKind::Open;
    r.filter = "All Files (*.*)|*.*|\t\t\tText (.txt)|*.txt|\t\t\t\t\t\t|";
    r.multiSelect = true;
    r.okText = "Add";
    r.choices = {"Selected files only", "All files in this folder", "All files in this folder and all sub folders"};
    r.choiceIndex = 0;
    PickerAnswer a;
    wxTEST_DIALOG(a = ui_.Pick(r), ExpectMultipleOpen());
    EXPECT_TRUE(a.cancelled);

    // What the dialog's results become.
    const std::string longest = dir.hostPath(std::string(260 - dir.win().size() - 5, 'l') + ".txt");
    // The 5 taken off are the separator and ".txt". With a folder of 20 characters the name has
    // 235 letters: 20 + 1 + 235 + 4 = 260, one more than is allowed.
    ASSERT_EQ(qv::platform::HostToWinPath(longest).size(), 260u);
    struct Case {
        const char* trace;
        std::vector<std::string> hostPaths;
        int choice;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"files, in order", {dir.hostPath("b.txt"), dir.hostPath("a.txt")}, 0,
         {dir.winPath("b.txt"), dir.winPath("a.txt")}},
        {"a folder mode ignores the name", {dir.hostPath("All Files in Folder")}, 1, {dir.win() + "\\*.*"}},
        {"a tree, nothing picked", {}, 2, {dir.win() + "\\*.*"}},
        {"no file at all", {}, 0, {}},
        // A name with a backslash would be another file in Windows form,
        // a path of 260 characters none the files can have: each is left
        // out with a warning, as a listing leaves it out.
        {"files no Windows path names", {dir.hostPath("a\\b.txt"), dir.hostPath("a.txt"), longest}, 0,
         {dir.winPath("a.txt")}},
        {"only such files", {dir.hostPath("line\nbreak.txt")}, 0, {}},
    };
    // Runs parallel to the cases, row by row, so a case added there needs its entry here. A name
    // with no Windows form is quoted by its host path, with a line feed written out as \x0A; a
    // path that is too long is quoted in Windows form.
    const std::vector<std::vector<std::string>> warned = {
        {}, {}, {}, {},
        {"\"" + dir.hostPath("a\\b.txt") + "\" is left out of the files chosen: a Windows path cannot hold its name",
         "\"" + qv::platform::HostToWinPath(longest) +
             "\" is left out of the files chosen: its path has 260 characters, 259 at most are allowed"},
        {"\"" + dir.hostPath("line\\x0Abreak.txt") +
         "\" is left out of the files chosen: a Windows path cannot hold its name"},
    };
    size_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // The function is static and warns through the installed services, so each row installs
        // its own record and sees no earlier warnings.
        RecordingServices warnings;
        ScopedServices scope(&warnings);
        const PickerAnswer answer = CWxServices::OpenedPathsAnswer(r, c.hostPaths, dir.host(), c.choice);
        // No path left means cancelled, even when files were picked and all of them were left out.
        EXPECT_EQ(answer.cancelled, c.paths.empty());
        EXPECT_EQ(answer.paths, c.paths);
        // The single path repeats the last of the list; back() must not be called on an empty one.
        if (!c.paths.empty()) {
            EXPECT_EQ(answer.path, c.paths.back());
        }
        EXPECT_EQ(answer.choice, c.choice);
        EXPECT_EQ(warnings.warnings, warned[row++]);
    }
    // The filter is read in pairs: B has an empty pattern and is dropped with its name. When no
    // pair is left, the entry for all files takes its place.
    EXPECT_EQ(CWxServices::DialogWildcard("A|*.a|B||C|*.c||"), "A|*.a|C|*.c");
    EXPECT_EQ(CWxServices::DialogWildcard("\t\t|"), "All Files (*.*)|*");
}
