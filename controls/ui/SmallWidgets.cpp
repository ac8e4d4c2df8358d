/*
 * Implements several small controls of the dialogs: a collected validation prompt, a bold label,
 * an image preview, and two themed buttons, one with a drop-arrow zone and one tied to a text
 * field. They share no state. The preview loads its picture when first painted, and the buttons
 * leave the basic drawing and clicking to CThemedImageButton, adding only their own part.
 */
#include "controls/ui/SmallWidgets.h"

#include "controls/UxThemeLibrary.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxDrawing.h"
#include "core/DrawServices.h"
#include "platform/HostFile.h"
#include "platform/Services.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

// ---- validation errors ---------------------------------------------------------

CValidationErrorList::CValidationErrorList(wxWindow* parent) : m_parent(parent) {}

void CValidationErrorList::AddError(const std::string& field, const std::string& error) {
    m_errors.emplace_back(field, error);
}

std::string CValidationErrorList::GetText() const { return FormatValidationErrors(m_errors); }

// Shows the collected errors in one prompt, and none at all when the list is empty. The errors
// stay in the list afterwards.
void CValidationErrorList::ShowErrors() {
    if (m_errors.empty()) return;
    qv::platform::PromptRequest r;
    r.text = GetText();
    r.caption = "Data Validation Error";
    r.buttons = qv::platform::PromptButtons::Ok;
    r.icon = qv::platform::PromptIcon::Warning;
    // Without a parent the prompt belongs to the main window.
    r.ownedByMainWindow = m_parent == nullptr;
    qv::platform::GetServices().Ask(r);
}

// ---- bold static ---------------------------------------------------------------

CBoldStatic::CBoldStatic(wxWindow* parent, int id, const std::string& label, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxStaticText(parent, id, ToWx(label), pos, size, style) {
    m_font = GetFont();
    m_font.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(m_font);
    Refresh();
}

// ---- image preview -------------------------------------------------------------

CImagePreviewWnd::CImagePreviewWnd(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size) {
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        PaintTo(dc);
    });
}

void CImagePreviewWnd::LoadImage() {
    // A fresh object is made on each load, so nothing of an earlier picture remains when the path
    // is empty or the file fails to load.
    m_image = std::make_unique<CImageObject>();
    m_bLoaded = 0;
    if (m_strImagePath.empty() || !qv::platform::PathExists(m_strImagePath)) return;
    if (m_image->LoadFile(m_strImagePath, false, CImageObject::TypeFromExtension(m_strImagePath)) !=
        CImageObject::kOk)
        return;
    m_bLoaded = 1;
    const wxSize client = GetClientSize();
    // The picture is fitted to the client area without keeping its proportions: 640 by 480 in a
    // 100 by 100 window becomes 100 by 100. A window that has no area yet leaves it at its own
    // size.
    if (client.x > 0 && client.y > 0 &&
        (m_image->GetWidth() != uint32_t(client.x) || m_image->GetHeight() != uint32_t(client.y)))
        m_image->Resize(ImageSize{uint32_t(client.x), uint32_t(client.y)}, 0);
}

void CImagePreviewWnd::PaintTo(wxDC& dc) {
    // A failed load leaves m_bLoaded at 0, so the next paint tries again; after a success the
    // fitted picture is reused. The frame is drawn in both cases.
    if (!m_bLoaded) LoadImage();
    if (m_bLoaded) {
        if (IImageDrawServices* drawing = qv::platform::GetServices().ImageDrawing())
            drawing->DrawImage(*m_image, &dc, ImagePoint{0, 0}, nullptr);
    }
    if (m_bFrame) {
        // A one-pixel black outline of the client rectangle, pixel exact.
        const wxSize c = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        // Four filled strips make the outline. For a client area of 10 by 8, the bottom one lies
        // at y 7 and the right one at x 9, the last pixels inside.
        dc.DrawRectangle(0, 0, c.x, 1);
        dc.DrawRectangle(0, c.y - 1, c.x, 1);
        dc.DrawRectangle(0, 0, 1, c.y);
        dc.DrawRectangle(c.x - 1, 0, 1, c.y);
    }
}

