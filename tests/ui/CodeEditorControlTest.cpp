// The script editor control on its widget: bytes and byte columns, token
// kinds, real keys through the hot keys, macros, bookmarks, find and
// replace, the settings dialog, the settings file and printing.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/GtkAccess.h"

#include "platform/Services.h"
#include "scripting/CodeEditorPreferences.h"
#include "scripting/ui/CodeEditorSettingsDlg.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "support/TestSupport.h"

#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace qvtest;

namespace {

// Stands in for the host of the editor. Its callbacks append to vectors or counters instead of
// acting, so a test can check the count and the order of the reports as well as their content.
struct RecordingListener : ICodeEditorListener {
    std::vector<int32_t> commands;
    int settingsChanged = 0;
    std::vector<std::string> choices;
    std::vector<uint32_t> charsBefore;
    // OnCharBefore answers true for this one character, and the control then leaves it out of the
    // text. The starting value 0 matches no letter that the tests type, so typing passes unless a
    // test sets it.
    uint32_t dropChar = 0;
    bool OnRegisteredCommand(int32_t id) override {
        commands.push_back(id);
        return true;
    }
    void OnSettingsChanged() override { ++settingsChanged; }
    bool OnCharBefore(uint32_t ch) override {
        charsBefore.push_back(ch);
        return ch == dropChar;
    }
    void OnListChoice(const std::string& text) override { choices.push_back(text); }
    std::vector<uint32_t> charsAfter;
    void OnCharAfter(uint32_t ch) override { charsAfter.push_back(ch); }
    std::vector<int> tipUpdates;
    void OnTipUpdate(int kind) override { tipUpdates.push_back(kind); }
    std::vector<std::string> highlighted;
    std::string OnListHighlight(const CodeEditorListItem& item) override {
        // The text and the image number are joined into one string, so the item {"Alpha", 1} is
        // recorded as "Alpha/1" and a wrong image fails the same comparison as a wrong text.
        highlighted.push_back(item.Text + "/" + std::to_string(item.Image));
        return "tip of " + item.Text;
    }
};

// Saves a picture of the window as the X server shows it, when
// QV_SCREENSHOT_DIR names a folder.
void Screenshot(wxWindow* w, const char* name, bool raise = true) {
    const char* folder = std::getenv("QV_SCREENSHOT_DIR");
    // Without the variable the function returns before it raises or repaints anything, so an
    // ordinary run spends no time here and the window order stays as the test left it.
    if (!folder) return;
    if (raise) w->Raise();  // not over popups
    w->Refresh();
    w->Update();
    // Thirty rounds of 20 ms give the window at least 600 ms to be mapped and painted. The grab
    // below reads the pixels of the root window, so it sees only what has reached the screen by
    // then.
    for (int i = 0; i < 30; ++i) {
        PumpUi();
        wxMilliSleep(20);
    }
    // The GDK functions are looked up by name while the test runs. If one of them is not found the
    // picture is skipped and the test goes on, since a picture is no condition of passing.
    const auto root = GtkCall<void* (*)()>("gdk_get_default_root_window");
    const auto grab = GtkCall<void* (*)(void*, int, int, int, int)>("gdk_pixbuf_get_from_window");
    const auto save = GtkCall<int (*)(void*, const char*, const char*, void**, ...)>("gdk_pixbuf_save");
    const auto unref = GtkCall<void (*)(void*)>("g_object_unref");
    if (!root || !grab || !save || !unref) return;
    const wxRect r = w->GetScreenRect();
    void* pixbuf = grab(root(), r.x, r.y, r.width, r.height);
    if (!pixbuf) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    // The first nullptr is the place for an error report, which is not wanted here. The second
    // ends the variable list of save options and must stay even though no option is given.
    save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    unref(pixbuf);
}

// Gives each test an editor in a frame that is not yet shown. Tests that only call methods can
// work on the hidden widget, while tests with real keys or clicks must show it first. The key and
// macro table behind CCodeEditorKeyboard::Get() is shared by all editors, so it is reset on both
// sides of a test; otherwise a binding made in one test would act in the next.
class CodeEditorControlTest : public UiTest {
protected:
    void SetUp() override {
        CCodeEditorKeyboard::ResetForTests();
        frame = new wxFrame(nullptr, wxID_ANY, "Script", wxPoint(40, 40), wxSize(640, 420));
        control = std::make_unique<CStcCodeEditorControl>(frame);
        control->SetListener(&listener);
        stc = control->GetWindow();
    }
    void TearDown() override {
        // The control goes while its parent frame still exists. It must also go before the
        // listener it points to: as the last declared member, the listener would be destroyed
        // first if this were left to the destructor.
        control.reset();
        frame->Destroy();
        CCodeEditorKeyboard::ResetForTests();
        wxUIActionSimulator sim;
        // The pointer is parked on the last pixel of the screen, for example x 1919 on a display
        // 1920 wide. Left where a test clicked, it could hover over the window of the next test
        // and send it mouse events.
        sim.MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
        UiTest::TearDown();
    }
    // A failed ASSERT returns only from this method, not from the test that called it. Callers
    // therefore wrap it in ASSERT_NO_FATAL_FAILURE, or they would go on sending keys to a window
    // without focus.
    void ShowAndFocus() {
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return stc->IsShownOnScreen(); }));
        PumpUi();
        wxUIActionSimulator sim;
        const wxRect r = stc->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        // A real click gives the widget the focus, but it also puts the caret wherever the pointer
        // is. A test that depends on the caret has to place it after this method, not before.
        sim.MouseClick();
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == stc; }));
        // The release of the button arrives as an event of its own. Waiting for it keeps a caret
        // or selection set by the test from being taken up into a mouse drag that has not ended.
        ASSERT_TRUE(WaitFor([] { return !wxGetMouseState().LeftIsDown(); }));
        PumpUi();
    }
    // Sends a key through the window system, so it takes the same way as one from a keyboard and
    // reaches whichever window has the focus. One round of pumping may not be enough for its
    // effect to show, which is why tests wrap the expected result in WaitFor.
    void Key(int code, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        PumpUi();
    }
    void CaretTo(int32_t line, int32_t column) { control->SetSelection({line, column, line, column}); }

    wxFrame* frame = nullptr;
    std::unique_ptr<CStcCodeEditorControl> control;
    wxStyledTextCtrl* stc = nullptr;
    RecordingListener listener;
};

