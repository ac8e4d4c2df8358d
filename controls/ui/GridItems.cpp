/*
 * Supplies property grid rows for text, numbers, colours and fonts, with the cell editors they
 * open. A row names its editor through DoGetEditorClass, and button or spin events come back to
 * the row, which opens a menu or dialog or steps its number. The result goes through
 * ChangeFromUser, so that the grid sets the value and tells its owner. In the text, number and
 * colour rows each set reaches OnSetValue, which writes the new value to the bound variable. Bound
 * variables and the font are borrowed pointers and must stay alive while their row uses them.
 */
#include "controls/ui/GridItems.h"

#include "controls/ui/QXFontDialog.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "core/QXFont.h"

#include <wx/colordlg.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/editors.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cstdlib>

namespace {

// Hands a text to the grid as the user's change (the owner is told).
void ChangeFromUser(wxPGProperty* item, const wxVariant& value) {
    // A row that is in no grid has nobody to tell, so only its value is set.
    if (wxPropertyGrid* grid = item->GetGrid()) grid->ChangePropertyValue(item, value);
    else item->SetValue(value);
}

// Plain text cell that ties the row's own edit to the control once the base class has created it.
// The cast lets rows of other classes use the editor without that step.
class CInplaceTextEditor : public wxPGTextCtrlEditor {
public:
    wxString GetName() const override { return "KLNInplaceText"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* item, const wxPoint& pos,
                                  const wxSize& size) const override {
        wxPGWindowList list = wxPGTextCtrlEditor::CreateControls(grid, item, pos, size);
        if (auto* own = dynamic_cast<CKLNXTPPropertyGridItem*>(item)) own->AttachEdit(list.GetPrimary());
        return list;
    }
};

class CInplaceTextButtonEditor : public wxPGTextCtrlAndButtonEditor {
public:
    // The name doubles as the key in the grid's editor registry. Instances that differ in readOnly
    // need different names, or Registered would hand back the first one for both.
    explicit CInplaceTextButtonEditor(const char* name, bool readOnly) : m_name(name), m_readOnly(readOnly) {}
    wxString GetName() const override { return m_name; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* item, const wxPoint& pos,
                                  const wxSize& size) const override {
        wxPGWindowList list = wxPGTextCtrlAndButtonEditor::CreateControls(grid, item, pos, size);
        if (auto* own = dynamic_cast<CKLNXTPPropertyGridItem*>(item)) own->AttachEdit(list.GetPrimary());
        // Only typing is blocked: the button beside the text still works, so the value can change
        // through it alone.
        if (auto* text = dynamic_cast<wxTextCtrl*>(list.GetPrimary()); text && m_readOnly) text->SetEditable(false);
        return list;
    }

private:
    wxString m_name;
    bool m_readOnly;
};

class CNumberSpinEditor : public wxPGSpinCtrlEditor {
public:
    wxString GetName() const override { return "KLNNumberSpin"; }
    // Turns the arrow events into steps of the row's number, and leaves other events to the plain
    // text handling. Returning false tells the grid not to read the value from the control, as
    // SpinBy has already handed it over.
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* item, wxWindow* wnd, wxEvent& e) const override {
        auto* spin = dynamic_cast<CKLNXTPPropertyGridItemNumberSpin*>(item);
        const wxEventType t = e.GetEventType();
        const int delta = t == wxEVT_SPIN_UP ? 1 : t == wxEVT_SPIN_DOWN ? -1 : 0;
        if (spin && delta) {
            spin->SpinBy(delta);
            // ChangeValue sends no text event, so showing the new number does not look like
            // typing.
            if (auto* text = dynamic_cast<wxTextCtrl*>(wnd)) text->ChangeValue(wxString::Format("%i", spin->GetNumber()));
            // The spin's own position never changes.
            return false;
        }
        // The same press also raises this general event after the up or down one; taking it too
        // would handle one press twice.
        if (t == wxEVT_SPIN) return false;
        return wxPGTextCtrlEditor::OnEvent(grid, item, wnd, e);
    }
};

// Takes ownership of the editor: it is either deleted here or kept by the grid. Callers must go on
// with the returned pointer, as their own may be gone.
const wxPGEditor* Registered(wxPGEditor* editor) {
    // The grid keeps its editors by name for the program's life.
    if (const wxPGEditor* known = wxPropertyGridInterface::GetEditorByName(editor->GetName())) {
        delete editor;
        return known;
    }
    return wxPropertyGrid::RegisterEditorClass(editor);
}

