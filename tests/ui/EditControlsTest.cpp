// The edits: the context menu and its inserts, the auto-complete popup, and
// spell checking through the checking dialog.
#include "tests/ui/UiTestSupport.h"

#include "controls/EditMenuModel.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/SpellCheckDialog.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiEvents.h"
#include "core/SettingsStore.h"
#include "platform/Services.h"
#include "document/DesignDoc.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv::platform;
using namespace qvtest;

namespace {

// Preferences in memory, with a tiny dictionary in a temporary folder.
struct MemoryStore : ISpellSettingsStore {
    // Holds what Save last received and is what Load hands out, so settings one edit stores reach
    // the next edit given the same store.
    SpellSettings saved;
    std::string program, user;
    void Load(SpellSettings& s) override { s = saved; }
    void Save(const SpellSettings& s) override { saved = s; }
    std::string ProgramFolder() override { return program; }
    std::string UserDataFolder() override { return user; }
};

// Records what the inserts ask and answers from a list.
struct RecordingDialogs : CStandInDialogServices {
    // One entry per call in call order, added even when the answer is a cancel, so a test can tell
    // a cancelled dialog from one that was never opened.
    std::vector<std::string> asked;
    // What each Insert Value was given: its title and the values offered.
    std::vector<std::string> titles;
    // Entry i belongs to titles[i], as both grow in the same call.
    std::vector<std::vector<std::string>> offered;
    std::string value = "%AppFolder%", reference = "%TempLaunchFolder%\\it's.txt";
    // When false, both dialogs act as cancelled: they return false and leave the caller's string
    // as it was.
    bool ok = true;
    bool InsertValue(wxWindow*, const std::string& title, const std::vector<std::string>& values,
                     std::string& v) override {
        asked.push_back("value");
        titles.push_back(title);
        offered.push_back(values);
        if (ok) v = value;
        return ok;
    }
    bool InsertFileReference(wxWindow*, std::string& r) override {
        asked.push_back("reference");
        if (ok) r = reference;
        return ok;
    }
};

// One menu item as read back from a wxMenu: its label (with mnemonic and
// accelerator), whether enabled; a separator is "-", a popup's items follow
// it indented by ">".
std::vector<std::string> ReadMenu(const wxMenu& menu, const std::string& indent = "") {
    // Walks the menu depth first, so a popup's entries come directly after its own label:
    // "Insert", then ">Variable...". A popup inside that one would be marked ">>".
    std::vector<std::string> out;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            out.push_back(indent + "-");
        } else {
            out.push_back(indent + item->GetItemLabel().utf8_string() + (item->IsEnabled() ? "" : " (grey)"));
            if (item->GetSubMenu()) {
                auto sub = ReadMenu(*item->GetSubMenu(), indent + ">");
                out.insert(out.end(), sub.begin(), sub.end());
            }
        }
    }
    return out;
}

// The edit as a test sees it: the menu it would show is read, not shown.
class CTestMenuEdit : public CContextMenuEdit {
public:
    std::vector<std::string> shown;
    // Counts the menus that would have opened. Tests wait on it, since the right click arrives
    // through the event loop and not as a direct call.
    int tracked = 0;

protected:
    // Stands in for the real popup, which would hold the test until someone closed the menu. The
    // menu is read here, while it still exists.
    void TrackPopup(wxMenu& menu, const wxPoint&) override {
        ++tracked;
        shown = ReadMenu(menu);
    }
};

