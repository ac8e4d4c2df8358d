/*
 * Runs a set of CQVPage pages either as a tabbed property sheet or as a wizard with Back, Next and
 * Finish. Pages are added and LayoutSheet called first; the first Show or ShowModal then runs
 * InitSheet, which picks the page, places the window and fills the active page. Moving on normally
 * asks the page being left, either in the book's events or in the methods that switch silently and
 * do the same work by hand. SaveOnClose does the closing work once. The eyedropper, when on, swaps
 * between a timer and mouse capture to pick a colour outside the sheet.
 */
#include "controls/ui/QXResizePropSheet.h"

#include "controls/WindowPlacementText.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WindowPlacementStore.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

CQXResizePropSheet::CQXResizePropSheet(const std::string& caption, wxWindow* parent, int selectPage, int,
                                       int initialWidth, int initialHeight, bool wizardMode)
    : m_nInitialWidth(initialWidth), m_nInitialHeight(initialHeight), m_bWizard(wizardMode),
      m_selectPage(selectPage),
      m_timer(this, kEyedropperTimer) {
    // Created in the body, not by the base constructor, so that the virtual CreateBookCtrl called
    // from Create is this class's and finds m_bWizard already set.
    Create(parent, wxID_ANY, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxCLIP_CHILDREN);
    Bind(wxEVT_TIMER, &CQXResizePropSheet::OnTimer, this, kEyedropperTimer);
    Bind(wxEVT_MOTION, &CQXResizePropSheet::OnMouseMove, this);
    Bind(wxEVT_LEFT_DOWN, &CQXResizePropSheet::OnLeftDown, this);
    // The capture is already gone here, so only the flag is cleared; ReleaseMouse must not be
    // called.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_bCapturing = 0; });
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
        const int old = e.GetOldSelection();
        auto* page = old >= 0 ? dynamic_cast<CQVPage*>(GetBookCtrl()->GetPage(old)) : nullptr;
        if (page && !page->LeavePage()) e.Veto();
        else e.Skip();
    });
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (m_initialised)
            if (auto* page = dynamic_cast<CQVPage*>(GetBookCtrl()->GetPage(e.GetSelection()))) {
                page->OnFillPage();
                page->OnSetActive();
            }
        e.Skip();
    });
    // Two passes, so that no page is told of OK until all have passed validation. Skipping the
    // event at the end lets wxDialog close the sheet; returning early keeps it open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        auto* book = GetBookCtrl();
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            auto* page = dynamic_cast<CQVPage*>(book->GetPage(i));
            if (page && !page->LeavePage()) {
                book->SetSelection(i);
                return;
            }
        }
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CQVPage*>(book->GetPage(i))) page->OnPageOK();
        e.Skip();
    }, wxID_OK);
    // After a close event wxDialog sends this same Cancel event. m_cancelQueried tells that the
    // pages have already agreed, and is cleared at once so that a later Cancel asks again.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        const bool asked = m_cancelQueried;
        m_cancelQueried = false;
        if (!asked && !QueryCancel()) return;
        auto* book = GetBookCtrl();
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CQVPage*>(book->GetPage(i))) page->OnPageCancel();
        e.Skip();
    }, wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { WizardBack(); }, wxID_BACKWARD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { WizardNext(); }, wxID_FORWARD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { WizardFinish(); }, kCmdWizardFinish);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (CQVPage* page = GetActiveSheetPage()) page->ShowPageHelp();
    }, wxID_HELP);
    // A close that cannot be vetoed goes ahead without asking the pages.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // The close box cancels: the pages are asked here, once.
        if (e.CanVeto() && !m_closedSaved) {
            if (!QueryCancel()) {
                e.Veto();
                return;
            }
            m_cancelQueried = true;
        }
        SaveOnClose();
        e.Skip();
    });
}

CQXResizePropSheet::~CQXResizePropSheet() {
    // For a sheet ended by the OK or Cancel button, which sends no close event; a no-op when
    // already saved.
    SaveOnClose();
    m_timer.Stop();
}

CQVPage* CQXResizePropSheet::AddSheetPage(CQVPage* page, const std::string& title) {
    GetBookCtrl()->AddPage(page, wxString::FromUTF8(title));
    return page;
}

wxBookCtrlBase* CQXResizePropSheet::CreateBookCtrl() {
    if (!m_bWizard) return wxPropertySheetDialog::CreateBookCtrl();
    // A simple book has no tabs, so only the buttons and code can change the page.
    return new wxSimplebook(this, wxID_ANY);
}

