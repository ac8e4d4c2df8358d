// The property-grid items, the in-place edit and the font dialog.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/GtkAccess.h"

#include "controls/EditMenuModel.h"
#include "controls/ui/GridItems.h"
#include "controls/ui/QXFontDialog.h"
#include "controls/ui/UiEvents.h"
#include "core/QXFont.h"
#include "core/SettingsStore.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>


#include <optional>

using namespace qv::platform;
using namespace qvtest;

namespace {

// Puts property-grid items into a live grid inside a shown dialog and drives them as a user would:
// through the grid's editor, the button beside it, or the items' own methods. After a step, the
// tests compare the item's value, its shown text and the caller's bound variable, which have to
// stay in step. Modal dialogs block the test body, so a helper prepared beforehand answers them
// from inside. The fixture also points the settings folder at a temporary directory and swaps the
// platform services for recording ones.
class GridFixture : public UiTest {
protected:
    void SetUp() override {
        // The placeholder file puts the nested settings folder in place under the directory that
        // `config` sets as XDG_CONFIG_HOME.
        WriteHostFile(dir.hostPath("config/Zendrow/Quorvane/3.0/.keep"), "");
        dlg = new wxDialog(nullptr, wxID_ANY, "Grid", wxPoint(80, 80), wxSize(420, 320));
        grid = new wxPropertyGrid(dlg, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        dlg->Show();
        // Tests that click for real need the grid's final place on the screen, so the set-up waits
        // until it is shown.
        WaitFor([&] { return grid->IsShownOnScreen(); });
    }
    void TearDown() override {
        // The grid is a child of the dialog and owns the appended items, so destroying the dialog
        // disposes of them too.
        dlg->Destroy();
        UiTest::TearDown();
    }
    // Null when nothing is selected or the editor is not a text control. The grid makes its editor
    // on selection, so look it up again after selecting instead of keeping the pointer.
    wxTextCtrl* Editor() { return dynamic_cast<wxTextCtrl*>(grid->GetEditorControl()); }

    TempDir dir;
    // Members are built in the order they are declared: `dir` must come before this, because its
    // path is used here. Destruction runs the other way, so the variable is given up before the
    // directory.
    ScopedEnv config{"XDG_CONFIG_HOME", dir.hostPath("config").c_str()};
    RecordingServices rec;
    // Holds a pointer to `rec`, so `rec` must be declared first and thus outlive it.
    ScopedServices scope{&rec};
    wxDialog* dlg = nullptr;
    wxPropertyGrid* grid = nullptr;
};

// Colours are held as 0xBBGGRR but shown as #RRGGBB: 0x0000FF is pure red and reads "#FF0000".
TEST_F(GridFixture, TypedColourTextsAreReadAsHexadecimal) {
    uint32_t bound = 0x123456;
    auto* item = new CQXPropertyGridItemColor("Colour", 0x0000FF, &bound);
    grid->Append(item);
    // The bound variable now has the item's colour; its earlier 0x123456 counts for nothing.
    EXPECT_EQ(bound, 0x0000FFu);
    EXPECT_EQ(item->GetValueAsString(), "#FF0000");
    // Typed digits are in red, green, blue order, so "#00ff80" gives red 00, green FF, blue 80,
    // stored as 0x80FF00. The hash is optional and blanks around it are ignored. A text that does
    // not start as a hexadecimal number gives black.
    struct {
        const char* typed;
        uint32_t color;
        const char* text;
    } cases[] = {
        {"#00ff80", 0x80FF00, "#00FF80"},
        {"00FF80", 0x80FF00, "#00FF80"},
        {" # 0a0b0c \t", 0x0C0B0A, "#0A0B0C"},
        {"purple", 0x000000, "#000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->SelectProperty(item, true);
        ASSERT_NE(Editor(), nullptr);
        Editor()->SetValue(c.typed);
        // SetValue alone changes just the text control; the commit makes the grid hand the text to
        // the item.
        grid->CommitChangesFromEditor();
        EXPECT_EQ(item->GetColor(), c.color);
        EXPECT_EQ(bound, c.color);
        EXPECT_EQ(item->GetValueAsString(), c.text);
    }
}

// GTK's own colour dialog: its current colour is read and its answer given
// the way its own buttons give it.
// Waits in the colour dialog's own loop until it is on screen, then answers.
// The dialog is known from the modal hook it passes on its way in.
class CColourDialogAnswer : public wxModalDialogHook {
public:
    // answer: the colour for OK, or none for Escape (real keys).
    explicit CColourDialogAnswer(std::optional<GtkRgba> answer) : m_answer(answer) {
        // From here on the hook sees modal dialogs open and close. The timer below keeps firing
        // inside a dialog's own event loop, which is what lets Tick act while the test body is
        // blocked.
        Register();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(50);
    }
    ~CColourDialogAnswer() override {
        // The timer's handler captures `this`, so it is stopped before the object goes.
        m_timer.Stop();
        Unregister();
    }
    // Set by the first tick that finds the dialog on screen; `closed` is set later, by Exit.
    bool seen = false;
    bool closed = false;
    // Real components lie between 0 and 1, so -1 makes the comparison fail if the colour was not
    // read.
    GtkRgba initial{-1, -1, -1, -1};

protected:
    // Returning wxID_NONE lets the dialog open normally; another value would become its result
    // without it being shown. Dialogs of other kinds are not remembered, so Tick leaves them
    // alone.
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<wxColourDialog*>(dialog)) m_dialog = dialog;
        return wxID_NONE;
    }
    // Forgetting the dialog here makes later ticks return early instead of using a window that is
    // closing.
    void Exit(wxDialog* dialog) override {
        if (dialog != m_dialog) return;
        m_dialog = nullptr;
        closed = true;
    }

private:
    void Tick() {
        // These look-ups happen once per run, and a function that is absent leaves a null pointer,
        // so all four are checked before use.
        static const auto selection = GtkCall<void* (*)(void*)>("gtk_color_selection_dialog_get_color_selection");
        static const auto getRgba = GtkCall<void (*)(void*, GtkRgba*)>("gtk_color_selection_get_current_rgba");
        static const auto setRgba = GtkCall<void (*)(void*, const GtkRgba*)>("gtk_color_selection_set_current_rgba");
        static const auto respond = GtkCall<void (*)(void*, int)>("gtk_dialog_response");
        if (!m_dialog) return;
        void* widget = m_dialog->GetHandle();
        if (!selection || !getRgba || !setRgba || !respond) {
            ADD_FAILURE() << "GTK's functions were not found";
            m_timer.Stop();
            return;
        }
        // The hook runs before the dialog is displayed, so early ticks may find it unmapped and
        // simply wait for the next one.
        if (!GtkMapped(widget)) return;
        // The colour is read once, before an answer can replace it, so `initial` is the one the
        // dialog opened with.
        if (!seen) {
            seen = true;
            getRgba(selection(widget), &initial);
        }
        if (m_answer) {
            // The timer stops first because the response ends the dialog, and a second answer must
            // not follow.
            m_timer.Stop();
            setRgba(selection(widget), &*m_answer);
            respond(widget, kGtkResponseOk);
        } else if (++m_escapes <= 40) {
            // The keyboard follows the pointer: over the dialog, Escape.
            wxUIActionSimulator sim;
            // A single key press may come before the dialog has the keyboard, so Escape is
            // repeated on each tick until Exit clears m_dialog. Forty tries at 50 ms make about
            // two seconds.
            const wxRect r = m_dialog->GetScreenRect();
            if (!r.IsEmpty()) sim.MouseMove(r.x + r.width / 2, r.y + 10);
            sim.Char(WXK_ESCAPE);
        } else {
            m_timer.Stop();
            ADD_FAILURE() << "Escape never reached the colour dialog";
            // Ends the modal loop so that the test fails instead of hanging.
            respond(widget, kGtkResponseCancel);
        }
    }