// Gives each test a dialog with two text controls, a small spelling dictionary on disk, and
// recorders for dialogs, pickers and prompts. A test calls MakeEdit to attach the edit to text,
// then ShowAndFocus when it needs real keys, and reads the control and the recorders afterwards.
class EditFixture : public UiTest {
protected:
    void SetUp() override {
        ScopedSettings();
        dlg = new wxDialog(nullptr, wxID_ANY, "Edits", wxPoint(100, 100), wxSize(420, 300));
        panel = new wxPanel(dlg);
        // The id 1523 comes back as the second number of each auto-complete note, so expected
        // notes are spelled with it.
        text = new wxTextCtrl(panel, 1523, "", wxPoint(10, 10), wxSize(300, -1));
        // A second place for the focus, so a test can show that the edit gained it.
        other = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 200), wxSize(300, -1));
        // Each note is stored as the notification code and then the control's id. The message goes
        // to the panel because it is the parent of the edits.
        BindWindowMessage(panel, kMsgAutoComplete, [this](CWindowMessageEvent& e) {
            notes.emplace_back(static_cast<int>(e.GetWParam()), static_cast<int>(e.GetLParam()));
        });
        WriteHostFile(dir.hostPath("a.aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
        // The first line is the number of words that follow. "kat", "matt" and "big" are left out,
        // and the spelling tests rely on their being unknown.
        WriteHostFile(dir.hostPath("a.dic"), "6\nthe\ncat\nsat\non\nmat\nmeadow\n");
        // The .lex file ties the two files together by their paths, and its own path is what ends
        // up in the saved settings.
        WriteHostFile(dir.hostPath("prog/Data/SpellUS.lex"), "aff=" + dir.winPath("a.aff") + "\ndic=" +
                                                                  dir.winPath("a.dic") + "\n");
        WriteHostFile(dir.hostPath("prog/Data/Custom.dic"), "");
        // Written for the sake of its folder, which the store names as the user's data folder.
        WriteHostFile(dir.hostPath("user/.keep"), "");
        store.program = dir.winPath("prog");
        store.user = dir.winPath("user");
        auto owned = std::make_unique<RecordingDialogs>();
        // The application owns the object; this plain pointer is for reading the records, and no
        // longer points to anything once TearDown resets the services.
        dialogs = owned.get();
        CUiApplication::Get()->SetDialogServices(std::move(owned));
    }
    void TearDown() override {
        // The edit goes first, while the text control it is attached to, and the store it saves
        // to, still exist.
        edit.reset();
        if (dlg) dlg->Destroy();
        CUiApplication::Get()->SetDialogServices(nullptr);
        // The pointer leaves for a corner, so no later window opens under it
        // (without a window manager the keyboard follows the pointer).
        wxUIActionSimulator sim;
        sim.MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
        UiTest::TearDown();
    }
    // Makes the settings folder exist below the temporary directory that XDG_CONFIG_HOME names for
    // the test, so the user's own settings are not involved.
    void ScopedSettings() { WriteHostFile(dir.hostPath("config/Zendrow/Quorvane/3.0/.keep"), ""); }

    // Shows the dialog and puts the keyboard into the edit with a real click.
    void ShowAndFocus(wxWindow* target) {
        dlg->Show();
        // A failed assertion in this helper leaves the helper alone; the test goes on and then
        // fails at its own next wait.
        ASSERT_TRUE(WaitFor([&] { return target->IsShownOnScreen(); }));
        PumpUi();
        wxUIActionSimulator sim;
        const wxRect r = target->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        sim.MouseClick();
        ASSERT_TRUE(WaitFor([&] {
            wxWindow* f = wxWindow::FindFocus();
            // A combo box may hand the focus to an inner text window, so focus on a direct child
            // counts as well.
            return f == target || (f && f->GetParent() == target);
        }));
        // Keys sent while the click's button is still down could get mixed up with it, so the
        // release is awaited first.
        ASSERT_TRUE(WaitFor([] { return !wxGetMouseState().LeftIsDown(); }));
        PumpUi();
    }
    void Keys(const char* typed) {
        wxUIActionSimulator sim;
        sim.Text(typed);
        PumpUi();
    }
    void Key(int code, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        PumpUi();
    }

    // Makes a new edit in place of the last one, so references from an earlier call are dead
    // afterwards. The assignment destroys the old edit before the new one attaches to the same
    // control. The flag and the store are set ahead of Attach, so they are in place when it runs.
    CTestMenuEdit& MakeEdit(bool spell = false) {
        edit = std::make_unique<CTestMenuEdit>();
        edit->m_bSpellChecking = spell ? 1 : 0;
        edit->SetSpellSettingsStore(&store);
        edit->Attach(text);
        return *edit;
    }

    TempDir dir;
    // Needs dir to be built already, so it has to stay below it in the class.
    ScopedEnv config{"XDG_CONFIG_HOME", dir.hostPath("config").c_str()};
    RecordingServices rec;
    // Refers to rec, which must be declared before it and so outlives it.
    ScopedServices scope{&rec};
    MemoryStore store;
    RecordingDialogs* dialogs = nullptr;
    wxDialog* dlg = nullptr;
    wxPanel* panel = nullptr;
    wxTextCtrl* text = nullptr;
    wxTextCtrl* other = nullptr;
    std::unique_ptr<CTestMenuEdit> edit;
    std::vector<std::pair<int, int>> notes;
};