const std::string kScript =
    "-- d\xC3\xA9j\xC3\xA0 vu\r\n"
    "local s = \"\xC3\xA9t\xC3\xA9\"\r\n"
    "\tif x then\n"  // a lone LF is kept as it is
    "end\r\n";

} // namespace

TEST_F(CodeEditorControlTest, ScriptBytesAndByteColumns) {
    control->SetText(kScript);
    EXPECT_EQ(control->GetText(), kScript);
    // Four line ends, three CR LF and one lone LF, make five lines. The last is empty because the
    // script ends with a line end. This is an ASSERT since the checks below read lines by index.
    ASSERT_EQ(control->GetLineCount(), 5);
    EXPECT_EQ(control->GetLine(0), "-- d\xC3\xA9j\xC3\xA0 vu");
    EXPECT_EQ(control->GetLineLength(0), 12);  // bytes, not letters
    EXPECT_EQ(control->GetLine(2), "\tif x then");
    EXPECT_EQ(control->GetLineLength(2), 10);  // the tab is one column
    EXPECT_EQ(control->GetLine(4), "");

    // Columns are byte offsets: "\xC3\xA9t" starts at column 11 of line 1.
    control->SetSelection({1, 11, 1, 14});
    EXPECT_EQ(control->GetTextRange(control->GetSelection()), "\xC3\xA9t");
    EXPECT_EQ(control->GetSelection(), (CodeEditorRange{1, 11, 1, 14, false}));
    EXPECT_EQ(control->GetCaret(), (CodeEditorPosition{1, 14}));
    control->ReplaceSelection("\xC3\xBC");
    control->InsertText({2, 1}, "--");
    EXPECT_EQ(control->GetLine(1), "local s = \"\xC3\xBC\xC3\xA9\"");
    EXPECT_EQ(control->GetLine(2), "\t--if x then");

    // Enter writes CR LF and copies the indent; pasted text gets CR LF.
    CaretTo(2, 12);
    // Column 12 is the end of the line: one tab, two dashes and the nine characters of "if x
    // then".
    stc->CmdKeyExecute(wxSTC_CMD_NEWLINE);
    EXPECT_EQ(control->GetLine(3), "\t");
    // The new break is CR LF and the copied tab follows it. The lone LF that ended the old line
    // now ends the new one, so an edit does not convert the line ends around it.
    EXPECT_NE(control->GetText().find("then\r\n\t\nend"), std::string::npos);

    // Pasted text gets CR LF whatever line ends it came with.
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes over the data object and frees it, so the test must not delete it. The
    // text mixes a lone LF with a lone CR to cover both conversions in one paste.
    wxTheClipboard->SetData(new wxTextDataObject("p\nq\rr"));
    wxTheClipboard->Close();
    control->SetText("x");
    CaretTo(0, 1);
    ASSERT_TRUE(control->CanPaste());
    control->RunCommand(kCmdPaste);
    EXPECT_EQ(control->GetText(), "xp\r\nq\r\nr");

    // Save and load keep the bytes; a file that cannot be read changes nothing.
    TempDir dir;
    control->SetText(kScript);
    ASSERT_TRUE(control->SaveFile(dir.winPath("a.lua")));
    // The same file goes by two names: the control takes the Windows path, and the test reads the
    // host path behind it. Comparing raw bytes shows that the lone LF survives the save too.
    EXPECT_EQ(ReadHostFile(dir.hostPath("a.lua")), kScript);
    EXPECT_FALSE(control->IsModified());
    control->AppendText("x");
    EXPECT_TRUE(control->IsModified());
    ASSERT_TRUE(control->LoadFile(dir.winPath("a.lua")));
    EXPECT_EQ(control->GetText(), kScript);
    EXPECT_FALSE(control->IsModified());
    // A load starts a new undo history. If the old one were kept, Undo could bring back text that
    // belonged to the document before the load.
    EXPECT_FALSE(control->CanUndo());
    // Marked modified with the text unchanged (a bookmark set), until saved.
    control->SetModified(true);
    EXPECT_TRUE(control->IsModified());
    EXPECT_EQ(control->GetText(), kScript);
    ASSERT_TRUE(control->SaveFile(dir.winPath("a.lua")));
    EXPECT_FALSE(control->IsModified());
    control->SetModified(true);
    control->SetModified(false);
    EXPECT_FALSE(control->IsModified());
    // Two ways to fail: a file missing from a folder that exists, and a drive letter that leads
    // nowhere. The text is compared after both, so a load that cleared the editor before it opened
    // the file would be caught.
    EXPECT_FALSE(control->LoadFile(dir.winPath("missing.lua")));
    EXPECT_FALSE(control->LoadFile("Q:\\unmapped\\a.lua"));
    EXPECT_EQ(control->GetText(), kScript);

    // An insertion between begin and end is one undo step.
    control->BeginInsertion();
    control->InsertText({0, 0}, "a");
    control->InsertText({1, 0}, "b");
    control->EndInsertion();
    control->Undo();
    EXPECT_EQ(control->GetText(), kScript);
}