// The static local registers the editor on first use and returns the same pointer from then on;
// the other getters below work alike.
const wxPGEditor* TextEditor() {
    static const wxPGEditor* e = Registered(new CInplaceTextEditor);
    return e;
}

const wxPGEditor* TextButtonEditor() {
    static const wxPGEditor* e = Registered(new CInplaceTextButtonEditor("KLNInplaceTextButton", false));
    return e;
}

// For values that cannot be typed, such as the font row's text, which is only a summary of the
// font.
const wxPGEditor* ReadOnlyButtonEditor() {
    static const wxPGEditor* e = Registered(new CInplaceTextButtonEditor("QXReadOnlyButton", true));
    return e;
}

// The text with a drop-down arrow: the button offers the item's choices.
class CInplaceTextDropEditor : public CInplaceTextButtonEditor {
public:
    CInplaceTextDropEditor() : CInplaceTextButtonEditor("KLNInplaceTextDrop", false) {}
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* item, const wxPoint& pos,
                                  const wxSize& size) const override {
        wxPGWindowList list = CInplaceTextButtonEditor::CreateControls(grid, item, pos, size);
        // The arrow replaces the stock button label; the press itself arrives as the same
        // wxEVT_BUTTON as for the other buttons.
        if (auto* button = dynamic_cast<wxButton*>(list.GetSecondary())) button->SetLabel(wxString::FromUTF8("\u25BE"));
        return list;
    }
};

const wxPGEditor* TextDropEditor() {
    static const wxPGEditor* e = Registered(new CInplaceTextDropEditor);
    return e;
}

const wxPGEditor* SpinEditor() {
    static const wxPGEditor* e = Registered(new CNumberSpinEditor);
    return e;
}

bool IsButtonEvent(const wxEvent& e) { return e.GetEventType() == wxEVT_BUTTON; }

} // namespace

// Red sits in the low byte: 0x00563412 gives red 0x12, green 0x34 and blue 0x56. ColorRefOf is the
// inverse and leaves the top byte zero.
GridColor GridColorOf(uint32_t c) {
    return GridColor{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                     static_cast<uint8_t>((c >> 16) & 0xFF)};
}

uint32_t ColorRefOf(const GridColor& c) {
    return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) | (static_cast<uint32_t>(c.blue) << 16);
}

// ---------------------------------------------------------------- in-place edit

CKLNXTPPropertyGridInplaceEdit::CKLNXTPPropertyGridInplaceEdit() { m_grid = true; }

bool CKLNXTPPropertyGridInplaceEdit::RunCommand(int id) {
    // Afterwards the cell is shown and focused again with the caret at the start and nothing
    // selected. The result is true whatever the base class returned.
    if (id == kEditCheckSpelling) {
        CContextMenuEdit::RunCommand(id);
        if (wxWindow* control = GetControl()) {
            control->Show();
            control->SetFocus();
            if (wxTextEntry* entry = GetTextEntry()) entry->SetSelection(0, 0);
        }
        return true;
    }
    const bool insert = id == kEditInsertVariable || id == kEditInsertFilePath || id == kEditInsertFolderPath ||
                        id == kEditInsertFileReference;
    long from = 0, to = 0;
    if (insert && GetTextEntry()) GetTextEntry()->GetSelection(&from, &to);
    const bool done = CContextMenuEdit::RunCommand(id);
    if (insert && GetControl()) {
        GetControl()->SetFocus();
        long a = 0, b = 0;
        GetTextEntry()->GetSelection(&a, &b);
        GetTextEntry()->SetSelection(a, b);
    }
    return done;
}

// Commits the text right after an insert, so the bound string and the owner see it without waiting
// for the cell to close. The selection is read first because the hand-over can disturb it.
void CKLNXTPPropertyGridInplaceEdit::AfterInsertDialog() {
    if (!m_item || !GetTextEntry()) return;
    wxTextEntry* entry = GetTextEntry();
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    m_item->OnValueChanged(FromWx(entry->GetValue()));
    // Handing the text over may have refreshed the control.
    if (GetTextEntry()) GetTextEntry()->SetSelection(from, to);
}

// ---------------------------------------------------------------- text item

CKLNXTPPropertyGridItem::CKLNXTPPropertyGridItem(const std::string& caption, const std::string& value,
                                                 std::string* bound)
    : wxStringProperty(ToWx(caption), wxPG_LABEL, ToWx(value)), m_bound(bound) {}

std::string CKLNXTPPropertyGridItem::GetText() const { return FromWx(GetValue().GetString()); }

