/*
 * Shows the progress of a long task that runs on the user-interface thread and lets the user ask
 * it to stop. Create disables the top-level window and builds the controls; a range set earlier is
 * kept and applied then. SetPos, OffsetPos and StepIt all end in MoveTo, which runs pending events
 * before it updates the bar and the percentage. Those events are how a press of Cancel gets in: it
 * raises m_cancelled, which the task reads and clears through CheckCancelled. The disabled window
 * is given back by ReleaseOwner, reached from a failed Create, from Destroy and from the
 * destructor.
 */
#include "controls/ui/BuildProgressDialog.h"

#include "controls/ControlText.h"
#include "controls/ui/UiPump.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

std::optional<std::string> BuildProgressPercentText(int32_t pos, int32_t lower, int32_t upper) {
    // An empty range would divide by zero below.
    if (upper == lower) return std::nullopt;
    // In 64 bits: the product of a 32-bit distance and 100 would overflow.
    const int64_t q = (int64_t(pos) - lower) * 100 / (int64_t(upper) - lower);
    // In 0..200, position 50 gives 5000 / 200 = 25, shown as "25%", and 200 gives exactly 100,
    // which is kept. Position 300 gives 150 and shows "50%".
    return std::to_string(q == 100 ? q : q % 100) + "%";
}

namespace {

std::string CaptionText(int id) {
    switch (id) {
    case BuildProgressDialog::kDefaultCaption: return "Operation Status";
    default: return "Operation Status";
    }
}

} // namespace

BuildProgressDialog::BuildProgressDialog(int caption) : m_captionId(caption ? caption : kDefaultCaption) {}

BuildProgressDialog::~BuildProgressDialog() { ReleaseOwner(); }

int BuildProgressDialog::Create(wxWindow* parent) {
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : nullptr;
    // A window that is already disabled is not remembered, so closing this dialog does not enable
    // what someone else had disabled.
    if (owner && owner->IsEnabled()) {
        owner->Disable();
        m_owner = owner;
    }
    if (!wxDialog::Create(owner, IDD, wxString::FromUTF8(CaptionText(m_captionId)), wxDefaultPosition,
                          wxDefaultSize, wxCAPTION)) {
        // Without this the owner would stay disabled until this object is destroyed.
        ReleaseOwner();
        return 0;
    }
    m_status = new wxStaticText(this, IDC_STATUS, wxEmptyString);
    m_detail = new wxStaticText(this, IDC_DETAIL, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE);
    m_gauge = new wxGauge(this, IDC_BAR, 100);
    m_gauge->SetMinSize(ConvertDialogToPixels(wxSize(200, 10)));
    m_percent = new wxStaticText(this, IDC_PERCENT, " 0 %", wxDefaultPosition,
                                 ConvertDialogToPixels(wxSize(24, -1)), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_detail, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(m_gauge, 1, wxALIGN_CENTER_VERTICAL);
    bar->Add(m_percent, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    sizer->Add(bar, 0, wxEXPAND | wxALL, gap);
    sizer->Add(m_cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, gap);
    SetSizerAndFit(sizer);
    // A SetRange made before Create found no gauge and only stored its bounds; they reach the bar
    // here.
    SetRange(m_lower, m_upper);
    m_gauge->SetValue(0);
    m_pos = m_lower;
    // Cancel and Esc raise the flags and leave the window; Enter does nothing.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) return Cancel();
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) return;
        e.Skip();
    });
    // A close that can be refused counts as a press of Cancel, so the running task keeps its
    // window. A forced close goes through Destroy, which enables the owner again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (e.CanVeto()) {
            e.Veto();
            Cancel();
        } else {
            Destroy();
        }
    });
    CentreOnScreen();
    Show();
    return 1;
}

// Clearing the pointer lets Destroy and then the destructor both call this: the second call does
// nothing.
void BuildProgressDialog::ReleaseOwner() {
    if (m_owner) m_owner->Enable();
    m_owner = nullptr;
}

// wxWidgets deletes a top-level window later, so the owner is enabled here and does not wait for
// the destructor.
bool BuildProgressDialog::Destroy() {
    ReleaseOwner();
    return wxDialog::Destroy();
}

// The flag given to SetCancelFlag is written through a plain pointer: it must outlive the dialog
// or be reset to null.
void BuildProgressDialog::Cancel() {
    m_cancelled = true;
    if (m_ownerFlag) *m_ownerFlag = 1;
}

void BuildProgressDialog::SetStatus(const std::string& text) {
    if (m_status) m_status->SetLabel(wxString::FromUTF8(ToControlLineBreaks(text)));
}

void BuildProgressDialog::SetDetail(const std::string& text) {
    if (m_detail) m_detail->SetLabel(wxString::FromUTF8(ToControlLineBreaks(text)));
}

void BuildProgressDialog::SetRange(int32_t lower, int32_t upper) {
    m_lower = lower;
    m_upper = upper;
    // The bar keeps 16-bit bounds; the percentage uses the full ones.
    if (m_gauge) m_gauge->SetRange(std::clamp(upper - lower, 1, 65535));
}

void BuildProgressDialog::SetStep(int32_t step) { m_step = step; }

int32_t BuildProgressDialog::MoveTo(int32_t pos) {
    // Handlers run here may move the bar themselves, so the previous position is read only
    // afterwards.
    RunUiPump(qv::platform::PumpMode::AllPending);
    const int32_t previous = m_pos;
    // The bar stays inside its range; the percentage follows the position asked.
    const int32_t top = std::max(m_lower, m_upper);
    // The bounds may come in either order, but std::clamp needs the smaller one first.
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), top);
    // The gauge counts from 0: in 10..60, position 30 sets it to 20.
    if (m_gauge) m_gauge->SetValue(std::clamp(m_pos - m_lower, 0, m_gauge->GetRange()));
    if (m_percent) {
        // In 0..100, a call with 130 leaves the bar at 100 and shows "30%".
        if (const auto text = BuildProgressPercentText(pos, m_lower, m_upper)) {
            const wxString shown = wxString::FromUTF8(*text);
            if (m_percent->GetLabel() != shown) m_percent->SetLabel(shown);
        }
    }
    return previous;
}

int32_t BuildProgressDialog::SetPos(int32_t pos) { return MoveTo(pos); }
// Counts from the clamped position: after SetPos(130) in 0..100, a delta of -10 leads to 90.
int32_t BuildProgressDialog::OffsetPos(int32_t delta) { return MoveTo(m_pos + delta); }
int32_t BuildProgressDialog::StepIt() { return MoveTo(m_pos + m_step); }

bool BuildProgressDialog::CheckCancelled() {
    RunUiPump(qv::platform::PumpMode::AllPending);
    const bool cancelled = m_cancelled;
    // One press is reported once; the owner's own flag, if set, stays 1.
    m_cancelled = false;
    return cancelled;
}

std::string BuildProgressDialog::GetStatusText() const { return m_status ? m_status->GetLabel().utf8_string() : ""; }
std::string BuildProgressDialog::GetDetailText() const { return m_detail ? m_detail->GetLabel().utf8_string() : ""; }
std::string BuildProgressDialog::GetPercentText() const {
    return m_percent ? m_percent->GetLabel().utf8_string() : "";
}
