/*
 * Builds and runs one dialog class for five kinds of list item. The kind picks the caption,
 * controls and ids in the constructor, and the same kind is switched on again when saving and
 * loading, so all three places must agree on ids. On opening, the model's values go into the
 * window; choices and texts come back through SaveDialog, which runs on OK, when the language list
 * drops down and when an edit-field option is clicked. Texts are held per language, so a save
 * under the old language precedes a load under the new one.
 */
#include "designer/ui/ListItemDialogs.h"

#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "screens/KLNLanguageMap.h"
#include "settings/ui/LanguageComboBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// In these four lists the position of an id is the value kept in ListItemValues, so the order must
// not change. With kInputStyleRadios, InputStyle 1 selects control 1679, and a checked 1680 is
// saved as 2.
const std::vector<int> kCheckedRadios{1876, 1877};
const std::vector<int> kComboTypeRadios{1803, 1804};
const std::vector<int> kInputStyleRadios{1572, 1679, 1680};
const std::vector<int> kAlignmentRadios{1198, 1007, 1026};

// A group box and the sizer of its content.
struct Group {
    wxWindow* parent;
    // Controls placed in this sizer are created with the static box as their parent, not the
    // dialog, so both members travel together.
    wxStaticBoxSizer* sizer;
};

// The box is created by the sizer itself, and the dialog owns it as a child window. The sizer
// still has to be added to an outer sizer by the caller.
Group MakeGroup(wxWindow* window, const char* title) {
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, window, title);
    return {sizer->GetStaticBox(), sizer};
}

} // namespace

