/*
 * Lets the user edit a copy of a QXLogFont and see the result in a sample line. The constructor
 * builds the controls and fills their lists, OnInitDialog puts the font's values into them, a
 * change to face, style, size or effects redraws the sample from the controls, and OnOK alone
 * writes them back to m_font. Until then m_font keeps the given values, which GetPointSize also
 * falls back on. List positions carry meaning: the style and script combos are read by index.
 */
#include "controls/ui/QXFontDialog.h"

#include "controls/FontHelpers.h"
#include "controls/GridItemValues.h"
#include "controls/ui/UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The order is a code: bold adds 2 and italic adds 1, so Bold Italic is 2 + 1 = 3. OnInitDialog,
// UpdateSample and OnOK all rely on it.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Script names and their character sets.
const std::pair<const char*, uint8_t> kScripts[] = {
    {"Western", 0}, {"Symbol", 2}, {"Greek", 161}, {"Turkish", 162}, {"Hebrew", 177}, {"Arabic", 178},
    {"Baltic", 186}, {"Cyrillic", 204}, {"Central European", 238},
};

} // namespace

CQXFontDialog::CQXFontDialog(const QXLogFont& font, uint32_t flags, wxWindow* parent)
    : CQVDialog(parent, IDD, "Font", false), m_font(font), m_flags(flags) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto column = [&](int labelId, const char* label, int comboId, int width, wxComboBox*& combo, long style) {
        auto* col = new wxBoxSizer(wxVERTICAL);
        col->Add(new wxStaticText(this, labelId, label), 0, wxBOTTOM, 2);
        combo = new wxComboBox(this, comboId, "", wxDefaultPosition, wxSize(width, -1), 0, nullptr, style);
        col->Add(combo, 0, wxEXPAND);
        row->Add(col, 0, wxRIGHT, 6);
    };
    column(IDC_FACE_LABEL, "&Font:", IDC_FACE, 170, m_face, wxCB_DROPDOWN | wxCB_SORT);
    column(IDC_STYLE_LABEL, "Font st&yle:", IDC_STYLE, 100, m_style, wxCB_READONLY);
    column(IDC_SIZE_LABEL, "&Size:", IDC_SIZE, 60, m_size, wxCB_DROPDOWN);

    auto* effects = new wxStaticBoxSizer(new wxStaticBox(this, IDC_EFFECTS, "Effects"), wxVERTICAL);
    m_strike = new wxCheckBox(effects->GetStaticBox(), IDC_STRIKEOUT, "Stri&keout");
    m_underline = new wxCheckBox(effects->GetStaticBox(), IDC_UNDERLINE, "&Underline");
    m_antiAlias = new wxCheckBox(effects->GetStaticBox(), IDC_ANTIALIAS, "Anti-alias");
    for (wxCheckBox* c : {m_strike, m_underline, m_antiAlias}) effects->Add(c, 0, wxALL, 2);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(effects, 0, wxEXPAND);
    right->Add(new wxStaticText(this, IDC_SCRIPT_LABEL, "Sc&ript:"), 0, wxTOP, 6);
    m_script = new wxComboBox(this, IDC_SCRIPT, "", wxDefaultPosition, wxSize(150, -1), 0, nullptr, wxCB_READONLY);
    right->Add(m_script, 0, wxEXPAND);
    row->Add(right, 0);
    top->Add(row, 0, wxALL, 10);

    auto* sample = new wxStaticBoxSizer(new wxStaticBox(this, IDC_SAMPLE_GROUP, "Sample"), wxVERTICAL);
    m_sample = new wxStaticText(sample->GetStaticBox(), IDC_SAMPLE, "AaBbYyZz", wxDefaultPosition, wxSize(-1, 48),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    sample->Add(m_sample, 1, wxEXPAND | wxALL, 4);
    top->Add(sample, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* colorLabel = new wxStaticText(this, IDC_COLOR_LABEL, "&Color:");
    auto* color = new wxComboBox(this, IDC_COLOR, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    auto* label1093 = new wxStaticText(this, IDC_1093, "");
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    auto* apply = new wxButton(this, IDC_APPLY, "&Apply");
    auto* help = new wxButton(this, IDC_HELP, "&Help");
    // Hidden and in no sizer, so they take no room, yet FindWindow still finds them by id.
    for (wxWindow* w : {static_cast<wxWindow*>(colorLabel), static_cast<wxWindow*>(color),
                        static_cast<wxWindow*>(apply), static_cast<wxWindow*>(help),
                        static_cast<wxWindow*>(label1093)})
        w->Hide();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    ok->SetDefault();
    SetSizerAndFit(top);

    std::vector<std::string> faces;
    if (m_flags & kCfTtOnly) {
        faces = ListTrueTypeFaces();
    } else {
        for (const wxString& f : wxFontEnumerator::GetFacenames()) faces.push_back(FromWx(f));
    }
    for (const std::string& f : faces) m_face->Append(ToWx(f));
    for (const char* s : kStyles) m_style->Append(s);
    for (int s : kSizes) m_size->Append(wxString::Format("%i", s));
    // Added in table order to an unsorted combo, so a selection index is also an index into
    // kScripts.
    for (const auto& [name, set] : kScripts) m_script->Append(name);
    // Hidden checks still receive the font's values in OnInitDialog, so OnOK hands strikeout and
    // underline back unchanged.
    if (!(m_flags & kCfEffects)) {
        for (wxWindow* w : {static_cast<wxWindow*>(m_strike), static_cast<wxWindow*>(m_underline),
                            static_cast<wxWindow*>(effects->GetStaticBox())})
            w->Hide();
    }

    // OnOK does not skip the event, so wxDialog's own OK handling does not run and OnOK must end
    // the dialog itself.
    Bind(wxEVT_BUTTON, &CQXFontDialog::OnOK, this, wxID_OK);
    for (wxWindow* w : {static_cast<wxWindow*>(m_face), static_cast<wxWindow*>(m_style),
                        static_cast<wxWindow*>(m_size)}) {
        w->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { e.Skip(); UpdateSample(); });
        w->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { e.Skip(); UpdateSample(); });
    }
    for (wxCheckBox* c : {m_strike, m_underline})
        c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { e.Skip(); UpdateSample(); });
}

