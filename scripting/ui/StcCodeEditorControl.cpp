/*
 * Wraps a wxStyledTextCtrl as a Lua script editor with hot keys, macros, bookmarks, choice lists,
 * tips, find and replace, and printing. A key goes to the listener first, then to the hot-key
 * dispatcher and RunCommand, and what is left goes on to the widget, whose own events come back
 * through OnChar, OnCharAdded and OnUpdateUi. Settings are kept in fields of the control and
 * pushed to the widget by the Apply methods. Positions are UTF-8 byte offsets, and a column counts
 * bytes from the start of its line. Widget and control point at each other and either may go
 * first, so m_stc can become null.
 */
#include "scripting/ui/StcCodeEditorControl.h"

#include "controls/ui/ModalAbove.h"
#include "controls/ui/UiHelpers.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "scripting/CodeEditorPreferences.h"
#include "scripting/ui/CodeEditorSettingsDlg.h"

#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/fdrepdlg.h>
#include <wx/fontenum.h>
#include <wx/popupwin.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The key codes the model's table is written with are the library's.
static_assert(int(kWxkBack) == int(WXK_BACK) && int(kWxkTab) == int(WXK_TAB) && int(kWxkReturn) == int(WXK_RETURN) && int(kWxkEscape) == int(WXK_ESCAPE));
static_assert(int(kWxkSpace) == int(WXK_SPACE) && int(kWxkDelete) == int(WXK_DELETE) && int(kWxkStart) == int(WXK_START));
static_assert(int(kWxkCancel) == int(WXK_CANCEL) && int(kWxkClear) == int(WXK_CLEAR) && int(kWxkShift) == int(WXK_SHIFT) && int(kWxkAlt) == int(WXK_ALT));
static_assert(int(kWxkControl) == int(WXK_CONTROL) && int(kWxkPause) == int(WXK_PAUSE) && int(kWxkCapital) == int(WXK_CAPITAL));
static_assert(int(kWxkEnd) == int(WXK_END) && int(kWxkHome) == int(WXK_HOME) && int(kWxkLeft) == int(WXK_LEFT) && int(kWxkUp) == int(WXK_UP));
static_assert(int(kWxkRight) == int(WXK_RIGHT) && int(kWxkDown) == int(WXK_DOWN) && int(kWxkSelect) == int(WXK_SELECT) && int(kWxkPrint) == int(WXK_PRINT));
static_assert(int(kWxkExecute) == int(WXK_EXECUTE) && int(kWxkSnapshot) == int(WXK_SNAPSHOT) && int(kWxkInsert) == int(WXK_INSERT));
static_assert(int(kWxkHelp) == int(WXK_HELP) && int(kWxkNumpad0) == int(WXK_NUMPAD0) && int(kWxkMultiply) == int(WXK_MULTIPLY));
static_assert(int(kWxkAdd) == int(WXK_ADD) && int(kWxkSeparator) == int(WXK_SEPARATOR) && int(kWxkSubtract) == int(WXK_SUBTRACT));
// F1 and F24 stand for their whole run: with both ends equal, the keys between agree as long as
// each side numbers them consecutively.
static_assert(int(kWxkDecimal) == int(WXK_DECIMAL) && int(kWxkDivide) == int(WXK_DIVIDE) && int(kWxkF1) == int(WXK_F1) && int(kWxkF24) == int(WXK_F24));
static_assert(int(kWxkNumLock) == int(WXK_NUMLOCK) && int(kWxkScroll) == int(WXK_SCROLL) && int(kWxkPageUp) == int(WXK_PAGEUP));
static_assert(int(kWxkPageDown) == int(WXK_PAGEDOWN) && int(kWxkWindowsLeft) == int(WXK_WINDOWS_LEFT));
static_assert(int(kWxkWindowsRight) == int(WXK_WINDOWS_RIGHT) && int(kWxkWindowsMenu) == int(WXK_WINDOWS_MENU));
// These codes are compared with plain numbers, so a library that renumbers its keypad keys stops
// the build here instead of upsetting key translation at run time.
static_assert(WXK_NUMPAD_SPACE == 368 && WXK_NUMPAD_ENTER == 370 && WXK_NUMPAD_DELETE == 385 && WXK_NUMPAD_DIVIDE == 392);