// The base class takes its id and caption from GetItemDialogSpec because m_model does not exist
// yet at that point. Values are not read here: the caller may fill them after construction, and
// OnInitDialog moves them into the controls.
CListItemDlg::CListItemDlg(wxWindow* parent, ListPageKind kind, CKLNScreenBase* screen, int32_t item,
                           CDesignDoc* doc)
    : CQVDialog(parent, GetItemDialogSpec(kind).DialogId, GetItemDialogSpec(kind).Caption, true),
      m_model(kind, screen, item), m_doc(doc ? doc : GetDesignDoc()) {
    const ItemDialogSpec& spec = m_model.Spec();
    m_helpTopic = spec.HelpTopic;
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    // Integer division rounds down: if 7 dialog units come to 13 pixels, the small gap is 6.
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);

    // The text edits, grouped as each kind shows them.
    auto addText = [&](wxWindow* p, wxSizer* s, size_t i) {
        const ItemDialogTextSpec& t = spec.Texts[i];
        // The label is created directly before its edit on the same parent.
        // UpdateEditFieldControls relies on that order to find the label, so nothing may be
        // created between the two.
        s->Add(new wxStaticText(p, wxID_ANY, ToWx(t.Label)), 0, wxLEFT | wxRIGHT | wxTOP, small);
        wxTextCtrl* edit = m_edits.Add(p, t.ControlId, t.MultiLine, 200, t.MultiLine ? 40 : -1);
        s->Add(edit, t.MultiLine ? 1 : 0, wxEXPAND | wxALL, small);
        // Index i here is the same index used in Spec().Texts and m_model.Texts. Growing the
        // vector on demand lets a layout add its fields in steps while each edit stays in its own
        // slot.
        if (m_texts.size() <= i) m_texts.resize(i + 1);
        m_texts[i] = edit;
    };
    // Both ids are parameters because the kinds differ: Buttons uses 1363 and 1364, the other
    // kinds 1012 and 1013. SaveDialog and LoadDialog make the same distinction.
    auto states = [&](const char* title, int enabledId, int visibleId, const char* enabledLabel) {
        Group g = MakeGroup(this, title);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        AddCheck(g.parent, row, enabledId, enabledLabel);
        AddCheck(g.parent, row, visibleId, "&Visible");
        g.sizer->Add(row, 0, wxALL, small);
        return g.sizer;
    };
    switch (kind) {
    case ListPageKind::Buttons: {
        auto* s = new wxBoxSizer(wxVERTICAL);
        addText(this, s, 0);
        addText(this, s, 1);
        top->Add(s, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        top->Add(states("Defaults", 1363, 1364, "&Enabled"), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        break;
    }
    case ListPageKind::CheckBoxes: {
        Group text = MakeGroup(this, "Text");
        addText(text.parent, text.sizer, 0);
        top->Add(text.sizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        top->Add(states("States", 1012, 1013, "E&nabled"), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        Group def = MakeGroup(this, "Default Value");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // Unchecked comes first, so the group's index doubles as the stored state: 0 for
        // unchecked, 1 for checked.
        AddRadio(def.parent, row, 1876, "&Unchecked", true);
        AddRadio(def.parent, row, 1877, "&Checked", false);
        def.sizer->Add(row, 0, wxALL, small);
        top->Add(def.sizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        Group var = MakeGroup(this, "Result Variable");
        var.sizer->Add(new wxStaticText(var.parent, wxID_ANY, "&Store state in Lua variable:"), 0, wxALL, small);
        m_variable = m_edits.Add(var.parent, 1685, false);
        var.sizer->Add(m_variable, 0, wxEXPAND | wxALL, small);
        top->Add(var.sizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        break;
    }
    case ListPageKind::ComboBoxes: {
        Group box = MakeGroup(this, "Combo Box");
        for (size_t i = 0; i < 3; ++i) addText(box.parent, box.sizer, i);
        // Id 1200 is also the "Start new row" box of the edit-field layout. The two never meet in
        // one window, but code that looks up 1200 has to know the kind first.
        AddCheck(box.parent, box.sizer, 1200, "&Sorted");
        auto* style = new wxBoxSizer(wxHORIZONTAL);
        style->Add(new wxStaticText(box.parent, wxID_ANY, "Style:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
        AddRadio(box.parent, style, 1803, "Dr&op-down list", true);
        AddRadio(box.parent, style, 1804, "Drop-down &edit", false);
        box.sizer->Add(style, 0, wxALL, small);
        box.sizer->Add(new wxStaticText(box.parent, wxID_ANY, "Sto&re selection in variable:"), 0, wxLEFT | wxTOP, small);
        m_variable = m_edits.Add(box.parent, 1685, false);
        box.sizer->Add(m_variable, 0, wxEXPAND | wxALL, small);
        auto* lines = new wxBoxSizer(wxHORIZONTAL);
        lines->Add(new wxStaticText(box.parent, wxID_ANY, "Lines &to show in drop down:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
        // Created for combo boxes only; for the other kinds m_lines stays null, and SaveDialog
        // then passes an empty string in its place.
        m_lines = new wxTextCtrl(box.parent, 1814);
        m_lines->SetMinSize(ConvertDialogToPixels(wxSize(30, -1)));
        auto* spin = new wxSpinButton(box.parent, 1485, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        // The range limits the arrows only. A number typed into the edit goes to CheckFields when
        // the dialog is saved.
        spin->SetRange(1, 100);
        // ChangeValue replaces the text without sending a text event, unlike SetValue.
        spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_lines->ChangeValue(wxString::Format("%d", e.GetPosition())); });
        lines->Add(m_lines, 0, wxALIGN_CENTER_VERTICAL);
        lines->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        box.sizer->Add(lines, 0, wxALL, small);
        top->Add(box.sizer, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        top->Add(states("States", 1012, 1013, "E&nabled"), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        break;
    }
    case ListPageKind::EditFields: {
        auto* columns = new wxBoxSizer(wxHORIZONTAL);
        auto* left = new wxBoxSizer(wxVERTICAL);
        auto* right = new wxBoxSizer(wxVERTICAL);
        Group text = MakeGroup(this, "Text");
        addText(text.parent, text.sizer, 0);
        addText(text.parent, text.sizer, 1);
        left->Add(text.sizer, 0, wxEXPAND | wxBOTTOM, small);
        Group button = MakeGroup(this, "Button");
        AddCheck(button.parent, button.sizer, 1014, "Show b&utton");
        addText(button.parent, button.sizer, 2);
        left->Add(button.sizer, 0, wxEXPAND | wxBOTTOM, small);
        Group var = MakeGroup(this, "Session Variable");
        var.sizer->Add(new wxStaticText(var.parent, wxID_ANY, "&Store in:"), 0, wxALL, small);
        m_variable = m_edits.Add(var.parent, 1685, false);
        var.sizer->Add(m_variable, 0, wxEXPAND | wxALL, small);
        left->Add(var.sizer, 0, wxEXPAND);
        Group input = MakeGroup(this, "Input Style");
        auto* radios = new wxBoxSizer(wxHORIZONTAL);
        AddRadio(input.parent, radios, 1572, "St&andard", true);
        AddRadio(input.parent, radios, 1679, "&Password", false);
        AddRadio(input.parent, radios, 1680, "&Input mask", false);
        input.sizer->Add(radios, 0, wxALL, small);
        addText(input.parent, input.sizer, 3);
        addText(input.parent, input.sizer, 4);
        right->Add(input.sizer, 0, wxEXPAND | wxBOTTOM, small);
        Group align = MakeGroup(this, "Alignment");
        auto* arow = new wxBoxSizer(wxHORIZONTAL);
        AddRadio(align.parent, arow, 1198, "Le&ft", true);
        AddRadio(align.parent, arow, 1007, "&Center", false);
        AddRadio(align.parent, arow, 1026, "&Right", false);
        align.sizer->Add(arow, 0, wxALL, small);
        right->Add(align.sizer, 0, wxEXPAND | wxBOTTOM, small);
        Group layout = MakeGroup(this, "Layout");
        AddCheck(layout.parent, layout.sizer, 1200, "Start &new row");
        auto* width = new wxBoxSizer(wxHORIZONTAL);
        width->Add(new wxStaticText(layout.parent, wxID_ANY, "&Width (in columns):"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
        // Exists for edit fields only and is null for every other kind, like m_lines outside combo
        // boxes.
        m_columns = new wxTextCtrl(layout.parent, 1696);
        m_columns->SetMinSize(ConvertDialogToPixels(wxSize(30, -1)));
        auto* spin = new wxSpinButton(layout.parent, 1697, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin->SetRange(1, 4);
        spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_columns->ChangeValue(wxString::Format("%d", e.GetPosition())); });
        width->Add(m_columns, 0, wxALIGN_CENTER_VERTICAL);
        width->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        layout.sizer->Add(width, 0, wxALL, small);
        right->Add(layout.sizer, 0, wxEXPAND | wxBOTTOM, small);
        right->Add(states("States", 1012, 1013, "&Enabled"), 0, wxEXPAND);
        columns->Add(left, 1, wxEXPAND | wxRIGHT, gap);
        columns->Add(right, 1, wxEXPAND);
        top->Add(columns, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        // These four controls decide which of text fields 2, 3 and 4 can be edited. The check box
        // sends a different event type from the radio buttons, hence the two kinds of binding to
        // one handler.
        for (int id : {1014, 1572, 1679, 1680}) {
            if (id == 1014) Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEditFieldControls(); }, id);
            else Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateEditFieldControls(); }, id);
        }
        break;
    }
    case ListPageKind::RadioButtons: {
        Group text = MakeGroup(this, "Text");
        addText(text.parent, text.sizer, 0);
        top->Add(text.sizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        top->Add(states("States", 1012, 1013, "&Enabled"), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        break;
    }
    }

    top->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // MakeLanguageRow also sets m_language, which saving and loading use without a null check, so
    // the row is needed for every kind.
    bottom->Add(MakeLanguageRow(this, m_doc, &m_language), 1, wxALIGN_CENTER_VERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    bottom->Add(ok, 0, wxLEFT, gap);
    bottom->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, small);
    bottom->Add(new wxButton(this, 1016, "Help"), 0, wxLEFT, small);
    top->Add(bottom, 0, wxEXPAND | wxALL, gap);
    // Fitting takes the size from the finished layout, so it has to follow the last control added.
    SetSizerAndFit(top);
    if (const wxIcon icon = LoadUiIcon(kDialogIcon); icon.IsOk()) SetIcon(icon);

    // The handler does not call Skip, so the standard OK handling does not run as well. A refused
    // number therefore leaves the dialog open, and only a successful save ends it.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (SaveDialog()) EndModal(wxID_OK);
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, 1016);
    BindHelp(this, [this] { ShowDialogHelp(); });
    // The drop-down message arrives while the old language is still selected, so the edits are
    // stored under it. The change message then fills them with the texts of the new language;
    // swapping the two would write texts under the wrong language.
    BindWindowMessage(this, CLanguageComboBox::kMsgLanguageDropDown, [this](CWindowMessageEvent&) { SaveDialog(); });
    BindWindowMessage(this, CLanguageComboBox::kMsgLanguageChanged, [this](CWindowMessageEvent&) { LoadDialog(); });
}

wxCheckBox* CListItemDlg::AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label) {
    auto* box = new wxCheckBox(parent, id, label);
    sizer->Add(box, 0, wxALL, 2);
    return box;
}

// wxRB_GROUP on the first button starts a new exclusive group, and the buttons created after it
// without the flag join that group. Exactly the first button of each row must pass true.
wxRadioButton* CListItemDlg::AddRadio(wxWindow* parent, wxSizer* sizer, int id, const char* label, bool first) {
    auto* radio = new wxRadioButton(parent, id, label, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0);
    sizer->Add(radio, 0, wxALL, 2);
    return radio;
}

// An index that matches no position, such as -1, passes false to every button. FindWindow searches
// nested children too, so buttons inside static boxes are found from the dialog.
void CListItemDlg::SetRadioGroup(const std::vector<int>& ids, int32_t index) {
    for (size_t i = 0; i < ids.size(); ++i)
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(ids[i]))) r->SetValue(static_cast<int32_t>(i) == index);
}

// Gives the position of the first selected button in ids, not its control id: with 1007 selected
// in kAlignmentRadios the result is 1.
int32_t CListItemDlg::GetRadioGroup(const std::vector<int>& ids) const {
    for (size_t i = 0; i < ids.size(); ++i)
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(ids[i])); r && r->GetValue()) return static_cast<int32_t>(i);
    return -1;
}

// Checks the numbers first and returns before anything else is copied if one is refused. After
// that it copies settings, variable name and texts into the model and stores the texts under the
// selected language.
bool CListItemDlg::SaveDialog() {
    ListItemValues& v = m_model.Values;
    auto check = [this](int id) {
        auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
        return box && box->GetValue() ? 1 : 0;
    };
    int32_t field = 0;
    // Columns and Lines are not assigned in this method; their text is only handed to CheckFields.
    // On a refusal, field receives the control id that FindWindow uses below to set the focus.
    const std::string problem = m_model.CheckFields(m_columns ? GetControlText(m_columns) : std::string(),
                                                    m_lines ? GetControlText(m_lines) : std::string(), &field);
    if (!problem.empty()) {
        ShowFieldPrompt(problem);
        if (wxWindow* w = FindWindow(field)) w->SetFocus();
        return false;
    }
    switch (m_model.Spec().Kind) {
    case ListPageKind::Buttons:
        v.Enabled = check(1363);
        v.Visible = check(1364);
        break;
    case ListPageKind::CheckBoxes:
        v.Checked = GetRadioGroup(kCheckedRadios);
        break;
    case ListPageKind::ComboBoxes:
        v.Sorted = check(1200);
        v.ComboType = GetRadioGroup(kComboTypeRadios);
        break;
    case ListPageKind::EditFields:
        v.ShowButton = check(1014);
        v.InputStyle = GetRadioGroup(kInputStyleRadios);
        v.Alignment = GetRadioGroup(kAlignmentRadios);
        v.StartNewRow = check(1200);
        break;
    // Radio-button items land here, since they have no settings beyond the two states and the
    // text.
    default: break;
    }
    if (m_model.Spec().Kind != ListPageKind::Buttons) {
        v.Enabled = check(1012);
        v.Visible = check(1013);
    }
    // Null for the Buttons and RadioButtons kinds, which have no variable edit, so their Variable
    // value is left alone.
    if (m_variable) v.Variable = GetControlText(m_variable);
    for (size_t i = 0; i < m_texts.size(); ++i) m_model.Texts[i] = GetControlText(m_texts[i]);
    m_model.SaveTexts(m_language->GetSelectedLanguage());
    return true;
}

// Mirrors SaveDialog with the same ids. Setting check boxes and radio buttons from code sends no
// click events, so the dependent edits are not enabled or disabled from here.
void CListItemDlg::LoadDialog() {
    const ListItemValues& v = m_model.Values;
    auto check = [this](int id, int32_t value) {
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id))) box->SetValue(value != 0);
    };
    switch (m_model.Spec().Kind) {
    case ListPageKind::Buttons:
        check(1363, v.Enabled);
        check(1364, v.Visible);
        break;
    case ListPageKind::CheckBoxes: SetRadioGroup(kCheckedRadios, v.Checked); break;
    case ListPageKind::ComboBoxes:
        check(1200, v.Sorted);
        SetRadioGroup(kComboTypeRadios, v.ComboType);
        SetControlText(m_lines, std::to_string(v.Lines));
        break;
    case ListPageKind::EditFields:
        check(1014, v.ShowButton);
        SetRadioGroup(kInputStyleRadios, v.InputStyle);
        SetRadioGroup(kAlignmentRadios, v.Alignment);
        check(1200, v.StartNewRow);
        SetControlText(m_columns, std::to_string(v.Columns));
        break;
    default: break;
    }
    if (m_model.Spec().Kind != ListPageKind::Buttons) {
        check(1012, v.Enabled);
        check(1013, v.Visible);
    }
    if (m_variable) SetControlText(m_variable, v.Variable);
    // When LoadTexts returns false, the edits keep what they show.
    if (m_model.LoadTexts(m_language->GetSelectedLanguage()))
        for (size_t i = 0; i < m_texts.size(); ++i) SetControlText(m_texts[i], m_model.Texts[i]);
}

// Writes the window into the model and then takes the enabled states from the model. It must not
// run before the first LoadDialog, or the still empty controls would overwrite the item's values.
void CListItemDlg::UpdateEditFieldControls() {
    if (m_model.Spec().Kind != ListPageKind::EditFields) return;
    SaveDialog();
    // Both answers are read after the save so that they can reflect the option just clicked.
    const bool button = m_model.ButtonTextEnabled();
    const bool mask = m_model.MaskEnabled();
    // Each text edit with the label before it.
    auto enable = [this](size_t field, bool on) {
        wxTextCtrl* edit = m_texts[field];
        edit->Enable(on);
        const wxWindowList& siblings = edit->GetParent()->GetChildren();
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (*it == edit && it != siblings.begin()) {
                auto prev = it;
                --prev;
                if (auto* label = dynamic_cast<wxStaticText*>(*prev)) label->Enable(on);
            }
    };
    // Field 2 is the text in the "Button" group; fields 3 and 4 are the two edits under "Input
    // Style". The numbers follow the addText calls in the constructor.
    enable(2, button);
    enable(3, mask);
    enable(4, mask);
}

void CListItemDlg::OnInitDialog() {
    LoadDialog();
    if (m_model.Spec().Kind == ListPageKind::RadioButtons) m_language->SelectCurrentLanguage();
    // Needed on opening because loading alone leaves the dependent edits enabled. For kinds other
    // than edit fields the call returns at once.
    UpdateEditFieldControls();
}

// Works on the dialog's own copy of the values and copies it back only after OK, so any other way
// of closing leaves the caller's values unchanged.
bool RunListItemDialog(wxWindow* parent, ListPageKind kind, CKLNScreenBase& screen, ListItemValues& values,
                       CDesignDoc* doc) {
    CListItemDlg dlg(parent, kind, &screen, values.Item, doc);
    // Has to come before ShowModal, because OnInitDialog fills the controls from these values.
    dlg.Values() = values;
    if (dlg.ShowModal() != wxID_OK) return false;
    values = dlg.Values();
    return true;
}