// The lines ReadMenu gives for the popup with all four inserts switched on; tests with fewer
// inserts spell out their own list.
const std::vector<std::string> kInsertPopup = {
    "Insert", ">Variable...\tCtrl+B", ">File Path...\tCtrl+F", ">Folder Path...\tCtrl+D",
    ">File Reference...\tCtrl+R",
};

// Takes the first list by value, so the shared lists it is called with are not changed.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(EditFixture, ARightClickBuildsTheMenuWithItsStates) {
    CTestMenuEdit& e = MakeEdit(true);
    ASSERT_EQ(e.m_bSpellChecking, 1);
    {
        // The locker closes the clipboard at the end of this block, before the menu looks at it.
        // The text put there is what enables Paste in an otherwise empty edit.
        wxClipboardLocker lock;
        wxTheClipboard->SetData(new wxTextDataObject("pasted"));
    }
    // The focus starts in the other control, so finding it in text at the end proves that the
    // right click moved it.
    ShowAndFocus(other);
    wxUIActionSimulator sim;
    const wxRect r = text->GetScreenRect();
    sim.MouseMove(r.x + 20, r.y + r.height / 2);
    PumpUi();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return e.tracked == 1; }));
    // An empty edit: nothing to select, cut, copy or delete.
    const std::vector<std::string> head = {
        "&Undo (grey)", "-", "Cu&t (grey)", "&Copy (grey)", "&Paste", "&Delete (grey)", "-", "Select &All (grey)", "-",
    };
    EXPECT_EQ(e.shown, Join(Join(head, kInsertPopup), {"Check &Spelling..."}));
    EXPECT_EQ(wxWindow::FindFocus(), text);  // the click focused it
}

TEST_F(EditFixture, MenuStatesFollowTheEditAndTheFlags) {
    text->ChangeValue("hello world");
    // The inserts are switched one by one: with just the reference on, the popup has one line, and
    // with none on, the popup and its separator both go. "hello world" has 11 characters, so a
    // selection from 0 to 11 is the whole text and greys Select All.
    struct Case {
        const char* name;
        bool readOnly;
        long from, to;
        int32_t variable, filePath, folderPath, reference;
        std::vector<std::string> want;
    } cases[] = {
        {"read-only with a selection", true, 0, 5, 1, 1, 1, 1,
         Join({"&Undo (grey)", "-", "Cu&t (grey)", "&Copy", "&Paste (grey)", "&Delete (grey)", "-", "Select &All", "-"},
              kInsertPopup)},
        {"all selected, only the reference", false, 0, 11, 0, 0, 0, 1,
         {"&Undo (grey)", "-", "Cu&t", "&Copy", "&Paste (grey)", "&Delete", "-", "Select &All (grey)", "-", "Insert",
          ">File Reference...\tCtrl+R"}},
        {"no inserts", false, 3, 3, 0, 0, 0, 0,
         {"&Undo (grey)", "-", "Cu&t (grey)", "&Copy (grey)", "&Paste (grey)", "&Delete (grey)", "-", "Select &All"}},
    };
    {
        // With the clipboard empty, Paste is grey in the writable cases too.
        wxClipboardLocker lock;
        wxTheClipboard->Clear();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestMenuEdit& e = MakeEdit(false);
        e.m_bVariable = c.variable;
        e.m_bFilePath = c.filePath;
        e.m_bFolderPath = c.folderPath;
        e.m_bFileReference = c.reference;
        text->SetEditable(!c.readOnly);
        text->SetSelection(c.from, c.to);
        EXPECT_EQ(ReadMenu(*e.BuildContextMenu()), c.want);
    }
    text->SetEditable(true);
}