namespace {

// A marker number, not a mask. Calls that take or return masks, such as MarkerGet and MarkerNext,
// need 1 << 1 = 2.
constexpr int kBookmarkMarker = 1;
constexpr int kNumberMargin = 0;
constexpr int kBookmarkMargin = 1;

// The language: Lua with the editor's keywords.
const char kLuaKeywords[] =
    "and end in local return break false for nil then do function not until else if or while elseif in "
    "repeat true this";

// The look of a colour slot left at "the control's own".
uint32_t DefaultColor(int slot) {
    // The values have red in the low byte, as ToColour reads them: 0xFF0000 for keywords is pure
    // blue, and 0x000080 for strings is dark red.
    switch (slot) {
    case kColorWindowBackground:
    case kColorPlainTextBackground:
    case kColorNumberBackground:
    case kColorKeywordBackground:
    case kColorOperatorBackground:
    case kColorScopeKeywordBackground:
    case kColorCommentBackground:
    case kColorStringBackground:
    case kColorTagTextBackground:
    case kColorTagEntityBackground:
    case kColorTagElementBackground:
    case kColorTagAttributeBackground:
        return 0xFFFFFF;
    case kColorLeftMarginBackground: return 0xF0F0F0;
    case kColorBookmarkForeground: return 0x800000;
    case kColorBookmarkBackground: return 0xFFFF80;
    case kColorNumberForeground: return 0x808000;
    case kColorKeywordForeground: return 0xFF0000;
    case kColorScopeKeywordForeground: return 0x800080;
    case kColorCommentForeground: return 0x008000;
    case kColorStringForeground: return 0x000080;
    case kColorLineNumberForeground: return 0x808080;
    case kColorLineNumberBackground: return 0xF0F0F0;
    case kColorHighlightedLine: return 0xE0FFFF;
    // Slots not named above, the plain text foreground among them, are black.
    default: return 0x000000;
    }
}

// Windows colour values (0x00BBGGRR).
wxColour ToColour(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The length is passed along, so a zero byte inside the text does not cut it short. Bytes that are
// not valid UTF-8 give an empty string.
wxString FromBytes(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// Turns each line end, whether CR, LF or CR LF, into one CR LF. For example "a\nb\r\nc\rd" becomes
// "a\r\nb\r\nc\r\nd".
std::string ToCrLf(const std::string& text) {
    std::string out;
    // The extra sixteenth is only a guess at the bytes to be added: 1600 bytes reserve 1700, and a
    // text with more line ends makes the string grow.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a CR LF pair is skipped here, or it would be met on the next round and
            // written as a second line end.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Encodes one code point as one to four bytes. 0x20AC takes the three-byte branch: 0xE0 | 2, 0x80
// | 2 and 0x80 | 0x2C give E2 82 AC. From 0x110000 up no branch applies and the result is empty.
std::string Utf8Of(uint32_t ch) {
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x110000) {
        s += static_cast<char>(0xF0 | (ch >> 18));
        s += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return s;
}

// The same bits serve the dispatcher's chords, the table of key commands and the recorded macro
// steps, so all three compare directly.
uint8_t ModifiersOf(const wxKeyEvent& e) {
    uint8_t m = 0;
    if (e.ControlDown()) m |= kHotKeyCtrl;
    if (e.ShiftDown()) m |= kHotKeyShift;
    if (e.AltDown()) m |= kHotKeyAlt;
    return m;
}

// The editing and moving keys the widget keeps, and the widget command each
// runs; a macro records and replays these keys by this table.
struct KeyCommand {
    // A Windows virtual-key code, not a WXK code; OnKeyDown translates before it looks here.
    uint32_t key;
    uint8_t modifiers;
    int command;
};
// A recorded step holds the key and its modifiers, not the command, so changing a command here
// also changes what macros already recorded will do. An entry must name what the widget itself
// does on that key, or replay would differ from what was recorded.
const KeyCommand kKeyCommands[] = {
    {0x25, 0, wxSTC_CMD_CHARLEFT}, {0x25, kHotKeyShift, wxSTC_CMD_CHARLEFTEXTEND},
    {0x25, kHotKeyCtrl, wxSTC_CMD_WORDLEFT}, {0x25, kHotKeyCtrl | kHotKeyShift, wxSTC_CMD_WORDLEFTEXTEND},
    {0x27, 0, wxSTC_CMD_CHARRIGHT}, {0x27, kHotKeyShift, wxSTC_CMD_CHARRIGHTEXTEND},
    {0x27, kHotKeyCtrl, wxSTC_CMD_WORDRIGHT}, {0x27, kHotKeyCtrl | kHotKeyShift, wxSTC_CMD_WORDRIGHTEXTEND},
    {0x26, 0, wxSTC_CMD_LINEUP}, {0x26, kHotKeyShift, wxSTC_CMD_LINEUPEXTEND},
    {0x28, 0, wxSTC_CMD_LINEDOWN}, {0x28, kHotKeyShift, wxSTC_CMD_LINEDOWNEXTEND},
    {0x24, 0, wxSTC_CMD_VCHOME}, {0x24, kHotKeyShift, wxSTC_CMD_VCHOMEEXTEND},
    {0x24, kHotKeyCtrl, wxSTC_CMD_DOCUMENTSTART}, {0x24, kHotKeyCtrl | kHotKeyShift, wxSTC_CMD_DOCUMENTSTARTEXTEND},
    {0x23, 0, wxSTC_CMD_LINEEND}, {0x23, kHotKeyShift, wxSTC_CMD_LINEENDEXTEND},
    {0x23, kHotKeyCtrl, wxSTC_CMD_DOCUMENTEND}, {0x23, kHotKeyCtrl | kHotKeyShift, wxSTC_CMD_DOCUMENTENDEXTEND},
    {0x21, 0, wxSTC_CMD_PAGEUP}, {0x21, kHotKeyShift, wxSTC_CMD_PAGEUPEXTEND},
    {0x22, 0, wxSTC_CMD_PAGEDOWN}, {0x22, kHotKeyShift, wxSTC_CMD_PAGEDOWNEXTEND},
    {0x08, 0, wxSTC_CMD_DELETEBACK}, {0x08, kHotKeyShift, wxSTC_CMD_DELETEBACK},
    {0x08, kHotKeyCtrl, wxSTC_CMD_DELWORDLEFT}, {0x2E, 0, wxSTC_CMD_CLEAR},
    {0x2E, kHotKeyCtrl, wxSTC_CMD_DELWORDRIGHT}, {0x0D, 0, wxSTC_CMD_NEWLINE},
    {0x0D, kHotKeyShift, wxSTC_CMD_NEWLINE}, {0x09, 0, wxSTC_CMD_TAB}, {0x09, kHotKeyShift, wxSTC_CMD_BACKTAB},
    {0x1B, 0, wxSTC_CMD_CANCEL}, {0x2D, 0, wxSTC_CMD_EDITTOGGLEOVERTYPE},
};

// Modifiers must match exactly: Shift+Enter has an entry, Ctrl+Enter has none and gives null.
// OnKeyDown then leaves such a key out of the macro.
const KeyCommand* FindKeyCommand(uint32_t key, uint8_t modifiers) {
    for (const KeyCommand& k : kKeyCommands)
        if (k.key == key && k.modifiers == modifiers) return &k;
    return nullptr;
}

} // namespace

// The widget, with a way back to its control for the events and the drop.
class CCodeEditorWindow : public wxStyledTextCtrl {
public:
    CCodeEditorWindow(CStcCodeEditorControl* owner, wxWindow* parent, int id)
        : wxStyledTextCtrl(parent, id), m_owner(owner) {
        ++OpenWindows();
    }
    // Runs either because the control destroys its widget, with m_owner already null, or because
    // the parent window goes first. In the second case the control must be told, or it would keep
    // a dangling m_stc.
    ~CCodeEditorWindow() override {
        if (m_owner) m_owner->WindowGone();
        // The widget hands the text of every selection to the clipboard
        // object as the primary selection, and that object never frees it:
        // the last editor to go releases it, as a window that owned the
        // selection does when it goes.
        if (--OpenWindows() == 0 && wxTheClipboard) {
            // The clipboard object is shared by the whole program, so the switch to the primary
            // selection is turned back after clearing. Left on, it would send later copies to the
            // wrong selection.
            wxTheClipboard->UsePrimarySelection(true);
            wxTheClipboard->Clear();
            wxTheClipboard->UsePrimarySelection(false);
        }
    }
    // Null once the control is being destroyed; code that is called by the window has to test it.
    CStcCodeEditorControl* m_owner;

private:
    // One count for all editor windows, raised in the constructor and lowered in the destructor.
    static int& OpenWindows() {
        static int open = 0;
        return open;
    }
};

namespace {

// Files dropped are reported, text is inserted where it falls, with CR LF.
class CEditorDropTarget : public wxDropTarget {
public:
    // The drop target owns the composite and the composite owns its two parts, so the raw pointers
    // stay good for the target's life and are not deleted here. Files are added as the preferred
    // format, for sources that offer both.
    explicit CEditorDropTarget(CCodeEditorWindow* window) : m_window(window) {
        m_composite = new wxDataObjectComposite;
        m_files = new wxFileDataObject;
        m_text = new wxTextDataObject;
        m_composite->Add(m_files, true);
        m_composite->Add(m_text);
        SetDataObject(m_composite);
    }
    // The caret follows the mouse to show where text would land. A move proposed by the source is
    // answered with copy.
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        m_window->SetCurrentPos(m_window->PositionFromPoint(wxPoint(x, y)));
        return def == wxDragNone ? wxDragNone : wxDragCopy;
    }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
        // GetData has to come first, since it fills the composite that everything below reads.
        if (!GetData() || !m_window->m_owner) return wxDragNone;
        CStcCodeEditorControl* owner = m_window->m_owner;
        // Both parts exist all the time; only the received format tells which of them was filled
        // by this drop.
        if (m_composite->GetReceivedFormat() == m_files->GetFormat()) {
            std::vector<std::string> paths;
            // The toolkit gives paths of the host system, while the listener is handed Windows
            // paths.
            for (const wxString& f : m_files->GetFilenames()) paths.push_back(qv::platform::HostToWinPath(f.utf8_string()));
            if (ICodeEditorListener* l = owner->GetListener()) l->OnFilesDropped(paths);
            return wxDragCopy;
        }
        // The property governs text only: the test stands after the file branch, so dropped files
        // are reported even when it is off.
        if (!owner->GetProperty(CodeEditorProperty::DragDrop)) return wxDragNone;
        const int pos = m_window->PositionFromPoint(wxPoint(x, y));
        const std::string text = ToCrLf(m_text->GetText().utf8_string());
        m_window->InsertTextRaw(pos, text.c_str());
        // The new text is left selected. Its size in bytes is also its length in positions,
        // because the widget holds UTF-8.
        m_window->SetSelection(pos, pos + static_cast<int>(text.size()));
        return def;
    }

private:
    CCodeEditorWindow* m_window;
    wxDataObjectComposite* m_composite;
    wxFileDataObject* m_files;
    wxTextDataObject* m_text;
};

} // namespace

// Plays a macro as one undo step, never from inside another.
struct CStcCodeEditorControl::MacroPlayGuard {
    // While m_playing is above zero, RecordStep, ToggleRecording, PlayMacro, ShowFindDialog and
    // the settings command do nothing.
    explicit MacroPlayGuard(CStcCodeEditorControl& c) : control(c) {
        ++control.m_playing;
        control.m_stc->BeginUndoAction();
    }
    ~MacroPlayGuard() {
        // A played command can reach the listener, and the window may be gone afterwards. Then
        // there is no undo group left to close, but the count must still come down.
        if (control.m_stc) control.m_stc->EndUndoAction();
        --control.m_playing;
    }
    CStcCodeEditorControl& control;
};


// The order matters: the widget is made first, the fields get their defaults, the widget's fixed
// setup and event handlers follow, and ApplyAllSettings at the end pushes the fields to the widget
// in one go.
CStcCodeEditorControl::CStcCodeEditorControl(wxWindow* parent, int id) {
    m_stc = new CCodeEditorWindow(this, parent, id);
    wxStyledTextCtrl* s = m_stc;

    m_props.fill(0);
    // Writes the array directly, because SetProperty would push all the settings to the widget on
    // each call. Properties not listed here stay 0.
    auto prop = [this](CodeEditorProperty p, int32_t v) { m_props[static_cast<size_t>(p)] = v; };
    prop(CodeEditorProperty::ColorSyntax, 1);
    prop(CodeEditorProperty::HSplitter, 1);
    prop(CodeEditorProperty::VSplitter, 1);
    prop(CodeEditorProperty::HScrollBar, 1);
    prop(CodeEditorProperty::VScrollBar, 1);
    prop(CodeEditorProperty::AutoIndent, 1);
    prop(CodeEditorProperty::SmoothScrolling, 1);
    prop(CodeEditorProperty::LineToolTips, 1);
    prop(CodeEditorProperty::ColumnSelect, 1);
    prop(CodeEditorProperty::DragDrop, 1);
    prop(CodeEditorProperty::TabSize, 4);
    prop(CodeEditorProperty::SelBounds, 1);
    // This value is a marker rather than a colour: ApplyStyles replaces it with what DefaultColor
    // gives for the slot.
    m_colors.fill(kCodeEditorDefaultColor);
    m_fontStyles.fill(0);
    m_fontStyles[kStyleKeyword] = kFontStyleBold;

    // With this code page the widget's positions are offsets into UTF-8 bytes, which PositionOf,
    // PlaceOf and the Raw calls depend on.
    s->SetCodePage(wxSTC_CP_UTF8);
    s->SetEOLMode(wxSTC_EOL_CRLF);
    s->SetPasteConvertEndings(true);
    // The widget's own menu is off; a right click goes to the listener through the context menu
    // handler below.
    s->UsePopUp(wxSTC_POPUP_NEVER);
    s->SetLexer(wxSTC_LEX_LUA);
    // Set 0 is the one the lexer shows in the style wxSTC_LUA_WORD, which ApplyStyles maps to the
    // keyword slot.
    s->SetKeyWords(0, kLuaKeywords);
    s->MarkerDefine(kBookmarkMarker, wxSTC_MARK_BOOKMARK);
    s->SetMarginType(kNumberMargin, wxSTC_MARGIN_NUMBER);
    s->SetMarginType(kBookmarkMargin, wxSTC_MARGIN_SYMBOL);
    // Limits the margin to the bookmark symbol: the mask is 1 << 1 = 2.
    s->SetMarginMask(kBookmarkMargin, 1 << kBookmarkMarker);
    // Without this the widget sends no click event for the margin, and bookmarks could not be
    // toggled with the mouse.
    s->SetMarginSensitive(kBookmarkMargin, true);
    // ShowList builds its string with these two separators, so they must change together. The
    // widget's defaults, a space and a question mark, would split or cut entries that contain
    // them.
    s->AutoCompSetSeparator('\n');
    s->AutoCompSetTypeSeparator('\x02');
    // Keeps the entries in the order the listener gave. The default order expects a list already
    // sorted and would look up entries wrongly in any other.
    s->AutoCompSetOrder(wxSTC_ORDER_CUSTOM);
    s->AutoCompSetIgnoreCase(true);
    // The list stays open when the typed text matches no entry.
    s->AutoCompSetAutoHide(false);
    s->AutoCompSetDropRestOfWord(false);
    // Registers image numbers 0 to 2, the range ShowList clamps to. Another image needs a colour,
    // a shape and a wider clamp.
    for (int image = 0; image < 3; ++image) {
        static const wxColour colours[] = {wxColour(0x80, 0x40, 0x00), wxColour(0x00, 0x60, 0xC0),
                                           wxColour(0x00, 0x80, 0x40)};
        wxBitmap bmp(16, 16);
        {
            // The inner block ends the drawing context before the bitmap is converted, since a
            // bitmap should not be read while a memory DC still has it selected.
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetBrush(wxBrush(colours[image]));
            dc.SetPen(*wxTRANSPARENT_PEN);
            if (image == 0)
                dc.DrawRectangle(3, 3, 10, 10);
            else if (image == 1)
                dc.DrawCircle(8, 8, 5);
            else
                dc.DrawRoundedRectangle(2, 5, 12, 6, 2);
        }
        wxImage img = bmp.ConvertToImage();
        // White, the background painted above, becomes transparent, so only the shape shows on the
        // list.
        img.SetMaskColour(255, 255, 255);
        s->RegisterImage(image, wxBitmap(img));
    }

    // The widget's own Ctrl and Alt bindings of characters go: every such
    // key is a hot key or nothing. Moving and deleting keys stay.
    const int mods[] = {wxSTC_KEYMOD_CTRL, wxSTC_KEYMOD_ALT, wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT,
                        wxSTC_KEYMOD_ALT | wxSTC_KEYMOD_SHIFT, wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_ALT};
    for (int m : mods) {
        for (int k = 'A'; k <= 'Z'; ++k) s->CmdKeyClear(k, m);
        for (int k = '0'; k <= '9'; ++k) s->CmdKeyClear(k, m);
        for (int k : {'[', ']', '\\', '/', ';', '\'', ',', '.', '-', '=', '`', '+'}) s->CmdKeyClear(k, m);
        s->CmdKeyClear(wxSTC_KEY_ADD, m);
        s->CmdKeyClear(wxSTC_KEY_SUBTRACT, m);
        s->CmdKeyClear(wxSTC_KEY_DIVIDE, m);
    }
    // The widget binds Alt+Backspace to undo by itself; with that gone, only the hot-key table
    // decides about this key.
    s->CmdKeyClear(wxSTC_KEY_BACK, wxSTC_KEYMOD_ALT);
    s->CmdKeyClear(wxSTC_KEY_BACK, wxSTC_KEYMOD_ALT | wxSTC_KEYMOD_SHIFT);

    // The window takes ownership of the drop target and deletes it.
    s->SetDropTarget(new CEditorDropTarget(m_stc));
    // Handlers bound here run before the widget's own. One that returns without Skip keeps the
    // event from the widget, which is how hot keys and refused characters are swallowed.
    s->Bind(wxEVT_KEY_DOWN, &CStcCodeEditorControl::OnKeyDown, this);
    s->Bind(wxEVT_CHAR, &CStcCodeEditorControl::OnChar, this);
    s->Bind(wxEVT_STC_CHARADDED, &CStcCodeEditorControl::OnCharAdded, this);
    s->Bind(wxEVT_STC_UPDATEUI, &CStcCodeEditorControl::OnUpdateUi, this);
    s->Bind(wxEVT_STC_AUTOCOMP_SELECTION, [this](wxStyledTextEvent& e) {
        // A choice is reported, never inserted.
        const std::string text = e.GetText().utf8_string();
        // Cancelling during this event is what stops the widget from inserting the entry. The
        // listener is told last, so a list it opens in reply is not the one cancelled here.
        m_stc->AutoCompCancel();
        ShowListTip({});
        if (m_listener) m_listener->OnListChoice(text);
    });
    s->Bind(wxEVT_STC_AUTOCOMP_CANCELLED, [this](wxStyledTextEvent&) {
        ShowListTip({});
        if (m_listener) m_listener->OnListClosed();
    });
    s->Bind(wxEVT_STC_AUTOCOMP_SELECTION_CHANGE, [this](wxStyledTextEvent& e) {
        if (!m_listener) return;
        const std::string text = e.GetText().utf8_string();
        // Used as it is when the text is not among the stored items. Of several items with the
        // same text, the first is taken.
        CodeEditorListItem item{text, 0};
        for (const CodeEditorListItem& i : m_listItems)
            if (i.Text == text) {
                item = i;
                break;
            }
        // The widget's own tip would close the list: the tip beside the
        // list is a window of ours, shown once the widget is done.
        const std::string tip = m_listener->OnListHighlight(item);
        // The call is queued on the widget, so it is dropped if the widget is destroyed before it
        // runs. The tip text is copied, because the local string is gone by then.
        m_stc->CallAfter([this, tip] { ShowListTip(tip); });
    });
    s->Bind(wxEVT_STC_MARGINCLICK, [this](wxStyledTextEvent& e) {
        if (e.GetMargin() != kBookmarkMargin) return;
        const int line = m_stc->LineFromPosition(e.GetPosition());
        SetBookmark(line, !HasBookmark(line));
    });
    s->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint p = e.GetPosition();
        // A menu asked for from the keyboard has no mouse position, so the caret's place stands
        // in. A real position comes in screen coordinates and is converted to the widget's.
        p = p == wxDefaultPosition ? m_stc->PointFromPosition(m_stc->GetCurrentPos()) : m_stc->ScreenToClient(p);
        if (!m_listener || !m_listener->OnRightClick(p.x, p.y)) e.Skip();
    });
    ApplyAllSettings();
}


