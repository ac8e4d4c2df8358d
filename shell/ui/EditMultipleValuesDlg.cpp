/*
 * Builds the two dialogs that change one text or one number over several entries and show either
 * the original values or the outcome of the change. The base class owns the controls, the event
 * wiring and the timer, while each derived class moves values between those controls and its
 * model. Whatever causes a refresh goes through RefreshResults to the virtual ComputeResults: mode
 * and radio choices call it at once, and typing is noticed by comparing texts on a timer tick.
 * Derived constructors fill the controls, then OnInitDialog shows the right rows and starts the
 * timer. OK copies the model's record into the public Record only when TakeValuesForOK accepts the
 * values.
 */
#include "shell/ui/EditMultipleValuesDlg.h"

#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/UiHelpers.h"
#include "platform/Services.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace editmulti;

namespace {

std::unique_ptr<CContextMenuEdit> PlainMenu(wxTextCtrl* edit) {
    auto m = std::make_unique<CContextMenuEdit>();
    m->m_bSpellChecking = 0;
    m->Attach(edit);
    return m;
}

} // namespace

// Leaves mode, texts and results unfilled: RowsFor and ComputeResults are pure virtual and can't
// be reached from a base constructor. The derived constructor sets the values and OnInitDialog
// does the first refresh.
CEditMultipleDlgBase::CEditMultipleDlgBase(wxWindow* parent, int id, const std::string& caption,
                                           const std::string& helpTopic, const std::array<const char*, 5>& modes,
                                           bool caseBox)
    : CQVDialog(parent, id, caption, true), m_timer(this, kTimerId) {
    m_helpTopic = helpTopic;
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(new wxStaticText(this, wxID_ANY, "&Modify mode:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_mode = new wxChoice(this, kModeCombo);
    for (const char* m : modes) m_mode->Append(m);
    modeRow->Add(m_mode, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    // Without the box m_case stays null, as in the numeric dialog, so base class code has to test
    // it before use.
    if (caseBox) {
        m_case = new wxCheckBox(this, kCaseCheck, "C&ase sensitive");
        modeRow->Add(m_case, 0, wxALIGN_CENTER_VERTICAL);
    }
    sizer->Add(modeRow, 0, wxALL, gap);

    auto* grid = new wxFlexGridSizer(2, gap / 2, gap);
    grid->AddGrowableCol(1);
    m_textLabel = new wxStaticText(this, kTextLabel, "&Change all to:");
    m_text = new wxTextCtrl(this, kTextEdit);
    m_replaceLabel = new wxStaticText(this, kReplaceLabel, "&Replace with:");
    m_replace = new wxTextCtrl(this, kReplaceEdit);
    grid->Add(m_textLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_text, 1, wxEXPAND);
    grid->Add(m_replaceLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_replace, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_original = new wxRadioButton(this, kShowOriginalRadio, "Show &original values", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    m_preview = new wxRadioButton(this, kPreviewRadio, "&Preview changes");
    radios->Add(m_original, 0, wxRIGHT, gap * 2);
    radios->Add(m_preview, 0);
    sizer->Add(radios, 0, wxALL, gap);

    m_results = new wxTextCtrl(this, kResultsEdit, wxEmptyString, wxDefaultPosition,
                               ConvertDialogToPixels(wxSize(220, 90)), wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    sizer->Add(m_results, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, gap / 2);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, gap / 2);
    buttons->Add(new wxButton(this, kHelpButton, "&Help"), 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    // The fit is made while both edit rows are still visible, so the minimum size taken from it
    // has room for both even if the first mode hides one.
    SetSizerAndFit(sizer);
    SetMinSize(GetSize());

    m_textMenu = PlainMenu(m_text);
    m_replaceMenu = PlainMenu(m_replace);
    m_resultsMenu = PlainMenu(m_results);

    m_mode->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChanged(); });
    m_original->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { RefreshResults(); });
    m_preview->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { RefreshResults(); });
    if (m_case)
        m_case->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            // The original values don't depend on case, so the box is only worth a refresh while
            // the preview is shown.
            if (PreviewChoice() == 1) RefreshResults();
        });
    // The text events only note which edit the user touched last; the refresh is left to OnTick.
    // ChangeValue sends no such event, so texts set from code don't alter m_lastChanged.
    m_text->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        m_lastChanged = kTextEdit;
        e.Skip();
    });
    m_replace->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        m_lastChanged = kReplaceEdit;
        e.Skip();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); }, kTimerId);
    // The event isn't skipped, so the default closing of the dialog doesn't run and OnOK can keep
    // it open when a value is refused.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    // Skip hands the event on to the default Cancel handling, which closes the dialog once the
    // timer is stopped.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        StopTimer();
        e.Skip();
    }, wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, kHelpButton);
}

