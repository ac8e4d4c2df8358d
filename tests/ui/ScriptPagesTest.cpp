// The embedded script editor and the two script pages in a test sheet:
// the variables line and toolbar, the buttons' commands, Enter and Escape
// by real keys, the syntax check on leaving, carets, bookmarks, help, the
// tab limit, and the cancel question once per sheet.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "scripting/CodeEditorHotKeys.h"
#include "scripting/KLNAction.h"
#include "scripting/ScriptEditorEmbeddedModel.h"
#include "scripting/ScriptEditorMenus.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/ScriptEditorEmbedded.h"
#include "scripting/ui/ScriptMultiTabsPage.h"
#include "scripting/ui/ScriptPage.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/frame.h>
#include <wx/bookctrl.h>
#include <wx/eventfilter.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace qvtest;
using qv::platform::kIdNo;
using qv::platform::kIdYes;

namespace {

// Saves a picture of the window when QV_SCREENSHOT_DIR names a folder.
void Screenshot(wxWindow* w, const char* name) {
    // Without the variable the function does nothing, so an ordinary run neither waits nor needs
    // the picture tool.
    const char* folder = std::getenv("QV_SCREENSHOT_DIR");
    if (!folder) return;
    // Twenty rounds of 20 ms give the window at least 400 ms to finish painting before the picture
    // is taken.
    for (int i = 0; i < 20; ++i) {
        PumpUi();
        wxMilliSleep(20);
    }
    const wxRect r = w->GetScreenRect();
    // The picture is cut out of the whole screen. A window of 700 by 480 at 30, 30 gives
    // "700x480+30+30", so anything lying over the window is in the picture too.
    const std::string cmd = "gm import -window root -crop " + std::to_string(r.width) + "x" +
                            std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " '" +
                            folder + "/" + name + ".png'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "no picture taken";
}

// Counts the key releases that reach the application, before any window
// handles them. A key's press is handled by the time its release comes, so
// once the count moves, what the key did has been done.
class KeyReleases : public wxEventFilter {
public:
    // The filter works for as long as the object lives, so a test puts one in a block around a
    // single key. The destructor must take it out, or the application would call into a dead
    // object.
    KeyReleases() { wxEvtHandler::AddFilter(this); }
    ~KeyReleases() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_UP) ++count;
        // Lets the event go on as usual: the filter counts and changes nothing.
        return Event_Skip;
    }
    int count = 0;
};

// Writes down what the editor asks of its services and opens no window, so the buttons can be
// tested without modal loops. The two dialogs answer false, as if cancelled, which leaves the
// script as it was.
struct Recorder : CNullScriptEditorServices {
    std::vector<std::string> log;
    std::vector<ScriptEditorMenuItem> menus;
    std::vector<int32_t> choices;  // answered in order, then 0
    bool EditActionProperties(CKLNAction& call, const CActionTemplate&, const ScriptActionHelp&,
                              const ActionContext*) override {
        log.push_back("edit " + call.Name);
        return false;
    }
    bool RunActionWizard(CKLNAction&, const CActionTemplateList& templates, const std::string& picture,
                         const ScriptActionHelp&, const ActionContext*) override {
        // The comparison turns into 1 or 0, so an entry that begins with "wizard 1 " shows that
        // the wizard was given some templates.
        log.push_back("wizard " + std::to_string(templates.GetTemplates().size() > 0) + " " + picture);
        return false;
    }
    int32_t ShowContextMenu(const ScriptEditorMenuItem& m, int, int) override {
        // Kept before the answer is chosen, so a test can look into the menu even when nothing is
        // picked from it.
        menus.push_back(m);
        // With no answers left the menu is closed without a choice.
        if (choices.empty()) return 0;
        const int32_t c = choices.front();
        choices.erase(choices.begin());
        return c;
    }
};

// Looks through the items and their submenus to any depth. The command of the item passed in is
// not compared, which suits a menu's root.
bool HasCommand(const ScriptEditorMenuItem& m, int32_t command) {
    for (const auto& i : m.Items)
        if (i.Command == command || HasCommand(i, command)) return true;
    return false;
}