CStcCodeEditorControl::~CStcCodeEditorControl() {
    if (m_findDialog) m_findDialog->Destroy();
    if (m_stc) {
        // Cleared before Destroy, so that the widget's destructor does not call WindowGone on a
        // control that is itself being destroyed.
        m_stc->m_owner = nullptr;
        m_stc->Destroy();
    }
}

wxStyledTextCtrl* CStcCodeEditorControl::GetWindow() const { return m_stc; }

// Called from the widget's destructor when the window goes before the control. From then on the
// null tests on m_stc turn later calls into no-ops or empty results.
void CStcCodeEditorControl::WindowGone() {
    m_stc = nullptr;
    m_listTip = nullptr;  // went with the widget
    m_listTipText = nullptr;
    if (m_findDialog) {
        m_findDialog->Destroy();
        m_findDialog = nullptr;
    }
}

// ---- positions -----------------------------------------------------------------------

int CStcCodeEditorControl::PositionOf(int32_t line, int32_t column) const {
    if (!m_stc) return 0;
    const int lines = m_stc->GetLineCount();
    // Places outside the text are pulled to the nearest valid one. If the line runs from 40 to 52,
    // column 5 gives 45, column 99 gives 52 and column -3 gives 40; the line end itself is never
    // counted in. An empty text still has one line, so the clamp has a valid range.
    line = std::clamp(line, 0, lines - 1);
    const int start = m_stc->PositionFromLine(line);
    const int end = m_stc->GetLineEndPosition(line);
    return std::clamp(start + std::max(column, 0), start, end);
}

// The reverse of PositionOf: position 45 in a line that starts at 40 is column 5.
CodeEditorPosition CStcCodeEditorControl::PlaceOf(int position) const {
    if (!m_stc) return {};
    const int line = m_stc->LineFromPosition(position);
    return {line, position - m_stc->PositionFromLine(line)};
}

// ---- text ----------------------------------------------------------------------------

void CStcCodeEditorControl::SetText(const std::string& text) {
    if (!m_stc) return;
    // Clearing and adding are ordinary edits and stay in the undo history; LoadFile is the caller
    // that drops it. Adding leaves the caret behind the text, hence the jump to the start.
    m_stc->ClearAll();
    if (!text.empty()) m_stc->AddTextRaw(text.data(), static_cast<int>(text.size()));
    m_stc->GotoPos(0);
}

std::string CStcCodeEditorControl::GetText() const {
    if (!m_stc || m_stc->GetLength() == 0) return {};
    const wxCharBuffer b = m_stc->GetTextRangeRaw(0, m_stc->GetLength());
    return std::string(b.data(), b.length());
}

// Ends outside the text are clamped by PositionOf, not refused.
std::string CStcCodeEditorControl::GetTextRange(const CodeEditorRange& r) const {
    if (!m_stc) return {};
    int a = PositionOf(r.StartLine, r.StartColumn);
    int b = PositionOf(r.EndLine, r.EndColumn);
    // GetSelection puts the anchor first, so a selection made upwards arrives here reversed.
    if (a > b) std::swap(a, b);
    if (a == b) return {};
    const wxCharBuffer buf = m_stc->GetTextRangeRaw(a, b);
    return std::string(buf.data(), buf.length());
}

int32_t CStcCodeEditorControl::GetLineCount() const { return m_stc ? m_stc->GetLineCount() : 0; }

// Gives the line without its line end. A line number out of range gives an empty string and is not
// clamped, unlike in PositionOf.
std::string CStcCodeEditorControl::GetLine(int32_t line) const {
    if (!m_stc || line < 0 || line >= m_stc->GetLineCount()) return {};
    const int a = m_stc->PositionFromLine(line);
    const int b = m_stc->GetLineEndPosition(line);
    if (a == b) return {};
    const wxCharBuffer buf = m_stc->GetTextRangeRaw(a, b);
    return std::string(buf.data(), buf.length());
}