TEST_F(CodeEditorControlTest, TokenKinds) {
    control->SetText(
        "local a = 12 + b -- note\r\n"
        "x = \"open\r\n"
        "--[[ block\r\n"
        "still ]] y = 'q' .. [[long]]\r\n");
    struct Case {
        int32_t line, column;
        int kind;
    } cases[] = {
        {0, 0, kTokenNone},   {0, 5, kTokenNone},     {0, 9, kTokenOperator}, {0, 12, kTokenNone},
        {0, 14, kTokenOperator}, {0, 20, kTokenLineComment}, {0, 24, kTokenLineComment},
        {1, 7, kTokenString},  {1, 9, kTokenString},   // an unfinished string too
        {2, 6, kTokenBlockComment}, {3, 3, kTokenBlockComment}, {3, 8, kTokenBlockComment},
        {3, 13, kTokenNone}, {3, 14, kTokenString}, {3, 15, kTokenString}, {3, 18, kTokenOperator}, {3, 24, kTokenString},
    };
    for (const Case& c : cases) {
        CaretTo(c.line, c.column);
        EXPECT_EQ(control->GetTokenKindAtCaret(), c.kind) << c.line << ":" << c.column;
    }
}

TEST_F(CodeEditorControlTest, RealKeysRunHotKeysOnly) {
    control->RegisterCommand(1012, "Action Wizard", "Insert a new action using the Action Wizard");
    control->RegisterCommand(1011, "Insert Folder Path", "Insert a folder reference into the script");
    InstallDefaultHotKeys(*control);
    // Unbinding leaves the chord without a command. The test presses it later to show that the key
    // does not fall back to what the widget would do with it by itself.
    control->UnbindHotKey(CodeEditorHotKey::One(kHotKeyCtrl, 'D'));
    control->BindHotKey(CodeEditorHotKey::Two(kHotKeyCtrl, 'K', kHotKeyCtrl, 'U'), kCmdUpperCase);
    control->SetText("abc\r\ndef");
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());

    Key('w', wxMOD_CONTROL);
    // The test has not bound Ctrl+W itself; the default hot keys tie it to command 1012. The
    // unchanged text below shows that the key was used up by the command and typed nothing.
    EXPECT_TRUE(WaitFor([&] { return listener.commands.size() == 1; }));
    EXPECT_EQ(listener.commands, std::vector<int32_t>{1012});
    EXPECT_EQ(control->GetText(), "abc\r\ndef");

    // The widget's own Ctrl+D (duplicate line) no longer acts.
    CaretTo(0, 1);
    Key('d', wxMOD_CONTROL);
    // Nothing is expected to happen, so there is no condition to wait for. The queue is pumped
    // once more to give an unwanted edit or command the chance to show.
    PumpUi();
    EXPECT_EQ(control->GetText(), "abc\r\ndef");
    EXPECT_EQ(listener.commands.size(), 1u);

    // A two-chord key runs its command once, on the second chord.
    control->SetSelection({0, 0, 0, 2});
    Key('k', wxMOD_CONTROL);
    // After the first chord the editor is waiting for the second, and nothing may have been typed
    // or run. Only the two selected letters change afterwards, which is why the c in "ABc" stays
    // small.
    EXPECT_EQ(control->GetText(), "abc\r\ndef");
    Key('u', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return control->GetText() == "ABc\r\ndef"; })) << control->GetText();
    Key('z', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return control->GetText() == "abc\r\ndef"; })) << control->GetText();

    // Typing goes through the listener, which may drop a character.
    listener.dropChar = 'q';
    CaretTo(1, 3);
    Key('q');
    // The x is sent after the dropped q, so once it is in the text the q has been dealt with as
    // well. The wait below thus covers both keys. The q reaches OnCharBefore but not OnCharAfter,
    // which reports only characters that went in.
    Key('x');
    EXPECT_TRUE(WaitFor([&] { return control->GetText() == "abc\r\ndefx"; })) << control->GetText();
    EXPECT_EQ(listener.charsBefore, (std::vector<uint32_t>{'q', 'x'}));
    EXPECT_EQ(listener.charsAfter, std::vector<uint32_t>{'x'});
    Screenshot(frame, "code-editor");
}