// Keeps one document, one recorder and at most one frame and one sheet per test. The editors hold
// plain pointers to doc and recorder, so the windows have to go before those do.
class ScriptPagesTest : public UiTest {
protected:
    void SetUp() override {
        // The links put the built program's ui and Data folders into the test's own program
        // folder. They are made before the document, so that whatever it loads while being built
        // can be found.
        symlink((std::string(QV_BIN_DIR) + "/ui").c_str(), folders.tmp.hostPath("program/ui").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Data").c_str(), folders.tmp.hostPath("program/Data").c_str());
        doc = std::make_unique<CDesignDoc>();
        // The keyboard state is shared by the whole process. It is cleared before and after each
        // test, so that keys set by one do not change another.
        CCodeEditorKeyboard::ResetForTests();
    }
    void TearDown() override {
        if (sheet) sheet->Destroy();
        if (frame) frame->Destroy();
        // Lets the postponed deletion of the windows take place while the document they point to
        // still exists; doc.reset() must stay after it.
        PumpUi();
        doc.reset();
        CCodeEditorKeyboard::ResetForTests();
        UiTest::TearDown();
    }
    // The editors reload the preferences from their file.
    void Preferences(int autoCheck, int confirmCancel) {
        doc->Preferences.AutoSyntaxCheck = autoCheck;
        doc->Preferences.ConfirmScriptCancel = confirmCancel;
        // Changing the fields alone would not be enough: a new editor reads the file again and
        // would replace them. This has to be called before the editor is made.
        ASSERT_TRUE(doc->Preferences.Save());
    }
    // The set callback runs between construction and Create, which is when the options must be
    // given. A second call destroys the earlier frame, so editors and controls from before must
    // not be used after it; tests keep copies of rectangles instead.
    CScriptEditorEmbedded* Embedded(const std::function<void(CScriptEditorEmbedded&)>& set, wxSize size = {700, 480}) {
        if (frame) frame->Destroy();
        frame = new wxFrame(nullptr, wxID_ANY, "Embedded", wxPoint(30, 30), size);
        auto* e = new CScriptEditorEmbedded(doc.get(), &recorder);
        set(*e);
        EXPECT_TRUE(e->Create(frame));
        frame->Show();
        EXPECT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
        frame->Layout();
        PumpUi();
        return e;
    }
    void NewSheet() {
        sheet = new CQXResizePropSheet("Scripts", nullptr);
        // Gives the test sheet a placement entry of its own.
        sheet->m_strPlacementName = "ScriptsTest";
    }
    void ShowSheet() {
        sheet->LayoutSheet(false);
        // A fixed size after the layout, so that the tabs and editors have the same room in each
        // test.
        sheet->SetSize(760, 560);
        sheet->Show();
        ASSERT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
    }
    // A missing window gives an empty rectangle, so the comparison fails and the test does not
    // crash.
    static wxRect RectOf(wxWindow* w) { return w ? w->GetRect() : wxRect(); }
    // The event starts at the window passed in, the sheet or the editor, and not at the button.
    // The id alone selects the handler, so the button need not be visible or enabled.
    static void Press(wxWindow* window, int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(e);
    }
    static CStcCodeEditorControl& Control(CScriptEditorEmbedded& e) { return e.GetEditorWnd()->Control(); }
    static void ClickInto(wxWindow* w) {
        wxUIActionSimulator sim;
        const wxRect r = w->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        // The move has to be handled before the click, so that the click meets the window now
        // under the pointer.
        PumpUi();
        sim.MouseClick();
        PumpUi();
    }

    doctest::DocumentFolders folders{false};
    // A reference into folders, so it has to be declared after it.
    qv::platform::RecordingServices& rec = folders.services;
    std::unique_ptr<CDesignDoc> doc;
    Recorder recorder;
    wxFrame* frame = nullptr;
    CQXResizePropSheet* sheet = nullptr;
};

// ---- the embedded editor --------------------------------------------------------

TEST_F(ScriptPagesTest, VariablesLineLabelAndHiddenToolbarAsLaidOut) {
    CQXEvent withArgs("On Next", "e_Button, e_Value", "x = 1\r\n"), noArgs("On Startup", "", "");
    // The reference: the variables line and the toolbar shown.
    CScriptEditorEmbedded* e = Embedded([&](CScriptEditorEmbedded& d) { d.Event = &withArgs; });
    auto* vars = dynamic_cast<wxTextCtrl*>(e->FindWindow(kIdEventVariables));
    auto* label = dynamic_cast<wxStaticText*>(e->FindWindow(kIdEventVariablesLabel));
    ASSERT_TRUE(vars && label);
    EXPECT_EQ(vars->GetValue(), "e_Button, e_Value");
    EXPECT_TRUE(vars->IsShown());
    // Copies, not pointers: the next call to Embedded destroys this frame, and the later layouts
    // are measured against these numbers.
    const wxRect refRow = RectOf(vars), refEditor = RectOf(e->GetEditorWindow());
    const wxRect refBookmarks = RectOf(e->FindWindow(kIdBookmarksButton));
    const int labelWidth = label->GetSize().x;
    EXPECT_LT(refRow.GetBottom(), refEditor.GetTop());
    EXPECT_LT(refEditor.GetBottom(), refBookmarks.GetTop());
    EXPECT_EQ(Control(*e).GetText(), "");  // ScriptText, not the event's script, at creation
    Screenshot(frame, "embedded-editor");

    e = Embedded([&](CScriptEditorEmbedded& d) { d.Event = &noArgs; });
    // An event without variables shows "None" and not an empty line.
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(e->FindWindow(kIdEventVariables))->GetValue(), "None");

    // The global functions: the label widened by 200 pixels, no variables.
    e = Embedded([&](CScriptEditorEmbedded& d) {
        d.ShowEventVariables = 0;
        d.VariablesLabel = "Global functions:";
    });
    label = dynamic_cast<wxStaticText*>(e->FindWindow(kIdEventVariablesLabel));
    EXPECT_FALSE(e->FindWindow(kIdEventVariables)->IsShown());
    EXPECT_EQ(label->GetLabel(), "Global functions:");
    // The width of the label beside the variables and 200 pixels, whatever
    // the width of its new text; setting the event again widens it no more.
    EXPECT_EQ(label->GetSize().x, labelWidth + 200);
    // Two more calls, in case the widening were applied each time: the label would then be 600
    // pixels wider and not 200.
    e->SetEvent(&noArgs);
    e->SetEvent(&withArgs);
    e->Layout();
    EXPECT_EQ(label->GetSize().x, labelWidth + 200);
    Screenshot(frame, "embedded-editor-global-functions");
    // With the label still there the line keeps its height, so the editor starts where it did in
    // the reference.
    EXPECT_EQ(RectOf(e->GetEditorWindow()).GetTop(), refEditor.GetTop());