TEST_F(EditFixture, CtrlKeysRunTheInsertsAndReplaceTheSelection) {
    WriteHostFile(dir.hostPath("files/a b.txt"), "x");
    GetSettingsStore().WriteProfileString("Prefs", "LastQXBrowseFolder", "C:\\Start");
    CTestMenuEdit& e = MakeEdit(false);
    text->ChangeValue("[old]");
    ShowAndFocus(text);
    // Answers for the two pickers in the order they open: the file for Ctrl+F, then the folder for
    // Ctrl+D.
    rec.pickerAnswers = {{false, dir.winPath("files\\a b.txt")}, {false, "D:\\Some Folder"}};
    struct Step {
        int key;
        const char* want;
    } steps[] = {
        {'B', "[%AppFolder%]"},
        {'F', ""},  // filled below: the file path
        {'D', "[D:\\Some Folder]"},
        {'R', "[%TempLaunchFolder%\\it's.txt]"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<char>(s.key));
        text->ChangeValue("[old]");
        // Positions 1 to 4 select "old" and leave the brackets out, so brackets that survive show
        // that the insert replaced the selection and nothing else.
        text->SetSelection(1, 4);
        Key(s.key, wxMOD_CONTROL);
        const std::string want = s.key == 'F' ? "[" + dir.winPath("files\\a b.txt") + "]" : s.want;
        EXPECT_TRUE(WaitFor([&] { return text->GetValue().utf8_string() == want; }))
            << text->GetValue().utf8_string();
        EXPECT_TRUE(e.GetUndoRecord().CanUndo());
    }
    // The variable and the file reference are asked through the dialog services, the two paths
    // through the pickers, so each recorder sees two of the four steps.
    EXPECT_EQ(dialogs->asked, (std::vector<std::string>{"value", "reference"}));
    ASSERT_EQ(rec.pickers.size(), 2u);
    EXPECT_EQ(rec.pickers[0].kind, PickerKind::Open);
    EXPECT_EQ(rec.pickers[0].filter, "All Files (*.*)|*.*||");
    EXPECT_EQ(rec.pickers[0].initialName, "*.*");
    EXPECT_EQ(rec.pickers[0].initialFolder, "C:\\Start");
    EXPECT_TRUE(rec.pickers[0].mustExist);
    EXPECT_EQ(rec.pickers[1].kind, PickerKind::Folder);
    EXPECT_EQ(rec.pickers[1].title, "Select Folder");
    // The file's folder is remembered; the folder pick leaves it.
    EXPECT_EQ(rec.pickers[1].initialFolder, dir.winPath("files"));
    EXPECT_EQ(GetSettingsStore().GetProfileString("Prefs", "LastQXBrowseFolder", ""), dir.winPath("files"));

    // Undo puts back the text before the last insert; cancelled inserts
    // and a switched-off shortcut change nothing.
    e.RunCommand(kEditUndo);
    EXPECT_EQ(text->GetValue(), "[old]");
    // Three ways to insert nothing: Ctrl+B opens a dialog that is cancelled, Ctrl+F is stopped by
    // its cleared flag, and Ctrl+D opens a third picker that yields no folder.
    dialogs->ok = false;
    e.m_bFilePath = 0;
    text->SetSelection(1, 4);
    Key('B', wxMOD_CONTROL);
    Key('F', wxMOD_CONTROL);
    Key('D', wxMOD_CONTROL);
    EXPECT_EQ(text->GetValue(), "[old]");
    EXPECT_EQ(rec.pickers.size(), 3u);  // only the folder was asked
}