// Counts bytes, not characters: a line holding only a two-byte character has length 2.
int32_t CStcCodeEditorControl::GetLineLength(int32_t line) const {
    if (!m_stc || line < 0 || line >= m_stc->GetLineCount()) return 0;
    return m_stc->GetLineEndPosition(line) - m_stc->PositionFromLine(line);
}

// The text goes in as a C string, so it ends at its first zero byte, and its line ends are not
// converted.
void CStcCodeEditorControl::InsertText(const CodeEditorPosition& at, const std::string& text) {
    if (m_stc) m_stc->InsertTextRaw(PositionOf(at.Line, at.Column), text.c_str());
}

// With nothing selected this inserts at the caret.
void CStcCodeEditorControl::ReplaceSelection(const std::string& text) {
    if (m_stc) m_stc->ReplaceSelectionRaw(text.c_str());
}

// Adds at the end of the document wherever the caret is, and leaves the selection alone.
void CStcCodeEditorControl::AppendText(const std::string& text) {
    if (m_stc && !text.empty()) m_stc->AppendTextRaw(text.data(), static_cast<int>(text.size()));
}

bool CStcCodeEditorControl::LoadFile(const std::string& winPath) {
    std::string bytes;
    // When the file cannot be read, the old text and its modified state stay as they were.
    if (!m_stc || !qv::platform::ReadWholeFile(winPath, bytes)) return false;
    SetText(bytes);
    // Done after the text is in place, so that undo cannot bring back the text before loading. The
    // save point then marks the loaded text as unmodified.
    m_stc->EmptyUndoBuffer();
    m_stc->SetSavePoint();
    m_markedModified = false;
    return true;
}

bool CStcCodeEditorControl::SaveFile(const std::string& winPath) {
    // A failed write returns before the save point is set, so the text still counts as modified.
    if (!m_stc || !qv::platform::WriteFileAtomic(winPath, GetText())) return false;
    m_stc->SetSavePoint();
    m_markedModified = false;
    return true;
}

// The widget's own flag follows edits and undo relative to the save point; m_markedModified adds a
// state set by the caller without any edit.
bool CStcCodeEditorControl::IsModified() const { return m_stc && (m_markedModified || m_stc->GetModify()); }

void CStcCodeEditorControl::SetModified(bool modified) {
    if (!m_stc) return;
    // Setting true only raises the flag. Setting false must also move the save point, or earlier
    // edits would keep IsModified true.
    m_markedModified = modified;
    if (!modified) m_stc->SetSavePoint();
}

// ---- caret ---------------------------------------------------------------------------

CodeEditorRange CStcCodeEditorControl::GetSelection() const {
    if (!m_stc) return {};
    const bool rect = m_stc->SelectionIsRectangle();
    // A rectangular selection has its own anchor and caret for the whole block; the ordinary calls
    // describe only one of its parts.
    const int anchor = rect ? m_stc->GetRectangularSelectionAnchor() : m_stc->GetAnchor();
    const int caret = rect ? m_stc->GetRectangularSelectionCaret() : m_stc->GetCurrentPos();
    const CodeEditorPosition a = PlaceOf(anchor), c = PlaceOf(caret);
    // Start is the anchor and End the caret, so Start can lie behind End. SetSelection takes the
    // same order and restores the direction.
    return {a.Line, a.Column, c.Line, c.Column, rect};
}

void CStcCodeEditorControl::SetSelection(const CodeEditorRange& r) {
    if (!m_stc) return;
    const int anchor = PositionOf(r.StartLine, r.StartColumn);
    const int caret = PositionOf(r.EndLine, r.EndColumn);
    if (r.ColumnSelect) {
        m_stc->SetRectangularSelectionAnchor(anchor);
        m_stc->SetRectangularSelectionCaret(caret);
    } else {
        m_stc->SetSelection(anchor, caret);
    }
    m_stc->EnsureCaretVisible();
}

CodeEditorPosition CStcCodeEditorControl::GetCaret() const { return m_stc ? PlaceOf(m_stc->GetCurrentPos()) : CodeEditorPosition{}; }

void CStcCodeEditorControl::GoToLine(int32_t line) {
    if (m_stc) m_stc->GotoLine(std::clamp(line, 0, m_stc->GetLineCount() - 1));
}

// Edits up to EndInsertion undo as one step. Pairs may nest, but each call needs its EndInsertion,
// or later edits join the same step.
void CStcCodeEditorControl::BeginInsertion() {
    if (m_stc) m_stc->BeginUndoAction();
}

void CStcCodeEditorControl::EndInsertion() {
    if (m_stc) m_stc->EndUndoAction();
}

// ---- editing -------------------------------------------------------------------------

void CStcCodeEditorControl::Undo() {
    if (m_stc) m_stc->Undo();
}
void CStcCodeEditorControl::Redo() {
    if (m_stc) m_stc->Redo();
}
void CStcCodeEditorControl::Cut() {
    if (m_stc) m_stc->Cut();
}
void CStcCodeEditorControl::Copy() {
    if (m_stc) m_stc->Copy();
}
void CStcCodeEditorControl::Paste() {
    if (m_stc) m_stc->Paste();  // line ends become CR LF
}
bool CStcCodeEditorControl::CanUndo() const { return m_stc && m_stc->CanUndo(); }
bool CStcCodeEditorControl::CanRedo() const { return m_stc && m_stc->CanRedo(); }
bool CStcCodeEditorControl::CanCut() const { return m_stc && !m_stc->GetReadOnly() && !m_stc->GetSelectionEmpty(); }
bool CStcCodeEditorControl::CanCopy() const { return m_stc && !m_stc->GetSelectionEmpty(); }
bool CStcCodeEditorControl::CanPaste() const { return m_stc && m_stc->CanPaste(); }
bool CStcCodeEditorControl::IsWhitespaceShown() const { return m_stc && m_stc->GetViewWhiteSpace() != wxSTC_WS_INVISIBLE; }

int CStcCodeEditorControl::GetTokenKindAtCaret() {
    if (!m_stc) return kTokenNone;
    const int caret = m_stc->GetCurrentPos();
    if (caret <= 0) return kTokenNone;
    // The widget styles text lazily, so the styles up to the caret are brought up to date before
    // one is read. This starts from the top of the document, and its cost grows with the caret's
    // position.
    m_stc->Colourise(0, caret);
    // The character before the caret decides, which is the one just typed. With the caret right
    // behind a closing quote the answer is a string.
    switch (m_stc->GetStyleAt(caret - 1)) {
    case wxSTC_LUA_OPERATOR: return kTokenOperator;
    case wxSTC_LUA_COMMENTLINE:
    case wxSTC_LUA_COMMENTDOC: return kTokenLineComment;
    case wxSTC_LUA_COMMENT: return kTokenBlockComment;
    case wxSTC_LUA_STRING:
    case wxSTC_LUA_CHARACTER:
    case wxSTC_LUA_LITERALSTRING:
    case wxSTC_LUA_STRINGEOL: return kTokenString;
    default: return kTokenNone;
    }
}

// Needs a live m_stc, which callers test first. A caret touching either end of a word counts as in
// it. Away from any word the result is empty, and endPosition is still set, to the caret.
std::string CStcCodeEditorControl::WordAtCaret(int* endPosition) const {
    const int caret = m_stc->GetCurrentPos();
    const int start = m_stc->WordStartPosition(caret, true);
    const int end = m_stc->WordEndPosition(caret, true);
    if (endPosition) *endPosition = end;
    if (start >= end) return {};
    const wxCharBuffer b = m_stc->GetTextRangeRaw(start, end);
    return std::string(b.data(), b.length());
}

void CStcCodeEditorControl::RunCommand(int32_t command) {
    if (!m_stc) return;
    // Macro commands are left out of a recording: the command that stops it would otherwise become
    // its last step.
    const bool isMacroCommand = command == kCmdRecordMacro || (command >= kCmdPlayMacro1 && command <= kCmdPlayMacro10);
    // The step is recorded before the command runs. Find and Replace are recorded too, but
    // PlayMacro passes over them.
    if (m_recording && !isMacroCommand && command != kCmdSettings) RecordStep(kMacroStepCommand, static_cast<uint32_t>(command), {});
    switch (command) {
    case kCmdUndo: Undo(); break;
    case kCmdRedo: Redo(); break;
    case kCmdCut: Cut(); break;
    case kCmdCopy: Copy(); break;
    case kCmdPaste: Paste(); break;
    // Clear removes the selection, or the character after the caret when nothing is selected.
    case kCmdDelete: m_stc->Clear(); break;
    case kCmdSelectAll: m_stc->SelectAll(); break;
    case kCmdLowerCase: m_stc->LowerCase(); break;
    case kCmdUpperCase: m_stc->UpperCase(); break;
    case kCmdFind: ShowFindDialog(false); break;
    case kCmdReplace: ShowFindDialog(true); break;
    case kCmdFindNext: FindNextCommand(); break;
    case kCmdToggleWhitespace:
        m_stc->SetViewWhiteSpace(IsWhitespaceShown() ? wxSTC_WS_INVISIBLE : wxSTC_WS_VISIBLEALWAYS);
        break;
    case kCmdBookmarkToggle: {
        const int line = GetCaret().Line;
        SetBookmark(line, !HasBookmark(line));
        break;
    }
    case kCmdBookmarkPrevious:
    case kCmdBookmarkNext:
    case kCmdBookmarkFirst:
    case kCmdBookmarkLast: GoToBookmark(command); break;
    case kCmdBookmarkClear: m_stc->MarkerDeleteAll(kBookmarkMarker); break;
    case kCmdScrollToCaret: m_stc->EnsureCaretVisible(); break;
    case kCmdRecordMacro: ToggleRecording(); break;
    case kCmdSettings: {
        // A dialog would halt a running macro in the middle of its undo step.
        if (m_playing) break;
        CCodeEditorSettingsDlg dlg(*this, m_stc);
        if (dlg.ShowModal() == wxID_OK) {
            // Only OK changes the control, and only then is the listener told.
            dlg.Apply();
            NotifySettingsChanged();
        }
        break;
    }
    case kCmdMemberList:
        if (m_listener) m_listener->OnListWanted();
        break;
    case kCmdCodeTip:
        if (m_listener) m_listener->OnTipWanted();
        break;
    default:
        if (command >= kCmdPlayMacro1 && command <= kCmdPlayMacro10) {
            // Slots count from 0, so kCmdPlayMacro1 plays slot 0.
            PlayMacro(command - kCmdPlayMacro1);
        } else if (command >= kCmdFirstRegistered && command <= kCmdLastRegistered) {
            // Registered commands are only reported.
            if (m_listener && CCodeEditorKeyboard::Get().FindRegisteredCommand(command))
                m_listener->OnRegisteredCommand(command);
        }
        break;
    }
}