    // Neither: the editor moves up to the line's top.
    e = Embedded([&](CScriptEditorEmbedded& d) { d.ShowEventVariables = 0; });
    EXPECT_FALSE(e->FindWindow(kIdEventVariablesLabel)->IsShown());
    EXPECT_EQ(RectOf(e->GetEditorWindow()).GetTop(), refRow.GetTop());

    // No toolbar: the editor goes down to the buttons' bottom edge.
    e = Embedded([&](CScriptEditorEmbedded& d) { d.ShowToolbar = 0; });
    for (const auto& b : EmbeddedEditorButtons()) EXPECT_FALSE(e->FindWindow(b.Id)->IsShown()) << b.Id;
    EXPECT_FALSE(e->FindWindow(kIdQuickHelp)->IsShown());
    EXPECT_FALSE(e->FindWindow(kIdQuickHelpLabel)->IsShown());
    // The space of the hidden buttons goes to the editor: its lower edge is now where the buttons
    // ended, while its top has not moved.
    EXPECT_EQ(RectOf(e->GetEditorWindow()).GetBottom(), refBookmarks.GetBottom());
    EXPECT_EQ(RectOf(e->GetEditorWindow()).GetTop(), refEditor.GetTop());
    Screenshot(frame, "embedded-editor-no-toolbar");
}

TEST_F(ScriptPagesTest, ButtonsRunTheirCommandsOnTheServices) {
    CQXEvent event("Globals", "", "");
    CScriptEditorEmbedded* e = Embedded([&](CScriptEditorEmbedded& d) {
        d.Event = &event;
        d.ScriptText = "Dialog.Message(\"a\", \"b\");\r\nx = 1\r\ny = 2\r\n";
    });
    CStcCodeEditorControl& control = Control(*e);
    // The four numbers are start line and column, then end line and column, counted from 0. This
    // puts the caret inside "Dialog" in the first line, within the call that the help button has
    // to find.
    control.SetSelection({0, 3, 0, 3});
    // Icons and tooltips; the icon-only buttons lost their captions.
    for (const auto& b : EmbeddedEditorButtons()) {
        wxWindow* w = e->FindWindow(b.Id);
        ASSERT_TRUE(w) << b.Id;
        // A label must be empty exactly for the buttons marked as icon only; the others keep their
        // captions.
        EXPECT_EQ(w->GetLabel().empty(), b.IconOnly) << b.Id;
    }

    Press(e, kIdActionHelpButton);
    ASSERT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_NE(rec.helpRequests[0].displayText.find("/Actions/Dialog.Message.htm"), std::string::npos);
    control.SetSelection({1, 0, 1, 0});  // no call on the line: no help
    Press(e, kIdActionHelpButton);
    // Still the one request from before: a line such as x = 1 asks for nothing and raises no
    // error.
    EXPECT_EQ(rec.helpRequests.size(), 1u);

    Press(e, kIdAddActionButton);
    // Back into the call, because Edit Action works on the call at the caret, while Add Action was
    // pressed on a line without one.
    control.SetSelection({0, 3, 0, 3});
    Press(e, kIdEditActionButton);
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].rfind("wizard 1 ", 0), 0u);
    EXPECT_NE(recorder.log[0].find("\\Data\\wiz.jpi"), std::string::npos);
    EXPECT_EQ(recorder.log[1], "edit Dialog.Message");

    // Add Code: the first template is 666; a plain one goes above line 1.
    ASSERT_GT(e->CodeTemplates.GetCount(), 0);
    // In the middle of x = 1 on purpose: the template must go above as a line of its own and not
    // split the line at the caret.
    control.SetSelection({1, 1, 1, 1});
    recorder.choices = {kFirstAddCodeCommand};
    Press(e, kIdAddCodeButton);
    ASSERT_EQ(recorder.menus.size(), 1u);
    EXPECT_EQ(recorder.menus[0].Items[0].Text, "&Quick Scripts");
    const CCodeTemplate& first = *e->CodeTemplates.GetTemplates()[0];
    EXPECT_EQ(first.CommandId, 666);
    // The first line, the template, then the two assignments untouched. The refused wizard and
    // edit dialogs before this left no trace in the text.
    EXPECT_EQ(control.GetText(), "Dialog.Message(\"a\", \"b\");\r\n" + first.Top + "\r\nx = 1\r\ny = 2\r\n");

    // Bookmarks: toggling sets the margin, toggling off clears it.
    control.SetSelection({2, 0, 2, 0});
    recorder.choices = {kMenuToggleBookmark};
    Press(e, kIdBookmarksButton);
    EXPECT_TRUE(HasCommand(recorder.menus.back(), kMenuClearBookmarks));
    EXPECT_TRUE(control.HasBookmark(2));
    // The margin appears with the first bookmark and is gone again below when the last one is
    // removed.
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 1);
    recorder.choices = {kMenuToggleBookmark};
    Press(e, kIdBookmarksButton);
    EXPECT_FALSE(control.HasBookmark(2));
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);

    Press(e, kIdMacrosButton);
    EXPECT_TRUE(HasCommand(recorder.menus.back(), kMenuRecordMacro));
    EXPECT_TRUE(HasCommand(recorder.menus.back(), kMenuPlayMacro10));

    // Advanced: "Globals" has no Global Functions; another event has.
    recorder.choices = {kMenuDoubleClickEdit};
    const int32_t before = doc->Preferences.DoubleClickEditsAction;
    Press(e, kIdAdvancedButton);
    EXPECT_FALSE(HasCommand(recorder.menus.back(), kMenuGlobalFunctions));
    EXPECT_TRUE(HasCommand(recorder.menus.back(), kMenuSyntaxCheck));
    EXPECT_NE(doc->Preferences.DoubleClickEditsAction, before);
    // The editor holds a pointer to the event and builds the menu anew on each press, so the
    // changed name is enough to bring the command up.
    event.Name = "On Startup";
    // The recorder has no choices left, so the menu is recorded and closed, and the double click
    // setting is not turned back.
    Press(e, kIdAdvancedButton);
    EXPECT_TRUE(HasCommand(recorder.menus.back(), kMenuGlobalFunctions));
}