void CQXResizePropSheet::LayoutSheet(bool showApply) {
    if (!m_bWizard) {
        CreateButtons(wxOK | wxCANCEL | wxHELP | (showApply ? wxAPPLY : 0));
        LayoutDialog();
        return;
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(new wxButton(this, wxID_BACKWARD, "< &Back"), 0, wxALL, 2);
    row->Add(new wxButton(this, wxID_FORWARD, "&Next >"), 0, wxALL, 2);
    row->Add(new wxButton(this, kCmdWizardFinish, "Finish"), 0, wxALL, 2);
    row->AddSpacer(8);
    row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 2);
    row->Add(new wxButton(this, wxID_HELP, "Help"), 0, wxALL, 2);
    GetInnerSizer()->Add(row, 0, wxEXPAND | wxALL, 2);
    GetInnerSizer()->AddSpacer(2);
    SetEscapeId(wxID_CANCEL);
    LayoutDialog();
    // Applies flags set before the buttons existed, when SetWizardButtons could only store them.
    SetWizardButtons(m_wizardButtons);
}

void CQXResizePropSheet::SetWizardButtons(int flags) {
    m_wizardButtons = flags;
    const std::pair<int, int> buttons[] = {
        {wxID_BACKWARD, kWizardBack}, {wxID_FORWARD, kWizardNext}, {kCmdWizardFinish, kWizardFinish}};
    for (const auto& [id, flag] : buttons) {
        auto* button = dynamic_cast<wxButton*>(FindWindow(id));
        if (!button) continue;
        button->Enable((flags & flag) != 0);
        // Next takes the default whenever it is enabled. Without it the last enabled button in the
        // table wins: for Back and Finish, Back is made default first and Finish then replaces it.
        if ((flags & flag) && (id == wxID_FORWARD || !(flags & kWizardNext))) button->SetDefault();
    }
}

void CQXResizePropSheet::RelayoutSheet() {
    if (wxWindow* page = GetBookCtrl()->GetCurrentPage()) page->Layout();
    Layout();
    SendSizeEvent();
}

void CQXResizePropSheet::ShowWizardPage(int index) {
    auto* book = GetBookCtrl();
    if (index < 0 || static_cast<size_t>(index) >= book->GetPageCount()) return;
    // ChangeSelection sends no page events, so the page left is not validated a second time and
    // the new one has to be filled here.
    book->ChangeSelection(static_cast<size_t>(index));
    if (auto* page = dynamic_cast<CQVPage*>(book->GetPage(static_cast<size_t>(index)))) {
        page->OnFillPage();
        page->OnSetActive();
    }
}

bool CQXResizePropSheet::WizardNext() {
    auto* book = GetBookCtrl();
    const int index = book->GetSelection();
    CQVPage* page = GetActiveSheetPage();
    // Asked before the range check, so the last page's OnWizardNext runs even though there is no
    // page to go to.
    if (page && !page->OnWizardNext()) return false;
    if (index + 1 >= static_cast<int>(book->GetPageCount())) return false;
    ShowWizardPage(index + 1);
    return true;
}

bool CQXResizePropSheet::WizardBack() {
    const int index = GetBookCtrl()->GetSelection();
    CQVPage* page = GetActiveSheetPage();
    if (page && !page->OnWizardBack()) return false;
    if (index <= 0) return false;
    ShowWizardPage(index - 1);
    return true;
}

bool CQXResizePropSheet::WizardFinish() {
    CQVPage* page = GetActiveSheetPage();
    if (page && !page->OnWizardFinish()) return false;
    auto* book = GetBookCtrl();
    // Only the active page was asked to finish, but each page is told of OK.
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (auto* p = dynamic_cast<CQVPage*>(book->GetPage(i))) p->OnPageOK();
    // Saved while the window is still up, before the modal loop ends or the sheet is hidden.
    SaveOnClose();
    if (IsModal()) EndModal(wxID_OK);
    else {
        SetReturnCode(wxID_OK);
        Hide();
    }
    return true;
}