TEST_F(CodeEditorControlTest, MacroRecordedReplayedAndCarriedInBytes) {
    control->SetText("one\r\ntwo\r\n");
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    CaretTo(0, 3);
    control->RunCommand(kCmdRecordMacro);
    ASSERT_TRUE(control->IsRecordingMacro());
    // The recording mixes three sorts of step: typed text, keys that move or select, and a command
    // run by the program. From the caret after "one" they give "onex", select the line back to its
    // start, turn it into "ONEX" and move down one line.
    Key('x');
    Key(WXK_HOME, wxMOD_SHIFT);
    control->RunCommand(kCmdUpperCase);
    Key(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return control->GetCaret().Line == 1; }));
    // Stopping asks for a slot; the first empty one is offered.
    CCodeEditorKeyboard::Get().SetMacro(0, CodeEditorMacro{{{kMacroStepText, 0, "x"}}});
    class Slot : public wxExpectModalBase<wxSingleChoiceDialog, Slot> {
    protected:
        // Slot 0 was filled just above, so the dialog has to offer index 1. Returning wxID_OK
        // accepts that offer unchanged, and the recording goes into the second slot.
        int OnInvoked(wxSingleChoiceDialog* dlg) const override {
            EXPECT_EQ(dlg->GetSelection(), 1);
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(control->RunCommand(kCmdRecordMacro), Slot());
    EXPECT_FALSE(control->IsRecordingMacro());
    EXPECT_EQ(control->GetText(), "ONEX\r\ntwo\r\n");
    // Storing the recording counts as one change of the settings. The macro put into slot 0
    // directly through the keyboard table was not reported to the listener, or the count would be
    // 2.
    EXPECT_EQ(listener.settingsChanged, 1);

    // Played at the end of line 1: the same steps there, one undo step.
    CaretTo(1, 3);
    control->RunCommand(kCmdPlayMacro1 + 1);
    EXPECT_EQ(control->GetText(), "ONEX\r\nTWOX\r\n");
    EXPECT_EQ(control->GetCaret().Line, 2);
    control->Undo();
    EXPECT_EQ(control->GetText(), "ONEX\r\ntwo\r\n");

    // Cancel discards a recording.
    control->RunCommand(kCmdRecordMacro);
    Key('y');
    wxTEST_DIALOG(control->RunCommand(kCmdRecordMacro), wxExpectDismissableModal<wxSingleChoiceDialog>(wxID_CANCEL));
    // Slots 0 and 1 are in use, so index 2 is the one a finished recording would have gone to. It
    // is still empty after Cancel.
    EXPECT_TRUE(CCodeEditorKeyboard::Get().Macro(2).IsEmpty());

    // The bytes carry it to another editor.
    const std::string bytes = control->GetMacro(1);
    // The bytes are taken before this reset. It empties the shared table, so the macro that the
    // second editor plays can have come only from the bytes and not from the slot filled earlier.
    CCodeEditorKeyboard::ResetForTests();
    CStcCodeEditorControl second(frame);
    ASSERT_TRUE(second.LoadMacro(1, bytes));
    second.SetText("abc\r\ndef");
    second.SetSelection({0, 3, 0, 3});
    second.RunCommand(kCmdPlayMacro1 + 1);
    EXPECT_EQ(second.GetText(), "ABCX\r\ndef");
    EXPECT_EQ(second.GetCaret().Line, 1);
    // With the first byte cut off the data no longer starts as a macro does, and the load has to
    // report failure instead of accepting a shifted reading.
    EXPECT_FALSE(second.LoadMacro(1, bytes.substr(1)));
}

TEST_F(CodeEditorControlTest, Bookmarks) {
    control->SetText("a\r\nb\r\nc\r\nd\r\ne\r\n");
    CaretTo(1, 0);
    control->RunCommand(kCmdBookmarkToggle);
    control->SetBookmark(3, true);
    control->SetBookmark(4, true);
    control->SetBookmark(4, false);
    control->SetBookmark(99, true);
    EXPECT_EQ(control->GetBookmarks(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(control->GetBookmarkCount(), 2);
    struct Step {
        int32_t command;
        int32_t line;
    } steps[] = {
        {kCmdBookmarkNext, 3}, {kCmdBookmarkNext, 1},  // wraps
        {kCmdBookmarkPrevious, 3}, {kCmdBookmarkFirst, 1}, {kCmdBookmarkLast, 3},
    };
    for (const Step& s : steps) {
        control->RunCommand(s.command);
        EXPECT_EQ(control->GetCaret().Line, s.line) << s.command;
    }
    control->RunCommand(kCmdBookmarkToggle);  // on line 3: off
    EXPECT_EQ(control->GetBookmarks(), std::vector<int32_t>{1});
    control->RunCommand(kCmdBookmarkClear);
    EXPECT_EQ(control->GetBookmarkCount(), 0);
    control->RunCommand(kCmdBookmarkNext);  // none: stays
    EXPECT_EQ(control->GetCaret().Line, 3);
}

TEST_F(CodeEditorControlTest, FindAndReplace) {
    control->SetText("foo Foo food\r\nfoo");
    // Replace All is one undo step.
    EXPECT_EQ(control->ReplaceAll("foo", "bar", wxSTC_FIND_MATCHCASE | wxSTC_FIND_WHOLEWORD), 2);
    // Two of the four places match: "Foo" differs in case and the start of "food" is not a whole
    // word. A single Undo then takes back both replacements.
    EXPECT_EQ(control->GetText(), "bar Foo food\r\nbar");
    control->Undo();
    EXPECT_EQ(control->GetText(), "foo Foo food\r\nfoo");

    // Find next: the last search, else the word at the caret after that word.
    CaretTo(0, 1);
    // There was no search yet, so the word around the caret, "foo", becomes the search text. The
    // search starts behind that word, otherwise it would find the word itself. The next hit is the
    // start of "food", so whole words are not asked for.
    control->RunCommand(kCmdFindNext);
    EXPECT_EQ(control->GetSelection(), (CodeEditorRange{0, 4, 0, 7}));  // case ignored by default
    control->RunCommand(kCmdFindNext);
    EXPECT_EQ(control->GetSelection(), (CodeEditorRange{0, 8, 0, 11}));

    // The dialog starts with the selection and the case property.
    control->SetProperty(CodeEditorProperty::CaseSensitive, 1);
    control->RunCommand(kCmdReplace);
    // The dialog is not modal: the command returns while it is open, and the control can be asked
    // for it until it is closed. Its search text comes from the last hit, the first three letters
    // of "food".
    wxFindReplaceDialog* dlg = control->GetFindDialog();
    ASSERT_TRUE(dlg);
    // Its fields are "Search for:" and "Replace with:", both shown whole.
    std::vector<std::string> labels;
    for (wxWindow* child : dlg->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            labels.push_back(label->GetLabel().utf8_string());
            // A label narrower than its best size would be cut off on the screen, although its
            // text would still compare as equal.
            EXPECT_GE(label->GetSize().x, label->GetBestSize().x) << labels.back();
        }
    EXPECT_EQ(labels, (std::vector<std::string>{"Search for:", "Replace with:"}));
    EXPECT_EQ(dlg->GetData()->GetFindString(), "foo");
    EXPECT_TRUE(dlg->GetData()->GetFlags() & wxFR_MATCHCASE);
    // The event is built by hand in the form the Replace All button sends. It carries its own
    // texts and flags, which count here instead of what the dialog shows. Without the whole-word
    // flag each small o is replaced, also inside "food".
    wxFindDialogEvent all(wxEVT_FIND_REPLACE_ALL, dlg->GetId());
    all.SetEventObject(dlg);
    all.SetFindString("o");
    all.SetReplaceString("0");
    all.SetFlags(wxFR_DOWN | wxFR_MATCHCASE);
    dlg->GetEventHandler()->ProcessEvent(all);
    EXPECT_EQ(control->GetText(), "f00 F00 f00d\r\nf00");
    control->Undo();
    EXPECT_EQ(control->GetText(), "foo Foo food\r\nfoo");
    wxFindDialogEvent close(wxEVT_FIND_CLOSE, dlg->GetId());
    dlg->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(control->GetFindDialog());
}

TEST_F(CodeEditorControlTest, SettingsDialogSetsTabSizeAndBindsAChord) {
    control->RegisterCommand(1012, "Action Wizard", "Insert a new action using the Action Wizard");
    class Settings : public wxExpectModalBase<CCodeEditorSettingsDlg, Settings> {
    protected:
        // Runs in place of the user while the dialog would be modal, and the returned id becomes
        // the result of the dialog. The edits made here reach the control only because that id is
        // wxID_OK.
        int OnInvoked(CCodeEditorSettingsDlg* dlg) const override {
            EXPECT_EQ(dlg->GetTabSizeCtrl()->GetValue(), 4);
            EXPECT_EQ(dlg->GetTabSizeCtrl()->GetMax(), 64);
            dlg->GetTabSizeCtrl()->SetValue(8);
            EXPECT_TRUE(dlg->SelectCommand(1012));
            // The key event goes straight to the key field, so the dialog needs neither to be
            // shown nor to have the focus. Control is marked as held for each press, which makes K
            // and W the two chords of one hot key.
            auto press = [&](int code) {
                wxKeyEvent e(wxEVT_KEY_DOWN);
                e.m_keyCode = code;
                e.SetControlDown(true);
                e.SetEventObject(dlg->GetKeyCtrl());
                dlg->GetKeyCtrl()->GetEventHandler()->ProcessEvent(e);
            };
            press(WXK_CONTROL);  // a modifier alone is no chord
            press('K');
            press('W');
            EXPECT_EQ(dlg->GetKeyCtrl()->GetValue(), "Ctrl+K, Ctrl+W");
            wxCommandEvent assign(wxEVT_BUTTON, CCodeEditorSettingsDlg::IDC_ASSIGN);
            dlg->ProcessWindowEvent(assign);
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(control->RunCommand(kCmdSettings), Settings());
    EXPECT_EQ(control->GetProperty(CodeEditorProperty::TabSize), 8);
    EXPECT_EQ(stc->GetTabWidth(), 8);
    EXPECT_EQ(CCodeEditorKeyboard::Get().CommandOf(CodeEditorHotKey::Two(kHotKeyCtrl, 'K', kHotKeyCtrl, 'W')), 1012);
    // The tab size and a binding changed together, yet the listener hears of it once, for the
    // dialog as a whole.
    EXPECT_EQ(listener.settingsChanged, 1);

    // Remove takes one key of a command, Reset All brings the control's
    // defaults; Cancel changes nothing and reports nothing.
    class RemoveAndReset : public wxExpectModalBase<CCodeEditorSettingsDlg, RemoveAndReset> {
    protected:
        int OnInvoked(CCodeEditorSettingsDlg* dlg) const override {
            EXPECT_TRUE(dlg->SelectCommand(kCmdUndo));
            auto* keys = wxDynamicCast(dlg->FindWindow(CCodeEditorSettingsDlg::IDC_CURRENT_KEYS), wxListBox);
            EXPECT_TRUE(keys);
            // EXPECT does not stop the method, and ASSERT cannot be used in one that returns a
            // value. Leaving by hand avoids a call through a null pointer when the list is
            // missing.
            if (!keys) return wxID_CANCEL;
            EXPECT_EQ(keys->GetCount(), 1u);
            EXPECT_EQ(keys->GetString(0), "Ctrl+Z");
            keys->SetSelection(0);
            wxCommandEvent remove(wxEVT_BUTTON, CCodeEditorSettingsDlg::IDC_REMOVE);
            dlg->ProcessWindowEvent(remove);
            EXPECT_EQ(keys->GetCount(), 0u);
            for (const CodeEditorBinding& b : dlg->GetBindings()) EXPECT_NE(b.Command, kCmdUndo);
            wxCommandEvent reset(wxEVT_BUTTON, CCodeEditorSettingsDlg::IDC_RESET);
            dlg->ProcessWindowEvent(reset);
            // The dialog edits a list of bindings of its own. Reset has dropped the chord of
            // command 1012 from that list too, but after Cancel the shared table still holds it.
            EXPECT_EQ(dlg->GetBindings(), CCodeEditorKeyboard::ControlDefaults());
            return wxID_CANCEL;
        }
    };
    wxTEST_DIALOG(control->RunCommand(kCmdSettings), RemoveAndReset());
    EXPECT_EQ(CCodeEditorKeyboard::Get().CommandOf(CodeEditorHotKey::Two(kHotKeyCtrl, 'K', kHotKeyCtrl, 'W')), 1012);
    EXPECT_EQ(listener.settingsChanged, 1);
}

TEST_F(CodeEditorControlTest, EveryStoredValueThroughTheFile) {
    TempDir dir;
    const std::string path = CCodeEditorPrefs::PathInFolder(dir.win());
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i)
        control->SetProperty(static_cast<CodeEditorProperty>(i), static_cast<int32_t>(i % 2));
    // The loop has stored 0 or 1 by turns. The tab size is set again afterwards to 7, a value that
    // neither the loop nor the default of 4 gives, so a lost value would be noticed.
    control->SetProperty(CodeEditorProperty::TabSize, 7);
    CodeEditorColors colors{};
    // The colours count up from 0x102030, so no two are equal. An entry saved or loaded in the
    // wrong place then changes the comparison.
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<uint32_t>(0x102030 + i);
    control->SetColors(colors);
    control->SetFontStyles({1, 2, 4, 7, 0, 2, 1, 0, 0, 0, 0, 4});
    CodeEditorFont font;
    font.lfFaceName = "Nowhere Mono";  // unknown here: kept as given
    font.lfHeight = -16;
    font.lfWeight = 700;
    control->SetFont(font);
    control->SetLineNumbers({1, 100, 3});
    control->SetUndoLimit(42);
    control->BindHotKey(CodeEditorHotKey::Two(kHotKeyAlt, 'G', 0, 'L'), kCmdScrollToCaret);
    CCodeEditorKeyboard::Get().SetMacro(7, CodeEditorMacro{{{kMacroStepText, 0, "\xC3\xA9"}}});
    const auto bindings = CCodeEditorKeyboard::Get().Bindings();
    ASSERT_TRUE(SavePreferences(*control, path));

    // The bindings were copied above, before this reset. From here on the shared table holds
    // nothing of the test, so what is found there after the load was read from the file.
    CCodeEditorKeyboard::ResetForTests();
    CStcCodeEditorControl other(frame);
    EXPECT_EQ(LoadPreferences(other, path), CCodeEditorPrefs::kLoaded);
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) {
        const auto p = static_cast<CodeEditorProperty>(i);
        EXPECT_EQ(other.GetProperty(p), control->GetProperty(p)) << i;
    }
    EXPECT_EQ(other.GetColors(), colors);
    EXPECT_EQ(other.GetFontStyles(), control->GetFontStyles());
    EXPECT_EQ(other.GetFont(), font);
    EXPECT_EQ(other.GetLineNumbers(), (CodeEditorLineNumbers{1, 100, 3}));
    EXPECT_EQ(other.GetUndoLimit(), 42);
    EXPECT_EQ(CCodeEditorKeyboard::Get().Bindings(), bindings);
    EXPECT_EQ(CCodeEditorKeyboard::Get().Macro(7).Steps.at(0).Text, "\xC3\xA9");
    EXPECT_EQ(other.GetWindow()->GetTabWidth(), 7);
    // Colour syntax is off: keywords look like plain text (bold from its style).
    EXPECT_EQ(other.GetWindow()->StyleGetForeground(wxSTC_LUA_WORD), wxColour(0x30 + 4, 0x20, 0x10));
    // Entry 4 of the colours, 0x102034, is used for the check above: its low byte is red, which
    // gives 0x34, 0x20, 0x10. With colour syntax on, keywords change to entry 8, 0x102038.
    EXPECT_TRUE(other.GetWindow()->StyleGetBold(wxSTC_LUA_WORD));
    other.SetProperty(CodeEditorProperty::ColorSyntax, 1);
    EXPECT_EQ(other.GetWindow()->StyleGetForeground(wxSTC_LUA_WORD), wxColour(0x30 + 8, 0x20, 0x10));
    EXPECT_TRUE(other.GetWindow()->StyleGetBold(wxSTC_LUA_WORD));  // the font is bold
    EXPECT_TRUE(other.GetWindow()->StyleGetUnderline(wxSTC_LUA_WORD));

    // Hostile values: the tab size is clamped.
    ASSERT_TRUE(WriteHostFile(dir.hostPath("_codeprefs.xml"),
                              "<CodePreferences><WindowProperties><TABSIZE>-3</TABSIZE></WindowProperties>"
                              "<HotKeys/></CodePreferences>"));
    // The limits hold on both ways in: -3 from the file becomes 1, and 9999 set directly becomes
    // 64. A bad value is pulled to the nearest limit and the load still counts as done.
    EXPECT_EQ(LoadPreferences(other, path), CCodeEditorPrefs::kLoaded);
    EXPECT_EQ(other.GetProperty(CodeEditorProperty::TabSize), 1);
    other.SetProperty(CodeEditorProperty::TabSize, 9999);
    EXPECT_EQ(other.GetProperty(CodeEditorProperty::TabSize), 64);

    // A font description out of every range is kept as given; the widget
    // shows a font of its own, and the settings dialog opens on it.
    CodeEditorFont wild;
    // The smallest 32-bit number has no positive counterpart, so a plain change of sign to get a
    // size would overflow. The face name below holds two bytes that cannot occur in UTF-8.
    wild.lfHeight = INT32_MIN;
    wild.lfWeight = 0xFFFFFFFF;
    wild.lfItalic = -7;
    wild.lfFaceName = std::string("Bad\xFF\xFE face");
    other.SetFont(wild);
    EXPECT_EQ(other.GetFont(), wild);
    EXPECT_TRUE(other.GetWindow()->StyleGetFont(wxSTC_STYLE_DEFAULT).IsOk());
    CCodeEditorSettingsDlg dlg(other, frame);
    dlg.InitDialogOnce();
    // Nothing was edited in the dialog, so applying it has to hand back the font it was opened
    // with and not the substitute that the widget shows.
    dlg.Apply();
    EXPECT_EQ(other.GetFont(), wild);
}

TEST_F(CodeEditorControlTest, ListsReportChoicesWithoutInserting) {
    control->SetText("Dia");
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    CaretTo(0, 3);
    control->ShowList({{"Zeta", 0}, {"Alpha", 1}, {"Dialog.Message", 2}}, 2);
    ASSERT_TRUE(control->IsListShown());
    // The second argument of ShowList is the index of the item selected at first, here 2. The
    // items are not in alphabetical order, so a list that sorted them would put Alpha and not
    // Dialog.Message above the other two.
    EXPECT_EQ(stc->AutoCompGetCurrentText(), "Dialog.Message");
    // The list keeps the given order; moving up highlights Alpha, with its tip.
    Key(WXK_UP);
    EXPECT_TRUE(WaitFor([&] { return !listener.highlighted.empty() && listener.highlighted.back() == "Alpha/1"; }));
    EXPECT_TRUE(WaitFor([&] { return control->IsListTipShown(); }));
    EXPECT_TRUE(control->IsListShown());
    Screenshot(frame, "code-editor-list", false);
    Key(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return listener.choices.size() == 1; }));
    EXPECT_EQ(listener.choices, std::vector<std::string>{"Alpha"});
    // The typed start of the word is still there alone. The choice goes to the listener as text,
    // and putting it into the script is left to the host.
    EXPECT_EQ(control->GetText(), "Dia");
    EXPECT_FALSE(control->IsListShown());
    EXPECT_FALSE(control->IsListTipShown());

    // A right click goes to the listener.
    struct RightClicks : RecordingListener {
        int clicks = 0;
        bool OnRightClick(int, int) override { return ++clicks > 0; }
    } clicks;
    control->SetListener(&clicks);
    wxUIActionSimulator sim;
    const wxRect r = stc->GetScreenRect();
    sim.MouseMove(r.x + 60, r.y + 30);
    PumpUi();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return clicks.clicks == 1; }));
    // The listener for right clicks is a local variable. The control has to be pointed back at the
    // fixture's listener before that variable goes, and the tip updates below are expected there.
    control->SetListener(&listener);

    control->ShowTip("Dialog.Message(Title, Text)", kTipCall);
    EXPECT_TRUE(control->IsTipShown());
    EXPECT_EQ(control->GetTipKind(), kTipCall);
    // The range covers "Title" in the tip: it starts at 15, behind the opening bracket at 14, and
    // ends before 20.
    control->SetTipHighlight(15, 20);
    // Moving the caret while the tip is up asks for an update.
    control->AppendText("x");
    // The appended x has made column 4 exist; the text was only three bytes long before. Placing
    // the caret there is a real move, and the report carries the kind of the tip that is up.
    CaretTo(0, 4);
    EXPECT_TRUE(WaitFor([&] { return !listener.tipUpdates.empty(); }));
    EXPECT_EQ(listener.tipUpdates.at(0), kTipCall);
    control->CloseTip();
    EXPECT_FALSE(control->IsTipShown());
}