TEST_F(ScriptPagesTest, ADoubleClickEditToggleSurvivesASecondEditor) {
    CQXEvent event("On Startup", "", "");
    CScriptEditorEmbedded* first = Embedded([&](CScriptEditorEmbedded& d) { d.Event = &event; });
    const int32_t before = doc->Preferences.DoubleClickEditsAction;
    // The toggle has to be saved at once. If it changed just the document in memory, the reload by
    // the second editor below would bring the old value back.
    first->RunPopupCommand(kMenuDoubleClickEdit);
    // A second editor reloads the preferences from their file.
    auto* second = new CScriptEditorEmbedded(doc.get(), &recorder);
    ASSERT_TRUE(second->Create(frame));
    // Any value but 0 counts as on, so the toggle gives 0 from those and 1 from 0.
    EXPECT_EQ(doc->Preferences.DoubleClickEditsAction, before ? 0 : 1);
    EXPECT_EQ(first->GetEditorWnd()->Editor().GetDoubleClickEdit(), before == 0);
}

TEST_F(ScriptPagesTest, EnterAndEscapeOutsideTheEditorNeverEndTheSheet) {
    NewSheet();
    // The two zeros are the caret's line and column. The page is a child of the sheet's book
    // control and goes with the sheet.
    auto* page = new CScriptPage(sheet->GetBookCtrl(), 0, 0, doc.get(), &recorder);
    page->ScriptText = "Dialog.\r\n";
    sheet->AddSheetPage(page, "Event");
    ShowSheet();
    CScriptEditorEmbedded& e = page->EmbeddedEditor();
    wxUIActionSimulator sim;
    for (int key : {WXK_ESCAPE, WXK_RETURN}) {
        // The variables field is a plain text control, where Enter and Escape would by default go
        // to the sheet's OK and Cancel.
        ClickInto(e.FindWindow(kIdEventVariables));
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == e.FindWindow(kIdEventVariables); }));
        // Made anew for each key, so the count starts at 0 and the wait cannot be satisfied by an
        // earlier release.
        KeyReleases released;
        sim.Char(key);
        ASSERT_TRUE(WaitFor([&] { return released.count > 0; })) << "the key never arrived: " << key;
        PumpUi();  // what the key posted
        EXPECT_TRUE(sheet->IsShown()) << key;
    }
    // In the editor Escape closes its list, not the sheet.
    ClickInto(e.GetEditorWindow());
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == e.GetEditorWindow(); }));
    // Opened directly, without typing, so that the test does not depend on what the editor would
    // have offered.
    Control(e).ShowList({{"Message", 0}, {"Input", 0}}, 0);
    ASSERT_TRUE(WaitFor([&] { return Control(e).IsListShown(); }));
    {
        KeyReleases released;
        sim.Char(WXK_ESCAPE);
        // Both conditions count: the list must be gone and the release must have arrived, so that
        // a late key cannot still reach the sheet after the check.
        EXPECT_TRUE(WaitFor([&] { return !Control(e).IsListShown() && released.count > 0; }));
        PumpUi();
    }
    EXPECT_TRUE(sheet->IsShown());
    // Enter in the editor is a line break.
    sim.Char(WXK_RETURN);
    // The script ends in one line break. A second one right after it shows that the key reached
    // the text.
    EXPECT_TRUE(WaitFor([&] { return Control(e).GetText().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_TRUE(sheet->IsShown());
    // The same key on a button of the sheet cancels it: the keys arrive.
    ClickInto(sheet->FindWindow(wxID_CANCEL));
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsShown(); }));
}