TEST_F(EditFixture, InsertVariableOffersTheDocumentsNamesFilledOnce) {
    CTestMenuEdit& e = MakeEdit(false);
    text->ChangeValue("[old]");
    text->SetSelection(1, 4);
    // No document: nothing to offer, and the next use asks again.
    e.RunCommand(kEditInsertVariable);
    ASSERT_EQ(dialogs->offered.size(), 1u);
    EXPECT_TRUE(dialogs->offered[0].empty());
    EXPECT_EQ(dialogs->titles[0], "Insert Variable");
    EXPECT_EQ(text->GetValue(), "[%AppFolder%]");

    doctest::DocumentFolders folders(true);
    // Nothing passes the document to the edit; that one exists is enough for its names to be
    // offered. The edit's earlier empty answer was not kept, or the names would be missing here.
    CDesignDoc doc;
    doc.SessionVars.Set("%Widget%", "1", 1);
    std::vector<std::string> names;
    doc.GetAllVariableNames(names);
    ASSERT_GE(names.size(), 3u);
    ASSERT_NE(std::find(names.begin(), names.end(), "%Widget%"), names.end());
    e.RunCommand(kEditInsertVariable);
    ASSERT_EQ(dialogs->offered.size(), 2u);
    EXPECT_EQ(dialogs->offered[1], names);
    EXPECT_EQ(e.GetVariableNames(), names);

    // A variable added later reaches a new edit, not the one that used its
    // list already; a cancelled dialog keeps the list too.
    doc.SessionVars.Set("%Added%", "1", 1);
    // The list is handed to the dialog before it is cancelled, so the kept names can be checked
    // without touching the text.
    dialogs->ok = false;
    e.RunCommand(kEditInsertVariable);
    ASSERT_EQ(dialogs->offered.size(), 3u);
    EXPECT_EQ(dialogs->offered[2], names);
    // This destroys the first edit. The new one has no kept list and therefore asks the document,
    // which now has exactly one name more.
    CTestMenuEdit& fresh = MakeEdit(false);
    fresh.RunCommand(kEditInsertVariable);
    ASSERT_EQ(dialogs->offered.size(), 4u);
    const std::vector<std::string>& now = dialogs->offered[3];
    EXPECT_EQ(now.size(), names.size() + 1);
    EXPECT_NE(std::find(now.begin(), now.end(), "%Added%"), now.end());

    // An owner's own source wins over the document.
    CTestMenuEdit& own = MakeEdit(false);
    own.SetVariableNameSource([] { return std::vector<std::string>{"%Mine%"}; });
    own.RunCommand(kEditInsertVariable);
    ASSERT_EQ(dialogs->offered.size(), 5u);
    EXPECT_EQ(dialogs->offered[4], std::vector<std::string>{"%Mine%"});
}

TEST_F(EditFixture, TypingShowsTheFilteredPopupAndDownEnterComplete) {
    CTestMenuEdit& e = MakeEdit(false);
    // The list is given unsorted and in mixed case. "ap" matches "apricot" and "Apple" without
    // regard to case, and they are shown in sorted order.
    e.SetCompletionStrings({"Banana", "apricot", "Apple", "cherry"});
    ShowAndFocus(text);
    Keys("ap");
    ASSERT_TRUE(WaitFor([&] { return e.IsPopupShown(); }));
    EXPECT_EQ(e.GetModel().Shown(), (std::vector<std::string>{"Apple", "apricot"}));
    CAutoCompletePopup* popup = e.GetPopup();
    // GetBottom is the last pixel row inside the control, so one more is directly below it: a
    // control at y 10 and 30 high ends at 39, and the popup starts at 40.
    EXPECT_EQ(popup->GetScreenPosition().y, text->GetScreenRect().GetBottom() + 1);
    EXPECT_FALSE(popup->GetScrollBar()->IsShown());
    // Two typed letters give two change notes, each with the control's id.
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{kAcNotifyChanged, 1523}, {kAcNotifyChanged, 1523}}));
    notes.clear();

    Key(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return text->GetValue() == "Apple"; }));
    // Moving to an entry writes it into the edit, so a change note comes first and the completion
    // note follows.
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{kAcNotifyChanged, 1523}, {kAcNotifyCompleted, 1523}}));
    EXPECT_TRUE(e.IsPopupShown());
    EXPECT_EQ(e.GetModel().Selection(), 0);
    Key(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return text->GetValue() == "apricot"; }));
    Key(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !e.IsPopupShown(); }));
    EXPECT_EQ(text->GetValue(), "apricot");
    // The caret stands behind the seven letters of "apricot", so typing would go on at the end.
    EXPECT_EQ(text->GetInsertionPoint(), 7);
    EXPECT_TRUE(dlg->IsShown());  // Enter went to the popup, not to the dialog
}