    std::optional<GtkRgba> m_answer;
    // Not owned; set between Enter and Exit, null otherwise.
    wxDialog* m_dialog = nullptr;
    wxTimer m_timer;
    int m_escapes = 0;
};

// The cases run in order on one item, and the last opens on the colour the third one chose. Cases
// without an answer click the item's button and close with Escape; the others call ChooseColor
// directly.
TEST_F(GridFixture, TheColourDialogOpensOnTheItemsColourAndItsAnswerIsRead) {
    uint32_t bound = 0;
    auto* item = new CQXPropertyGridItemColor("Colour", 0x0000FF, &bound);
    grid->Append(item);
    int changes = 0;
    grid->Bind(wxEVT_PG_CHANGED, [&](wxPropertyGridEvent&) { ++changes; });
    // `color` and `text` are the state expected after the dialog. Green 1 and blue 128/255 become
    // FF and 80, hence 0x80FF00.
    struct Case {
        const char* name;
        std::optional<GtkRgba> answer;
        bool changed;
        uint32_t color;
        const char* text;
    } cases[] = {
        {"Escape", std::nullopt, false, 0x0000FF, "#FF0000"},
        {"OK with the same colour", GtkRgba{1, 0, 0, 1}, false, 0x0000FF, "#FF0000"},
        {"OK with a new colour", GtkRgba{0, 1, 128 / 255.0, 1}, true, 0x80FF00, "#00FF80"},
        {"Escape after a change", std::nullopt, false, 0x80FF00, "#00FF80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = item->GetColor();
        const GridColor was = GridColorOf(before);
        const int changesBefore = changes;
        // Must exist before the dialog opens: the opening call does not return until something
        // inside the dialog's loop has answered it.
        CColourDialogAnswer answer(c.answer);
        // Starts as the opposite of what is expected, so the check below passes just when a branch
        // has set it properly.
        bool changed = !c.changed;
        if (!c.answer) {
            // Through the item's own button, with a real click.
            grid->SelectProperty(item, true);
            wxWindow* button = grid->GetEditorControlSecondary();
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(WaitFor([&] { return button->IsShownOnScreen(); }));
            wxUIActionSimulator sim;
            const wxRect r = button->GetScreenRect();
            sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
            // Lets the pointer's arrival be handled before the button press follows.
            PumpUi();
            sim.MouseClick();
            EXPECT_TRUE(WaitFor([&] { return answer.seen; }));
            // The dialog runs inside the click.
            EXPECT_TRUE(WaitFor([&] { return answer.closed; }));
            // A click returns no result, so a change is told by comparing colours.
            changed = item->GetColor() != before;
        } else {
            changed = item->ChooseColor(grid);
            EXPECT_TRUE(answer.closed);
        }
        EXPECT_TRUE(answer.seen);
        // GTK's components run from 0 to 1 and the item's from 0 to 255; half a step of tolerance
        // absorbs the conversion.
        EXPECT_NEAR(answer.initial.red * 255, was.red, 0.5);
        EXPECT_NEAR(answer.initial.green * 255, was.green, 0.5);
        EXPECT_NEAR(answer.initial.blue * 255, was.blue, 0.5);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(item->GetColor(), c.color);
        EXPECT_EQ(bound, c.color);
        EXPECT_EQ(item->GetValueAsString(), c.text);
        // Confirming the same colour must not count as a change; a new colour must raise exactly
        // one event.
        EXPECT_EQ(changes - changesBefore, c.changed ? 1 : 0);
    }
}

TEST_F(GridFixture, TheSpinStopsAtItsLimits) {
    int32_t bound = 0;
    auto* limited = new CKLNXTPPropertyGridItemNumberSpin("Limited", 10, &bound);
    limited->m_nMin = 1;
    limited->m_nMax = 10;
    // No variable is bound here and m_nMax keeps its default, so this item has a lower limit
    // alone.
    auto* lower = new CKLNXTPPropertyGridItemNumberSpin("Lower only", 100);
    lower->m_nMin = 5;
    grid->Append(limited);
    grid->Append(lower);
    int changes = 0;
    grid->Bind(wxEVT_PG_CHANGED, [&](wxPropertyGridEvent&) { ++changes; });
    // The spin button exists while its item is selected, so the item is selected first. The event
    // goes straight to the button's handler, with no real click.
    auto spin = [&](wxPGProperty* item, wxEventType type) {
        grid->SelectProperty(item, true);
        auto* button = dynamic_cast<wxSpinButton*>(grid->GetEditorControlSecondary());
        ASSERT_NE(button, nullptr);
        wxSpinEvent e(type, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    };
    // The item starts at its maximum of 10, so up has no effect and the following down gives 9.
    spin(limited, wxEVT_SPIN_UP);
    EXPECT_EQ(limited->GetNumber(), 10);
    spin(limited, wxEVT_SPIN_DOWN);
    EXPECT_EQ(limited->GetNumber(), 9);
    EXPECT_EQ(bound, 9);
    EXPECT_EQ(Editor()->GetValue(), "9");
    EXPECT_GE(changes, 1);
    // 0 on one side means no limit there.
    spin(lower, wxEVT_SPIN_UP);
    EXPECT_EQ(lower->GetNumber(), 101);
    // Values set from code are limited as well: 2 is raised to the minimum of 5.
    lower->SetNumber(2);
    EXPECT_EQ(lower->GetNumber(), 5);
    // Reset does not bring back the 100 given at construction; the result is again the minimum.
    lower->Reset();
    EXPECT_EQ(lower->GetNumber(), 5);
    limited->SetNumber(-4);
    EXPECT_EQ(limited->GetNumber(), 1);
}

// Answers the font dialog: size 14, bold, Anti-alias off, then OK.
class ExpectFontChoice : public wxExpectModalBase<CQXFontDialog, ExpectFontChoice> {
protected:
    // Called in place of showing the dialog; the value returned here becomes the result of
    // ShowModal.
    int OnInvoked(CQXFontDialog* d) const override {
        EXPECT_EQ(d->GetTitle(), "Font");
        // The font's height of -16 pixels is 12 points at 96 dots per inch: 16 * 72 / 96.
        EXPECT_EQ(d->GetSizeCombo()->GetValue(), "12");
        EXPECT_TRUE(d->GetAntiAliasCheck()->GetValue());
        EXPECT_GT(d->GetFaceCombo()->GetCount(), 0u);
        d->GetFaceCombo()->SetValue("DejaVu Sans");
        d->GetSizeCombo()->SetValue("14");
        // Entry 2 is the bold style, which the test later finds as weight 700.
        d->GetStyleCombo()->SetSelection(2);
        d->GetAntiAliasCheck()->SetValue(false);
        // Returning wxID_OK does not by itself run the dialog's OK handling, so the button event
        // is sent to it first.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d->GetEventHandler()->ProcessEvent(ok);
        return wxID_OK;
    }
};

TEST_F(GridFixture, TheFontDialogsChoiceGoesIntoTheFontAndTheText) {
    CQXFont font;
    font.FontName = "Arial";
    // A negative height gives the character height in pixels.
    font.Height = -16;
    auto* item = new CQXPropertyGridItemFont("Font", &font);
    grid->Append(item);
    EXPECT_EQ(item->GetValueAsString(), "Arial; 12pt");
    bool chosen = false;
    // The macro fails the test if the expected dialog does not come up while the expression runs.
    wxTEST_DIALOG(chosen = item->ChooseFont(grid), ExpectFontChoice());
    EXPECT_TRUE(chosen);
    EXPECT_EQ(font.FontName, "DejaVu Sans");
    // 14 points are 14 * 96 / 72 = 18.67 pixels, rounded to 19 and stored as negative.
    EXPECT_EQ(font.Height, -19);
    EXPECT_EQ(font.Weight, 700);
    EXPECT_EQ(font.AntiAlias, 0);
    EXPECT_EQ(item->GetValueAsString(), "DejaVu Sans; 14pt");
    // Cancel changes nothing.
    wxTEST_DIALOG(chosen = item->ChooseFont(grid), wxExpectDismissableModal<CQXFontDialog>(wxID_CANCEL));
    // `chosen` was true from the first dialog, so false can only come from this cancelled one.
    EXPECT_FALSE(chosen);
    EXPECT_EQ(font.FontName, "DejaVu Sans");
}

TEST_F(GridFixture, AFontDialogWithoutTheAntiAliasCheckKeepsItsValue) {
    QXLogFont lf;
    lf.FaceName = "DejaVu Sans";
    lf.Height = -16;
    CQXFontDialog d(lf, kCfScreenFonts | kCfEffects, dlg);
    // Both fields are set before ShowModal, so that the dialog comes up with the check box hidden
    // and the value off.
    d.m_bShowAntiAlias = 0;
    d.m_bAntiAlias = 0;
    wxTEST_DIALOG(d.ShowModal(), wxExpectDismissableModal<CQXFontDialog>(wxID_CANCEL));
    EXPECT_FALSE(d.GetAntiAliasCheck()->IsShown());
    // A hidden check box must not write its own state over the caller's value.
    EXPECT_EQ(d.m_bAntiAlias, 0);
    EXPECT_EQ(d.GetLogFont().FaceName, "DejaVu Sans");
}

TEST_F(GridFixture, TheInPlaceEditInsertsEscapedPathsAndKeepsTheItemInStep) {
    std::string bound;
    auto* item = new CKLNXTPPropertyGridItem("Path", "x", &bound);
    // Set before the item is selected; the edit reports the same setting once it is attached to
    // the editor.
    item->m_bLuaEscaping = 1;
    grid->Append(item);
    grid->SelectProperty(item, true);
    ASSERT_NE(Editor(), nullptr);
    CKLNXTPPropertyGridInplaceEdit& edit = item->GetInplaceEdit();
    ASSERT_EQ(edit.GetControl(), Editor());
    EXPECT_TRUE(edit.GetLuaEscaping());
    WriteHostFile(dir.hostPath("sub/it's a.txt"), "x");
    // The answer the file picker will give. The apostrophe and the backslashes in the path are
    // what the escaping has to deal with.
    rec.pickerAnswers = {{false, dir.winPath("sub\\it's a.txt")}};
    // ChangeValue sends no text event, unlike SetValue. The caret then goes behind the "x", so the
    // path must land after it.
    Editor()->ChangeValue("x");
    Editor()->SetSelection(1, 1);
    edit.RunCommand(kEditInsertFilePath);
    const std::string inserted = Editor()->GetValue().utf8_string();
    EXPECT_EQ(inserted.rfind("x", 0), 0u);
    // In the inserted text each of these backslashes is doubled and the apostrophe gets one in
    // front.
    EXPECT_NE(inserted.find("\\\\sub\\\\it\\'s a.txt"), std::string::npos) << inserted;
    EXPECT_EQ(bound, "x");  // the item got the text before the insert
    // The picked file's folder is remembered, in Windows form with a closing backslash.
    EXPECT_EQ(GetSettingsStore().GetProfileString("Prefs", "LastQXBrowseFolder", ""), dir.winPath("sub") + "\\");

    // Type 1 has no File Path entry; the grid's shortcuts have no Ctrl+F.
    grid->ClearSelection();
    // The type is changed while nothing is selected, so that selecting the item again sets up the
    // edit for the new type.
    item->m_nType = 1;
    grid->SelectProperty(item, true);
    std::unique_ptr<wxMenu> menu = item->GetInplaceEdit().BuildContextMenu();
    EXPECT_EQ(menu->FindItem(ItemIdOfCommand(kEditInsertFilePath)), nullptr);
    EXPECT_NE(menu->FindItem(ItemIdOfCommand(kEditInsertFolderPath)), nullptr);
    // 0 means that the key has no command.
    EXPECT_EQ(EditShortcutCommand('F', item->GetInplaceEdit().GetMenuState(), true), 0);
}

TEST_F(GridFixture, AButtonDrivenChangeTellsTheGrid) {
    auto* item = new CKLNXTPPropertyGridItem("Choice", "\"old\"");
    item->m_nType = 2;
    item->SetHasButton(true);
    // Runs inside OnInplaceButtonDown, which is how the item knows that this change came from its
    // button.
    item->onButton = [](CKLNXTPPropertyGridItem& i) { i.OnValueChanged("\"picked\""); };
    grid->Append(item);
    std::vector<std::string> told;
    // The message carries a pointer to the text, so the handler stores a copy of the string.
    BindWindowMessage(grid, kMsgGridItemChanged, [&](CWindowMessageEvent& e) {
        told.push_back(*reinterpret_cast<const std::string*>(e.GetWParam()));
    });
    item->OnInplaceButtonDown();
    // The grid is told the text without its quotes, while the item itself keeps them.
    EXPECT_EQ(told, std::vector<std::string>{"picked"});
    EXPECT_EQ(item->GetText(), "\"picked\"");
    // The pressed mark is cleared again afterwards; left set, it would make later changes look
    // button-driven.
    EXPECT_EQ(item->m_bButtonPressed, 0);
    // A change that no button drove says nothing.
    item->OnValueChanged("typed");
    EXPECT_EQ(told.size(), 1u);
    // Other types ignore the button.
    item->m_nType = 3;
    // With type 3 the handler does not run, so the text stays "typed" instead of becoming
    // "picked".
    item->OnInplaceButtonDown();
    EXPECT_EQ(item->GetText(), "typed");
}

TEST_F(GridFixture, ChoicesComeFromTheDropDownAndTheTextStaysEditable) {
    std::string bound;
    auto* item = new CKLNXTPPropertyGridItem("Button", "Next", &bound);
    item->m_bLuaEscaping = 1;
    item->SetChoiceList({"Back", "Next"});
    grid->Append(item);
    int offered = 0;
    // Takes the place of the popup list. It returns the index of the choice, and 0 stands for
    // "Back".
    item->pickChoice = [&](CKLNXTPPropertyGridItem& i) {
        ++offered;
        EXPECT_EQ(i.GetChoiceList(), (std::vector<std::string>{"Back", "Next"}));
        return 0;
    };
    grid->SelectProperty(item, true);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->IsEditable());
    EXPECT_EQ(item->GetInplaceEdit().GetControl(), Editor());
    EXPECT_TRUE(item->GetInplaceEdit().GetLuaEscaping());
    auto* button = dynamic_cast<wxButton*>(grid->GetEditorControlSecondary());
    ASSERT_NE(button, nullptr);
    // A real press of the drop-down button offers the choices.
    const wxSize size = button->GetClientSize();
    ClickAt(button, size.x / 2, size.y / 2);
    EXPECT_TRUE(WaitFor([&] { return offered == 1; }));
    // The choice has to reach the item, the bound variable and the open editor alike.
    EXPECT_EQ(item->GetText(), "Back");
    EXPECT_EQ(bound, "Back");
    EXPECT_EQ(Editor()->GetValue(), "Back");
    // Two choices have indexes 0 and 1, so 2 is refused.
    EXPECT_FALSE(item->ChooseFromList(2));
    // Typed text that is no choice stays.
    Editor()->SetValue("Custom");
    grid->CommitChangesFromEditor();
    EXPECT_EQ(item->GetText(), "Custom");

    // A multiline row's button does nothing.
    auto* multi = new CKLNXTPPropertyGridItem("Text", "line");
    multi->m_nType = 3;
    multi->SetHasButton(true);
    int pressed = 0;
    multi->onButton = [&](CKLNXTPPropertyGridItem&) { ++pressed; };
    grid->Append(multi);
    // Having a button and a handler is not enough: the item's type decides whether a press counts.
    multi->OnInplaceButtonDown();
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(multi->GetText(), "line");
}

} // namespace
