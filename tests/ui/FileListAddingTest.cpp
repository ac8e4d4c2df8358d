// Files coming into a version tab of the running main window: the Add
// Files dialog in its three modes, Add Reference, files and folders dropped
// from the desktop, copy, cut and paste between versions, and the first
// start-up of the windows.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/GtkAccess.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ListHelpers.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/OutputLogEdit.h"
#include "controls/ui/TipDialogs.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/WxClipboard.h"
#include "controls/ui/WxServices.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"
#include "support/TestSupport.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/stattext.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Runs commands and drops against one live main window, with scripted answers standing in for the
// user, and checks the rows, settings and messages that come out. A test queues picker answers in
// rec, runs a command, then reads back the picker requests and prompts that rec collected; a
// picker that finds no queued answer counts as cancelled. Dialogs that must really show are driven
// by a modal hook or by a timer that works inside their modal loop. The start-up tests set the
// pending flag and the saved preferences before they call OnStartup, since that call uses up the
// flag and may read the preferences again from their file.
extern char** environ;

using namespace qvtest;
using qv::platform::PickerAnswer;

namespace {

// Stands in for the start dialog: a call shows no window, notes its arguments and returns the
// choice the test has set. A test can so tell both that the dialog was asked for and what it would
// have offered.
struct StartDialogs : CStandInDialogServices {
    struct Shown {
        std::string pictures, lastProject;
    };
    std::vector<Shown> shown;
    int choice = -1;
    int ShowStartDialog(wxWindow*, const std::string& pictures, const std::string& lastProject) override {
        shown.push_back({pictures, lastProject});
        return choice;
    }
};

class FileListAddingTest : public DesignSessionTest {
protected:
    // The application takes over the object here, and dialogs stays behind as a bare pointer for
    // the tests. It must not be used once TearDown has taken the services out again.
    void BeforeStart() override {
        auto owned = std::make_unique<StartDialogs>();
        dialogs = owned.get();
        CUiApplication::Get()->SetDialogServices(std::move(owned));
    }
    void SetUp() override {
        // A fatal assertion ends just the function it stands in, so a failed base SetUp would
        // otherwise run on into the uses of frame below.
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        view = frame->GetActiveDesignView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->GetModel());
        // Tests compare the whole prompt list, so whatever start-up asked has to be gone before
        // they begin.
        rec.prompts.clear();
        // A small tree: two files, a subfolder with one, a dot folder.
        for (const char* f : {"src/a.txt", "src/b.txt", "src/sub/c.txt", "src/.svn/d.txt", "other/e.txt"}) {
            // The parent folder is made before its file. Each file holds its own relative path as
            // text.
            std::filesystem::create_directories(std::filesystem::path(dir.hostPath(f)).parent_path());
            ASSERT_TRUE(WriteHostFile(dir.hostPath(f), f));
        }
    }
    void TearDown() override {
        CloseSession();
        CUiApplication::Get()->SetDialogServices(nullptr);
        UiTest::TearDown();
    }
    // Asks the frame anew at each call. Use it after a project was opened or created, when the
    // pointer kept in view may no longer be the active one.
    CDesignView* ActiveView() { return frame->GetActiveDesignView(); }
    // Gives the file names in row order; null stands for the fixture's own view. Tests where order
    // is part of the result compare this, the others SortedNames.
    std::vector<std::string> Names(CDesignView* v = nullptr) {
        std::vector<std::string> out;
        for (const auto& row : (v ? v : view)->GetModel()->Rows()) out.push_back(row.entry->FileName);
        return out;
    }
    std::vector<std::string> SortedNames(CDesignView* v = nullptr) {
        auto n = Names(v);
        std::sort(n.begin(), n.end());
        return n;
    }
    // Selects through the list control, item by item, as a user would, and not through the model.
    void SelectAllRows(CDesignView* v) {
        wxListCtrl* list = v->GetListCtrl();
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> out;
        for (const auto& p : rec.prompts) out.push_back(p.text);
        return out;
    }

    // Gives the same file in two forms: hostPath for creating it on disk, winPath for what the
    // program stores and shows.
    TempDir dir;
    StartDialogs* dialogs = nullptr;
    CDesignView* view = nullptr;
};