TEST_F(EditFixture, MoreThanEightMatchesGiveEightRowsAndAScrollBar) {
    CTestMenuEdit& e = MakeEdit(false);
    std::vector<std::string> many;
    // Gives "item 100" to "item 111", twelve matches of equal length whose text order is also
    // their number order. "other" must be filtered out.
    for (int i = 0; i < 12; ++i) many.push_back("item " + std::to_string(100 + i));
    many.push_back("other");
    e.SetCompletionStrings(many);
    ShowAndFocus(text);
    Keys("it");
    ASSERT_TRUE(WaitFor([&] { return e.IsPopupShown(); }));
    CAutoCompletePopup* popup = e.GetPopup();
    EXPECT_EQ(e.GetModel().Shown().size(), 12u);
    EXPECT_EQ(popup->GetVisibleRows(), 8);
    // Eight rows and 2 pixels more, whatever height a row has with the current font.
    EXPECT_EQ(popup->GetSize().GetHeight(), 8 * popup->GetRowHeight() + 2);
    EXPECT_TRUE(popup->GetScrollBar()->IsShown());
    EXPECT_EQ(popup->GetScrollBar()->GetRange(), 12);
    EXPECT_EQ(popup->GetScrollBar()->GetThumbSize(), 8);
    // End scrolls the list so the last row shows.
    Key(WXK_END);
    EXPECT_TRUE(WaitFor([&] { return text->GetValue() == "item 111"; }));
    // With 12 matches and 8 rows, the last page starts at 12 - 8 = 4, which the scroll bar's thumb
    // has to show as well.
    EXPECT_EQ(e.GetModel().FirstRow(), 4);
    EXPECT_EQ(popup->GetScrollBar()->GetThumbPosition(), 4);
}

TEST_F(EditFixture, MovingTheDialogHidesThePopup) {
    CTestMenuEdit& e = MakeEdit(false);
    e.SetCompletionStrings({"alpha", "alps"});
    ShowAndFocus(text);
    Keys("al");
    ASSERT_TRUE(WaitFor([&] { return e.IsPopupShown(); }));
    // The popup is placed on the screen under the edit, so it would be left behind by a dialog
    // that moves. It closes and the typed text stays.
    dlg->Move(dlg->GetPosition() + wxPoint(40, 30));
    EXPECT_TRUE(WaitFor([&] { return !e.IsPopupShown(); }));
    EXPECT_EQ(text->GetValue(), "al");
}

TEST_F(EditFixture, LosingActivationHidesThePopup) {
    CTestMenuEdit& e = MakeEdit(false);
    e.SetCompletionStrings({"alpha", "alps"});
    ShowAndFocus(text);
    // Hands the activation event straight to a handler, so each source can be tried alone without
    // the window system changing the focus along with it.
    auto send = [](wxEvtHandler* to, wxEventType type, bool active) {
        wxActivateEvent ev(type, active);
        ev.SetEventObject(to);
        to->ProcessEvent(ev);
    };
    struct Case {
        const char* name;
        std::function<void(bool)> activate;
    } cases[] = {
        {"the application", [&](bool on) { send(wxTheApp, wxEVT_ACTIVATE_APP, on); }},
        {"the dialog", [&](bool on) { send(dlg, wxEVT_ACTIVATE, on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ChangeValue sends no text event, so the popup comes back through the two typed letters
        // and not through this reset.
        text->ChangeValue("");
        Keys("al");
        ASSERT_TRUE(WaitFor([&] { return e.IsPopupShown(); }));
        // Gaining activation must leave the popup open; otherwise the test could not tell which of
        // the two events closed it.
        c.activate(true);
        PumpUi();
        EXPECT_TRUE(e.IsPopupShown());
        c.activate(false);
        EXPECT_TRUE(WaitFor([&] { return !e.IsPopupShown(); }));
        // Not through a focus change: the edit keeps the keyboard and its text.
        EXPECT_EQ(wxWindow::FindFocus(), text);
        EXPECT_EQ(text->GetValue(), "al");
    }

    // Another window brought to the front takes the activation for real.
    text->ChangeValue("");
    Keys("al");
    ASSERT_TRUE(WaitFor([&] { return e.IsPopupShown(); }));
    auto* front = new wxFrame(nullptr, wxID_ANY, "Front", wxPoint(600, 500), wxSize(200, 150));
    front->Show();
    front->Raise();
    EXPECT_TRUE(WaitFor([&] { return !e.IsPopupShown(); }));
    front->Destroy();
    PumpUi();
}

TEST_F(EditFixture, AComboOwnerMovesInThePopupOnly) {
    // The combo's own entries differ from the completion strings, so a value such as "zebra" can
    // have come from the popup alone.
    wxComboBox* combo = new wxComboBox(panel, 1524, "", wxPoint(10, 60), wxSize(300, -1));
    combo->Append("zeta");
    combo->Append("zulu");
    // A local edit, so it is destroyed at the end of the test, before TearDown destroys the dialog
    // that holds the combo.
    CContextMenuEdit e;
    e.m_bSpellChecking = 0;
    e.Attach(combo);
    ASSERT_EQ(e.GetKind(), CAutoCompleteEdit::kCombo);
    e.SetCompletionStrings({"zebra", "zero", "zone"});
    ShowAndFocus(combo);
    Keys("ze");
    ASSERT_TRUE(WaitFor([&] { return e.IsPopupShown(); }));
    Key(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return combo->GetValue() == "zebra"; }));
    Key(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return combo->GetValue() == "zero"; }));
    Key(WXK_UP);
    EXPECT_TRUE(WaitFor([&] { return combo->GetValue() == "zebra"; }));
    // The arrow keys moved in the popup; the combo's own list still has nothing selected.
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(e.IsPopupShown());
    // The new string lands behind "zeta" and "zulu" at index 2. The search below starts from -1,
    // ahead of the first entry, and finds "zulu" by its beginning in another case.
    EXPECT_EQ(e.AddComboString("zoo"), 2);
    EXPECT_EQ(e.FindComboString(-1, "ZU"), 1);
}