// The lists Ctrl+Space opens over the program's own catalogue, typed with
// real keys in an Actions page: after a prefix, every action, constant and
// global variable, the first name of the prefix selected; after an
// object's name and ".", that object's members; after a name that is no
// object's in the catalogue (there is no File object), every name again.
TEST_F(ScriptPagesTest, CtrlSpaceListsTheCatalogueForAPrefixAndTheMembersForAnObject) {
    ASSERT_FALSE(doc->ActionTemplates.GetTemplates().empty());
    std::vector<std::string> actions, members;
    for (const auto& t : doc->ActionTemplates.GetTemplates()) {
        actions.push_back(t->Name);
        // rfind with position 0 asks whether the name begins with "Dialog.", and 7 is the length
        // of that beginning: "Dialog.Message" gives "Message".
        if (t->Name.rfind("Dialog.", 0) == 0) members.push_back(t->Name.substr(7));
    }
    ASSERT_FALSE(members.empty());
    // Sorting through reverse iterators leaves the names in descending order.
    std::sort(members.rbegin(), members.rend());  // the list shows them last first
    NewSheet();
    auto* page = new CScriptPage(sheet->GetBookCtrl(), 0, 0, doc.get(), &recorder);
    sheet->AddSheetPage(page, "On Startup");
    ShowSheet();
    CScriptEditorEmbedded& e = page->EmbeddedEditor();
    ClickInto(e.GetEditorWindow());
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == e.GetEditorWindow(); }));
    wxStyledTextCtrl* stc = e.GetEditorWnd()->GetWindow();
    wxUIActionSimulator sim;
    auto type = [&](const char* text) {
        for (const char* p = text; *p; ++p) {
            // A simulated key is a key and not a character, so capitals need Shift: "Di" is
            // Shift+D and then I.
            sim.Char(*p, *p >= 'A' && *p <= 'Z' ? wxMOD_SHIFT : wxMOD_NONE);
            PumpUi();
        }
    };
    auto texts = [&] {
        std::vector<std::string> out;
        for (const CodeEditorListItem& item : Control(e).GetListItems()) out.push_back(item.Text);
        return out;
    };
    auto listWithCtrlSpace = [&] {
        // Escape would close the tip and not reach anything else. It is sent just when a tip is
        // shown.
        if (Control(e).IsTipShown()) {
            sim.Char(WXK_ESCAPE);  // a completion tip goes first
            PumpUi();
        }
        sim.Char(WXK_SPACE, wxMOD_CONTROL);
        return WaitFor([&] { return Control(e).IsListShown(); });
    };
    struct Case {
        const char* typed;
        bool members;
    };
    for (const Case& c : {Case{"Fil", false}, Case{"Di", false}, Case{"File.", false}, Case{"Dialog.", true}}) {
        SCOPED_TRACE(c.typed);
        // Starts a fresh line, so that each case is typed on its own and not after the text of the
        // one before.
        sim.Char(WXK_RETURN);
        PumpUi();
        type(c.typed);
        ASSERT_TRUE(listWithCtrlSpace());
        const std::vector<std::string> listed = texts();
        if (c.members) {
            EXPECT_EQ(listed, members);
        } else {
            // Strictly more than the actions: constants and variables have to follow them. The
            // line below compares the first part of the list with the catalogue in its own order.
            ASSERT_GT(listed.size(), actions.size()) << "no constants or variables listed";
            EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + actions.size()), actions);
        }
        if (std::string(c.typed) == "Di") {
            // The first name that begins with the typed "Di" is the selected one, although the
            // list holds the whole catalogue.
            EXPECT_EQ(stc->AutoCompGetCurrentText().utf8_string().rfind("Di", 0), 0u);
        }
        // The list has to be closed before the next round, or its Return would accept the selected
        // entry and not break the line.
        sim.Char(WXK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !Control(e).IsListShown(); }));
    }
    Press(sheet, wxID_CANCEL);
}

// ---- the single page ------------------------------------------------------------

TEST_F(ScriptPagesTest, SinglePageChecksOnLeavingRestoresTheCaretAndKeepsItsResults) {
    // Arguments are the syntax check and the question on cancel: checking is on, asking is off, so
    // the one prompt expected below can come from nothing else.
    Preferences(1, 0);
    NewSheet();
    auto* page = new CScriptPage(sheet->GetBookCtrl(), 1, 2, doc.get(), &recorder);
    page->ScriptText = "a = 1\r\nif x then\r\nb = 2\r\n";
    auto* other = new CQVPage(sheet->GetBookCtrl(), wxID_ANY);
    sheet->AddSheetPage(page, "Event");
    sheet->AddSheetPage(other, "Other");
    ShowSheet();
    CScriptEditorEmbedded& e = page->EmbeddedEditor();
    // The 1 and 2 given to the constructor are the line and column of the caret, and the selection
    // is empty: start and end are the same.
    EXPECT_EQ(Control(e).GetSelection(), (CodeEditorRange{1, 2, 1, 2}));
    EXPECT_EQ(e.GetScriptText(), page->ScriptText);

    // A script that does not compile keeps the user on the page.
    rec.prompts.clear();
    // The second line opens an if that has no end. The check runs as the page is left, shows one
    // message and keeps the page active.
    EXPECT_FALSE(sheet->SetActivePage(1));
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Syntax Error");
    EXPECT_EQ(sheet->GetActiveSheetPage(), page);
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == e.GetEditorWindow(); }));
    // OK is refused the same way.
    Press(sheet, wxID_OK);
    EXPECT_TRUE(sheet->IsShown());

    Control(e).SetText("a = 1\r\nif x then end\r\nb = 2\r\n");
    // Moved away from the 1, 2 at the start, so that the values read after OK prove that the page
    // took the new caret.
    Control(e).SetSelection({2, 1, 2, 1});
    // Leaving and coming back before OK shows that the caret and the text also survive a change of
    // pages.
    EXPECT_TRUE(sheet->SetActivePage(1));
    EXPECT_TRUE(sheet->SetActivePage(0));
    Press(sheet, wxID_OK);
    EXPECT_FALSE(sheet->IsShown());
    // OK hides the sheet and does not delete it, so the page can still be read here.
    EXPECT_EQ(page->ScriptText, "a = 1\r\nif x then end\r\nb = 2\r\n");
    EXPECT_EQ(page->GetCaretLine(), 2);
    EXPECT_EQ(page->GetCaretColumn(), 1);
}