// With QV_SHOT_DIR set, the screen's picture goes to <dir>/<name>.png.
void Shot(wxWindow* window, const char* name) {
    const char* dir = std::getenv("QV_SHOT_DIR");
    // Unset or empty means no picture, so a plain run pays neither for the wait below nor for the
    // extra process.
    if (!dir || !*dir) return;
    window->Show();
    window->Raise();
    window->Refresh();
    window->Update();
    // Twenty rounds of 50 ms give the window at least a second to be drawn, with events handled in
    // between; sleeping alone would leave it unpainted.
    for (int i = 0; i < 20; ++i) {
        PumpUi();
        wxMilliSleep(50);
    }
    std::string out = std::string(dir) + "/" + name + ".png";
    // The argument array takes char* and not const char*, so the words live in strings whose
    // buffers outlast the call.
    std::string prog = "gm", import = "import", opt = "-window", root = "root";
    char* argv[] = {prog.data(), import.data(), opt.data(), root.data(), out.data(), nullptr};
    pid_t pid;
    // Waiting keeps the window on screen until the picture is taken and leaves no zombie process.
    // A tool that is missing or fails does not fail the test, as the picture is an extra.
    if (posix_spawnp(&pid, "gm", nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
}

// Builds the answer of a picker that was confirmed. The single path is the last of the list, so
// {b.txt, a.txt} gives a.txt, and an empty list gives an empty path. Folder pickers, which offer
// no choices, pass -1 as choice.
PickerAnswer Chosen(std::vector<std::string> paths, int choice) {
    PickerAnswer a;
    a.cancelled = false;
    a.paths = std::move(paths);
    a.path = a.paths.empty() ? std::string() : a.paths.back();
    a.choice = choice;
    return a;
}

TEST_F(FileListAddingTest, AddFilesTakesTheChosenFilesTheFolderOrTheTree) {
    struct Case {
        const char* trace;
        // Index into the three choices the dialog offers, checked further down.
        int choice;
        std::vector<std::string> chosen;  // below src
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"selected files", 0, {"b.txt", "a.txt"}, {"a.txt", "b.txt"}},
        {"the folder", 1, {"*.*"}, {"a.txt", "b.txt"}},
        {"the tree, without dot folders", 2, {"*.*"}, {"a.txt", "b.txt", "c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        view->GetModel()->SelectAll();
        // The model's selection is pushed to the list before Delete runs. The check after it
        // matters: rows left from the case before could pass for this one's result.
        view->PushRows();
        view->RunCommand(cmd::Delete);
        ASSERT_EQ(view->GetRowCount(), 0u);
        // Emptied so that the folder read back after the command can only come from this run.
        GetSettingsStore().WriteProfileString("Preferences", "LastFileAddDir", "");
        rec.pickers.clear();
        std::vector<std::string> paths;
        // For the two folder modes this gives src\*.*, a pattern and not a file; the folder part
        // is what counts.
        for (const std::string& n : c.chosen) paths.push_back(dir.winPath("src\\" + n));
        // One answer is queued although the command runs twice below. The second picker finds none
        // and is cancelled, yet its request is still recorded.
        rec.pickerAnswers.push_back(Chosen(paths, c.choice));
        frame->RunCommand(cmd::AddFiles);
        ASSERT_EQ(rec.pickers.size(), 1u);
        const qv::platform::PickerRequest& r = rec.pickers[0];
        EXPECT_EQ(r.kind, qv::platform::PickerKind::Open);
        EXPECT_EQ(r.title, "Add Files to Project");
        EXPECT_EQ(r.initialName, "*.*");
        EXPECT_TRUE(r.multiSelect);
        EXPECT_TRUE(r.mustExist);
        EXPECT_EQ(r.okText, "Add");
        EXPECT_EQ(r.choices, (std::vector<std::string>{"Selected files only", "All files in this folder",
                                                        "All files in this folder and all sub folders"}));
        EXPECT_EQ(r.choiceIndex, 0);
        // Searching backwards from position 0 can match only there, which makes this a test for
        // the beginning of the filter, tabs included.
        EXPECT_EQ(r.filter.rfind("All Files (*.*)|*.*|\t\t\t\t\t\tExecutable Files (.exe;.dll;.ocx)|", 0), 0u)
            << r.filter;
        EXPECT_EQ(SortedNames(), c.names);
        // The file part is dropped and no backslash is left at the end: both src\b.txt and src\*.*
        // are kept as src.
        EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "LastFileAddDir", ""), dir.winPath("src"));
        // The folder chosen is where the next dialog starts.
        frame->RunCommand(cmd::AddFiles);
        ASSERT_EQ(rec.pickers.size(), 2u);
        EXPECT_EQ(rec.pickers[1].initialFolder, dir.winPath("src"));
        EXPECT_EQ(SortedNames(), c.names);  // cancelled: nothing more
    }
    // Adding a file that is listed already changes nothing and says nothing.
    rec.pickerAnswers.push_back(Chosen({dir.winPath("src\\a.txt")}, 0));
    rec.pickers.clear();
    frame->RunCommand(cmd::AddFiles);
    // The last case left all three rows in the list, so the a.txt chosen here is a duplicate.
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // This silence belongs to the dialog. A listed file that is dropped does bring a prompt, as
    // DroppedFilesReportWhatTheyCannotAdd checks.
    EXPECT_TRUE(rec.prompts.empty());
    // The first start-up default folder when nothing was kept.
    GetSettingsStore().DeleteProfileKey("Preferences", "LastFileAddDir");
    rec.pickers.clear();
    frame->RunCommand(cmd::AddFiles);
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_EQ(rec.pickers[0].initialFolder, "C:\\Program Files");
}

// The test's pickers with the program's own prompts and warnings: a box
// on the screen, the Output pane.
class RealPromptServices : public qv::platform::RecordingServices {
public:
    // The request is noted before the real box opens, because the call below does not return until
    // the box is closed. The answer is the real one and not a scripted one.
    int Ask(const qv::platform::PromptRequest& request) override {
        prompts.push_back(request);
        return CUiApplication::Get()->GetUiServices().Ask(request);
    }
    // The base call fills the warnings list the test counts; the second call brings the line into
    // the Output pane.
    void Warn(const std::string& text) override {
        RecordingServices::Warn(text);
        CUiApplication::Get()->GetUiServices().Warn(text);
    }
};

// Add Files of a folder that holds names no Windows path can hold (a line
// break, a backslash), a name of 255 bytes and a file whose path reaches
// 260 characters: the other files are added, each left-out file is a line
// of the Output pane, which shows, and one message on the screen, answered
// by a click on its OK, names each with why.
TEST_F(FileListAddingTest, AddFilesNamesTheFilesItLeavesOutInTheWindow) {
    const std::string folder = dir.winPath("src") + "\\";
    // Sized so that folder and name together have exactly 260 characters. With a folder of 30,
    // that is 226 letters and the 4 of the extension: 30 + 230 = 260.
    const std::string tooLong = std::string(260 - folder.size() - 4, 'l') + ".txt";
    const std::string huge = std::string(251, 'h') + ".txt";
    const std::vector<std::string> leftOut = {"line\nbreak.txt", "back\\slash.txt", tooLong, huge};
    for (const std::string& name : leftOut) ASSERT_TRUE(WriteHostFile(dir.hostPath("src/" + name), "x")) << name;
    // The first two names have no Windows form, so they are expected as host paths, the line break
    // written out as the four characters \x0A. The other two are expected in Windows form. The
    // last text stops before its count, which varies with the length of the temporary folder.
    const std::vector<std::string> said = {
        "\"" + dir.hostPath("src/line\\x0Abreak.txt") + "\" is left out of the folder listing",
        "\"" + dir.hostPath("src/back\\slash.txt") + "\" is left out of the folder listing",
        "\"" + folder + tooLong + "\" is left out of the folder listing: its path has 260 characters",
        "\"" + folder + huge + "\" is left out of the folder listing: its path has",
    };
    RealPromptServices services;
    // From here to the end of the test the program talks to services and not to rec, so answers
    // are queued there and results read from there.
    qv::platform::ScopedServices scope(&services);
    frame->GetOutputLog()->Clear();
    // Hidden first, so that finding the pane shown at the end proves that the command opened it.
    if (frame->IsPaneShown(cmd::OutputPane)) frame->TogglePane(cmd::OutputPane);
    services.pickerAnswers.push_back(Chosen({dir.winPath("src\\*.*")}, 1));

    // Both functions are looked up by name at run time. The compiler cannot check the signatures
    // given here, and a failed lookup has to be caught before the first call.
    const auto buttonFor = GtkCall<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
    const auto respond = GtkCall<void (*)(void*, int)>("gtk_dialog_response");
    ASSERT_TRUE(buttonFor && respond);
    ShownDialogHook hook;
    std::string message, pane;
    size_t rowsWhileShown = 0;
    bool clicked = false;
    int ticks = 0;
    // RunCommand does not return while the message is open, so the clicking and the reading happen
    // in this timer, within the modal loop. It acts once.
    FunctionTimer driver([&] {
        if (clicked || !hook.shown) return;
        void* widget = hook.shown->GetHandle();
        // Ticks count only while the box is mapped, so the work starts on the third such tick,
        // when the button has its place on the screen.
        if (!GtkMapped(widget) || ++ticks < 3) return;
        // Set before anything else: Shot handles events while it waits, and the timer could
        // otherwise enter here a second time.
        clicked = true;
        // With a box of another kind the text stays empty and the check of its first words fails.
        if (auto* box = dynamic_cast<wxMessageDialog*>(hook.shown)) message = box->GetMessage().utf8_string();
        pane = frame->GetOutputLog()->GetLogText();
        rowsWhileShown = view->GetRowCount();
        Shot(hook.shown, "files-left-out");
        const wxPoint at = GtkWidgetCentre(buttonFor(widget, kGtkResponseOk));
        wxUIActionSimulator sim;
        sim.MouseMove(at.x, at.y);
        sim.MouseClick();
    });
    driver.Start(50);
    // The way out if the click misses: after 30 seconds the box is answered from code, and the
    // test fails on Fired instead of hanging.
    ModalGuard guard([&] {
        if (hook.shown) respond(hook.shown->GetHandle(), kGtkResponseOk);
    }, 30000);
    frame->RunCommand(cmd::AddFiles);
    driver.Stop();
    EXPECT_FALSE(guard.Fired()) << "the click did not end the message";
    EXPECT_TRUE(clicked);
    EXPECT_EQ(hook.count, 1);
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(rowsWhileShown, 2u);  // the rows show before the message
    EXPECT_TRUE(frame->IsPaneShown(cmd::OutputPane));
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].caption, "Files Left Out");
    EXPECT_EQ(message.rfind("4 files were left out:", 0), 0u) << message;
    // The pane has the whole lines; the message the end of each name (a
    // long path loses its middle there) and why.
    for (const std::string& s : said) {
        SCOPED_TRACE(s);
        // Searches from eight characters before the closing quote, which for the first file is
        // reak.txt" is left out of the folder listing. That much survives when the message
        // shortens a path in its middle.
        EXPECT_NE(message.find(s.substr(s.find("\" is left out") - 8)), std::string::npos) << message;
        EXPECT_NE(pane.find(s), std::string::npos) << pane;
    }
    // Each file has a warning of its own, while the prompts above number just one for all four.
    EXPECT_EQ(services.warnings.size(), 4u);
}