void CStcCodeEditorControl::NotifySettingsChanged() {
    if (m_listener) m_listener->OnSettingsChanged();
}

// ---- keys ----------------------------------------------------------------------------

void CStcCodeEditorControl::OnKeyDown(wxKeyEvent& e) {
    const uint32_t key = WxKeyToVirtualKey(e.GetKeyCode());
    const CodeEditorChord chord{ModifiersOf(e), key};
    // The listener sees the key before any hot key. If it takes the key, nothing else happens, and
    // the key is not recorded either.
    if (m_listener && key && m_listener->OnKeyDown(chord)) return;
    // The widget's own lists take their keys.
    const bool listUp = m_stc->AutoCompActive();
    // With a list open, Enter, Tab, Escape and the keys 0x21 to 0x28 (paging, End, Home and the
    // arrows) skip the hot keys and work the list. Modifiers are not looked at, so Ctrl+Down goes
    // to the list as well.
    if (!listUp || !(key == 0x0D || key == 0x09 || key == 0x1B || (key >= 0x21 && key <= 0x28))) {
        const CCodeEditorKeyDispatcher::Result r = m_dispatcher.OnKey(chord);
        if (r.outcome == CCodeEditorKeyDispatcher::Outcome::Command) {
            RunCommand(r.command);
            return;
        }
        // The chord is the start of a longer hot key: it is swallowed while the dispatcher waits
        // for the next one.
        if (r.outcome == CCodeEditorKeyDispatcher::Outcome::Waiting) return;
    }
    // Keys that may be working an open list are not recorded. The step packs the key in the low 16
    // bits and the modifiers above them, the form RunKeyStep takes apart; printable characters are
    // recorded in OnChar instead.
    if (m_recording && !listUp) {
        if (FindKeyCommand(key, chord.Modifiers))
            RecordStep(kMacroStepKey, key | (static_cast<uint32_t>(chord.Modifiers) << 16), {});
    }
    // Passes the key to the widget, which runs its own command or goes on to send the character
    // event.
    e.Skip();
}

void CStcCodeEditorControl::OnChar(wxKeyEvent& e) {
    const int ch = e.GetUnicodeKey();
    // A key that stands for no character is left to the widget.
    if (ch == WXK_NONE) {
        e.Skip();
        return;
    }
    // A Ctrl or Alt chord that no hot key took types nothing (Ctrl with Alt
    // together is AltGr, which types).
    if (e.ControlDown() != e.AltDown()) return;
    // Control codes are not text; keys such as Enter and Tab have already acted as commands on key
    // down.
    if (ch < 0x20) return;
    // The listener is asked before the character is in the text and can refuse it. Recording comes
    // afterwards, so a refused character does not enter the macro.
    if (m_listener && m_listener->OnCharBefore(static_cast<uint32_t>(ch))) return;
    if (m_recording) RecordStep(kMacroStepText, 0, Utf8Of(static_cast<uint32_t>(ch)));
    e.Skip();
}

void CStcCodeEditorControl::OnCharAdded(wxStyledTextEvent& e) {
    const int ch = e.GetKey();
    // Enter inserts CR LF and the widget reports each of the two characters. Acting on LF alone
    // adds the indent once, after the line end is complete.
    if (ch == '\n' && GetProperty(CodeEditorProperty::AutoIndent)) {
        // Enter copies the indent of the line before.
        const int line = m_stc->LineFromPosition(m_stc->GetCurrentPos());
        if (line > 0) {
            // Tabs and spaces are copied byte for byte: a previous line of one tab, two spaces and
            // "x" gives three bytes of indent.
            const std::string prev = GetLine(line - 1);
            size_t n = 0;
            while (n < prev.size() && (prev[n] == ' ' || prev[n] == '\t')) ++n;
            if (n) m_stc->AddTextRaw(prev.data(), static_cast<int>(n));
        }
    }
    // Control characters, line ends among them, are not reported to the listener.
    if (m_listener && ch >= 0x20) m_listener->OnCharAfter(static_cast<uint32_t>(ch));
}

void CStcCodeEditorControl::OnUpdateUi(wxStyledTextEvent& e) {
    // The event also comes for scrolling and for changes of content; only a changed selection
    // matters here.
    if (!(e.GetUpdated() & wxSTC_UPDATE_SELECTION)) return;
    if (m_listener) {
        m_listener->OnSelectionChanged();
        // The listener call above may have ended in the window's destruction, so m_stc is tested
        // again. A tip of kind 0 gets no updates.
        if (m_stc && m_stc->CallTipActive() && m_tipKind) m_listener->OnTipUpdate(m_tipKind);
    }
}

// ---- macros --------------------------------------------------------------------------

void CStcCodeEditorControl::RecordStep(uint32_t message, uint32_t parameter, const std::string& text) {
    // Played commands pass through RunCommand like typed ones and must not add themselves to a
    // recording.
    if (m_playing) return;
    m_recorded.Steps.push_back({message, parameter, text});
}

// The first call starts a recording and drops what an earlier one left; the next call stops it and
// offers to store it.
void CStcCodeEditorControl::ToggleRecording() {
    if (m_playing) return;
    if (!m_recording) {
        m_recording = true;
        m_recorded = {};
        return;
    }
    // Recording ends before the dialog opens, and the macro is moved out so that m_recorded is
    // empty again whichever way the dialog is left.
    m_recording = false;
    CodeEditorMacro macro = std::move(m_recorded);
    m_recorded = {};
    // Starting and stopping with nothing in between does not ask, and so cannot overwrite a slot
    // with an empty macro.
    if (macro.IsEmpty()) return;
    // Stopping asks for a slot, the first empty one offered.
    wxArrayString slots;
    int firstEmpty = -1;
    for (int i = 0; i < CCodeEditorKeyboard::kMacroCount; ++i) {
        slots.Add(wxString::Format("Macro %d", i + 1));
        if (firstEmpty < 0 && CCodeEditorKeyboard::Get().Macro(i).IsEmpty()) firstEmpty = i;
    }
    wxSingleChoiceDialog dlg(m_stc, "Save the recorded macro as:", "Record Macro", slots);
    // When all slots are taken the first is offered. Cancelling loses the recording.
    dlg.SetSelection(firstEmpty < 0 ? 0 : firstEmpty);
    if (dlg.ShowModal() != wxID_OK) return;
    CCodeEditorKeyboard::Get().SetMacro(dlg.GetSelection(), std::move(macro));
    NotifySettingsChanged();
}

bool CStcCodeEditorControl::RunKeyStep(uint32_t parameter) {
    // Undoes the packing of OnKeyDown: 0x00025 in the low 16 bits is the Left key, and the byte
    // above holds its modifiers. A pair missing from the table returns false and does nothing.
    const KeyCommand* k = FindKeyCommand(parameter & 0xFFFF, static_cast<uint8_t>(parameter >> 16));
    if (!k) return false;
    m_stc->CmdKeyExecute(k->command);
    return true;
}

void CStcCodeEditorControl::PlayMacro(int slot) {
    if (!m_stc || m_playing || m_recording) return;
    // A copy, so the steps being played stay put even if a command leads to the stored macro being
    // replaced.
    const CodeEditorMacro macro = CCodeEditorKeyboard::Get().Macro(slot);
    if (macro.IsEmpty()) return;
    MacroPlayGuard guard(*this);
    for (const CodeEditorMacroStep& step : macro.Steps) {
        // An earlier step may have led to the window being destroyed.
        if (!m_stc) break;
        switch (step.Message) {
        case kMacroStepText:
            // The text is put in directly and not as typed keys, so OnCharBefore and OnCharAdded
            // do not run for it. Line ends are replayed as key steps.
            m_stc->ReplaceSelectionRaw(step.Text.c_str());
            break;
        case kMacroStepCommand: {
            const auto command = static_cast<int32_t>(step.Parameter);
            // A macro neither records nor plays macros, nor opens dialogs.
            if (command == kCmdRecordMacro || (command >= kCmdPlayMacro1 && command <= kCmdPlayMacro10) ||
                command == kCmdSettings || command == kCmdFind || command == kCmdReplace)
                break;
            RunCommand(command);
            break;
        }
        case kMacroStepKey: RunKeyStep(step.Parameter); break;
        default: break;  // a step of no kind we know is skipped
        }
    }
}

// ---- bookmarks -----------------------------------------------------------------------