void CQXFontDialog::OnInitDialog() {
    m_face->SetValue(ToWx(m_font.FaceName));
    // Weights are reduced to two: 600 and up shows as bold and is written back as 700, anything
    // lower as 400, so a weight of 500 comes back as 400 after OK.
    const bool bold = m_font.Weight >= 600;
    m_style->SetSelection((bold ? 2 : 0) + (m_font.Italic ? 1 : 0));
    m_size->SetValue(wxString::Format("%i", HeightToPoints(m_font.Height)));
    m_strike->SetValue(m_font.StrikeOut != 0);
    m_underline->SetValue(m_font.Underline != 0);
    // A character set not in the table shows as entry 0, Western, and OK then stores 0.
    int script = 0;
    for (size_t i = 0; i < std::size(kScripts); ++i)
        if (kScripts[i].second == m_font.CharSet) script = static_cast<int>(i);
    m_script->SetSelection(script);
    m_antiAlias->Show(m_bShowAntiAlias != 0);
    m_antiAlias->SetValue(m_bAntiAlias != 0);
    // Setting a selection or a check from code sends no event, so the sample is brought up to date
    // here.
    UpdateSample();
    Layout();
}

int32_t CQXFontDialog::GetPointSize() const {
    // atol stops at the first non-digit: "12.5" gives 12, and empty text or "abc" gives 0, which
    // falls back to the height held in m_font.
    const long points = std::atol(FromWx(m_size->GetValue()).c_str());
    return points > 0 ? static_cast<int32_t>(points) : HeightToPoints(m_font.Height);
}

void CQXFontDialog::UpdateSample() {
    if (!m_sample) return;
    const int style = std::max(m_style->GetSelection(), 0);
    // The clamp applies to the sample alone; OnOK converts the size as typed, so 500 shows at 200
    // points but is stored from 500.
    wxFontInfo info(std::clamp(GetPointSize(), 1, 200));
    info.FaceName(m_face->GetValue()).Bold(style >= 2).Italic(style % 2 == 1);
    info.Underlined(m_underline->GetValue()).Strikethrough(m_strike->GetValue());
    m_sample->SetFont(wxFont(info));
    m_sample->Refresh();
}

void CQXFontDialog::OnOK(wxCommandEvent&) {
    m_bAntiAlias = m_antiAlias->GetValue() ? 1 : 0;
    const int style = std::max(m_style->GetSelection(), 0);
    m_font.FaceName = FromWx(m_face->GetValue());
    m_font.Height = FontPointsToHeight(GetPointSize());
    m_font.Weight = style >= 2 ? 700 : 400;
    m_font.Italic = style % 2 == 1 ? 1 : 0;
    m_font.Underline = m_underline->GetValue() ? 1 : 0;
    m_font.StrikeOut = m_strike->GetValue() ? 1 : 0;
    const int script = m_script->GetSelection();
    // Without a selection the index is -1 and the character set is left as it was.
    if (script >= 0 && script < static_cast<int>(std::size(kScripts))) m_font.CharSet = kScripts[script].second;
    // EndModal is valid only in a modal loop; a modeless dialog just records the code and stays
    // open.
    if (IsModal()) EndModal(wxID_OK);
    else SetReturnCode(wxID_OK);
}
