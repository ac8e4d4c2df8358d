#pragma once
// CHoverBitmapButton: a button made only of pictures (normal, hot, pressed,
// disabled) over a piece of its parent's background, with the hand cursor;
// CSampleColorButton: our button with a colour swatch and a small arrow,
// which asks for a colour on click.

#include "controls/ui/ImageButton.h"
#include "core/ImageObject.h"

#include <wx/colour.h>
#include <wx/timer.h>
#include <wx/window.h>

class CHoverBitmapButton : public wxWindow {
public:
    enum { kStateNormal = 0, kStateHot = 1, kStatePressed = 2, kStateDisabled = 3 };
    static constexpr int kHoverTimer = 1;
    static constexpr int kHoverPeriodMs = 30;
    static constexpr int kHandCursor = 150;

    CHoverBitmapButton(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);
    ~CHoverBitmapButton() override;

    // The owner loads these.
    CImageObject m_imgNormal, m_imgHot, m_imgPressed, m_imgDisabled;
    // The owner's picture of the parent's client area; not owned.
    const CImageObject* m_pOwnerBackground = nullptr;

    int GetState() const { return m_nState; }
    void SetState(int state);
    bool IsHoverTimerRunning() const { return m_timer.IsRunning(); }
    bool HasCapturedBackground() const { return !m_imgBackground.IsEmpty(); }
    // What a paint draws, into any context.
    void PaintTo(wxDC& dc);

private:
    void OnMotion(wxMouseEvent& e);
    void OnTimer(wxTimerEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    bool PointerOver() const;
    void CaptureBackground();

    CImageObject m_imgBackground;
    int m_nState = kStateNormal;
    wxTimer m_timer;
    wxCursor m_hand;
};

class CSampleColorButton : public CImageButton {
public:
    CSampleColorButton(wxWindow* parent, int id, const std::string& caption = std::string(),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetColor(const wxColour& colour);
    wxColour GetColor() const { return m_colour; }

    int m_nArrowStyle = 0;  // 0 right-pointing, else down-pointing
    int m_nArrowWidth = kSampleArrowWidth;

    void DrawItem(wxDC& dc, const wxRect& item, bool selected, bool focused, bool disabled) override;

protected:
    void OnClicked() override;
    void DrawTheText(wxDC& dc, const std::string& text, const wxRect& caption, bool pressed, bool disabled) override;
    // Asks for a colour, starting from the given one; false when cancelled.
    virtual bool ChooseColour(wxColour& colour);

private:
    wxColour m_colour = *wxBLACK;
};