// The derived part is already gone here, and a late tick would call its virtual methods.
CEditMultipleDlgBase::~CEditMultipleDlgBase() { m_timer.Stop(); }

void CEditMultipleDlgBase::OnInitDialog() {
    const wxIcon icon = LoadUiIcon(kIcon);
    if (icon.IsOk()) SetIcon(icon);
    ShowRows(CurrentMode());
    RefreshResults();
    // The texts are remembered before the timer starts, so the first tick finds no difference and
    // doesn't repeat the refresh just made.
    m_lastText = FromWx(m_text->GetValue());
    m_lastReplace = FromWx(m_replace->GetValue());
    m_timer.Start(kTimerPeriodMs);
}

// GetSelection gives -1 when nothing is selected, which counts as mode 0.
int CEditMultipleDlgBase::CurrentMode() const { return m_mode->GetSelection() < 0 ? 0 : m_mode->GetSelection(); }

int CEditMultipleDlgBase::PreviewChoice() const { return m_preview->GetValue() ? 1 : 0; }

// An empty label in the mode's rows means that the row isn't used: label and edit are hidden
// together, and Layout closes the space they took.
void CEditMultipleDlgBase::ShowRows(int mode) {
    const ModifyModeRows rows = RowsFor(mode);
    if (m_case) m_case->Show(rows.caseBox);
    m_textLabel->Show(!rows.textLabel.empty());
    m_text->Show(!rows.textLabel.empty());
    if (!rows.textLabel.empty()) m_textLabel->SetLabel(ToWx(rows.textLabel));
    m_replaceLabel->Show(!rows.replaceLabel.empty());
    m_replace->Show(!rows.replaceLabel.empty());
    if (!rows.replaceLabel.empty()) m_replaceLabel->SetLabel(ToWx(rows.replaceLabel));
    Layout();
}

void CEditMultipleDlgBase::OnModeChanged() {
    const int mode = CurrentMode();
    // The model sees the text as typed and answers with the text to show in the new mode, so the
    // edit is read before it is overwritten.
    const std::string text = ChangeMode(mode, FromWx(m_text->GetValue()));
    ShowRows(mode);
    m_text->ChangeValue(ToWx(text));
    RefreshResults();
}

void CEditMultipleDlgBase::RefreshResults() {
    ++m_refreshes;
    SetControlText(m_results, ComputeResults());
}

// Does nothing while the original values are shown. If both edits changed since the last tick, the
// first text is handled now and the replacement on the next tick.
void CEditMultipleDlgBase::OnTick() {
    if (PreviewChoice() != 1) return;
    const std::string text = FromWx(m_text->GetValue());
    if (text != m_lastText) {
        // Stored before the refresh, because the numeric dialog may open a prompt from it; a tick
        // arriving meanwhile then finds this text unchanged and doesn't ask again.
        m_lastText = text;
        RefreshResults();
        return;
    }
    const std::string replace = FromWx(m_replace->GetValue());
    if (replace != m_lastReplace) {
        m_lastReplace = replace;
        RefreshResults();
    }
}