bool CQXResizePropSheet::SetActivePage(int index) {
    auto* book = GetBookCtrl();
    if (index < 0 || static_cast<size_t>(index) >= book->GetPageCount()) return false;
    if (index == book->GetSelection()) return true;
    if (CQVPage* page = GetActiveSheetPage(); page && !page->LeavePage()) return false;
    book->ChangeSelection(index);
    if (auto* next = dynamic_cast<CQVPage*>(book->GetPage(index))) {
        next->OnFillPage();
        next->OnSetActive();
    }
    return true;
}

// Puts the active page first, then the rest in book order, and stops at the first refusal. Pages
// sharing a group pointer are asked through the first of them: with A active, A and B in one group
// and C in none, A and C are asked and B is passed over.
bool CQXResizePropSheet::QueryCancel() {
    auto* book = GetBookCtrl();
    std::vector<CQVPage*> pages;
    if (CQVPage* active = GetActiveSheetPage()) pages.push_back(active);
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<CQVPage*>(book->GetPage(i)); page && page != GetActiveSheetPage())
            pages.push_back(page);
    std::vector<const void*> asked;
    for (CQVPage* page : pages) {
        if (const void* group = page->GetCancelQueryGroup()) {
            if (std::find(asked.begin(), asked.end(), group) != asked.end()) continue;
            asked.push_back(group);
        }
        if (!page->OnQueryCancel()) return false;
    }
    return true;
}

CQVPage* CQXResizePropSheet::GetActiveSheetPage() const {
    return dynamic_cast<CQVPage*>(GetBookCtrl()->GetCurrentPage());
}

int CQXResizePropSheet::ShowModal() {
    InitSheet();
    return wxPropertySheetDialog::ShowModal();
}

bool CQXResizePropSheet::Show(bool show) {
    if (show) InitSheet();
    return wxPropertySheetDialog::Show(show);
}

void CQXResizePropSheet::InitSheet() {
    if (m_initialised) return;
    // Set before SetSelection, since the page-changed handler fills nothing until the flag is on.
    // It also makes the repeat call harmless when wx's ShowModal calls Show.
    m_initialised = true;
    auto* book = GetBookCtrl();
    if (m_selectPage >= 0 && static_cast<size_t>(m_selectPage) < book->GetPageCount())
        book->SetSelection(m_selectPage);
    if (m_bSmallIcon) {
        const wxIcon icon = LoadUiIcon(kSmallIcon);
        if (icon.IsOk()) SetIcon(icon);
    }
    if (m_strPlacementName.empty()) m_strPlacementName = PlacementNameFromCaption(FromWx(GetTitle()));
    if (!m_strPlacementName.empty()) {
        // A failed restore falls back to the initial size; a restored sheet is pulled back onto
        // its display unless it is maximized.
        if (!RestoreWindowPlacement(this, m_strPlacementName)) SizeAndCentre();
        else if (!IsMaximized()) KeepOnDisplay();
    }
    if (m_nTabBitmap) {
        m_tabImages = std::make_unique<wxImageList>(16, 16, true, 4);
        wxBitmap strip = LoadUiBitmap(m_nTabBitmap);
        if (strip.IsOk()) {
            // Red sits in the low byte: 0xC08040 gives red 0x40, green 0x80, blue 0xC0.
            const wxColour mask((m_crMask)&0xFF, (m_crMask >> 8) & 0xFF, (m_crMask >> 16) & 0xFF);
            m_tabImages->Add(strip, mask);
        }
        // SetImageList does not take ownership, so m_tabImages keeps the list.
        book->SetImageList(m_tabImages.get());
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (static_cast<int>(i) < m_tabImages->GetImageCount()) book->SetPageImage(i, static_cast<int>(i));
    }
    if (auto* apply = dynamic_cast<wxButton*>(FindWindow(wxID_APPLY))) {
        wxString label = apply->GetLabel();
        if (label.Replace("&", "") > 0) apply->SetLabel(label);
    }
    if (m_bEyedropperOn && !m_timer.IsRunning()) m_timer.Start(200);
    if (CQVPage* page = GetActiveSheetPage()) {
        page->OnFillPage();
        page->OnSetActive();
    }
}

void CQXResizePropSheet::SizeAndCentre() {
    const wxSize now = GetSize();
    // -1 keeps the size the window already has.
    const int width = m_nInitialWidth == -1 ? now.x : m_nInitialWidth;
    const int height = m_nInitialHeight == -1 ? now.y : m_nInitialHeight;
    const wxRect work = wxDisplay(0u).GetClientArea();
    const UiRect r = FitAndCentre(width, height, UiRect{work.x, work.y, work.width, work.height});
    SetSize(r.x, r.y, r.width, r.height);
    Refresh();
}