// ---- drop-arrow button -----------------------------------------------------------

CDropArrowButton::CDropArrowButton(wxWindow* parent, int id, const std::string& caption, uint32_t templateStyle,
                                   const wxPoint& pos, const wxSize& size)
    : CThemedImageButton(parent, id, caption, templateStyle, pos, size) {
    // Bound after the base's handler, so it runs first.
    Bind(wxEVT_LEFT_UP, &CDropArrowButton::OnLeftUpZone, this);
}

void CDropArrowButton::OnLeftUpZone(wxMouseEvent& e) {
    const wxSize client = GetClientSize();
    // In a button 100 wide with a zone of 12, x 88 to 99 belong to the arrow.
    const wxRect zone(client.x - m_nArrowZoneWidth, 0, m_nArrowZoneWidth, client.y);
    if (!m_bSelected || !zone.Contains(e.GetPosition())) {
        e.Skip();  // the button's own click
        return;
    }
    // The event is not skipped on this path, so the base does not end the press; the capture, the
    // pressed state and the repaint have to be dealt with here.
    if (HasCapture()) ReleaseMouse();
    m_bSelected = false;
    Refresh();
    wxPoint point = e.GetPosition();
    // The message carries the address of a local point, in the button's client coordinates. It is
    // good only until this handler returns, so a receiver that needs it longer must copy it.
    SendWindowMessage(GetParent(), kMsgDropArrow, reinterpret_cast<uintptr_t>(this),
                      reinterpret_cast<intptr_t>(&point));
}

void CDropArrowButton::DrawTheBitmap(wxDC& dc, bool hasCaption, const wxRect& item, wxRect& caption, bool pressed,
                                     bool disabled) {
    CThemedImageButton::DrawTheBitmap(dc, hasCaption, item, caption, pressed, disabled);
    // BtnRect takes right and bottom edges rather than a size. The arrow comes after the base's
    // drawing so that it lies on top, built from runs one pixel high.
    const BtnRect r{item.x, item.y, item.x + item.width, item.y + item.height};
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    for (const ArrowRun& run : DropArrowRuns(r, m_nArrowZoneWidth, m_bDownArrow != 0, pressed))
        dc.DrawRectangle(run.x, run.y, run.length, 1);
}

void CDropArrowButton::DrawTheText(wxDC& dc, const std::string& text, const wxRect& caption, bool pressed,
                                   bool disabled) {
    wxRect r = caption;
    // Keeps the caption out of the arrow zone: a caption 100 wide with a zone of 12 is laid out in
    // 88.
    r.width -= m_nArrowZoneWidth;
    CThemedImageButton::DrawTheText(dc, text, r, pressed, disabled);
}

// ---- multi-edit button -----------------------------------------------------------

CMultiEditButton::CMultiEditButton(wxWindow* parent, int id, wxTextCtrl* linkedEdit, const wxPoint& pos,
                                   const wxSize& size)
    : CThemedImageButton(parent, id, std::string(), kBsPushButton, pos, size), m_pEdit(linkedEdit) {
    SetThemeHelper(&g_xpStyle);
    SetLabel(wxString());
    SetBitmaps(655, 0xFF00FF);
    SetFlat(false);
    SetTooltipText("Edit this value in all selected files", true);
    // The linked field may be null; the button then only remembers its value. With a field, typing
    // is blocked, so its text changes through the program alone.
    if (m_pEdit) {
        m_pEdit->SetEditable(false);
        SetValue("Start");
    }
}

void CMultiEditButton::SetValue(const std::string& text) {
    m_strValue = text;
    if (m_pEdit) SetControlText(m_pEdit, text);
}

void CMultiEditButton::RestoreValue(int flag) {
    // Writes the remembered value back over whatever the field shows; any flag other than 0 leaves
    // the field as it is. Passing m_strValue to SetValue assigns the string to itself, which
    // std::string allows.
    if (flag == 0) SetValue(m_strValue);
}