TEST_F(FileListAddingTest, AddReferenceTakesTheFolderPicked) {
    rec.pickerAnswers.push_back(Chosen({dir.winPath("src")}, -1));
    frame->RunCommand(cmd::AddReference);
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_EQ(rec.pickers[0].kind, qv::platform::PickerKind::Folder);
    EXPECT_EQ(rec.pickers[0].title, "Select Folder");
    ASSERT_EQ(view->GetRowCount(), 1u);
    const CSetupFileData& e = *view->GetModel()->GetEntry(0);
    // A folder reference is one row: the name is *.*, the folder itself stands in Source, and
    // FldRef tells it from a file.
    EXPECT_EQ(e.FldRef, 1);
    EXPECT_EQ(e.FileName, "*.*");
    EXPECT_EQ(e.Source, dir.winPath("src"));
    EXPECT_EQ(e.RTSource, "Archive");
    EXPECT_TRUE(Doc().IsModified());
    // Cancelled: nothing is added.
    frame->RunCommand(cmd::AddReference);
    // No second answer was queued, so this picker was cancelled.
    EXPECT_EQ(view->GetRowCount(), 1u);
}

TEST_F(FileListAddingTest, DroppedFoldersAskOnceWhenToldNotToAskAgain) {
    // In these tests 2 asks about each folder, 1 adds its contents and 0 adds it as a reference.
    // An answer given with the box ticked turns 2 into one of the others.
    Doc().Preferences.DropFolderMode = 2;
    std::vector<std::string> asked;
    // Takes the place of the dialog. The answer holds the button and whether to stop asking: No
    // with true must lead to mode 1.
    view->m_dropAssistant = [&](const std::string& text) {
        asked.push_back(text);
        return CDesignViewModel::DropAnswer{qv::platform::kIdNo, true};
    };
    // Dropped from the desktop on the list, in host form.
    auto* target = dynamic_cast<wxFileDropTarget*>(view->GetListCtrl()->GetDropTarget());
    ASSERT_TRUE(target);
    wxArrayString names;
    names.Add(wxString::FromUTF8(dir.hostPath("src")));
    // Calls the handler wxWidgets would call after a real drop, so the conversion from host to
    // Windows form is part of the test.
    EXPECT_TRUE(target->OnDropFiles(0, 0, names));
    PumpUi();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Would you like to add this folder as a folder reference?\r\n\r\n" + dir.winPath("src") + "\\");
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{
                                 "You can always change this option at any time from Preferences (Edit > Preferences)"}));
    EXPECT_EQ(Doc().Preferences.DropFolderMode, 1);
    // The folder is taken with its subfolder, but d.txt under .svn stays out.
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // The next folder: no question, its contents.
    view->DropFiles({dir.winPath("other")});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "e.txt"}));

    // Cancel ends the drop: what came before it stays.
    Doc().Preferences.DropFolderMode = 2;
    view->m_dropAssistant = [&](const std::string&) {
        // The true here must have no effect: a cancelled question leaves the mode at 2.
        return CDesignViewModel::DropAnswer{qv::platform::kIdCancel, true};
    };
    rec.prompts.clear();
    ASSERT_TRUE(WriteHostFile(dir.hostPath("f.txt"), "f"));
    view->DropFiles({dir.winPath("f.txt"), dir.winPath("src"), dir.winPath("other\\e.txt")});
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "e.txt", "f.txt"}));
    EXPECT_EQ(Doc().Preferences.DropFolderMode, 2);
    // This also proves that other\e.txt was never tried. It is listed already, so trying it would
    // have brought a failure prompt.
    EXPECT_TRUE(rec.prompts.empty());
}