// Answers one word of the check: types a replacement and presses a button.
class ExpectSpellAnswer : public wxExpectModalBase<CSpellCheckDialog, ExpectSpellAnswer> {
public:
    // With no replacement given, the text the dialog proposes is left alone.
    ExpectSpellAnswer(std::string word, int button, std::string to = {})
        : m_word(std::move(word)), m_button(button), m_to(std::move(to)) {}

protected:
    // Called in place of showing the dialog, and its return value is what the modal call yields.
    // The click goes through the dialog's own handler, so the answer is taken as it would be from
    // a user, and the replacement has to be typed in before that.
    int OnInvoked(CSpellCheckDialog* dlg) const override {
        EXPECT_EQ(dlg->GetWordControl()->GetLabel().utf8_string(), m_word);
        if (!m_to.empty()) dlg->GetChangeToControl()->SetValue(wxString::FromUTF8(m_to));
        wxCommandEvent click(wxEVT_BUTTON, m_button);
        click.SetEventObject(dlg->FindWindow(m_button));
        dlg->FindWindow(m_button)->GetEventHandler()->ProcessEvent(click);
        return m_button;
    }

private:
    std::string m_word;
    int m_button;
    std::string m_to;
};

TEST_F(EditFixture, TheCheckDialogChangesAWordInTheEdit) {
    CTestMenuEdit& e = MakeEdit(true);
    ASSERT_EQ(e.m_bSpellChecking, 1);
    text->ChangeValue("the kat sat on the matt");
    // The answers are used in order, one per unknown word. "big" is unknown too but is not asked
    // about, so the check goes on behind the replacement instead of reading it again.
    wxTEST_DIALOG(e.RunCommand(kEditCheckSpelling),
                  ExpectSpellAnswer("kat", CSpellCheckDialog::IDC_CHANGE, "big cat"),
                  ExpectSpellAnswer("matt", CSpellCheckDialog::IDC_IGNORE));
    EXPECT_EQ(text->GetValue(), "the big cat sat on the matt");
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "The spelling check is complete.");

    // Cancel leaves the text.
    rec.prompts.clear();
    // A new run starts from the beginning and now stops at "big", the first unknown word.
    // Cancelling it brings no completion message.
    wxTEST_DIALOG(e.RunCommand(kEditCheckSpelling), ExpectSpellAnswer("big", wxID_CANCEL));
    EXPECT_EQ(text->GetValue(), "the big cat sat on the matt");
    EXPECT_TRUE(rec.prompts.empty());

    // Closing the edit stores what was open.
    edit.reset();
    EXPECT_EQ(store.saved.Dictionary, std::vector<std::string>{dir.winPath("prog\\Data\\SpellUS.lex")});
}