// Runs for sets from code as well as from the user, which keeps the bound string equal to the
// shown text in both cases.
void CKLNXTPPropertyGridItem::OnSetValue() {
    wxStringProperty::OnSetValue();
    if (m_bound) *m_bound = GetText();
}

// The row keeps the text as given, while the message carries a trimmed copy: after a button press
// in a type 2 row, a quoted C:\a is stored with its quotes and sent without them.
void CKLNXTPPropertyGridItem::OnValueChanged(const std::string& text) {
    ChangeFromUser(this, ToWx(text));
    if (!m_bButtonPressed) return;
    // Cleared before sending, so a handler that changes the row again does not cause a second
    // message.
    m_bButtonPressed = 0;
    if (wxPropertyGrid* grid = GetGrid()) {
        // A local string: the receiver must copy the text if it needs it after the call returns.
        const std::string trimmed = TrimDoubleQuotes(text);
        SendWindowMessage(grid, kMsgGridItemChanged, reinterpret_cast<uintptr_t>(&trimmed), 0);
    }
}

void CKLNXTPPropertyGridItem::SetChoiceList(std::vector<std::string> choices) {
    m_choices = std::move(choices);
    // An empty list takes the choices away but leaves the button setting as it was.
    if (!m_choices.empty()) m_hasButton = true;
}

// Also writes the choice into the open cell, but only when this row is the selected one, since the
// grid's editor control belongs to the selection.
bool CKLNXTPPropertyGridItem::ChooseFromList(size_t index) {
    if (index >= m_choices.size()) return false;
    OnValueChanged(m_choices[index]);
    if (wxPropertyGrid* grid = GetGrid())
        if (auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl()); text && grid->GetSelection() == this)
            text->ChangeValue(ToWx(m_choices[index]));
    return true;
}

// The index stays -1 when the menu is dismissed, when pickChoice declines, or when there is
// neither a pickChoice nor a grid; the value is then left alone.
void CKLNXTPPropertyGridItem::DropDownChoices() {
    int index = -1;
    if (pickChoice) {
        index = pickChoice(*this);
    } else if (wxPropertyGrid* grid = GetGrid()) {
        wxMenu menu;
        for (size_t i = 0; i < m_choices.size(); ++i) {
            // Menu ids are the index plus one, undone after the menu closes: the third choice has
            // index 2 and id 3, and id 3 gives index 2 again.
            menu.AppendCheckItem(static_cast<int>(i) + 1, ToWx(m_choices[i]));
            if (m_choices[i] == GetText()) menu.Check(static_cast<int>(i) + 1, true);
        }
        wxPoint at = wxDefaultPosition;
        if (wxWindow* button = grid->GetEditorControlSecondary())
            at = grid->ScreenToClient(button->GetScreenRect().GetBottomLeft());
        const int id = grid->GetPopupMenuSelectionFromUser(menu, at);
        if (id != wxID_NONE) index = id - 1;
    }
    if (index >= 0) ChooseFromList(static_cast<size_t>(index));
}

// Choices come first, so a row that has them never reaches onButton or sets the pressed flag.
// Without choices, type 2 sets the flag that makes the next OnValueChanged send the message, type
// -1 calls onButton without it, and other types ignore the press.
void CKLNXTPPropertyGridItem::OnInplaceButtonDown() {
    if (!m_choices.empty()) {
        DropDownChoices();
        return;
    }
    if (m_nType == 2) m_bButtonPressed = 1;
    else if (m_nType != -1) return;
    if (onButton) onButton(*this);
    // The editor control is looked up after onButton, which may have closed or replaced it. The
    // capture test is needed because wxWidgets asserts on releasing a mouse that is not held.
    if (wxPropertyGrid* grid = GetGrid())
        if (wxWindow* w = grid->GetEditorControl(); w && w->HasCapture()) w->ReleaseMouse();
}

// Runs each time the cell opens, so the type and Lua escaping are taken as they are at that
// moment. Both are passed on before Attach connects the control.
void CKLNXTPPropertyGridItem::AttachEdit(wxWindow* control) {
    if (!m_bOwnEdit || !control) return;
    m_edit.SetItem(this);
    m_edit.SetLuaEscaping(m_bLuaEscaping != 0);
    m_edit.m_bFilePath = m_nType != 1 ? 1 : 0;
    m_edit.Attach(control);
}