void CEditMultipleDlgBase::OnOK() {
    // The timer rests during the check, so no tick can refresh behind its prompt. It starts again
    // only if the values are refused and the dialog stays open.
    StopTimer();
    if (!TakeValuesForOK()) {
        m_timer.Start(kTimerPeriodMs);
        return;
    }
    // EndModal is valid only for a dialog run with ShowModal; otherwise the dialog is hidden with
    // its return code set, and its owner destroys it.
    if (IsModal()) EndModal(wxID_OK);
    else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

// ---------------------------------------------------------------- text dialog

EditMultipleValuesDlg::EditMultipleValuesDlg(wxWindow* parent, const CModifyModeText& record)
    : CEditMultipleDlgBase(parent, IDD, CEditMultipleValuesModel::kCaption, CEditMultipleValuesModel::kHelpTopic,
                           CEditMultipleValuesModel::ModeNames(), true),
      Record(record), m_model(record) {
    // A mode outside 0 to 4 would select no list entry, so 7 or -1 falls back to the first one.
    const int mode = m_model.Record.Mode >= 0 && m_model.Record.Mode <= 4 ? m_model.Record.Mode : 0;
    m_mode->SetSelection(mode);
    m_case->SetValue(m_model.Record.CaseSensitive != 0);
    m_text->ChangeValue(ToWx(m_model.Record.Text));
    m_replace->ChangeValue(ToWx(m_model.Record.Replacement));
    (m_model.Results == 1 ? m_preview : m_original)->SetValue(true);
}

void EditMultipleValuesDlg::OnInitDialog() { CEditMultipleDlgBase::OnInitDialog(); }

void EditMultipleValuesDlg::TakeValues() {
    m_model.Record.Mode = CurrentMode();
    m_model.Record.CaseSensitive = m_case->GetValue() ? 1 : 0;
    m_model.Record.Text = FromWx(m_text->GetValue());
    m_model.Record.Replacement = FromWx(m_replace->GetValue());
    m_model.Results = PreviewChoice();
}

std::string EditMultipleValuesDlg::ChangeMode(int mode, const std::string& text) {
    // The case flag and replacement are brought up to date before the model changes mode. The new
    // mode and the current text travel as arguments instead.
    m_model.Record.CaseSensitive = m_case->GetValue() ? 1 : 0;
    m_model.Record.Replacement = FromWx(m_replace->GetValue());
    return m_model.ChangeMode(mode, text);
}

std::string EditMultipleValuesDlg::ComputeResults() {
    TakeValues();
    return m_model.ResultsText();
}

bool EditMultipleValuesDlg::TakeValuesForOK() {
    TakeValues();
    // The only place where the caller's result changes; after Cancel, Record still holds what the
    // constructor was given.
    Record = m_model.Record;
    return true;
}

// ---------------------------------------------------------------- numeric dialog

EditMultipleNumbersDlg::EditMultipleNumbersDlg(wxWindow* parent, const CModifyModeNumber& record)
    : CEditMultipleDlgBase(parent, IDD, CEditMultipleNumbersModel::kCaption, CEditMultipleNumbersModel::kHelpTopic,
                           CEditMultipleNumbersModel::ModeNames(), false),
      Record(record), m_model(record) {
    const int mode = m_model.Record.Mode >= 0 && m_model.Record.Mode <= 4 ? m_model.Record.Mode : 0;
    m_mode->SetSelection(mode);
    // The numeric dialog reuses the shared edits: the first holds Value, the second Step.
    m_text->ChangeValue(std::to_string(m_model.Record.Value));
    m_replace->ChangeValue(std::to_string(m_model.Record.Step));
    (m_model.Results == 1 ? m_preview : m_original)->SetValue(true);
}

void EditMultipleNumbersDlg::OnInitDialog() { CEditMultipleDlgBase::OnInitDialog(); }

std::string EditMultipleNumbersDlg::ChangeMode(int mode, const std::string& text) {
    return m_model.ChangeMode(mode, text);
}

void EditMultipleNumbersDlg::ShowCheck(const CEditMultipleNumbersModel::Check& check) {
    qv::platform::PromptRequest r;
    r.text = check.message;
    r.caption = CEditMultipleNumbersModel::kInvalidCaption;
    r.icon = qv::platform::PromptIcon::Warning;
    qv::platform::GetServices().Ask(r);
    // A failure that doesn't name the replacement edit selects the first one.
    wxTextCtrl* edit = check.field == kReplaceEdit ? m_replace : m_text;
    edit->SelectAll();
    edit->SetFocus();
}

std::string EditMultipleNumbersDlg::ComputeResults() {
    m_model.Record.Mode = CurrentMode();
    m_model.Results = PreviewChoice();
    // The original values need no parsing, so a half-typed number brings up no prompt while they
    // are shown.
    if (m_model.Results != 1) return m_model.Record.GetOriginalText();
    const auto check = m_model.Validate(FromWx(m_text->GetValue()), FromWx(m_replace->GetValue()), m_lastChanged);
    if (!check.ok()) {
        ShowCheck(check);
        return kErrorPreview;
    }
    return m_model.Record.GetPreviewText();
}

bool EditMultipleNumbersDlg::TakeValuesForOK() {
    m_model.Record.Mode = CurrentMode();
    m_model.Results = PreviewChoice();
    // OK checks the numbers even if the original values are shown, since ComputeResults may not
    // have looked at them yet.
    const auto check = m_model.Validate(FromWx(m_text->GetValue()), FromWx(m_replace->GetValue()), m_lastChanged);
    if (!check.ok()) {
        ShowCheck(check);
        // The error text replaces a preview only; a box with original values stays as it is.
        if (m_model.Results == 1) SetControlText(m_results, kErrorPreview);
        return false;
    }
    Record = m_model.Record;
    return true;
}