TEST_F(CodeEditorControlTest, PrintoutPagesDrawnIntoABitmap) {
    std::string script;
    for (int i = 0; i < 200; ++i) script += "local line" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    control->SetText(script);
    std::unique_ptr<wxPrintout> printout(control->CreatePrintout("Script"));
    ASSERT_TRUE(printout);
    wxBitmap page(600, 800);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // These calls do by hand what the print framework does before a page is drawn. The DC, page
    // size and resolutions have to be set before OnPreparePrinting, since the division into pages
    // depends on them. Equal values for screen and printer keep the scale at 1.
    printout->SetDC(&dc);
    printout->SetPageSizePixels(600, 800);
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(96, 96);
    printout->OnPreparePrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    // On a page 800 pixels high, 200 lines would have just 4 pixels each. They cannot fit on one
    // page at a readable size, but the exact count depends on the font and is not checked.
    EXPECT_GE(maxPage, 2);
    EXPECT_TRUE(printout->HasPage(maxPage));
    EXPECT_FALSE(printout->HasPage(maxPage + 1));
    ASSERT_TRUE(printout->OnPrintPage(1));
    // The bitmap is taken out of the DC before it is read, since its pixels may not be complete or
    // accessible while it is still selected.
    dc.SelectObject(wxNullBitmap);
    const wxImage img = page.ConvertToImage();
    int dark = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) dark += img.GetRed(x, y) < 128 ? 1 : 0;
    // The page started white, so dark pixels can come only from the printing. The limit is low
    // against the 480000 pixels of the page and tells drawn text from an empty page, not one
    // layout from another.
    EXPECT_GT(dark, 500);
}