void CStcCodeEditorControl::SetBookmark(int32_t line, bool on) {
    if (!m_stc || line < 0 || line >= m_stc->GetLineCount()) return;
    // The widget would stack a second marker on the same line, and MarkerDelete takes away only
    // one copy, so a bookmark added twice would survive a toggle.
    if (on && !HasBookmark(line))
        m_stc->MarkerAdd(line, kBookmarkMarker);
    else if (!on)
        m_stc->MarkerDelete(line, kBookmarkMarker);
}

bool CStcCodeEditorControl::HasBookmark(int32_t line) const {
    // MarkerGet returns one bit for each marker on the line; marker 1 is the bit of value 2.
    return m_stc && (m_stc->MarkerGet(line) & (1 << kBookmarkMarker)) != 0;
}

std::vector<int32_t> CStcCodeEditorControl::GetBookmarks() const {
    std::vector<int32_t> lines;
    if (!m_stc) return lines;
    // MarkerNext includes the line it starts from, hence line + 1, and returns -1 after the last.
    // The lines come out ascending, which the binary searches in GoToBookmark need.
    for (int line = m_stc->MarkerNext(0, 1 << kBookmarkMarker); line >= 0;
         line = m_stc->MarkerNext(line + 1, 1 << kBookmarkMarker))
        lines.push_back(line);
    return lines;
}

int32_t CStcCodeEditorControl::GetBookmarkCount() const { return static_cast<int32_t>(GetBookmarks().size()); }

void CStcCodeEditorControl::GoToBookmark(int32_t command) {
    const std::vector<int32_t> lines = GetBookmarks();
    if (lines.empty()) return;
    const int32_t caret = GetCaret().Line;
    // The first bookmark is the default, which also covers kCmdBookmarkFirst.
    int32_t target = lines.front();
    if (command == kCmdBookmarkLast) {
        target = lines.back();
    } else if (command == kCmdBookmarkNext) {
        // Finds the first bookmark after the caret's line. With bookmarks on 3, 10 and 20, a caret
        // on 10 goes to 20 and one on 20 goes to 3.
        auto it = std::upper_bound(lines.begin(), lines.end(), caret);
        target = it == lines.end() ? lines.front() : *it;  // wraps
    } else if (command == kCmdBookmarkPrevious) {
        // Finds the first bookmark not before the caret's line, and the one ahead of it is the
        // target. With 3, 10 and 20, a caret on 10 goes to 3, and one on 3 wraps to 20.
        auto it = std::lower_bound(lines.begin(), lines.end(), caret);
        target = it == lines.begin() ? lines.back() : *(it - 1);
    }
    GoToLine(target);
}

// ---- settings ------------------------------------------------------------------------

int32_t CStcCodeEditorControl::GetProperty(CodeEditorProperty property) const {
    const auto i = static_cast<size_t>(property);
    return i < m_props.size() ? m_props[i] : 0;
}

void CStcCodeEditorControl::SetProperty(CodeEditorProperty property, int32_t value) {
    const auto i = static_cast<size_t>(property);
    if (i >= m_props.size()) return;
    // Only the tab size is limited; other values are stored as given. A property outside the array
    // is ignored here and reads as 0 in GetProperty.
    if (property == CodeEditorProperty::TabSize) value = std::clamp(value, kCodeEditorMinTabSize, kCodeEditorMaxTabSize);
    m_props[i] = value;
    ApplyAllSettings();
}

void CStcCodeEditorControl::SetColors(const CodeEditorColors& colors) {
    m_colors = colors;
    ApplyStyles();
}

void CStcCodeEditorControl::SetFontStyles(const CodeEditorFontStyles& styles) {
    m_fontStyles = styles;
    ApplyStyles();
}

void CStcCodeEditorControl::SetFont(const CodeEditorFont& font) {
    m_font = font;
    ApplyStyles();
}

void CStcCodeEditorControl::SetLineNumbers(const CodeEditorLineNumbers& numbers) {
    m_lineNumbers = numbers;
    ApplyMargins();
}

void CStcCodeEditorControl::ApplyAllSettings() {
    if (!m_stc) return;
    m_stc->SetTabWidth(GetProperty(CodeEditorProperty::TabSize));
    // Tab characters are inserted only while TabExpand is 0; otherwise the widget writes spaces.
    m_stc->SetUseTabs(GetProperty(CodeEditorProperty::TabExpand) == 0);
    m_stc->SetUseHorizontalScrollBar(GetProperty(CodeEditorProperty::HScrollBar) != 0);
    m_stc->SetUseVerticalScrollBar(GetProperty(CodeEditorProperty::VScrollBar) != 0);
    ApplyMargins();
    ApplyStyles();
}

void CStcCodeEditorControl::ApplyMargins() {
    if (!m_stc) return;
    // Room for five digits and a little padding, measured in the line-number style. The width
    // depends on the font, so ApplyStyles calls this again when it has set one.
    const int numberWidth = m_lineNumbers.Enabled ? m_stc->TextWidth(wxSTC_STYLE_LINENUMBER, "_99999") : 0;
    m_stc->SetMarginWidth(kNumberMargin, numberWidth);
    m_stc->SetMarginWidth(kBookmarkMargin, GetProperty(CodeEditorProperty::LeftMargin) ? 16 : 0);
}

void CStcCodeEditorControl::ApplyStyles() {
    if (!m_stc) return;
    auto colour = [this](int slot) {
        const uint32_t c = m_colors[static_cast<size_t>(slot)];
        return ToColour(c == kCodeEditorDefaultColor ? DefaultColor(slot) : c);
    };

    // The font as given when the face exists here, else the control's own.
    // Heights in pixels at 96 dpi, either sign; nonsense gives 12.
    const int64_t pixels = std::abs(static_cast<int64_t>(m_font.lfHeight));
    const int height = pixels == 0 || pixels > 1000 ? 12 : static_cast<int>(pixels);
    // 72 points and 96 pixels make an inch: a height of -16 gives 16 * 72 / 96 = 12 points, and 13
    // gives 9 as the division rounds down. The result is held between 4 and 72.
    const int points = std::clamp(height * 72 / 96, 4, 72);
    const wxString face = FromBytes(m_font.lfFaceName);
    wxFont base = !face.empty() && wxFontEnumerator::IsValidFacename(face)
                      ? wxFont(wxFontInfo(points).FaceName(face))
                      : wxFont(wxFontInfo(points).Family(wxFONTFAMILY_TELETYPE));
    if (m_font.lfWeight >= 600) base.SetWeight(wxFONTWEIGHT_BOLD);
    if (m_font.lfItalic) base.SetStyle(wxFONTSTYLE_ITALIC);

    m_stc->StyleSetFont(wxSTC_STYLE_DEFAULT, base);
    m_stc->StyleSetForeground(wxSTC_STYLE_DEFAULT, colour(kColorPlainTextForeground));
    m_stc->StyleSetBackground(wxSTC_STYLE_DEFAULT, colour(kColorWindowBackground));
    // Copies the default style over all the others, so the default must be complete before this
    // line and the single styles must be set after it.
    m_stc->StyleClearAll();

    const bool syntax = GetProperty(CodeEditorProperty::ColorSyntax) != 0;
    struct Map {
        int style;
        int slot;  // font-style slot; the colours are 2 * slot + 4 and + 5
    };
    const Map maps[] = {
        {wxSTC_LUA_DEFAULT, kStylePlainText}, {wxSTC_LUA_IDENTIFIER, kStylePlainText},
        {wxSTC_LUA_PREPROCESSOR, kStylePlainText}, {wxSTC_LUA_LABEL, kStylePlainText},
        {wxSTC_LUA_NUMBER, kStyleNumber}, {wxSTC_LUA_WORD, kStyleKeyword},
        {wxSTC_LUA_WORD2, kStyleScopeKeyword}, {wxSTC_LUA_WORD3, kStyleScopeKeyword},
        {wxSTC_LUA_WORD4, kStyleScopeKeyword}, {wxSTC_LUA_OPERATOR, kStyleOperator},
        {wxSTC_LUA_COMMENT, kStyleComment}, {wxSTC_LUA_COMMENTLINE, kStyleComment},
        {wxSTC_LUA_COMMENTDOC, kStyleComment}, {wxSTC_LUA_STRING, kStyleString},
        {wxSTC_LUA_CHARACTER, kStyleString}, {wxSTC_LUA_LITERALSTRING, kStyleString},
        {wxSTC_LUA_STRINGEOL, kStyleString},
    };
    for (const Map& m : maps) {
        // With colouring off, each token takes the plain text look, but the lexer and its styles
        // stay in use, so GetTokenKindAtCaret still works.
        const int slot = syntax ? m.slot : kStylePlainText;
        const uint8_t bits = m_fontStyles[static_cast<size_t>(slot)];
        // The colour slots must stay in foreground and background pairs, in the order of the
        // font-style slots: font-style slot 3 reads colour slots 10 and 11.
        m_stc->StyleSetForeground(m.style, colour(kColorPlainTextForeground + 2 * slot));
        m_stc->StyleSetBackground(m.style, colour(kColorPlainTextBackground + 2 * slot));
        // This overrides the weight copied by StyleClearAll, so a bold base font has to be added
        // in again. Italic on the next line works the same way.
        m_stc->StyleSetBold(m.style, (bits & kFontStyleBold) != 0 || m_font.lfWeight >= 600);
        m_stc->StyleSetItalic(m.style, (bits & kFontStyleItalic) != 0 || m_font.lfItalic);
        m_stc->StyleSetUnderline(m.style, (bits & kFontStyleUnderline) != 0);
    }
    const uint8_t numberBits = m_fontStyles[kStyleLineNumber];
    m_stc->StyleSetForeground(wxSTC_STYLE_LINENUMBER, colour(kColorLineNumberForeground));
    m_stc->StyleSetBackground(wxSTC_STYLE_LINENUMBER, colour(kColorLineNumberBackground));
    // Line numbers follow their own style bits alone, even when the base font is bold.
    m_stc->StyleSetBold(wxSTC_STYLE_LINENUMBER, (numberBits & kFontStyleBold) != 0);
    m_stc->StyleSetItalic(wxSTC_STYLE_LINENUMBER, (numberBits & kFontStyleItalic) != 0);
    m_stc->SetMarginBackground(kBookmarkMargin, colour(kColorLeftMarginBackground));
    m_stc->SetFoldMarginColour(true, colour(kColorLeftMarginBackground));
    m_stc->MarkerSetForeground(kBookmarkMarker, colour(kColorBookmarkForeground));
    m_stc->MarkerSetBackground(kBookmarkMarker, colour(kColorBookmarkBackground));
    // The caret line is marked only when a colour was chosen for it; a slot left at the default
    // means no highlight.
    const bool highlight = m_colors[kColorHighlightedLine] != kCodeEditorDefaultColor;
    m_stc->SetCaretLineVisible(highlight);
    if (highlight) m_stc->SetCaretLineBackground(colour(kColorHighlightedLine));
    // Styles the whole document again; -1 stands for its end.
    m_stc->Colourise(0, -1);
    ApplyMargins();
}