void CQXResizePropSheet::KeepOnDisplay() {
    // A sheet whose pages need more room than the kept size grows past it,
    // and may then reach past the display's edge.
    const int index = wxDisplay::GetFromWindow(this);
    const wxRect work = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    const wxRect now = GetRect();
    const UiRect r = MoveInside(UiRect{now.x, now.y, now.width, now.height},
                                UiRect{work.x, work.y, work.width, work.height});
    if (r.x != now.x || r.y != now.y) Move(r.x, r.y);
}

void CQXResizePropSheet::SaveOnClose() {
    if (m_closedSaved) return;
    // Set first, so that the close event, WizardFinish and the destructor together save once.
    m_closedSaved = true;
    m_nActivePageAtClose = GetBookCtrl() ? GetBookCtrl()->GetSelection() : -1;
    if (!m_strPlacementName.empty()) SaveWindowPlacement(this, m_strPlacementName);
    EndCapture();
    m_timer.Stop();
}

void CQXResizePropSheet::EnableEyedropper(bool on) {
    m_bEyedropperOn = on ? 1 : 0;
    if (on) {
        if (!m_timer.IsRunning()) m_timer.Start(200);
        return;
    }
    m_timer.Stop();
    SetFocus();
    m_bEyedropperOn = 1;  // ending the capture needs the flag
    EndCapture();
    m_bEyedropperOn = 0;
}

void CQXResizePropSheet::BeginCapture() {
    if (!m_bEyedropperOn || m_bCapturing) return;
    if (wxWindow* captured = wxWindow::GetCapture()) captured->ReleaseMouse();
    SetFocus();
    CaptureMouse();
    // With the mouse captured, moves outside the window reach OnMouseMove, so polling is not
    // needed until the pointer comes back.
    m_timer.Stop();
    const wxCursor eyedropper = LoadUiCursor(296);
    SetCursor(eyedropper.IsOk() ? eyedropper : wxCursor(wxCURSOR_CROSS));
    m_bCapturing = 1;
}

void CQXResizePropSheet::EndCapture() {
    if (!m_bEyedropperOn || !m_bCapturing) return;
    SetCursor(wxNullCursor);
    // Releasing without holding the capture is an error in wx, and the capture may have been lost.
    if (HasCapture()) ReleaseMouse();
    m_bCapturing = 0;
}

void CQXResizePropSheet::OnTimer(wxTimerEvent&) {
    if (!m_bEyedropperOn) return;
    // Polled because, without capture, the sheet gets no mouse events once the pointer has left
    // it.
    const bool inside = GetScreenRect().Contains(wxGetMousePosition());
    if (!inside) BeginCapture();
    else if (m_bCapturing && HasCapture()) {
        ReleaseMouse();
        m_bCapturing = 0;
    }
}

void CQXResizePropSheet::OnMouseMove(wxMouseEvent& e) {
    if (m_bEyedropperOn) {
        const wxPoint screen = ClientToScreen(e.GetPosition());
        if (GetScreenRect().Contains(screen)) {
            // Started again before the capture ends, as from then on the timer has to notice the
            // next exit.
            if (!m_timer.IsRunning()) m_timer.Start(200);
            EndCapture();
        } else {
            BeginCapture();
        }
    }
    e.Skip();
}

void CQXResizePropSheet::OnLeftDown(wxMouseEvent& e) {
    if (m_bEyedropperOn && m_bCapturing) {
        const wxPoint screen = ClientToScreen(e.GetPosition());
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        // When the app has another top window, a colour is picked only from inside it; with none,
        // or when the sheet is that window, from anywhere.
        if (!(main && main != this && !main->GetScreenRect().Contains(screen))) PickColourAt(screen);
    }
    e.Skip();
}

void CQXResizePropSheet::PickColourAt(const wxPoint& screenPoint) {
    wxScreenDC dc;
    wxColour colour;
    if (dc.GetPixel(screenPoint, &colour) && colour.IsOk()) {
        // Red goes in the low byte, as in InitSheet's mask: red 255, green 128, blue 0 packs to
        // 0x0080FF, or 33023. Without a readable pixel nothing is sent.
        const uint32_t ref = colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16);
        if (CQVPage* page = GetActiveSheetPage()) SendWindowMessage(page, kMsgEyedropperColour, ref, 0);
    }
    SetFocus();
}
