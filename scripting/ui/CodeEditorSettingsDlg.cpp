/*
 * Lets the user edit the settings of a code editor control on three tabs and writes them back in
 * one go. The constructor copies the control's settings and the keyboard table into members,
 * builds the tabs and leaves the filling to OnInitDialog. Colours, font styles, the font and key
 * bindings are edited in those copies, while check boxes and number fields hold their own values
 * until Apply reads them. Neither the control nor the live key table changes before Apply. Lists
 * and tables are matched by index throughout, so their orders have to agree.
 */
#include "scripting/ui/CodeEditorSettingsDlg.h"

#include "controls/ui/QXFontDialog.h"
#include "controls/ui/UiHelpers.h"
#include "scripting/CodeEditorPreferences.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Labels of the on/off properties; null for the numeric ones.
const char* const kPropertyLabels[kCodeEditorPropertyCount] = {
    "Colour syntax",       "Horizontal splitter", "Vertical splitter",    "Horizontal scroll bar",
    "Vertical scroll bar", "Find whole words only", "Auto-indent",        "Smooth scrolling",
    "Line tooltips",       "Left margin",         "Column selection",     "Drag and drop",
    "Find case-sensitive", "Preserve case",       "Expand tabs to spaces", nullptr,
    "Normalize case",      "Selection bounds",
};

// Paired by index with the control's colours, m_colors. A label is read for each entry of that
// array, so this table must keep its order and never be the shorter one.
const char* const kColorLabels[31] = {
    "Window background", "Left margin background", "Bookmark foreground", "Bookmark background",
    "Plain text foreground", "Plain text background", "Number foreground", "Number background",
    "Keyword foreground", "Keyword background", "Operator foreground", "Operator background",
    "Scope keyword foreground", "Scope keyword background", "Comment foreground", "Comment background",
    "String foreground", "String background", "Tag text foreground", "Tag text background",
    "Tag entity foreground", "Tag entity background", "Tag element name foreground",
    "Tag element name background", "Tag attribute name foreground", "Tag attribute name background",
    "Line number foreground", "Line number background", "Line number separator", "Left margin separator",
    "Highlighted line",
};

// The list row taken from this table is used directly as an index into m_styles, so the order must
// match the style array.
const char* const kStyleLabels[12] = {
    "Plain text", "Number", "Keyword", "Operator", "Scope keyword", "Comment", "String", "Tag text",
    "Tag entity", "Tag element name", "Tag attribute name", "Line number",
};

// Converts the editor's font record to the one the font dialog takes. The two differ in field
// widths, hence the casts.
QXLogFont ToLogFont(const CodeEditorFont& f) {
    QXLogFont l;
    l.Height = f.lfHeight;
    l.Width = f.lfWidth;
    l.Escapement = f.lfEscapement;
    l.Orientation = f.lfOrientation;
    // The weight is unsigned on the editor's side. Capping it at 1000 before the cast keeps a huge
    // value from turning negative: 4294967295 becomes 1000, while 700 passes unchanged.
    l.Weight = static_cast<int32_t>(std::min<uint32_t>(f.lfWeight, 1000));
    // Flags are reduced to 0 or 1 before narrowing; a plain cast of 256 to a byte would give 0 and
    // lose the flag.
    l.Italic = static_cast<uint8_t>(f.lfItalic != 0);
    l.Underline = static_cast<uint8_t>(f.lfUnderline != 0);
    l.StrikeOut = static_cast<uint8_t>(f.lfStrikeOut != 0);
    l.CharSet = static_cast<uint8_t>(f.lfCharSet);
    l.OutPrecision = static_cast<uint8_t>(f.lfOutPrecision);
    l.ClipPrecision = static_cast<uint8_t>(f.lfClipPrecision);
    l.Quality = static_cast<uint8_t>(f.lfQuality);
    l.PitchAndFamily = static_cast<uint8_t>(f.lfPitchAndFamily);
    l.FaceName = f.lfFaceName;
    return l;
}