// ---- hot keys and macros -----------------------------------------------------------------

void CStcCodeEditorControl::RestoreDefaultHotKeys() { CCodeEditorKeyboard::Get().RestoreDefaultHotKeys(); }
// The hot-key and macro calls here go straight to CCodeEditorKeyboard::Get() and hold nothing in
// this control, so their effect does not depend on which editor they are made through.
bool CStcCodeEditorControl::BindHotKey(const CodeEditorHotKey& k, int32_t command) {
    return CCodeEditorKeyboard::Get().Bind(k, command);
}
bool CStcCodeEditorControl::UnbindHotKey(const CodeEditorHotKey& k) { return CCodeEditorKeyboard::Get().Unbind(k); }
std::vector<CodeEditorHotKey> CStcCodeEditorControl::GetHotKeys(int32_t command) const {
    return CCodeEditorKeyboard::Get().HotKeysOf(command);
}
std::string CStcCodeEditorControl::GetHotKeyTable() const { return CCodeEditorKeyboard::Get().HotKeyTableBytes(); }
bool CStcCodeEditorControl::LoadHotKeyTable(const std::string& bytes) {
    return CCodeEditorKeyboard::Get().LoadHotKeyTable(bytes);
}
std::string CStcCodeEditorControl::GetMacro(int slot) const { return CCodeEditorKeyboard::Get().MacroBytes(slot); }
bool CStcCodeEditorControl::LoadMacro(int slot, const std::string& bytes) {
    return CCodeEditorKeyboard::Get().LoadMacroBytes(slot, bytes);
}
// RunCommand reports a command of the registered range to the listener only if the keyboard object
// finds it registered.
void CStcCodeEditorControl::RegisterCommand(int32_t id, const std::string& name, const std::string& description) {
    CCodeEditorKeyboard::Get().RegisterCommand(id, name, description);
}

// ---- lists and tips ----------------------------------------------------------------------

void CStcCodeEditorControl::ShowList(const std::vector<CodeEditorListItem>& items, int selected) {
    // An empty list opens nothing, and it does not close one that is already open.
    if (!m_stc || items.empty()) return;
    // Kept for the highlight handler, which looks items up by text, and for ShowListTip, which
    // measures them.
    m_listItems = items;
    std::string list;
    for (const CodeEditorListItem& item : items) {
        if (!list.empty()) list += '\n';
        // Each entry is its text, the type separator and an image number. Items "foo" with image 1
        // and "bar" with image 7 give "foo\x021" and "bar\x022", joined by a line feed.
        list += item.Text + '\x02' + std::to_string(std::clamp(item.Image, 0, 2));
    }
    // The 0 says that no characters of the entry have been typed yet, so the list opens at the
    // caret itself.
    m_stc->AutoCompShow(0, FromBytes(list));
    // The entry is selected by its text, not its index. An index out of range, such as -1, leaves
    // the choice to the widget.
    if (selected >= 0 && selected < static_cast<int>(items.size()))
        m_stc->AutoCompSelect(FromBytes(items[static_cast<size_t>(selected)].Text));
}

bool CStcCodeEditorControl::IsListShown() const { return m_stc && m_stc->AutoCompActive(); }

// The widget cancels without an event, so the listener gets no OnListClosed for a list closed
// through this call.
void CStcCodeEditorControl::CloseList() {
    if (m_stc) m_stc->AutoCompCancel();
    ShowListTip({});
}

void CStcCodeEditorControl::ShowListTip(const std::string& text) {
    // The call is often queued, and the list may have closed in the meantime; a tip must not
    // appear without its list.
    if (!m_stc || text.empty() || !m_stc->AutoCompActive()) {
        if (m_listTip) m_listTip->Hide();
        return;
    }
    if (!m_listTip) {
        // Made on first use and then reused. It is a child of the widget and is destroyed with it,
        // which is why WindowGone only clears the pointers.
        m_listTip = new wxPopupWindow(m_stc, wxBORDER_SIMPLE);
        m_listTip->SetBackgroundColour(wxColour(0xFF, 0xFF, 0xE1));
        m_listTipText = new wxStaticText(m_listTip, wxID_ANY, "");
    }
    m_listTipText->SetLabel(FromBytes(text));
    m_listTipText->SetPosition(wxPoint(3, 2));
    const wxSize size = m_listTipText->GetBestSize();
    // Twice the offset of the label, 3 across and 2 down, so the border is even on all sides.
    m_listTip->SetSize(size.x + 6, size.y + 4);
    // Beside the list, which opens under the caret and is as wide as its
    // widest entry.
    int widest = 0;
    for (const CodeEditorListItem& item : m_listItems)
        widest = std::max(widest, m_stc->TextWidth(wxSTC_STYLE_DEFAULT, FromBytes(item.Text)));
    const wxPoint caret = m_stc->PointFromPosition(m_stc->GetCurrentPos());
    // With a widest entry of 120 pixels the tip stands 160 pixels to the right of the caret and
    // one text line below it.
    m_listTip->Position(m_stc->ClientToScreen(caret + wxPoint(widest + 40, m_stc->TextHeight(0))), wxSize(0, 0));
    m_listTip->Show();
}

bool CStcCodeEditorControl::IsListTipShown() const { return m_listTip && m_listTip->IsShown(); }

void CStcCodeEditorControl::ShowTip(const std::string& text, int kind) {
    if (!m_stc) return;
    // Kept so that OnUpdateUi can tell the listener which kind of tip to update when the caret
    // moves.
    m_tipKind = kind;
    // The widget closes an open list to show its tip without a word to
    // anyone (and so does its own cancel): the listener is told here, or it
    // would take the next list for that list's members.
    if (m_stc->AutoCompActive()) {
        m_stc->AutoCompCancel();
        ShowListTip({});
        if (m_listener) m_listener->OnListClosed();
    }
    m_stc->CallTipSetBackground(wxColour(0xFF, 0xFF, 0xE1));
    m_stc->CallTipSetForeground(*wxBLACK);
    m_stc->CallTipShow(m_stc->GetCurrentPos(), FromBytes(text));
}

bool CStcCodeEditorControl::IsTipShown() const { return m_stc && m_stc->CallTipActive(); }

// Holds for the tip now shown: ShowTip sets the standard colours each time, so this has to be
// called after it. Both values have red in the low byte.
void CStcCodeEditorControl::SetTipColors(uint32_t background, uint32_t text) {
    if (!m_stc) return;
    m_stc->CallTipSetBackground(ToColour(background));
    m_stc->CallTipSetForeground(ToColour(text));
}

void CStcCodeEditorControl::SetTipHighlight(int32_t start, int32_t end) {
    if (m_stc) m_stc->CallTipSetHighlight(start, end);
}

void CStcCodeEditorControl::CloseTip() {
    if (m_stc) m_stc->CallTipCancel();
    // Without a kind, OnUpdateUi asks for no further updates.
    m_tipKind = 0;
}

// ---- find and replace ---------------------------------------------------------------------

int CStcCodeEditorControl::SearchFlags() const {
    int flags = 0;
    if (GetProperty(CodeEditorProperty::WholeWord)) flags |= wxSTC_FIND_WHOLEWORD;
    if (GetProperty(CodeEditorProperty::CaseSensitive)) flags |= wxSTC_FIND_MATCHCASE;
    return flags;
}

bool CStcCodeEditorControl::FindNext(const std::string& find, int flags, bool down) {
    if (!m_stc || find.empty()) return false;
    // Remembered even if nothing is found, so that FindNextCommand can repeat it. An empty search
    // returns earlier and leaves the last one in place.
    m_lastSearch = find;
    const wxString what = FromBytes(find);
    const int length = m_stc->GetLength();
    m_stc->SetSearchFlags(flags);
    // The direction lies in the order of the ends: a start greater than the end makes the widget
    // search backwards.
    auto search = [&](int from, int to) {
        m_stc->SetTargetStart(from);
        m_stc->SetTargetEnd(to);
        return m_stc->SearchInTarget(what);
    };
    int found;
    if (down) {
        // Starts behind the selection, so a match just selected is not found again. Only the
        // wrapped search from 0 can return to it, when it is the sole match.
        found = search(m_stc->GetSelectionEnd(), length);
        if (found < 0) found = search(0, length);  // wraps
    } else {
        found = search(m_stc->GetSelectionStart(), 0);
        if (found < 0) found = search(length, 0);
    }
    if (found < 0) return false;
    // After a hit the target is the match itself. Selecting it gives the next call its starting
    // point.
    m_stc->SetSelection(m_stc->GetTargetStart(), m_stc->GetTargetEnd());
    m_stc->EnsureCaretVisible();
    return true;
}

