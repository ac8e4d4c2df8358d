#pragma once
// The screen preview: one top-level window with the wizard's frame,
// caption and size, holding a screen's painted areas and its live
// controls. The session runs a nested event loop, modal to the whole
// program, until the window closes, its parent goes or is hidden, or the
// preview is ended; it runs no scripts (the screen's events end at the
// preview host's script hook).

#include <wx/eventfilter.h>
#include <wx/frame.h>

#include <cstdint>
#include <string>
#include <vector>

class CKLNScreenBase;
class CScreenPreviewSession;

class CScreenPreviewCanvas : public wxFrame {
public:
    CScreenPreviewCanvas(CScreenPreviewSession& session, wxWindow* parent, const wxPoint& pos, const wxSize& size,
                         const wxString& title);
    ~CScreenPreviewCanvas() override;

    void SetScreen(CKLNScreenBase* screen) { m_screen = screen; }
    CKLNScreenBase* GetScreen() const { return m_screen; }
    // Enter: the default push button is clicked, unless the focus is in a
    // multi-line field of a custom screen.
    void OnEnterKey();
    // Ctrl+A: the focused edit field's whole text is selected.
    void OnSelectAll();
    // Escape: "On Cancel" fires; the window stays.
    void OnEscape();
    // A scrolling text's page is complete (145) or about to change (140).
    void UpdateBrowserControls(int32_t code);
    // The first control whose rectangle holds the point, in list order.
    class CKLNCtrlBase* ControlFromPoint(const wxPoint& at) const;
    // The screen paints itself onto the canvas.
    void PaintScreen(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void FireEvent(const char* name);

    CScreenPreviewSession& m_session;
    CKLNScreenBase* m_screen = nullptr;
    int32_t m_pressedBillboard = -1;
};

class CScreenPreviewSession : public wxEventFilter {
public:
    CScreenPreviewSession();
    ~CScreenPreviewSession() override;

    // 1: no list or no parent window; 3: the window could not be made;
    // otherwise 0 or the value an end request carried. With renderOnly the
    // session returns once the start screen is built, the window alive.
    int Run(const std::vector<CKLNScreenBase*>* screens, wxWindow* parent, std::string startName, bool renderOnly);
    int ShowScreen(CKLNScreenBase* screen);
    CKLNScreenBase* FindStartScreen() const;
    int ShowStartScreen();
    // The first control that takes the mnemonic key; 0 when none.
    int OfferMnemonic(char key);
    void Close();
    // Ends the preview with that result (a negative one keeps 0).
    void End(int result);
    // Ends the innermost preview whose loop runs (the end of the session
    // unwinds the loops one by one); false when none runs.
    static bool EndInnermostSession();

    CScreenPreviewCanvas* GetCanvas() const;
    CKLNScreenBase* GetCurrentScreen() const { return m_current; }
    bool Hidden = false;

    int FilterEvent(wxEvent& event) override;

private:
    const std::vector<CKLNScreenBase*>* m_screens = nullptr;
    std::string m_startName;
    wxWindow* m_parent = nullptr;
    CScreenPreviewCanvas* m_canvas = nullptr;
    CKLNScreenBase* m_current = nullptr;
    bool m_ended = false;
    int m_result = 0;
    bool m_filtering = false;
};