// With m_bOwnEdit off the stock editors are used, and these never call AttachEdit. Otherwise
// choices win over a plain button.
const wxPGEditor* CKLNXTPPropertyGridItem::DoGetEditorClass() const {
    if (!m_bOwnEdit) return m_hasButton ? wxPGEditor_TextCtrlAndButton : wxPGEditor_TextCtrl;
    if (!m_choices.empty()) return TextDropEditor();
    return m_hasButton ? TextButtonEditor() : TextEditor();
}

// False even for a handled press: any change has already gone through OnValueChanged, so the grid
// has nothing to fetch from the cell.
bool CKLNXTPPropertyGridItem::OnEvent(wxPropertyGrid*, wxWindow*, wxEvent& e) {
    if (!IsButtonEvent(e)) return false;
    OnInplaceButtonDown();
    return false;
}

// ---------------------------------------------------------------- number item

CKLNXTPPropertyGridItemNumberSpin::CKLNXTPPropertyGridItemNumberSpin(const std::string& caption, int32_t number,
                                                                     int32_t* bound)
    : wxIntProperty(ToWx(caption), wxPG_LABEL, number), m_number(number), m_bound(bound) {}

// Sets the number from code, without telling the owner. The early return needs both the cached
// number and the grid value to match, so a difference between the two is still repaired.
void CKLNXTPPropertyGridItemNumberSpin::SetNumber(int32_t number) {
    if (number == m_number && GetValue().GetLong() == number) return;
    number = ClampNumber(number, m_nMin, m_nMax);
    m_number = number;
    if (m_bound) *m_bound = number;
    SetValue(static_cast<long>(number));
}

// SetNumber alone would be silent, so the same number is handed over once more as the user's
// change.
void CKLNXTPPropertyGridItemNumberSpin::SpinBy(int32_t delta) {
    const int32_t next = SpinNumber(m_number, delta, m_nMin, m_nMax);
    SetNumber(next);
    ChangeFromUser(this, static_cast<long>(next));
}

// The owner is not told of a reset; the row is only redrawn.
void CKLNXTPPropertyGridItemNumberSpin::Reset() {
    SetNumber(ResetNumber(m_nMin, m_nMax));
    if (wxPropertyGrid* grid = GetGrid()) grid->RefreshProperty(this);
}

// Takes typed numbers into the cache and the bound variable, so GetNumber agrees with the grid
// after an edit.
void CKLNXTPPropertyGridItemNumberSpin::OnSetValue() {
    wxIntProperty::OnSetValue();
    m_number = static_cast<int32_t>(GetValue().GetLong());
    if (m_bound) *m_bound = m_number;
}

// Typed text is never refused: atol reads leading digits and gives 0 for text without any, and the
// limits are then applied. With m_nMax at 10, "40" becomes 10. The result only says whether the
// number differs from the old one.
bool CKLNXTPPropertyGridItemNumberSpin::StringToValue(wxVariant& variant, const wxString& text, int) const {
    const long read = std::atol(FromWx(text).c_str());
    const int32_t number = ClampNumber(static_cast<int32_t>(read), m_nMin, m_nMax);
    const bool changed = variant.IsNull() || variant.GetLong() != number;
    variant = static_cast<long>(number);
    return changed;
}

const wxPGEditor* CKLNXTPPropertyGridItemNumberSpin::DoGetEditorClass() const { return SpinEditor(); }

// ---------------------------------------------------------------- colour item

CQXPropertyGridItemColor::CQXPropertyGridItemColor(const std::string& caption, uint32_t color, uint32_t* bound)
    : wxStringProperty(ToWx(caption), wxPG_LABEL, ""), m_bound(bound) {
    // Makes the grid reserve room for a picture and call OnCustomPaint for it.
    SetFlag(wxPG_PROP_CUSTOMIMAGE);
    SetColor(color);
}

void CQXPropertyGridItemColor::SetColor(uint32_t color) {
    // Dropping the top byte keeps m_color comparable with ColorRefOf results, as ChooseColor
    // needs.
    m_color = color & 0xFFFFFF;
    if (m_bound) *m_bound = m_color;
    SetValue(ToWx(ColorToText(GridColorOf(m_color))));
}

// The current colour is written to the new target; what the target held before is not read.
void CQXPropertyGridItemColor::BindColor(uint32_t* bound) {
    m_bound = bound;
    if (m_bound) *m_bound = m_color;
}

// The text is the master value: even SetColor comes through here, and the colour is parsed back
// from the text it has just set.
void CQXPropertyGridItemColor::OnSetValue() {
    wxStringProperty::OnSetValue();
    m_color = ColorRefOf(ColorFromText(FromWx(GetValue().GetString())));
    if (m_bound) *m_bound = m_color;
}