TEST_F(FileListAddingTest, TheAssistantAsksAboutEachFolderUntilToldNotTo) {
    Doc().Preferences.DropFolderMode = 2;
    // Yes with the box ticked: a reference, and no more questions.
    std::string shown;
    wxTEST_DIALOG(view->DropFiles({dir.winPath("src")}), ExpectModalRun<CTipDialog>([&](CTipDialog* dlg) {
                      shown = dlg->GetTextControl()->GetLabel().utf8_string();
                      EXPECT_EQ(dlg->GetTitle(), "Drag and Drop Assistant");
                      Shot(dlg, "drag-and-drop-assistant");
                      // The handler runs in place of the modal loop, so it sets what the button
                      // and the box would have set. Yes travels in m_nResult; the value returned
                      // merely closes the dialog without cancelling it.
                      dlg->m_nResult = qv::platform::kIdYes;
                      dlg->m_bDontAskAgain = 1;
                      return wxID_OK;
                  }));
    // The dialog shows plain line feeds, where the text handed to the assistant has \r\n.
    EXPECT_EQ(shown, "Would you like to add this folder as a folder reference?\n\n" + dir.winPath("src") + "\\");
    ASSERT_EQ(view->GetRowCount(), 1u);
    EXPECT_EQ(view->GetModel()->GetEntry(0)->FldRef, 1);
    EXPECT_EQ(Doc().Preferences.DropFolderMode, 0);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Notice");
    view->DropFiles({dir.winPath("other")});  // no dialog expected
    EXPECT_EQ(view->GetRowCount(), 2u);
    // Escape or the close box is Cancel, whatever the box says.
    Doc().Preferences.DropFolderMode = 2;
    wxTEST_DIALOG(view->DropFiles({dir.winPath("src\\sub")}), ExpectModalRun<CTipDialog>([&](CTipDialog* dlg) {
                      dlg->m_bDontAskAgain = 1;
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(view->GetRowCount(), 2u);
    // The tick set in the handler is not kept, because the dialog was cancelled.
    EXPECT_EQ(Doc().Preferences.DropFolderMode, 2);
}

TEST_F(FileListAddingTest, DroppedFilesReportWhatTheyCannotAdd) {
    // A path longer than the dropped paths taken is reported whole and
    // skipped; it is never cut into another name.
    std::string longHost = dir.hostPath("long");
    while (qv::platform::HostToWinPath(longHost + "/x.txt").size() <= 259) longHost += "/abcdefghij";
    // A round of the loop adds 11 characters and the last one starts from at most 259, so the
    // finished path has 260 to 270.
    longHost += "/x.txt";
    std::filesystem::create_directories(std::filesystem::path(longHost).parent_path());
    ASSERT_TRUE(WriteHostFile(longHost, "x"));
    const std::string longPath = qv::platform::HostToWinPath(longHost);
    // The path cut short names a file of its own.
    std::string cutHost;
    ASSERT_TRUE(qv::platform::WinToHostPath(longPath.substr(0, 259), cutHost));
    std::filesystem::create_directories(std::filesystem::path(cutHost).parent_path());
    // The cut can fall on a folder. At 265 characters it removes the six of \x.txt and leaves the
    // folder just made, where no file can be written. In the other cases a file is put there,
    // which would turn up as a row if the path were ever cut.
    if (!qv::platform::IsDirectory(longPath.substr(0, 259))) {
        ASSERT_TRUE(WriteHostFile(cutHost, "other"));
    }

    // Of the four, just the first can be added. The others fail as too long, listed already and
    // missing, and a failure does not stop the files after it.
    view->DropFiles({dir.winPath("src\\a.txt"), longPath, dir.winPath("src\\a.txt"), dir.winPath("gone.txt")});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Failed to add file to list: " + longPath,
                                                       "Failed to add file to list: " + dir.winPath("src\\a.txt"),
                                                       "Failed to add file to list: " + dir.winPath("gone.txt")}));
    for (const auto& p : rec.prompts) EXPECT_EQ(p.caption, "Add File Failed");
}

