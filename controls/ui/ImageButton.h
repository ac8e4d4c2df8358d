#pragma once
// Buttons that draw themselves: CImageButton (flat or 3-D, icons or bitmaps
// beside the caption, hot look, check-box mode, drop-down menu, URL,
// tooltip, transparent mode, six colours) and CThemedImageButton, its
// variant for the visual style (which falls back to the classic look here).
//
// The kind a dialog template gave (push, default push, check box) is given
// at creation. After its own click handling the button sends the ordinary
// wxEVT_BUTTON, which reaches the parent.
//
// Enter clicks the focused image button, or else the window's default item
// when that is an image button, unless the focused control takes Enter
// itself (see TakesEnterItself).

#include "controls/ImageButtonRules.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/cursor.h>
#include <wx/icon.h>

#include <cstdint>
#include <memory>
#include <string>

class CUxThemeLibrary;
class wxDC;
class wxMenu;

class CImageButton : public wxControl {
public:
    // The second icon id that asks for a grey copy of the first icon.
    static constexpr int kGrayIcon = -2;

    CImageButton(wxWindow* parent, int id, const std::string& caption = std::string(),
                 uint32_t templateStyle = kBsPushButton, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~CImageButton() override;

    // Pictures. An invalid first picture leaves none (0).
    int SetIcon(const wxIcon& icon1, const wxIcon& icon2 = wxNullIcon, bool grayCopyOfFirst = false);
    int SetIcon(int id1, int id2 = 0);
    int SetBitmaps(const wxBitmap& bitmap1, uint32_t transparent1, const wxBitmap& bitmap2 = wxNullBitmap,
                   uint32_t transparent2 = 0);
    int SetBitmaps(int id1, uint32_t transparent1, int id2 = 0, uint32_t transparent2 = 0);

    int SetFlat(bool flat, bool repaint = true);
    int SetAlign(int align, bool repaint = true);
    int SetPressedStyle(int style, bool repaint = true);
    int SetCheck(bool check, bool repaint = true);
    bool GetCheck() const { return m_f.GetCheck(); }
    int SetDefaultColors(bool repaint = true);
    int SetColor(int index, uint32_t colour, bool repaint = true);
    int GetColor(int index, uint32_t* colour) const { return m_f.GetColor(index, colour); }
    int OffsetColor(int index, int shade, bool repaint = true);
    int SetAlwaysTrack(bool always);
    int SetBtnCursor(int cursorId, bool repaint = true);
    int DrawBorder(bool draw, bool repaint = true);
    int SetDrawFlatFocus(bool draw, bool repaint = true);
    // A null text is ignored.
    void SetTooltipText(const char* text, bool activate = true);
    void SetTooltipText(const std::string& text, bool activate = true) { SetTooltipText(text.c_str(), activate); }
    void ActivateTooltip(bool activate = true);
    bool HasTooltipTool() const { return m_bHasTool; }
    bool GetDefault() const { return m_f.m_bIsDefault; }
    int DrawTransparent(bool repaint = false);
    // Copies the button's area (its position in the parent's client area)
    // from the caller's context; 5 outside transparent mode or without one.
    int SetBk(wxDC* dc);
    // The picture of the parent's client area that transparent mode shows;
    // not owned. Without one the parent's background colour is used.
    void SetParentBackground(const wxBitmap* picture);
    int SetURL(const char* url);
    // The menu whose items drop down on click (owned); null leaves none.
    // The chosen command is posted to the owner as a menu event.
    int SetMenu(wxMenu* menu, wxWindow* owner, bool repaint = true);
    // Sent before the menu opens: message, with the menu and the value.
    int SetMenuCallback(wxWindow* window, uint32_t message, intptr_t value);
    int SizeToContent();
    int GetReserved() const { return 0; }

    // BM_SETCHECK, BM_SETSTYLE and "get dialog code".
    void SendSetCheck(uintptr_t state);
    void SendSetStyle(uint32_t style, bool repaint = true);
    uint32_t GetDialogCode(uint32_t defaultCode = 0) const { return m_f.DialogCode(defaultCode); }

    // Disabling moves the focus on, drops the default look and the hover.
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return IsShown() && IsEnabled(); }

    // Whether Enter belongs to the focused window rather than to the default
    // button: another button, a multi-line text, a text or combo box that
    // sends its own Enter event, or a control that asked for all keys.
    static bool TakesEnterItself(const wxWindow* focus);

