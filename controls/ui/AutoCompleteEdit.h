#pragma once
// The auto-complete edit: attaches to a text control or a combo box of a
// dialog and shows the completions of its model in a popup under the
// control while the user types. The parent hears of every text change and
// of every completion through message 2224 (kAcNotifyChanged and
// kAcNotifyCompleted, the control's id as the second value).

#include "controls/AutoCompleteModel.h"

#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

class CAutoCompleteEdit;
class CWindowMessageEvent;
class wxScrollBar;
class wxTextEntry;

inline constexpr uint32_t kMsgAutoComplete = 2224;

// The self-painted list of completions. Its rows, selection and first row
// are the model's; the window draws them, scrolls and follows the mouse.
class CAutoCompletePopup : public wxPopupWindow {
public:
    static constexpr int kPopupId = 1000;
    static constexpr int kTimerId = 10;

    CAutoCompletePopup(CAutoCompleteEdit& owner, wxWindow* parent);
    ~CAutoCompletePopup() override;

    // Shows the model's list under the owner control (or hides it when the
    // model has nothing shown).
    void UpdateFromModel();
    void HidePopup();

    int GetRowHeight() const { return m_rowHeight; }
    // Visible rows that fit the client height.
    int GetVisibleRows() const;
    // The row under a client point, -1 outside the rows; it becomes the
    // selection.
    int HitTest(const wxPoint& client);
    wxScrollBar* GetScrollBar() const { return m_scroll; }
    // The bottom-right square of the size grip, in client coordinates.
    wxRect GripRect() const;

private:
    void Layout2();
    void UpdateScrollInfo();
    void OnPaint(wxPaintEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnRightDown(wxMouseEvent& e);
    void OnScroll(wxScrollEvent& e);
    void OnTimer(wxTimerEvent& e);
    void OnSize(wxSizeEvent& e);
    void OnCaptureLost(wxMouseCaptureLostEvent& e);
    // The application or the owner's dialog losing activation hides it.
    void OnActivate(wxActivateEvent& e);

    CAutoCompleteEdit& m_owner;
    wxWeakRef<wxWindow> m_ownerDialog;
    wxScrollBar* m_scroll = nullptr;
    wxTimer m_timer;
    int m_rowHeight = 16;
    wxRect m_ownerDialogRect;
    wxSize m_savedSize;  // set once the user dragged the grip
    bool m_sizing = false;
    wxPoint m_sizeStart;
    wxSize m_sizeStartSize;
};

class CAutoCompleteEdit : public wxEvtHandler {
public:
    enum Kind { kNone = -1, kEdit = 1, kCombo = 2 };

    CAutoCompleteEdit();
    ~CAutoCompleteEdit() override;
    CAutoCompleteEdit(const CAutoCompleteEdit&) = delete;
    CAutoCompleteEdit& operator=(const CAutoCompleteEdit&) = delete;

    // Attaches to a wxTextCtrl or wxComboBox (other windows leave the
    // object inert) and creates the popup.
    virtual void Attach(wxWindow* control);
    void Init() { if (m_control) Attach(m_control); }

    void SetMode(int32_t flags);
    int32_t GetMode() const { return m_model.Mode(); }
    void SetEditSel(long start, long end, bool noScroll = false);
    void AddString(const std::string& text);
    void RemoveAll() { m_model.RemoveAll(); }
    void SetCompletionStrings(const std::vector<std::string>& entries) { m_model.SetCompletionStrings(entries); }
    void ScanStartFolder(const std::string& path) { m_model.ScanStartFolder(path); }

    // Combo box pass-throughs: -1 unless the control is a combo box.
    int AddComboString(const std::string& text);
    int FindComboString(int start, const std::string& text);
    int SelectComboString(int start, const std::string& text);
    int ResetComboContent();
    int GetComboCurSel();
    int GetComboLBText(int index, std::string& text);

    Kind GetKind() const { return m_kind; }
    wxWindow* GetControl() const { return m_control; }
    wxTextEntry* GetTextEntry() const;
    CAutoCompletePopup* GetPopup() const { return m_popup; }
    CAutoCompleteModel& GetModel() { return m_model; }
    bool IsPopupShown() const;

    // What the handlers run; public for the popup and the derived edits.
    void OnTextChanged();
    bool HandleKey(AcKey key, bool fromList);
    void HidePopup();
    // The owner's dialog (the control's top-level parent).
    wxWindow* OwnerDialog() const;

    static AcKey KeyOf(int wxKeyCode);

protected:
    std::string GetText() const;
    long GetCaret() const;
    void Notify(int code);
    // True while a completion replaces the control's text.
    bool m_completing = false;

    virtual void OnKeyDown(wxKeyEvent& e);
    virtual void OnCharHook(wxKeyEvent& e);

private:
    void OnText(wxCommandEvent& e);
    void OnKillFocus(wxFocusEvent& e);
    void OnDropDown(wxCommandEvent& e);
    void OnControlDestroy(wxWindowDestroyEvent& e);
    void OnWindowMessage(CWindowMessageEvent& e);

    CAutoCompleteModel m_model;
    wxWindow* m_control = nullptr;
    Kind m_kind = kNone;
    wxWeakRef<CAutoCompletePopup> m_popup;
};