TEST_F(EditFixture, TheSuggestionsFillTheChangeText) {
    SpellQuery q;
    q.word = "meadw";
    q.suggestions = {"meadow", "mead"};
    q.alwaysSuggest = true;
    // The dialog is never shown; its constructor fills the list and takes the first suggestion as
    // the replacement.
    CSpellCheckDialog d(dlg, q);
    EXPECT_EQ(d.GetSuggestionList()->GetCount(), 2u);
    EXPECT_EQ(d.GetChangeToControl()->GetValue(), "meadow");
    d.GetSuggestionList()->SetSelection(1);
    // Selecting from code sends no event, so the one a user's choice would cause is sent by hand.
    wxCommandEvent pick(wxEVT_LISTBOX, CSpellCheckDialog::IDC_SUGGESTIONS);
    pick.SetInt(1);
    d.GetSuggestionList()->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(d.GetChangeToControl()->GetValue(), "mead");
    // The query still holds both suggestions; the flag alone keeps the list empty.
    q.alwaysSuggest = false;
    CSpellCheckDialog later(dlg, q);
    EXPECT_EQ(later.GetSuggestionList()->GetCount(), 0u);
}

TEST_F(EditFixture, TheTypingEditUnderlinesUnknownWords) {
    auto* rich = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 100), wxSize(300, 80), wxTE_MULTILINE | wxTE_RICH2);
    CSpellCheckEdit spell;
    spell.SetSpellSettingsStore(&store);
    spell.Attach(rich);
    rich->SetValue("the kat sat on the mat");
    EXPECT_TRUE(WaitFor([&] { return spell.GetMarkedRanges().size() == 1; }));
    // The range runs from the word's first character to just past its last: "kat" follows "the "
    // at 4 and ends before 7. Position 5, checked next, lies inside it.
    EXPECT_EQ(spell.GetMarkedRanges()[0], (std::pair<long, long>{4, 7}));
    wxTextAttr style;
    ASSERT_TRUE(rich->GetStyle(5, style));
    EXPECT_TRUE(style.GetFontUnderlined());

    // Without the checker the check says so.
    CSpellCheckEdit missing;
    // A checker built on no library stands for a missing one. The factory is set before Attach, so
    // the edit has it from the start.
    missing.SetSpellLibraryFactory([] { return std::make_unique<CSpellCheckerLibrary>(nullptr); });
    missing.SetSpellSettingsStore(&store);
    auto* plain = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 190), wxSize(300, 80), wxTE_MULTILINE);
    missing.Attach(plain);
    missing.CheckSpelling();
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Spell Checker not Available");
}

TEST_F(EditFixture, ThePlainEditsMenu) {
    CGLX50Edit plain;
    plain.Attach(text);
    {
        wxClipboardLocker lock;
        wxTheClipboard->SetData(new wxTextDataObject("x"));
    }
    // Clear Text stays enabled even for an empty or read-only edit, and Undo stays grey although
    // ChangeValue altered the text. In the second case 2 of 3 characters are selected, so Select
    // All is still offered, while read-only greys Paste despite the text on the clipboard.
    struct {
        const char* value;
        bool readOnly;
        long from, to;
        std::vector<std::string> want;
    } cases[] = {
        {"", false, 0, 0,
         {"Undo (grey)", "-", "Cut (grey)", "Copy (grey)", "Paste", "Delete (grey)", "-", "Select All (grey)",
          "Clear Text"}},
        {"abc", true, 0, 2,
         {"Undo (grey)", "-", "Cut (grey)", "Copy", "Paste (grey)", "Delete (grey)", "-", "Select All", "Clear Text"}},
    };
    for (const auto& c : cases) {
        text->ChangeValue(c.value);
        text->SetEditable(!c.readOnly);
        text->SetSelection(c.from, c.to);
        EXPECT_EQ(ReadMenu(*plain.BuildContextMenu()), c.want) << c.value;
    }
    text->SetEditable(true);
    text->ChangeValue("abc");
    // Clearing goes through the edit's own undo, which is why the next command can bring "abc"
    // back.
    plain.RunCommand(kGlxClearText);
    EXPECT_EQ(text->GetValue(), "");
    plain.RunCommand(kGlxUndo);
    EXPECT_EQ(text->GetValue(), "abc");
}

} // namespace