    // The whole drawing into a context, in the given state.
    virtual void DrawItem(wxDC& dc, const wxRect& item, bool selected, bool focused, bool disabled);
    // The drawing in the button's current state.
    void DrawButton(wxDC& dc);

    const CImageButtonFields& Fields() const { return m_f; }
    bool IsMouseOver() const { return m_f.m_bMouseOnButton; }
    bool IsMenuShowing() const { return m_bMenuPushed; }
    bool IsDrawnPressed() const;
    bool IsFlat() const { return m_f.m_bIsFlat; }
    bool IsTransparent() const { return m_f.m_bDrawTransparent; }
    bool HasBackgroundCapture() const { return m_bkCapture.IsOk(); }
    const wxCursor& GetBtnCursor() const { return m_hCursor; }
    std::string GetURL() const { return m_f.GetURL(); }

protected:
    struct Picture {
        wxBitmap bitmap;
        int width = 0;
        int height = 0;
    };

    virtual void OnDrawBackground(wxDC& dc, wxRect& rect);
    virtual void OnDrawBorder(wxDC& dc, const wxRect& rect);
    virtual void DrawTheIcon(wxDC& dc, bool hasCaption, const wxRect& item, wxRect& caption, bool pressed,
                             bool disabled);
    virtual void DrawTheBitmap(wxDC& dc, bool hasCaption, const wxRect& item, wxRect& caption, bool pressed,
                               bool disabled);
    virtual void DrawTheText(wxDC& dc, const std::string& text, const wxRect& caption, bool pressed, bool disabled);

    // What the menu's user chose, or wxID_NONE; the toolkit's popup.
    virtual int TrackMenu(wxMenu& menu, const wxPoint& clientPoint);

    // The click action: check-box toggle, menu or URL.
    virtual void OnClicked();
    void RunClick();
    virtual void OnMouseMoveHover(wxMouseEvent& e);
    virtual void OnMouseLeaveHover(wxMouseEvent& e);
    void CancelHover();
    // The pointer of a mouse event is over this button and hover is tracked.
    bool IsTrackedOver(const wxMouseEvent& e) const;
    bool IsTheme() const { return false; }

    CImageButtonFields m_f;
    bool m_bIsPressed = false;
    bool m_bIsFocused = false;
    bool m_bIsDisabled = false;
    bool m_bSelected = false;  // the left button or space holds it down
    bool m_bMenuPushed = false;

private:
    // Moves the focus to the control after this one in its parent.
    void FocusNextControl();
    void FreeResources(bool checkForNull = true);
    void Repaint(bool repaint);
    BtnRect PictureRect(bool hasCaption, const wxRect& item, wxRect& caption, int w, int h, bool pressed) const;
    void CaptureBackground(const wxRect& item);
    wxSize DoGetBestSize() const override;

    void OnPaint(wxPaintEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnCaptureLost(wxMouseCaptureLostEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnKeyUp(wxKeyEvent& e);
    // Enter anywhere in the top-level window, before the focused control.
    void OnTopLevelCharHook(wxKeyEvent& e);

    Picture m_icons[2];
    Picture m_bitmaps[2];
    wxWindow* m_menuOwner = nullptr;
    std::unique_ptr<wxMenu> m_menu;
    wxCursor m_hCursor;
    bool m_bHasTool = false;
    std::string m_toolText;
    wxBitmap m_bkCapture;
    const wxBitmap* m_parentBackground = nullptr;
    wxWindow* m_callbackWindow = nullptr;
    uint32_t m_callbackMessage = 0;
    intptr_t m_callbackValue = 0;
};

class CThemedImageButton : public CImageButton {
public:
    CThemedImageButton(wxWindow* parent, int id, const std::string& caption = std::string(),
                       uint32_t templateStyle = kBsPushButton, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);

    // Not owned. Null, or an application without visual style, turns the
    // border on.
    void SetThemeHelper(CUxThemeLibrary* theme);
    int SetToolbarStyle(bool toolbar, bool repaint = true);
    // The themed part state this drawing would use.
    int ThemedState() const;

protected:
    void OnDrawBackground(wxDC& dc, wxRect& rect) override;
    void OnDrawBorder(wxDC& dc, const wxRect& rect) override;
    void OnMouseMoveHover(wxMouseEvent& e) override;
    void OnMouseLeaveHover(wxMouseEvent& e) override;

    bool IsThemed() const;

    CUxThemeLibrary* m_pTheme = nullptr;
    bool m_bToolbarStyle = false;
};