// Takes the previous font by value and replaces only the fields assigned here. Width, escapement,
// orientation, precision, quality and pitch stay as they were before the font dialog was opened.
CodeEditorFont FromLogFont(const QXLogFont& l, CodeEditorFont f) {
    f.lfHeight = l.Height;
    f.lfWeight = static_cast<uint32_t>(std::max(l.Weight, 0));
    f.lfItalic = l.Italic;
    f.lfUnderline = l.Underline;
    f.lfStrikeOut = l.StrikeOut;
    f.lfCharSet = l.CharSet;
    f.lfFaceName = l.FaceName;
    return f;
}

wxString ColorText(uint32_t c) {
    // The default marker has to be tested first, since it means that no colour was set and must
    // not be printed as one.
    if (c == kCodeEditorDefaultColor) return "(default)";
    // Red is in the lowest byte and blue in the third, the reverse of the text's order: 0x00FF8000
    // is red 00, green 80, blue FF and prints as "#0080FF".
    return wxString::Format("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// Returns the id and caption of each command offered on the Keyboard tab. The order here becomes
// the order of the rows.
std::vector<std::pair<int32_t, std::string>> CCodeEditorSettingsDlg::CommandNames() {
    std::vector<std::pair<int32_t, std::string>> names = {
        {kCmdUndo, "Undo"}, {kCmdRedo, "Redo"}, {kCmdCut, "Cut"}, {kCmdCopy, "Copy"}, {kCmdPaste, "Paste"},
        {kCmdDelete, "Delete"}, {kCmdSelectAll, "Select All"}, {kCmdLowerCase, "Make Lower Case"},
        {kCmdUpperCase, "Make Upper Case"}, {kCmdFind, "Find"}, {kCmdFindNext, "Find Next"},
        {kCmdReplace, "Replace"}, {kCmdToggleWhitespace, "Show Whitespace"},
        {kCmdBookmarkToggle, "Toggle Bookmark"}, {kCmdBookmarkPrevious, "Previous Bookmark"},
        {kCmdBookmarkNext, "Next Bookmark"}, {kCmdBookmarkClear, "Clear All Bookmarks"},
        {kCmdBookmarkFirst, "First Bookmark"}, {kCmdBookmarkLast, "Last Bookmark"},
        {kCmdScrollToCaret, "Scroll to Caret"}, {kCmdRecordMacro, "Record Macro"},
    };
    // Relies on the ten macro commands having consecutive ids: i = 9 gives kCmdPlayMacro1 + 9
    // under the caption "Play Macro 10".
    for (int i = 0; i < 10; ++i) names.push_back({kCmdPlayMacro1 + i, "Play Macro " + std::to_string(i + 1)});
    names.push_back({kCmdSettings, "Editor Settings"});
    names.push_back({kCmdMemberList, "List Members"});
    names.push_back({kCmdCodeTip, "Code Tip"});
    // Commands registered by the program come after the built-in ones. They are read at this
    // moment, so one registered while the dialog is open does not appear.
    for (const CodeEditorRegisteredCommand& c : CCodeEditorKeyboard::Get().RegisteredCommands())
        names.push_back({c.Id, c.Name});
    return names;
}

// Takes the snapshot before any control is made. The dialog keeps a reference to the control,
// which must outlive it.
CCodeEditorSettingsDlg::CCodeEditorSettingsDlg(ICodeEditorControl& control, wxWindow* parent)
    : CQVDialog(parent, IDD, "Editor Settings", true), m_control(control) {
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) m_props[i] = control.GetProperty(static_cast<CodeEditorProperty>(i));
    m_colors = control.GetColors();
    m_styles = control.GetFontStyles();
    m_font = control.GetFont();
    m_numbers = control.GetLineNumbers();
    m_undoLimit = control.GetUndoLimit();
    m_bindings = CCodeEditorKeyboard::Get().Bindings();
    m_commands = CommandNames();

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_book = new wxNotebook(this, wxID_ANY);
    m_book->AddPage(BuildEditorPage(), "Editor");
    m_book->AddPage(BuildColoursPage(), "Colours");
    m_book->AddPage(BuildKeyboardPage(), "Keyboard");
    top->Add(m_book, 1, wxEXPAND | wxALL, 7);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    // The fitted size becomes the minimum, so resizing can enlarge the dialog but not cut off its
    // controls.
    SetMinSize(GetSize());
}

// Makes a check box for each property with a label, and number fields for the rest. The values are
// put in by OnInitDialog.
wxWindow* CCodeEditorSettingsDlg::BuildEditorPage() {
    auto* page = new wxPanel(m_book);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridSizer(2, 4, 12);
    // One slot per property, so that the index is the property's number. A slot stays null where
    // the property has no check box, and later loops must test for that.
    m_checks.assign(kCodeEditorPropertyCount, nullptr);
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) {
        if (!kPropertyLabels[i]) continue;
        m_checks[i] = new wxCheckBox(page, IDC_FIRST_PROPERTY + static_cast<int>(i), kPropertyLabels[i]);
        grid->Add(m_checks[i]);
    }
    sizer->Add(grid, 0, wxALL, 8);

    auto* numbers = new wxFlexGridSizer(2, 6, 8);
    numbers->Add(new wxStaticText(page, wxID_ANY, "Tab size:"), 0, wxALIGN_CENTER_VERTICAL);
    m_tabSize = new wxSpinCtrl(page, IDC_TABSIZE, "", wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS,
                               kCodeEditorMinTabSize, kCodeEditorMaxTabSize, 4);
    numbers->Add(m_tabSize);
    numbers->Add(new wxStaticText(page, wxID_ANY, "Undo limit (-1 for none):"), 0, wxALIGN_CENTER_VERTICAL);
    // OnInitDialog clamps the limit to this same range; change both together. The lowest value,
    // -1, stands for no limit.
    m_undo = new wxSpinCtrl(page, IDC_UNDOLIMIT, "", wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS, -1, 100000, -1);
    numbers->Add(m_undo);
    m_lineNumbers = new wxCheckBox(page, IDC_LINENUMBERS, "Line numbers, starting at:");
    numbers->Add(m_lineNumbers, 0, wxALIGN_CENTER_VERTICAL);
    m_startAt = new wxSpinCtrl(page, IDC_STARTAT, "", wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS, 0, 100000, 1);
    numbers->Add(m_startAt);
    sizer->Add(numbers, 0, wxALL, 8);
    page->SetSizer(sizer);
    return page;
}