TEST_F(CodeEditorControlTest, WindowGoesFirst) {
    // The parent takes the widget; the control stays safe to call.
    auto* parent = new wxFrame(nullptr, wxID_ANY, "Parent");
    auto orphan = std::make_unique<CStcCodeEditorControl>(parent);
    orphan->SetText("x");
    parent->Destroy();
    // Destroy only marks a top-level window for deletion, which happens later from the event loop.
    // The control must notice the end of its widget by itself and answer with null from then on.
    EXPECT_TRUE(WaitFor([&] { return orphan->GetWindow() == nullptr; }));
    EXPECT_EQ(orphan->GetText(), "");
    orphan->RunCommand(kCmdUndo);
    EXPECT_FALSE(orphan->LoadFile("Z:\\nothing"));
}

// A selection is the primary selection that other programs read while an
// editor is open; when the last editor goes, it is released (the widget's
// copy of it was never freed before).
TEST_F(CodeEditorControlTest, ThePrimarySelectionGoesWithTheLastEditor) {
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return stc->IsShownOnScreen(); }));
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other");
    auto second = std::make_unique<CStcCodeEditorControl>(other);
    control->SetText("local first = 1\r\n");
    // Columns 6 to 11 are the word "first" behind "local" and its space. Selecting it is enough to
    // offer it to other programs; nothing is copied by a command.
    control->SetSelection({0, 6, 0, 11});
    PumpUi();
    EXPECT_EQ(ReadClipboardElsewhere("primary"), "first");
    // Another editor going leaves it.
    second.reset();
    other->Destroy();
    PumpUi();
    EXPECT_EQ(ReadClipboardElsewhere("primary"), "first");
    // The editor is dropped inside the test to watch the release. The fixture's TearDown resets
    // the pointer again, which does nothing on an empty one.
    control.reset();
    PumpUi();
    EXPECT_EQ(ReadClipboardElsewhere("primary"), "");
}

TEST_F(CodeEditorControlTest, SmokeAndPictures) {
    control->SetText(
        "-- Shows the welcome text\r\n"
        "local name = SessionVar.Expand(\"%ProductName%\");\r\n"
        "if name ~= \"\" then\r\n"
        "\tDialog.Message(\"Welcome\", \"Installing \" .. name, 42);\r\n"
        "end\r\n"
        "--[[ a block\r\n"
        "     comment ]]\r\n");
    control->SetProperty(CodeEditorProperty::LeftMargin, 1);
    control->SetBookmark(1, true);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return stc->IsShownOnScreen(); }));
    Screenshot(frame, "code-editor-lua");

    // The dialog is on the stack and shown without being modal, so the test can go on turning its
    // pages. The names below have to stay in the order of the notebook pages, because the index
    // picks both.
    CCodeEditorSettingsDlg dlg(*control, frame);
    dlg.InitDialogOnce();
    dlg.Show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));
    const char* names[] = {"settings-editor", "settings-colours", "settings-keyboard"};
    for (size_t i = 0; i < 3; ++i) {
        dlg.GetNotebook()->SetSelection(i);
        PumpUi();
        Screenshot(&dlg, names[i]);
    }
    dlg.Hide();
}