int CStcCodeEditorControl::ReplaceAll(const std::string& find, const std::string& replace, int flags) {
    if (!m_stc || find.empty()) return 0;
    m_lastSearch = find;
    const wxString what = FromBytes(find);
    int count = 0;
    int from = 0;
    m_stc->SetSearchFlags(flags);
    // All the replacements undo as one step.
    m_stc->BeginUndoAction();
    for (;;) {
        m_stc->SetTargetStart(from);
        // The length is read anew each round, because a replacement may change it.
        m_stc->SetTargetEnd(m_stc->GetLength());
        if (m_stc->SearchInTarget(what) < 0) break;
        const int replaced = m_stc->ReplaceTargetRaw(replace.c_str(), static_cast<int>(replace.size()));
        // Goes on behind the new text, so a replacement that contains the search text cannot loop.
        // Replacing "a" by "aa" in "aba" continues from 2, then from 5, and ends with "aabaa" and
        // a count of 2.
        from = m_stc->GetTargetStart() + replaced;
        ++count;
    }
    m_stc->EndUndoAction();
    return count;
}

void CStcCodeEditorControl::FindNextCommand() {
    if (!m_lastSearch.empty()) {
        // Only the text of the last search is remembered; the flags come from the current
        // properties, and the direction is down.
        FindNext(m_lastSearch, SearchFlags());
        return;
    }
    // No search yet: the word at the caret, from after that word.
    int end = 0;
    const std::string word = WordAtCaret(&end);
    if (word.empty()) return;
    // Moves the caret behind the word, since a search from inside it could skip nothing and one
    // from its start would find the word itself.
    m_stc->SetSelection(end, end);
    FindNext(word, SearchFlags());
}

void CStcCodeEditorControl::ShowFindDialog(bool replace) {
    if (!m_stc || m_playing) return;
    // Find and Replace are different forms of the dialog, so an open one is replaced, not reused.
    if (m_findDialog) {
        m_findDialog->Destroy();
        m_findDialog = nullptr;
    }
    // Kept from one dialog to the next, so the strings last used come back. The dialog works on
    // this object through a pointer and does not own it.
    if (!m_findData) m_findData = std::make_unique<wxFindReplaceData>();
    int flags = wxFR_DOWN;
    if (GetProperty(CodeEditorProperty::WholeWord)) flags |= wxFR_WHOLEWORD;
    if (GetProperty(CodeEditorProperty::CaseSensitive)) flags |= wxFR_MATCHCASE;
    m_findData->SetFlags(flags);
    const std::string selected = m_stc->GetSelectionEmpty() ? WordAtCaret(nullptr) : m_stc->GetSelectedText().utf8_string();
    // Text that spans lines is not offered; the field then keeps the string from last time.
    if (!selected.empty() && selected.find_first_of("\r\n") == std::string::npos) m_findData->SetFindString(FromBytes(selected));
    m_findDialog = new wxFindReplaceDialog(m_stc, m_findData.get(), replace ? "Replace" : "Find",
                                           replace ? wxFR_REPLACEDIALOG : 0);
    if (replace) {
        // The toolkit's dialog labels the field "Replace", as its button,
        // and gives its labels a fixed width that the longer text passes.
        std::vector<wxStaticText*> labels;
        int width = 0;
        for (wxWindow* child : m_findDialog->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                if (label->GetLabel() == "Replace") label->SetLabel("Replace with:");
                label->SetMinSize(wxDefaultSize);
                label->InvalidateBestSize();
                width = std::max(width, label->GetBestSize().x);
                labels.push_back(label);
            }
        // One common width for all labels keeps the fields beside them aligned.
        for (wxStaticText* label : labels) label->SetMinSize(wxSize(width, -1));
        if (wxSizer* sizer = m_findDialog->GetSizer()) sizer->SetSizeHints(m_findDialog);
    }
    m_findDialog->Bind(wxEVT_FIND, &CStcCodeEditorControl::OnFindEvent, this);
    m_findDialog->Bind(wxEVT_FIND_NEXT, &CStcCodeEditorControl::OnFindEvent, this);
    m_findDialog->Bind(wxEVT_FIND_REPLACE, &CStcCodeEditorControl::OnFindEvent, this);
    m_findDialog->Bind(wxEVT_FIND_REPLACE_ALL, &CStcCodeEditorControl::OnFindEvent, this);
    m_findDialog->Bind(wxEVT_FIND_CLOSE, &CStcCodeEditorControl::OnFindEvent, this);
    // Opened from an editor inside a modal window (a sheet's script page),
    // it would get no input under that window: it is modal above it.
    MakeModalAboveModalOpener(m_findDialog, m_stc);
    m_findDialog->Show();
    m_findDialog->Raise();
}

void CStcCodeEditorControl::OnFindEvent(wxFindDialogEvent& e) {
    if (e.GetEventType() == wxEVT_FIND_CLOSE) {
        // The dialog is modeless and does not destroy itself on closing.
        if (m_findDialog) m_findDialog->Destroy();
        m_findDialog = nullptr;
        return;
    }
    if (!m_stc) return;
    // The dialog's own check boxes count here, not the control's properties, which only gave them
    // their first state.
    int flags = 0;
    if (e.GetFlags() & wxFR_WHOLEWORD) flags |= wxSTC_FIND_WHOLEWORD;
    if (e.GetFlags() & wxFR_MATCHCASE) flags |= wxSTC_FIND_MATCHCASE;
    const std::string find = e.GetFindString().utf8_string();
    const std::string replace = e.GetReplaceString().utf8_string();
    const bool down = (e.GetFlags() & wxFR_DOWN) != 0;
    const wxEventType t = e.GetEventType();
    if (t == wxEVT_FIND || t == wxEVT_FIND_NEXT) {
        FindNext(find, flags, down);
    } else if (t == wxEVT_FIND_REPLACE) {
        // Replaces the selection when it is a match, then finds the next.
        const std::string selected = m_stc->GetSelectedText().utf8_string();
        // Compares by the same case rule as the search: for "Foo" without match case, a selected
        // "foo" is replaced, while any other selection is left alone and the button only finds the
        // next match.
        const bool same = (flags & wxSTC_FIND_MATCHCASE) ? selected == find
                                                        : qv::platform::EqualsNoCase(selected, find);
        if (!selected.empty() && same) m_stc->ReplaceSelectionRaw(replace.c_str());
        FindNext(find, flags, down);
    } else if (t == wxEVT_FIND_REPLACE_ALL) {
        ReplaceAll(find, replace, flags);
    }
}

// ---- printing ------------------------------------------------------------------------------

namespace {

// The script's pages, laid out by the widget itself.
class CCodeEditorPrintout : public wxPrintout {
public:
    CCodeEditorPrintout(wxStyledTextCtrl* stc, const wxString& title) : wxPrintout(title), m_stc(stc) {}

    // Measures the document once to find where each page begins; HasPage, GetPageInfo and
    // OnPrintPage rely on the result.
    void OnPreparePrinting() override {
        m_pageStarts.clear();
        wxDC* dc = GetDC();
        if (!dc || !m_stc) return;
        const wxRect page = PageRect();
        const int length = m_stc->GetLength();
        int at = 0;
        do {
            m_pageStarts.push_back(at);
            // With false nothing is drawn, and the return value is the position where the next
            // page starts.
            const int next = m_stc->FormatRange(false, at, length, dc, dc, page, page);
            // Nothing fitted on the page, so going on would loop for ever.
            if (next <= at) break;
            at = next;
        } while (at < length);
    }
    // Pages count from 1, the entries of m_pageStarts from 0.
    bool HasPage(int page) override { return page >= 1 && page <= static_cast<int>(m_pageStarts.size()); }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = *from = 1;
        *maxPage = *to = std::max<int>(1, static_cast<int>(m_pageStarts.size()));
    }
    bool OnPrintPage(int page) override {
        wxDC* dc = GetDC();
        if (!dc || !m_stc || !HasPage(page)) return false;
        const wxRect rect = PageRect();
        // The range runs to the end of the text, but only what fits in the rectangle is drawn. The
        // rectangle must be worked out as it was when measuring, or the page breaks would not
        // match.
        m_stc->FormatRange(true, m_pageStarts[static_cast<size_t>(page - 1)], m_stc->GetLength(), dc, dc, rect, rect);
        return true;
    }

private:
    // The page less a margin of a twentieth of each side.
    wxRect PageRect() {
        int w = 0, h = 0;
        GetDC()->GetSize(&w, &h);
        // A page of 2000 units gets a margin of 100 at each side, which leaves 1800.
        return wxRect(w / 20, h / 20, w - w / 10, h - h / 10);
    }

    wxStyledTextCtrl* m_stc;
    std::vector<int> m_pageStarts;
};

} // namespace

// The caller owns the printout, which points at the widget and must not be used after the editor
// window has gone.
wxPrintout* CStcCodeEditorControl::CreatePrintout(const std::string& title) {
    if (!m_stc) return nullptr;
    m_stc->SetPrintColourMode(wxSTC_PRINT_BLACKONWHITE);
    return new CCodeEditorPrintout(m_stc, FromBytes(title));
}

bool CStcCodeEditorControl::Print() {
    if (!m_stc) return false;
    // The printer does not take over the printout, so it is freed here.
    std::unique_ptr<wxPrintout> printout(CreatePrintout("Script"));
    wxPrinter printer;
    // The last argument asks for the print dialog; cancelling it also returns false.
    return printer.Print(m_stc, printout.get(), true);
}