// Lays out the colour list, the font styles and the font. The handlers below change only m_colors,
// m_styles and m_font.
wxWindow* CCodeEditorSettingsDlg::BuildColoursPage() {
    auto* page = new wxPanel(m_book);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);

    auto* colours = new wxStaticBoxSizer(wxVERTICAL, page, "Colours");
    m_colorList = new wxListBox(colours->GetStaticBox(), IDC_COLOR_LIST, wxDefaultPosition, wxSize(300, 220));
    colours->Add(m_colorList, 1, wxEXPAND | wxALL, 4);
    auto* colourButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* choose = new wxButton(colours->GetStaticBox(), IDC_COLOR_CHOOSE, "Colour...");
    auto* reset = new wxButton(colours->GetStaticBox(), IDC_COLOR_DEFAULT, "Default");
    colourButtons->Add(choose, 0, wxRIGHT, 4);
    colourButtons->Add(reset);
    colours->Add(colourButtons, 0, wxALL, 4);
    sizer->Add(colours, 1, wxEXPAND | wxALL, 6);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* styles = new wxStaticBoxSizer(wxVERTICAL, page, "Font styles");
    m_styleList = new wxListBox(styles->GetStaticBox(), IDC_STYLE_LIST, wxDefaultPosition, wxSize(180, 140));
    for (const char* label : kStyleLabels) m_styleList->Append(label);
    styles->Add(m_styleList, 1, wxEXPAND | wxALL, 4);
    m_bold = new wxCheckBox(styles->GetStaticBox(), IDC_BOLD, "Bold");
    m_italic = new wxCheckBox(styles->GetStaticBox(), IDC_ITALIC, "Italic");
    m_underline = new wxCheckBox(styles->GetStaticBox(), IDC_UNDERLINE, "Underline");
    for (wxCheckBox* c : {m_bold, m_italic, m_underline}) styles->Add(c, 0, wxLEFT | wxBOTTOM, 4);
    right->Add(styles, 1, wxEXPAND);
    auto* font = new wxStaticBoxSizer(wxVERTICAL, page, "Font");
    m_fontText = new wxStaticText(font->GetStaticBox(), IDC_FONT_TEXT, "");
    font->Add(m_fontText, 0, wxALL, 4);
    font->Add(new wxButton(font->GetStaticBox(), IDC_FONT, "Font..."), 0, wxALL, 4);
    right->Add(font, 0, wxEXPAND | wxTOP, 6);
    sizer->Add(right, 0, wxEXPAND | wxALL, 6);
    page->SetSizer(sizer);

    // Rebuilds one row's text after its colour changed. The handlers keep a copy of this lambda
    // because they run long after this method has returned; it captures only the dialog, so the
    // copy stays valid.
    auto refreshColour = [this](int i) {
        m_colorList->SetString(static_cast<unsigned>(i), wxString(kColorLabels[i]) + ": " + ColorText(m_colors[static_cast<size_t>(i)]));
    };
    choose->Bind(wxEVT_BUTTON, [this, refreshColour](wxCommandEvent&) {
        const int i = m_colorList->GetSelection();
        if (i == wxNOT_FOUND) return;
        wxColourData data;
        const uint32_t c = m_colors[static_cast<size_t>(i)];
        // The dialog is given a starting colour only when a real one is set; the default marker's
        // bytes are not a colour to begin from.
        if (c != kCodeEditorDefaultColor) data.SetColour(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        wxColourDialog dlg(this, &data);
        if (dlg.ShowModal() != wxID_OK) return;
        const wxColour got = dlg.GetColourData().GetColour();
        // Packs the bytes in the order ColorText unpacks them: red 0x12, green 0x34 and blue 0x56
        // are stored as 0x563412.
        m_colors[static_cast<size_t>(i)] = static_cast<uint32_t>(got.Red()) | (static_cast<uint32_t>(got.Green()) << 8) |
                                           (static_cast<uint32_t>(got.Blue()) << 16);
        refreshColour(i);
    });
    reset->Bind(wxEVT_BUTTON, [this, refreshColour](wxCommandEvent&) {
        const int i = m_colorList->GetSelection();
        if (i == wxNOT_FOUND) return;
        m_colors[static_cast<size_t>(i)] = kCodeEditorDefaultColor;
        refreshColour(i);
    });
    m_styleList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateStyleChecks(); });
    // Ties a check box to one bit of the selected style. Only that bit is set or cleared, so the
    // style's other bits survive, and with no style selected the click changes nothing.
    auto styleBit = [this](wxCheckBox* box, uint8_t bit) {
        box->Bind(wxEVT_CHECKBOX, [this, box, bit](wxCommandEvent&) {
            const int i = m_styleList->GetSelection();
            if (i == wxNOT_FOUND) return;
            uint8_t& b = m_styles[static_cast<size_t>(i)];
            b = static_cast<uint8_t>(box->GetValue() ? (b | bit) : (b & ~bit));
        });
    };
    styleBit(m_bold, kFontStyleBold);
    styleBit(m_italic, kFontStyleItalic);
    styleBit(m_underline, kFontStyleUnderline);
    // Bound on the dialog by id: the button's event climbs through its parents up to here, so no
    // pointer to the button is needed.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CQXFontDialog dlg(ToLogFont(m_font), kCfScreenFonts | kCfEffects, this);
        if (dlg.ShowModal() == wxID_OK) SetFontDescription(FromLogFont(dlg.GetLogFont(), m_font));
    }, IDC_FONT);
    return page;
}