TEST_F(ScriptPagesTest, SyntaxErrorsCanBeLeftWithTheCheckOff) {
    Preferences(0, 0);
    NewSheet();
    auto* page = new CScriptPage(sheet->GetBookCtrl(), 0, 0, doc.get(), &recorder);
    page->ScriptText = "if x then\r\n";
    sheet->AddSheetPage(page, "Event");
    sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), "Other");
    ShowSheet();
    rec.prompts.clear();
    EXPECT_TRUE(sheet->SetActivePage(1));
    // The same unfinished if as in the test before would have raised a message with the check on.
    EXPECT_TRUE(rec.prompts.empty());
}

TEST_F(ScriptPagesTest, SinglePageHelpTopicAndGlobalFunctionsFlag) {
    ScopedHelpTopics topics({"GLOBAL_FUNCTIONS", "PROJECT_ON_STARTUP"});
    for (const char* topic : {"GLOBAL_FUNCTIONS", "PROJECT_ON_STARTUP"}) {
        SCOPED_TRACE(topic);
        NewSheet();
        auto* page = new CScriptPage(sheet->GetBookCtrl(), 0, 0, doc.get(), &recorder);
        // Set before the sheet is shown, because the topic also decides what kind of script the
        // editor holds: "GLOBAL_FUNCTIONS" turns on IsGlobalFunctions, any other topic leaves it
        // off.
        page->HelpTopic = topic;
        sheet->AddSheetPage(page, "Event");
        ShowSheet();
        EXPECT_EQ(page->EmbeddedEditor().GetEditorWnd()->Editor().IsGlobalFunctions,
                  std::string(topic) == "GLOBAL_FUNCTIONS");
        rec.helpRequests.clear();
        Press(sheet, wxID_HELP);
        ASSERT_EQ(rec.helpRequests.size(), 1u);
        EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf(topic));
        sheet->Destroy();
        // The fixture destroys a sheet that is not null, so the pointer must be cleared after it
        // is destroyed here.
        sheet = nullptr;
        PumpUi();
    }
}

TEST_F(ScriptPagesTest, AnEditorThatCannotBeMadeIsReported) {
    NewSheet();
    auto* page = new CScriptPage(sheet->GetBookCtrl(), 0, 0, doc.get(), &recorder);
    page->FailEditorCreation = true;
    page->ScriptText = "kept";
    sheet->AddSheetPage(page, "Event");
    // Cleared before the sheet is shown and not after, because showing it is what makes the editor
    // and raises the message.
    rec.prompts.clear();
    ShowSheet();
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Failed to create embedded dialog");
    EXPECT_FALSE(page->InitPage());
    Press(sheet, wxID_OK);
    // With no editor to read from, OK must leave the text alone and not replace it with an empty
    // one.
    EXPECT_EQ(page->ScriptText, "kept");
}

// ---- the multi-tab page -----------------------------------------------------------

class MultiTabsTest : public ScriptPagesTest {
protected:
    // Makes events with numbered names and two lines of script; the one at index 1 has no
    // arguments. The sheet is not shown yet, so a test can still set bookmarks and carets on the
    // events before the editors are made.
    void Build(int count, int currentTab = 0) {
        for (int i = 0; i < count; ++i)
            events.push_back(std::make_unique<CQXEvent>("On Event " + std::to_string(i), i == 1 ? "" : "e_Arg",
                                                        "x" + std::to_string(i) + " = 1\r\ny = 2\r\n"));
        NewSheet();
        page = new CScriptMultiTabsPage(sheet->GetBookCtrl(), doc.get(), &recorder);
        page->EventList = &events;
        page->CurrentTab = currentTab;
        page->HelpTopic = "SCREEN_EVENTS";
        sheet->AddSheetPage(page, "Actions");
    }
    // Usable for tabs that exist: the slots behind the last tab hold null, as the first test
    // checks for slot 3 of three events.
    CScriptEditorEmbedded& Editor(int i) { return *page->Editors[static_cast<size_t>(i)]; }
    // Ends the sheet without OK or Cancel. The page writes scripts, carets and bookmarks back to
    // the events as it goes, so the pump must run before a test reads them. Afterwards page and
    // the editors are gone.
    void Close() {
        sheet->Destroy();
        sheet = nullptr;
        PumpUi();
    }

    // The page works on this list through a pointer and writes to it when it closes, so the list
    // has to outlive the sheet.
    CQXEventList events;
    CScriptMultiTabsPage* page = nullptr;
};

TEST_F(MultiTabsTest, OneNamedTabPerEventWithTheCurrentOneSelected) {
    Build(3, 1);
    ShowSheet();
    wxNotebook* tabs = page->GetTabControl();
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tabs->GetPageText(i).utf8_string(), "On Event " + std::to_string(i));
    EXPECT_EQ(tabs->GetSelection(), 1);
    EXPECT_EQ(tabs->GetId(), 1465);
    // Each tab's editor is entered in the page's change list, whether or not its tab was shown.
    EXPECT_EQ(page->ChangeList.GetCount(), 3);
    EXPECT_EQ(Control(Editor(1)).GetText(), "x1 = 1\r\ny = 2\r\n");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(Editor(1).FindWindow(kIdEventVariables))->GetValue(), "None");
    EXPECT_EQ(page->Editors[3], nullptr);
    Screenshot(sheet, "script-tabs");
    tabs->SetSelection(2);
    PumpUi();
    EXPECT_EQ(page->CurrentTab, 2);
}