// A dropped file whose name holds a backslash would be another file in
// Windows form (src\back\slash.txt): it is left out, and the one message
// after the drop names it; the other dropped file is added.
TEST_F(FileListAddingTest, ADroppedFileNoWindowsPathNamesIsLeftOutAndTold) {
    ASSERT_TRUE(WriteHostFile(dir.hostPath("src/back\\slash.txt"), "the dropped file"));
    std::filesystem::create_directories(dir.hostPath("src/back"));
    ASSERT_TRUE(WriteHostFile(dir.hostPath("src/back/slash.txt"), "another file"));
    // Takes host paths, unlike DropFiles: the backslash in the name must arrive before any
    // conversion could read it as a separator.
    view->DropHostPaths({dir.hostPath("src/back\\slash.txt"), dir.hostPath("src/a.txt")});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt"}));
    const std::string said =
        "\"" + dir.hostPath("src/back\\slash.txt") +
        "\" is left out of the files chosen: a Windows path cannot hold its name";
    EXPECT_EQ(rec.warnings, (std::vector<std::string>{said}));
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Files Left Out");
    // One file takes the singular, and the message repeats the warning word for word.
    EXPECT_EQ(rec.prompts[0].text, "1 file was left out:\r\n\r\n" + said);
}

TEST_F(FileListAddingTest, ADroppedProjectIsOpenedAloneAndAddedWithOthers) {
    const std::string project = dir.winPath("p.qv2");
    // Saved while the list is empty, which is how the opened project is told from the current one
    // at the end.
    ASSERT_TRUE(Doc().OnSaveDocument(project));
    const std::string other = dir.winPath("src\\a.txt");
    // With another file it is a file like any other.
    view->DropFiles({project, other});
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"a.txt", "p.qv2"}));
    // The rows just added changed the document; with the flag cleared, opening the project has no
    // unsaved changes to deal with.
    Doc().SetModifiedFlag(false);
    // Alone, it is opened.
    ActiveView()->DropFiles({project});
    PumpUi();
    EXPECT_EQ(Doc().GetPathName(), project);
    ASSERT_TRUE(ActiveView());
    // No rows, as in the saved file, where the document before it had two.
    EXPECT_EQ(ActiveView()->GetRowCount(), 0u);
}