// Lays out the command list, the keys of the selected command and the field that records a new
// key.
wxWindow* CCodeEditorSettingsDlg::BuildKeyboardPage() {
    auto* page = new wxPanel(m_book);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_commandList = new wxListCtrl(page, IDC_COMMANDS, wxDefaultPosition, wxSize(330, 260),
                                   wxLC_REPORT | wxLC_SINGLE_SEL);
    m_commandList->AppendColumn("Command", wxLIST_FORMAT_LEFT, 180);
    m_commandList->AppendColumn("Keys", wxLIST_FORMAT_LEFT, 140);
    sizer->Add(m_commandList, 1, wxEXPAND | wxALL, 6);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(page, wxID_ANY, "Current keys:"));
    m_currentKeys = new wxListBox(page, IDC_CURRENT_KEYS, wxDefaultPosition, wxSize(200, 80));
    right->Add(m_currentKeys, 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(new wxStaticText(page, wxID_ANY, "Press new key (one or two chords):"));
    // The two flags make the field receive Tab and Enter itself. Without them those keys would
    // move the focus or press the default button and could not be recorded.
    m_key = new wxTextCtrl(page, IDC_KEY, "", wxDefaultPosition, wxSize(200, -1), wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER);
    right->Add(m_key, 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(page, IDC_ASSIGN, "Assign"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(page, IDC_REMOVE, "Remove"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(page, IDC_RESET, "Reset All"));
    right->Add(buttons);
    sizer->Add(right, 0, wxALL, 6);
    page->SetSizer(sizer);

    m_key->Bind(wxEVT_KEY_DOWN, &CCodeEditorSettingsDlg::OnKeyPressed, this);
    m_key->Bind(wxEVT_CHAR, [](wxKeyEvent&) {});  // the field shows the key's text only
    // Moving the selection refreshes the key list, which OnRemove depends on for its positions.
    m_commandList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateCurrentKeys(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAssign(); }, IDC_ASSIGN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, IDC_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Replaces the whole working table, including edits made since the dialog opened. The live
        // table is still untouched, so leaving without Apply keeps the old keys.
        m_bindings = CCodeEditorKeyboard::ControlDefaults();
        FillCommands();
    }, IDC_RESET);
    return page;
}