// Typed text is put into the standard form before comparing, so another spelling of the same
// colour does not count as a change.
bool CQXPropertyGridItemColor::StringToValue(wxVariant& variant, const wxString& text, int) const {
    const wxString normal = ToWx(ColorToText(ColorFromText(FromWx(text))));
    const bool changed = variant.IsNull() || variant.GetString() != normal;
    variant = normal;
    return changed;
}

wxSize CQXPropertyGridItemColor::OnMeasureImage(int) const { return wxSize(20, wxDefaultCoord); }

void CQXPropertyGridItemColor::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&) {
    const GridColor c = GridColorOf(m_color);
    dc.SetPen(wxPen(dc.GetTextForeground()));
    dc.SetBrush(wxBrush(wxColour(c.red, c.green, c.blue)));
    // Leaves one pixel free above and below: a rectangle 18 high gets a swatch of 16. The lower
    // bound keeps very flat rows from giving a zero or negative height.
    dc.DrawRectangle(rect.x, rect.y + 1, std::min(rect.width, 20), std::max(rect.height - 2, 1));
}

bool CQXPropertyGridItemColor::ChooseColor(wxWindow* parent) {
    wxColourData data;
    const GridColor c = GridColorOf(m_color);
    data.SetColour(wxColour(c.red, c.green, c.blue));
    wxColourDialog dlg(parent, &data);
    if (dlg.ShowModal() != wxID_OK) return false;
    const wxColour chosen = dlg.GetColourData().GetColour();
    const GridColor picked{chosen.Red(), chosen.Green(), chosen.Blue()};
    // Confirming the same colour is no change, so the owner is not told.
    if (ColorRefOf(picked) == m_color) return false;
    // m_color is not set here; the grid's set reaches OnSetValue, which updates it and the bound
    // variable.
    ChangeFromUser(this, ToWx(ColorToText(picked)));
    if (wxPropertyGrid* grid = GetGrid()) grid->Refresh();
    return true;
}

const wxPGEditor* CQXPropertyGridItemColor::DoGetEditorClass() const { return wxPGEditor_TextCtrlAndButton; }

bool CQXPropertyGridItemColor::OnEvent(wxPropertyGrid* grid, wxWindow*, wxEvent& e) {
    if (IsButtonEvent(e)) ChooseColor(grid);
    return false;
}

// ---------------------------------------------------------------- font item

CQXPropertyGridItemFont::CQXPropertyGridItemFont(const std::string& caption, CQXFont* font)
    : wxStringProperty(ToWx(caption), wxPG_LABEL, ""), m_font(nullptr) {
    SetFontPointer(font);
}

// The font is not owned. A null pointer keeps the last text on show and makes ChooseFont return
// false.
void CQXPropertyGridItemFont::SetFontPointer(CQXFont* font) {
    m_font = font;
    if (m_font) SetValue(ToWx(FontValueText(m_font->FontName, m_font->Height)));
}

bool CQXPropertyGridItemFont::ChooseFont(wxWindow* parent) {
    if (!m_font) return false;
    CQXFontDialog dlg(m_font->GetLogFont(0), kCfScreenFonts | kCfEffects | kCfTtOnly, parent);
    dlg.m_bAntiAlias = m_font->AntiAlias;
    if (dlg.ShowModal() != wxID_OK) return false;
    const QXLogFont& lf = dlg.GetLogFont();
    // The font is filled in before the text is handed over, so an owner told of the change already
    // finds the new font. The text carries only name and height; weight, styles, character set and
    // smoothing live in the font alone.
    m_font->FontName = lf.FaceName;
    m_font->Height = lf.Height;
    m_font->Weight = lf.Weight;
    m_font->Italic = lf.Italic ? 1 : 0;
    m_font->Underline = lf.Underline ? 1 : 0;
    m_font->StrikeOut = lf.StrikeOut ? 1 : 0;
    m_font->CharacterSet = lf.CharSet;
    m_font->AntiAlias = dlg.m_bAntiAlias;
    ChangeFromUser(this, ToWx(FontValueText(lf.FaceName, lf.Height)));
    if (wxPropertyGrid* grid = GetGrid()) grid->Refresh(false);
    return true;
}

const wxPGEditor* CQXPropertyGridItemFont::DoGetEditorClass() const { return ReadOnlyButtonEditor(); }

bool CQXPropertyGridItemFont::OnEvent(wxPropertyGrid* grid, wxWindow*, wxEvent& e) {
    if (IsButtonEvent(e)) ChooseFont(grid);
    return false;
}