TEST_F(MultiTabsTest, ThirtyOneEventsGiveThirtyTabsAndTheLastKeepsItsScript) {
    Build(31);
    // Index 30 is the 31st event, one more than the page has tabs for. Its marks are set so that a
    // page that wrote back to each event, tab or not, would be found out.
    events[30]->BookMarks = {1};
    events[30]->CaretLine = 1;
    ShowSheet();
    EXPECT_EQ(page->GetTabControl()->GetPageCount(), 30u);
    // Index 29 is the last tab. Its change must be written back, while the event behind it keeps
    // its script, bookmark and caret.
    Control(Editor(29)).SetText("changed");
    Close();
    EXPECT_EQ(events[29]->Script, "changed");
    EXPECT_EQ(events[30]->Script, "x30 = 1\r\ny = 2\r\n");
    EXPECT_EQ(events[30]->BookMarks, std::vector<uint32_t>{1});
    EXPECT_EQ(events[30]->CaretLine, 1);
}

TEST_F(MultiTabsTest, ABrokenScriptRefusesTheTabChangeUnderAutoSyntaxCheck) {
    Preferences(1, 0);
    Build(2);
    ShowSheet();
    Control(Editor(0)).SetText("if x then\r\n");
    rec.prompts.clear();
    // SetSelection sends the notebook's events, unlike ChangeSelection, so the page can refuse the
    // change just as it would after a click on the tab.
    page->GetTabControl()->SetSelection(1);
    PumpUi();
    // Both the notebook and CurrentTab must stay at 0; if one moved alone, the page would work on
    // an editor the user does not see.
    EXPECT_EQ(page->GetTabControl()->GetSelection(), 0);
    EXPECT_EQ(page->CurrentTab, 0);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Syntax Error");
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Editor(0).GetEditorWindow(); }));
    // Leaving the whole page runs the same check as changing the tab.
    EXPECT_FALSE(page->LeavePage());
    Control(Editor(0)).SetText("if x then end\r\n");
    page->GetTabControl()->SetSelection(1);
    PumpUi();
    EXPECT_EQ(page->CurrentTab, 1);
    EXPECT_TRUE(page->LeavePage());
}

TEST_F(MultiTabsTest, FirstDisplayPutsTheSavedCaretAndLaterOnesKeepTheUsers) {
    Build(3);
    events[2]->CaretLine = 1;
    events[2]->CaretColumn = 3;
    ShowSheet();
    wxNotebook* tabs = page->GetTabControl();
    Control(Editor(2)).SetSelection({0, 0, 0, 0});  // moved before it was ever shown
    tabs->SetSelection(2);
    PumpUi();
    EXPECT_EQ(Control(Editor(2)).GetSelection(), (CodeEditorRange{1, 3, 1, 3}));
    // The saved caret belongs to the first display. The test waits for that to be over before it
    // moves the caret as a user would.
    ASSERT_TRUE(WaitFor([&] { return Editor(2).HasBeenDrawn(); }));
    Control(Editor(2)).SetSelection({0, 1, 0, 1});
    tabs->SetSelection(0);
    PumpUi();
    tabs->SetSelection(2);
    PumpUi();
    // Coming back must not put the saved 1, 3 in place again.
    EXPECT_EQ(Control(Editor(2)).GetSelection(), (CodeEditorRange{0, 1, 0, 1}));
}

TEST_F(MultiTabsTest, ClosingWritesCaretsAndBookmarksAlsoForTabsNeverShown) {
    Build(3);
    // Both lines of the second event are marked, and its tab is not opened in this test.
    events[1]->BookMarks = {0, 1};
    events[2]->BookMarks = {5};  // beyond the script: nothing to keep
    events[2]->CaretLine = 1;
    events[2]->CaretColumn = 2;
    ShowSheet();
    // The saved lines are back in the new editor.
    EXPECT_TRUE(Control(Editor(1)).HasBookmark(0));
    EXPECT_TRUE(Control(Editor(1)).HasBookmark(1));
    Control(Editor(0)).SetSelection({1, 0, 1, 0});
    Editor(0).RunPopupCommand(kMenuToggleBookmark);
    Close();
    EXPECT_EQ(events[0]->BookMarks, std::vector<uint32_t>{1});
    EXPECT_EQ(events[0]->CaretLine, 1);
    EXPECT_EQ(events[1]->BookMarks, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(events[2]->BookMarks, std::vector<uint32_t>{});
    // An editor that was not displayed has not been given its saved caret yet, so the saved 1, 2
    // has to be kept and not overwritten with the start of the text.
    EXPECT_EQ(events[2]->CaretLine, 1);
    EXPECT_EQ(events[2]->CaretColumn, 2);
}

TEST_F(MultiTabsTest, HelpShowsTheTopicWhenThereIsOne) {
    ScopedHelpTopics topics({"SCREEN_EVENTS"});
    Build(1);
    ShowSheet();
    Press(sheet, wxID_HELP);
    ASSERT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("SCREEN_EVENTS"));
    page->HelpTopic.clear();
    // Without a topic the page reports that it showed no help.
    EXPECT_FALSE(page->ShowPageHelp());
}