// Puts the snapshot into the controls. The number fields get clamped values, so a tab size, undo
// limit or starting line outside its field's range shows as the nearest end of it.
void CCodeEditorSettingsDlg::OnInitDialog() {
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i)
        if (m_checks[i]) m_checks[i]->SetValue(m_props[i] != 0);
    m_tabSize->SetValue(std::clamp(m_props[static_cast<size_t>(CodeEditorProperty::TabSize)], kCodeEditorMinTabSize,
                                   kCodeEditorMaxTabSize));
    m_undo->SetValue(std::clamp(m_undoLimit, -1, 100000));
    m_lineNumbers->SetValue(m_numbers.Enabled != 0);
    m_startAt->SetValue(std::clamp(m_numbers.StartAt, 0, 100000));
    m_colorList->Clear();
    for (size_t i = 0; i < m_colors.size(); ++i) m_colorList->Append(wxString(kColorLabels[i]) + ": " + ColorText(m_colors[i]));
    // Setting a selection in code sends no list event, so the style boxes are refreshed by hand
    // just below.
    m_colorList->SetSelection(0);
    m_styleList->SetSelection(0);
    UpdateStyleChecks();
    UpdateFontText();
    FillCommands();
}

// Shows the bits of the selected style, or three empty boxes when none is selected. SetValue sends
// no click event, so this does not write back into m_styles.
void CCodeEditorSettingsDlg::UpdateStyleChecks() {
    const int i = m_styleList->GetSelection();
    const uint8_t b = i == wxNOT_FOUND ? 0 : m_styles[static_cast<size_t>(i)];
    m_bold->SetValue((b & kFontStyleBold) != 0);
    m_italic->SetValue((b & kFontStyleItalic) != 0);
    m_underline->SetValue((b & kFontStyleUnderline) != 0);
}

void CCodeEditorSettingsDlg::SetFontDescription(const CodeEditorFont& font) {
    m_font = font;
    UpdateFontText();
}