TEST_F(FileListAddingTest, CopyCutAndPasteBetweenVersions) {
    CMainTabbedView* tabs = frame->GetTabbedView();
    ASSERT_GE(tabs->GetTabCount(), 2);
    CDesignView* first = tabs->GetDesignView(0);
    CDesignView* second = tabs->GetDesignView(1);
    first->DropFiles({dir.winPath("src\\a.txt")});
    rec.pickerAnswers.push_back(Chosen({dir.winPath("src")}, -1));
    first->RunCommand(cmd::AddReference);
    ASSERT_EQ(first->GetRowCount(), 2u);

    // Nothing selected: Copy and Cut are off, and copying leaves the
    // clipboard as it was.
    ASSERT_TRUE(CopyTextToClipboard(GetWxClipboard(), "plain words", true));
    for (long i = 0; i < first->GetListCtrl()->GetItemCount(); ++i)
        first->GetListCtrl()->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    EXPECT_FALSE(first->IsCommandEnabled(cmd::Copy));
    EXPECT_FALSE(first->IsCommandEnabled(cmd::Cut));
    // Foreign text pastes nothing.
    EXPECT_FALSE(second->IsCommandEnabled(cmd::Paste));
    // Goes past the disabled command straight to the model, which has to refuse foreign text by
    // itself.
    second->GetModel()->OnPaste(GetWxClipboard());
    EXPECT_EQ(second->GetRowCount(), 0u);

    SelectAllRows(first);
    ASSERT_TRUE(first->IsCommandEnabled(cmd::Copy));
    first->RunCommand(cmd::Copy);
    const std::string text = GetClipboardText(GetWxClipboard());
    EXPECT_NE(text.find("<KLN7_CB_FILES>"), std::string::npos) << text;

    // Into the other version: both, the reference still one.
    ASSERT_TRUE(second->IsCommandEnabled(cmd::Paste));
    second->RunCommand(cmd::Paste);
    ASSERT_EQ(Names(second), (std::vector<std::string>{"a.txt", "*.*"}));
    EXPECT_EQ(second->GetModel()->GetEntry(1)->FldRef, 1);
    // Again into the same version: the copies are numbered.
    second->RunCommand(cmd::Paste);
    // The number follows the whole name, extension included, so a.txt becomes a.txt[1]. References
    // are numbered in the same way.
    EXPECT_EQ(Names(second), (std::vector<std::string>{"a.txt", "*.*", "a.txt[1]", "*.*[1]"}));
    EXPECT_EQ(second->GetModel()->GetEntry(2)->FullName, dir.winPath("src\\a.txt[1]"));

    // Cut, then Paste in the same view: the entries come back under their
    // own names.
    SelectAllRows(first);
    first->RunCommand(cmd::Cut);
    EXPECT_EQ(first->GetRowCount(), 0u);
    EXPECT_TRUE(Doc().IsModified());
    // The cut emptied this list, so no name clashes and no number is added.
    first->RunCommand(cmd::Paste);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"a.txt", "*.*"}));
    // During a build all three are off.
    Doc().IsBuilding.store(1);
    // Rows are selected and the clipboard still holds entries, so the build alone can be what
    // turns the commands off.
    SelectAllRows(first);
    for (int32_t id : {cmd::Copy, cmd::Cut, cmd::Paste}) EXPECT_FALSE(first->IsCommandEnabled(id)) << id;
    Doc().IsBuilding.store(0);
}

