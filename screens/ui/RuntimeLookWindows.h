#pragma once
// The live runtime-look windows of the preview: painted windows for push
// buttons, check boxes, radio buttons, group boxes, check lists and
// progress bars, and native controls for lists, combo boxes, edit fields
// and scrolling texts. Each reports to its owning control.

#include "screens/EditMask.h"
#include "screens/PreviewHost.h"
#include "screens/ProgressBarGeometry.h"

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

class CKLNCtrlBase;
class CKLNScreenBase;
class CThemedBackgroundCache;
class CProgressThemeCache;

// Windows this library made that still exist (the registry the host's
// queries use, so no dangling handle is ever touched).
bool IsLivePreviewWindow(const wxWindow* window);
void RegisterLivePreviewWindow(wxWindow* window);

class CRuntimeLookWindow : public wxWindow {
public:
    enum class Kind { PushButton, CheckBox, Radio, GroupBox, CheckList, ProgressBar };
    CRuntimeLookWindow(wxWindow* parent, Kind kind, CKLNCtrlBase* owner, CKLNScreenBase* screen, int id,
                       const QVRect& rect);
    ~CRuntimeLookWindow() override;

    Kind GetKind() const { return m_kind; }
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    bool IsChecked() const { return m_checked; }
    void SetCheckedState(bool checked);
    void SetDefault(bool isDefault);
    bool IsDefault() const { return m_default; }
    // A click as the user's would be: toggles, checks and reports.
    void Click();
    void SetItems(const std::vector<PreviewListItem>& items, bool reset);
    const std::vector<PreviewListItem>& GetItems() const { return m_items; }
    void SelectItem(int32_t index);
    void SetPosition(int32_t position);
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }
    // A progress bar's window paints its bar only when the position moved
    // (a vertical chunked bar only its new chunks) or after its background
    // was lost; RepaintAll forgets what was painted.
    void RepaintAll();
    const ProgressPaintState& GetProgressPaintState() const { return m_progressState; }
    // The bar's body paints made so far (each plan that drew something).
    int GetBarPaintCount() const { return m_barPaints; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnHoverTimer(wxTimerEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnOtherMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    // In design mode (and a group box with an owner, always) the mouse
    // goes to the parent; true when the event was passed on.
    bool ForwardedToParent(wxMouseEvent& event);
    bool InDesignMode() const;
    void PaintBar(class CWxScreenCanvas& canvas, wxDC& dc, const QVRect& client);
    void Send(int32_t msgId, bool withChecked);
    int32_t ItemAt(const wxPoint& at) const;
    int32_t ItemHeight() const;
    // Paints the screen under the window first (check boxes, radios and
    // group boxes have no background of their own).
    void PaintScreenUnder(class CWxScreenCanvas& canvas);
    // Check boxes and radios size themselves to their label.
    void FitToLabel(const class CQXFontObject* font);

    Kind m_kind;
    CKLNCtrlBase* m_owner;
    CKLNScreenBase* m_screen;
    std::string m_text;
    bool m_checked = false;
    bool m_default = false;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_focused = false;
    wxTimer m_hover;
    wxTimer m_doubleClick;
    std::vector<PreviewListItem> m_items;
    int32_t m_current = -1;
    int32_t m_position = 0;
    std::unique_ptr<CThemedBackgroundCache> m_themeCache;
    ProgressPaintState m_progressState;
    wxBitmap m_barBitmap;
    // The themed XP look of a horizontal bar, made once per client size.
    std::unique_ptr<CProgressThemeCache> m_barThemes;
    int m_barPaints = 0;
};

// The check-box list of a list-box control: the painted window's list.
class CPreviewCheckListBox : public CRuntimeLookWindow {
public:
    CPreviewCheckListBox(wxWindow* parent, CKLNCtrlBase* owner, CKLNScreenBase* screen, int id, const QVRect& rect)
        : CRuntimeLookWindow(parent, Kind::CheckList, owner, screen, id, rect) {}
};

// The bar of a progress-bar control: the painted window's bar.
class CPreviewProgressBar : public CRuntimeLookWindow {
public:
    CPreviewProgressBar(wxWindow* parent, CKLNCtrlBase* owner, CKLNScreenBase* screen, int id, const QVRect& rect)
        : CRuntimeLookWindow(parent, Kind::ProgressBar, owner, screen, id, rect) {}
};

// The plain list of a list-box control: selection changes (130) and
// clicks on an item (110) go to the owner.
class CPreviewListBox : public wxListBox {
public:
    CPreviewListBox(wxWindow* parent, CKLNCtrlBase* owner, int id, const wxPoint& at, const wxSize& size, long style);
};

// The edit part of a preview combo box: its text changes (115) go to the
// combo's owner.
class CPreviewComboEdit {
public:
    void Attach(wxComboBox* combo, CKLNCtrlBase* owner);
    CKLNCtrlBase* GetOwner() const { return m_owner; }

private:
    CKLNCtrlBase* m_owner = nullptr;
};

// The combo box of a combo-box control: the edit part's changes and
// selection changes (130, with the text and the 1-based index) go to the
// owner.
class CPreviewComboBox : public wxComboBox {
public:
    CPreviewComboBox(wxWindow* parent, CKLNCtrlBase* owner, int id, const wxPoint& at, const wxSize& size, long style);
    const CPreviewComboEdit& GetEdit() const { return m_edit; }

private:
    CPreviewComboEdit m_edit;
};

// The edit field of an edit-field control, over its mask (none when the
// mask is empty): literals stay in place, each typed character must fit
// its position, empty positions show the prompt. Text changes (115) go to
// the owner; the focus selects the whole text.
class CPreviewMaskedEdit : public wxTextCtrl {
public:
    CPreviewMaskedEdit(wxWindow* parent, CKLNCtrlBase* owner, int id, const wxPoint& at, const wxSize& size,
                       long style, const std::string& mask = {}, char prompt = '_');
    // The field's text or the input data, as CEditMask::SetText takes it
    // (the text as it is without a mask).
    void SetMaskedText(const std::string& text);
    const CEditMask& GetMask() const { return m_mask; }

private:
    void OnChar(wxKeyEvent& event);
    void OnPaste(wxClipboardTextEvent& event);
    void ShowMask(size_t caret);
    CEditMask m_mask;
};

// Passes a mouse event of the window on to its parent, at the same place
// in the parent's client coordinates.
void ForwardMouseToParent(wxWindow* window, const wxMouseEvent& event);

// Wires a native control's events to its owner: Tab, the mouse in design
// mode, and for a text control its changes (115) and select-all on focus.
void WireNativePreviewControl(wxWindow* window, CKLNCtrlBase* owner);