void CCodeEditorSettingsDlg::UpdateFontText() {
    const int64_t height = m_font.lfHeight;
    // A negative height is a size in pixels, turned into points at 96 pixels per inch. Adding 48,
    // half the divisor, rounds to the nearest: -13 gives (936 + 48) / 96 = 10. Zero or a positive
    // height is shown as it stands. The 64-bit type leaves room for the sign change and the
    // multiplication.
    const int64_t points = height < 0 ? (-height * 72 + 48) / 96 : height;
    // Weights from 600 up are described as bold, so 700 adds ", bold" and 500 does not.
    m_fontText->SetLabel(ToWx(m_font.lfFaceName) + wxString::Format(", %lld pt", static_cast<long long>(points)) +
                         (m_font.lfWeight >= 600 ? ", bold" : "") + (m_font.lfItalic ? ", italic" : ""));
}

// Rebuilds the list from m_commands and m_bindings; call it after any change to the bindings. A
// command with several keys shows them joined, as in "first; second".
void CCodeEditorSettingsDlg::FillCommands() {
    // Deleting the rows drops the selection, so its row is noted first. m_commands is not changed
    // after construction, so the same row is the same command afterwards.
    const long selected = m_commandList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    m_commandList->DeleteAllItems();
    for (size_t i = 0; i < m_commands.size(); ++i) {
        std::string keys;
        for (const CodeEditorBinding& b : m_bindings) {
            if (b.Command != m_commands[i].first) continue;
            if (!keys.empty()) keys += "; ";
            keys += HotKeyText(b.HotKey);
        }
        // Row i must show m_commands[i], because SelectedCommand turns a row straight into an
        // index. Sorting the list would break that.
        const long row = m_commandList->InsertItem(static_cast<long>(i), ToWx(m_commands[i].second));
        m_commandList->SetItem(row, 1, ToWx(keys));
    }
    if (selected >= 0 && selected < m_commandList->GetItemCount())
        m_commandList->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Called outright because with no row selected there is no selection event to do it, and the
    // old keys would stay listed.
    UpdateCurrentKeys();
}

// Returns 0 when no row is selected. Callers treat 0 as "no command", so a command with the id 0
// could not be edited here.
int32_t CCodeEditorSettingsDlg::SelectedCommand() const {
    const long row = m_commandList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || row >= static_cast<long>(m_commands.size())) return 0;
    return m_commands[static_cast<size_t>(row)].first;
}

// Selects a command by id and scrolls to it. An id that is not in the list returns false and
// leaves the current selection alone.
bool CCodeEditorSettingsDlg::SelectCommand(int32_t command) {
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i].first != command) continue;
        m_commandList->SetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_commandList->EnsureVisible(static_cast<long>(i));
        UpdateCurrentKeys();
        return true;
    }
    return false;
}

// Lists the selected command's keys in the order they have in m_bindings. OnRemove counts in that
// same order to find the binding behind a row.
void CCodeEditorSettingsDlg::UpdateCurrentKeys() {
    m_currentKeys->Clear();
    const int32_t command = SelectedCommand();
    if (!command) return;
    for (const CodeEditorBinding& b : m_bindings)
        if (b.Command == command) m_currentKeys->Append(ToWx(HotKeyText(b.HotKey)));
}

// Records chords into m_pressed instead of typing into the field. The event is not skipped, so the
// text control does not act on the key as well.
void CCodeEditorSettingsDlg::OnKeyPressed(wxKeyEvent& e) {
    const uint32_t key = WxKeyToVirtualKey(e.GetKeyCode());
    // Pressing Ctrl or Shift arrives as a key of its own. Ignoring it, and keys without a virtual
    // key code, means that Ctrl+K counts as one chord and not two.
    if (key == 0 || IsModifierKey(key)) return;
    uint8_t mods = 0;
    if (e.ControlDown()) mods |= kHotKeyCtrl;
    if (e.ShiftDown()) mods |= kHotKeyShift;
    if (e.AltDown()) mods |= kHotKeyAlt;
    // A first chord, then a second one; a third press starts again.
    if (m_pressed.First.Key == 0 || m_pressed.IsTwoChord())
        m_pressed = CodeEditorHotKey::One(mods, key);
    else
        m_pressed.Second = {mods, key};
    // ChangeValue replaces the text without sending a text event.
    m_key->ChangeValue(ToWx(HotKeyText(m_pressed)));
}

