/*
 * Builds a modeless progress window and turns a confirmed cancel into flags. SetText and
 * PumpMessages run a filtered pump, through which a press on the button, Escape or the close box
 * reaches OnCancel while the operation holds the thread. A sizer places the controls until the
 * first ResizeTo; from then on LayoutByHand does. CWxWorkingWindow creates, centres, shows and
 * fills the dialog, and destroys it at the end.
 */
#include "controls/ui/WorkingDialog.h"

#include "controls/ControlText.h"
#include "controls/WorkingDialogLayout.h"
#include "controls/ui/UiPump.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

using namespace qv::platform;

CWorkingDialog::CWorkingDialog(wxWindow* parent) : m_parent(parent) {}

bool CWorkingDialog::Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, IDD, "Working...", wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    m_text = new wxStaticText(this, IDC_TEXT, "Static", wxDefaultPosition, wxDefaultSize, wxALIGN_LEFT);
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Template: text at 7,7 of 238x23, Cancel 50x14 at 100,34, 252x55 in all.
    m_text->SetMinSize(ConvertDialogToPixels(wxSize(238, 23)));
    m_cancel->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    // Border, text and border make 7 + 238 + 7 = 252 dialog units, the template's width.
    sizer->Add(m_text, 1, wxEXPAND | wxALL, ConvertDialogToPixels(wxSize(7, 0)).x);
    sizer->Add(m_cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, ConvertDialogToPixels(wxSize(0, 7)).y);
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // A close that can be refused becomes a Cancel and leaves the window up, even after a Yes;
        // a forced one destroys it unasked.
        if (e.CanVeto()) {
            e.Veto();
            OnCancel();
        } else {
            Destroy();
        }
    });
    if (!m_bCancelAllowed) m_cancel->Hide();
    m_bCancelled = 0;
    return true;
}

void CWorkingDialog::SetText(std::string text) {
    m_strMessage = std::move(text);
    if (m_text) m_text->SetLabel(wxString::FromUTF8(ToControlLineBreaks(m_strMessage)));
    PumpMessages();
}

void CWorkingDialog::PumpMessages() {
    RunFilteredPump([this](const wxEvent& event, UiEventKind kind) {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        // An event whose source is not a window counts as foreign.
        const bool ours = window && (window == this || window->GetParent() == this ||
                                     wxGetTopLevelParent(window) == this);
        return WorkingPumpKeeps(ours, kind);
    });
}

void CWorkingDialog::OnCancel() {
    // When the press arrived during a pump's yield, this nested pump returns at once.
    PumpMessages();
    PromptRequest r;
    r.text = "Are you sure that you want to stop this operation?";
    r.caption = "Confirm";
    r.buttons = PromptButtons::YesNo;
    r.icon = PromptIcon::Question;
    r.defaultAnswer = kIdYes;
    if (GetServices().Ask(r) != kIdYes) return;
    m_bCancelled = 1;
    // The flag belongs to the caller and must outlive its use here.
    if (m_pCancelFlag) *m_pCancelFlag = 1;
}

void CWorkingDialog::ResizeTo(int32_t width, int32_t height) {
    // From here on the controls are placed by hand, also when the window
    // manager settles the size later.
    if (!m_manualLayout) {
        // Set once, so that repeated calls do not bind the size handler again.
        m_manualLayout = true;
        SetSizer(nullptr, true);
        // The minimum sizes left from Create would keep the window from shrinking below its first
        // layout.
        m_text->SetMinSize(wxDefaultSize);
        SetMinSize(wxDefaultSize);
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            LayoutByHand();
            e.Skip();
        });
    }
    SetSize(GetPosition().x, GetPosition().y, width, height);
    LayoutByHand();
    Refresh();
}

void CWorkingDialog::LayoutByHand() {
    const wxSize client = GetClientSize();
    const wxSize button = m_cancel->GetSize();
    const WorkingDialogLayout l = LayoutWorkingDialog(UiRect{0, 0, client.x, client.y}, button.x, button.y);
    m_cancel->SetSize(l.button.x, l.button.y, l.button.width, l.button.height);
    m_text->SetSize(l.text.x, l.text.y, l.text.width, l.text.height);
}

CWxWorkingWindow::CWxWorkingWindow(wxWindow* parent, const WorkingRequest& request)
    : m_dialog(new CWorkingDialog(parent)) {
    // Must precede Create, which reads it to decide whether Cancel is hidden.
    m_dialog->m_bCancelAllowed = request.cancelAllowed ? 1 : 0;
    m_dialog->Create(parent);
    m_dialog->CentreOnScreen();
    m_dialog->Show();
    m_dialog->SetText(request.text.empty() ? std::string("Working...") : request.text);
}

// The dialog is destroyed while m_operation still runs; members end after this body.
CWxWorkingWindow::~CWxWorkingWindow() { m_dialog->Destroy(); }