// ---- cancelling -------------------------------------------------------------------

TEST_F(ScriptPagesTest, CancelAsksOncePerSheetAlsoForAnInactivePage) {
    // The syntax check is off and the question on cancel is on, so changing pages raises no prompt
    // and each one counted below is the cancel question.
    Preferences(0, 1);
    NewSheet();
    ScriptChangeList changes;
    CScriptPage* pages[2];
    for (int i = 0; i < 2; ++i) {
        pages[i] = new CScriptPage(sheet->GetBookCtrl(), 0, 0, doc.get(), &recorder);
        pages[i]->ScriptText = "x = " + std::to_string(i) + "\r\n";
        // Both pages share one list of changes. That is what makes them one group for the sheet,
        // so the user is asked once and not once per page.
        pages[i]->ChangeList = &changes;
        sheet->AddSheetPage(pages[i], "Event " + std::to_string(i));
    }
    ShowSheet();
    // Nothing changed: no question.
    rec.prompts.clear();
    EXPECT_TRUE(sheet->QueryCancel());
    EXPECT_TRUE(rec.prompts.empty());

    ASSERT_TRUE(sheet->SetActivePage(1));
    Control(pages[1]->EmbeddedEditor()).SetText("x = 99\r\n");
    // Back to the unchanged page, so that the sheet must find the change on a page that is not
    // active.
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(changes.GetCount(), 2);
    // One answer for each of the three attempts: the Cancel button, the close box and the Cancel
    // button again. A second question in one attempt would use up an answer too early and spoil
    // the counts.
    rec.answers = {kIdNo, kIdNo, kIdYes};
    Press(sheet, wxID_CANCEL);
    EXPECT_EQ(rec.prompts.size(), 1u);
    // The wording comes from the list of changes and not from one page.
    EXPECT_EQ(rec.prompts[0].text, ScriptChangeList::kConfirmText);
    EXPECT_TRUE(sheet->IsShown());
    // The close box asks the same way.
    sheet->Close();
    PumpUi();
    EXPECT_EQ(rec.prompts.size(), 2u);
    EXPECT_TRUE(sheet->IsShown());
    Press(sheet, wxID_CANCEL);
    EXPECT_EQ(rec.prompts.size(), 3u);
    EXPECT_FALSE(sheet->IsShown());
}

// The sheet's question to plain pages: the active one first, one group
// once, the first refusal ends it.
class QueryPage : public CQVPage {
public:
    // The log is shared by the pages of a sheet and must outlive them. The name is a positive
    // number, because OnPageCancel writes it negated: 2 means that page 2 was asked, -2 that it
    // was told of the cancel.
    QueryPage(wxWindow* parent, std::vector<int>& log, int name, bool answer, const void* group)
        : CQVPage(parent, wxID_ANY), m_log(log), m_name(name), m_answer(answer), m_group(group) {}
    bool OnQueryCancel() override {
        m_log.push_back(m_name);
        return m_answer;
    }
    const void* GetCancelQueryGroup() const override { return m_group; }
    void OnPageCancel() override { m_log.push_back(-m_name); }

private:
    std::vector<int>& m_log;
    int m_name;
    bool m_answer;
    const void* m_group;
};

TEST_F(ScriptPagesTest, TheSheetAsksItsPagesActiveFirstAndEachGroupOnce) {
    struct Case {
        const char* name;
        std::vector<bool> answers;
        std::vector<int> groups;  // 0: none
        int active;
        std::vector<int> asked;
        bool closes;
    };
    // In "one group asks once" page 2 is active and asked first, page 1 is skipped as its group
    // has answered, and page 3 follows: 2, 3. With no refusal the pages are then told in their own
    // order: -1, -2, -3. A refusal leaves no negative entries, since no page is told of a cancel
    // that does not happen.
    const Case cases[] = {
        {"all allow", {true, true, true}, {0, 0, 0}, 2, {3, 1, 2, -1, -2, -3}, true},
        {"refusal stops", {true, false, true}, {0, 0, 0}, 0, {1, 2}, false},
        {"one group asks once", {true, true, true}, {7, 7, 0}, 1, {2, 3, -1, -2, -3}, true},
        {"grouped refusal", {false, false, true}, {7, 7, 0}, 0, {1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case and declared before the sheet is made; the sheet is destroyed and the
        // events are pumped before the log goes out of scope.
        std::vector<int> log;
        NewSheet();
        // Each page with a group number other than 0 gets the address of the case's groups as its
        // group, so such pages share one group whatever the number is; 0 becomes null, which means
        // no group.
        for (int i = 0; i < 3; ++i)
            sheet->AddSheetPage(new QueryPage(sheet->GetBookCtrl(), log, i + 1, c.answers[static_cast<size_t>(i)],
                                              c.groups[static_cast<size_t>(i)] ? &c.groups : nullptr),
                                "P" + std::to_string(i));
        ShowSheet();
        // None of the pages refuses to be left, so this just sets which one the sheet has to ask
        // first.
        ASSERT_TRUE(sheet->SetActivePage(c.active));
        Press(sheet, wxID_CANCEL);
        EXPECT_EQ(log, c.asked);
        EXPECT_EQ(!sheet->IsShown(), c.closes);
        sheet->Destroy();
        sheet = nullptr;
        PumpUi();
    }
}

} // namespace