// Gives the recorded key to the selected command, taking it from whichever command had it. A
// command may hold several keys, so its other bindings stay. Without a selected command or a
// recorded chord nothing happens.
void CCodeEditorSettingsDlg::OnAssign() {
    const int32_t command = SelectedCommand();
    if (!command || m_pressed.First.Key == 0) return;
    // The same rules as the table's: one command per chord, no clash with a
    // two-chord key's start.
    std::erase_if(m_bindings, [&](const CodeEditorBinding& b) {
        // With Ctrl+K pressed alone, a binding of Ctrl+K, Ctrl+C goes, since the first chord could
        // no longer wait for a second. Two keys of two chords that share only their first, such as
        // Ctrl+K, Ctrl+C and Ctrl+K, Ctrl+U, can stand side by side.
        return b.HotKey == m_pressed ||
               (b.HotKey.First == m_pressed.First && b.HotKey.IsTwoChord() != m_pressed.IsTwoChord());
    });
    m_bindings.push_back({m_pressed, command});
    // Starts afresh, so the next press is a first chord and a second Assign has nothing to add.
    m_pressed = {};
    m_key->ChangeValue("");
    FillCommands();
}

// Removes the key selected in the small list. It needs both a command and a key selected.
void CCodeEditorSettingsDlg::OnRemove() {
    const int32_t command = SelectedCommand();
    const int i = m_currentKeys->GetSelection();
    if (!command || i == wxNOT_FOUND) return;
    int seen = 0;
    for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it) {
        if (it->Command != command) continue;
        // Counts only this command's bindings: row 1 of the key list is the second one met here.
        // The loop has to stop after the erase, which makes the iterator invalid.
        if (seen++ == i) {
            m_bindings.erase(it);
            break;
        }
    }
    FillCommands();
}

// Writes all edits to the control: properties first, then appearance, line numbers, undo limit and
// keys. It must run while the dialog's controls still exist, as several values are read from them
// here.
void CCodeEditorSettingsDlg::Apply() {
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) {
        const auto p = static_cast<CodeEditorProperty>(i);
        // A property with neither a check box nor the tab size field keeps its value from the
        // snapshot.
        int32_t v = m_props[i];
        if (m_checks[i]) v = m_checks[i]->GetValue() ? 1 : 0;
        if (p == CodeEditorProperty::TabSize) v = m_tabSize->GetValue();
        // Only properties that differ from the control's present value are set, so an unchanged
        // one causes no call.
        if (v != m_control.GetProperty(p)) m_control.SetProperty(p, v);
    }
    m_control.SetColors(m_colors);
    m_control.SetFontStyles(m_styles);
    m_control.SetFont(m_font);
    // Starts from the snapshot, so anything in the record that has no control on the page goes
    // back as it was.
    CodeEditorLineNumbers n = m_numbers;
    n.Enabled = m_lineNumbers->GetValue() ? 1 : 0;
    n.StartAt = m_startAt->GetValue();
    m_control.SetLineNumbers(n);
    m_control.SetUndoLimit(m_undo->GetValue());
    // The list is copied because unbinding may change the table it came from during the loop. All
    // old keys go before any new one is bound; otherwise a key removed in the dialog would stay
    // active, and a new key could meet an old one that starts with the same chord.
    const std::vector<CodeEditorBinding> old = CCodeEditorKeyboard::Get().Bindings();
    for (const CodeEditorBinding& b : old) m_control.UnbindHotKey(b.HotKey);
    for (const CodeEditorBinding& b : m_bindings) m_control.BindHotKey(b.HotKey, b.Command);
}