// ---- The first start-up.

TEST_F(FileListAddingTest, StartupFollowsStartupOption) {
    const std::string last = dir.winPath("last.qv2");
    ASSERT_TRUE(Doc().OnSaveDocument(last));
    const std::string& lastName = last;
    struct Case {
        const char* trace;
        int32_t option;
        bool rows, path, lastExists, commandLine;
        int choice;
        bool dialog;
        const char* dialogLast;  // the last project the dialog offers: "last" or ""
        bool opened;             // the last project is open afterwards
        bool wizard;
    };
    const Case cases[] = {
        {"0: the dialog offers the last project", 0, false, false, true, false, -1, true, "last", false, false},
        {"0: no last project", 0, false, false, false, false, -1, true, "", false, false},
        {"0: the wizard chosen", 0, false, false, true, false, 0, true, "last", false, true},
        {"0: the last project chosen", 0, false, false, true, false, 2, true, "last", true, false},
        {"0: a project with files", 0, true, false, true, false, 2, false, "", false, false},
        {"0: a project with a path", 0, false, true, true, false, 2, false, "", false, false},
        {"1: the last project opens", 1, false, false, true, false, -1, false, "", true, false},
        {"1: not after a named project", 1, false, false, true, true, -1, false, "", false, false},
        {"1: not over files", 1, true, false, true, false, -1, false, "", false, false},
        {"2: nothing", 2, false, false, true, false, -1, false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // The case before may have opened a project or added rows. A new project clears that, and
        // the view is fetched again after it.
        frame->NewProject(false);
        PumpUi();
        CDesignView* v = ActiveView();
        ASSERT_TRUE(v);
        if (c.rows) v->DropFiles({dir.winPath("src\\a.txt")});
        if (c.path) Doc().SetPathName(dir.winPath("named.qv2"));
        Doc().SetModifiedFlag(false);
        GetSettingsStore().WriteProfileString("Recent File List", "File1",
                                              c.lastExists ? lastName : dir.winPath("gone.qv2"));
        if (!c.lastExists && c.option == 0) GetSettingsStore().WriteProfileString("Recent File List", "File1", "");
        Doc().Preferences.StartupOption = c.option;
        // The update check reloads the preferences from their file.
        ASSERT_NE(Doc().Preferences.Save(), 0);
        Doc().Preferences.AutoSaveEnabled = 1;
        dialogs->shown.clear();
        dialogs->choice = c.choice;
        int wizards = 0;
        // The hook refers to a counter that ends with this round, so it is replaced in the next
        // one and removed after the loop.
        frame->Hooks().runProjectWizard = [&] { ++wizards; };
        // Stopped first, so that a running timer afterwards shows that OnStartup started it.
        frame->SetAutoSaveTimer(0);
        // Start-up work is done once per flag: OnStartup sets it back to 0, and the repeated call
        // at the end of the round finds nothing to do.
        Doc().FirstStartPending = 1;
        v->OnStartup(c.commandLine);
        PumpUi();
        EXPECT_EQ(Doc().FirstStartPending, 0);
        EXPECT_TRUE(frame->GetAutoSaveTimer().IsRunning());
        EXPECT_EQ(dialogs->shown.size(), c.dialog ? 1u : 0u);
        if (c.dialog && !dialogs->shown.empty()) {
            EXPECT_EQ(dialogs->shown[0].lastProject, std::string(c.dialogLast) == "last" ? lastName : "");
            EXPECT_EQ(dialogs->shown[0].pictures, Doc().Paths.ProgramFolder + "\\Data\\intro.izp");
        }
        EXPECT_EQ(Doc().GetPathName() == lastName, c.opened);
        EXPECT_EQ(wizards, c.wizard ? 1 : 0);
        // A second message does nothing.
        dialogs->shown.clear();
        // Opening a project may have replaced v, so the active view is asked for again.
        if (ActiveView()) ActiveView()->OnStartup(false);
        EXPECT_TRUE(dialogs->shown.empty());
    }
    frame->Hooks().runProjectWizard = nullptr;
}

TEST_F(FileListAddingTest, StartupRunsTheUpdateCheckOnce) {
    Doc().Preferences.UpdateEnabled = 1;
    Doc().Preferences.Frequency = 0;
    // This setting is what the /QUIET argument below answers to.
    Doc().Preferences.HideInterface = 1;
    Doc().Preferences.JulianLastUpdateDate = 2451545;
    // Keeps start-up from showing a dialog or opening a project, which leaves the update check to
    // be seen alone.
    Doc().Preferences.StartupOption = 2;
    ASSERT_NE(Doc().Preferences.Save(), 0);
    std::vector<std::pair<std::string, std::string>> launched;
    // Collects program and arguments, so no updater is started.
    view->m_launchUpdater = [&](const std::string& p, const std::string& a) { launched.emplace_back(p, a); };
    Doc().FirstStartPending = 1;
    view->OnStartup(false);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].second, "/QUIET");
    // Compares the last ten characters, the length of Update.exe, as the folder before it may
    // vary. The size test keeps the subtraction from wrapping round on a short string.
    EXPECT_EQ(launched[0].first.size() > 10 ? launched[0].first.substr(launched[0].first.size() - 10) : "",
              "Update.exe");
    // The check must move the stored date forward from the value set above.
    EXPECT_GT(Doc().Preferences.JulianLastUpdateDate, 2451545u);
    view->OnStartup(false);
    EXPECT_EQ(launched.size(), 1u);
    // Disabled autosave leaves the timer off.
    frame->SetAutoSaveTimer(0);
    Doc().Preferences.AutoSaveEnabled = 0;
    // Saved as well as set, since a reload during start-up would bring the old value back.
    ASSERT_NE(Doc().Preferences.Save(), 0);
    // Without the flag OnStartup would do nothing, and the timer would be off for the wrong
    // reason.
    Doc().FirstStartPending = 1;
    view->OnStartup(false);
    EXPECT_FALSE(frame->GetAutoSaveTimer().IsRunning());
}

}  // namespace
