/*
 * Runs the modal property dialogs of the designer's controls, one dialog class for each kind of
 * control model. A shared base builds the common frame and moves values both ways: settings go
 * through each dialog's ExchangeSettings, while texts go through the model into the message store
 * of the chosen language. Opening loads the model into the controls and then sets the enabled
 * states; language switches, some radio clicks and OK save back. RunControlDialog copies the
 * screen's messages before it creates the dialog, since saves write to them while it is open, and
 * puts them back unless OK closed it.
 */
#include "designer/ui/ControlDialogs.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "designer/ControlDialogModels.h"
#include "designer/ItemDialogModel.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"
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

#include <algorithm>
#include <map>
#include <utility>

namespace pf = qv::platform;

namespace {

constexpr int kImportIcon = 595;

// In these lists the position of an id is the value the model stores, so their order must not
// change. For example 1541 (HTML) is at position 1, so choosing it stores IsHTML = 1, and 1543
// (load from file) at position 0 stores SpecifyType = 0.
const std::vector<int> kTextTypeRadios{1540, 1541};
const std::vector<int> kSpecifyRadios{1543, 1544};
const std::vector<int> kComboTypeRadios{1803, 1804};
const std::vector<int> kInputStyleRadios{1572, 1679, 1680};
// The ids are not in rising order; the list follows the buttons as shown, so left is 0, center 1
// and right 2.
const std::vector<int> kAlignmentRadios{1198, 1007, 1026};
const std::vector<int> kBarStyleRadios{1754, 1755};
const std::vector<int> kCheckedRadios{1876, 1877};
const std::vector<int> kListTypeRadios{1886, 1887};

// Every language's messages as they stand, put back on Cancel. The files
// themselves stay (the store keeps pointing at them).
class MessageSnapshot {
public:
    // Copies ids and texts by value, so later edits of the messages cannot reach the copy.
    // Indexing the map gives a file without messages an empty entry too, which lets Restore empty
    // it again.
    explicit MessageSnapshot(CKLNScreenBase& screen) : m_screen(screen) {
        for (const auto& file : screen.Languages) {
            if (!file) continue;
            std::vector<std::pair<std::string, std::string>>& texts = m_texts[file.get()];
            for (const auto& m : file->Messages)
                if (m) texts.emplace_back(m->ID, m->Text);
        }
    }
    // Rebuilds each known file's message list from the copy, so messages added meanwhile vanish
    // and removed ones return. The message objects are new: pointers to the old ones are invalid
    // afterwards.
    void Restore() {
        for (auto& file : m_screen.Languages) {
            auto it = m_texts.find(file.get());
            // Files added after the copy was taken, and empty slots in the list, have no entry and
            // are left alone.
            if (it == m_texts.end()) continue;
            file->Messages.clear();
            for (const auto& [id, text] : it->second) file->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
        }
    }

private:
    // Held by reference, so the screen must outlive the snapshot.
    CKLNScreenBase& m_screen;
    // Keyed by the file's address. The match in Restore works only while the screen keeps the same
    // file objects.
    std::map<const CKLNLanguageFile*, std::vector<std::pair<std::string, std::string>>> m_texts;
};

} // namespace

// ---------------------------------------------------------------- shared

CCustCtrlPropDlg::CCustCtrlPropDlg(wxWindow* parent, int dialogId, CControlDialogModel& model, CDesignDoc* doc)
    : CQVDialog(parent, dialogId, model.GetTitle(), true), m_model(model), m_doc(doc ? doc : GetDesignDoc()) {
    // Every step from here to the end of the constructor runs before the derived dialog has made
    // its controls. The gaps and the slots for the text fields must be ready first, as the Add
    // helpers use them.
    m_helpTopic = model.GetHelpTopic();
    m_gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    // Half the wide gap, but at least 2 pixels: a gap of 12 gives 6, a gap of 3 gives 2 instead of
    // 1.
    m_small = std::max(2, m_gap / 2);
    // One slot for each text of the model, at the same index. A slot stays null until a field is
    // made for it, and the loops in SaveDialog and LoadDialog skip null slots.
    m_texts.resize(model.Texts.size(), nullptr);
    // The texts go to and come from the language chosen here; a screen
    // without that language (or a project without any) exchanges none.
    m_model.SelectLanguage = [this](MessageStore& store) {
        // The combo is created in Finish; until then, and with no language selected, the hook
        // answers false.
        const CKLNLanguageMap* language = m_language ? m_language->GetSelectedLanguage() : nullptr;
        if (!language) return false;
        CKLNScreenBase& screen = m_model.GetScreen();
        store.SetLanguageList(&screen.Languages);
        // Looks the language up first, so that one the screen lacks is refused before anything is
        // selected.
        if (!store.FindLanguage(language->Primary, language->Secondary)) return false;
        return store.SelectLanguage(language->Primary, language->Secondary, false);
    };
    // The two messages split a switch in two. When the list drops down the old language is still
    // selected, so the save stores the fields under it; after the change the load fetches the
    // texts of the new one. Saving only after the change would write the old texts into the new
    // language.
    BindWindowMessage(this, CLanguageComboBox::kMsgLanguageDropDown, [this](CWindowMessageEvent&) { SaveDialog(); });
    BindWindowMessage(this, CLanguageComboBox::kMsgLanguageChanged, [this](CWindowMessageEvent&) { LoadDialog(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, IDC_HELP);
    BindHelp(this, [this] { ShowDialogHelp(); });
    if (const wxIcon icon = LoadUiIcon(kDialogIcon); icon.IsOk()) SetIcon(icon);
}

CCustCtrlPropDlg::~CCustCtrlPropDlg() {
    // The model outlives the dialog: its hook must not reach the combo.
    m_model.SelectLanguage = nullptr;
}

wxStaticBoxSizer* CCustCtrlPropDlg::AddGroup(const char* title) {
    return new wxStaticBoxSizer(wxVERTICAL, this, title);
}

// Controls inside a group are made children of its static box, not of the dialog, as wxWidgets
// advises for wxStaticBoxSizer. FindWindow on the dialog still finds them, because it searches
// nested children.
wxWindow* CCustCtrlPropDlg::GroupParent(wxStaticBoxSizer* group) const { return group->GetStaticBox(); }

wxCheckBox* CCustCtrlPropDlg::AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label) {
    auto* box = new wxCheckBox(parent, id, label);
    sizer->Add(box, 0, wxALL, 2);
    return box;
}

// Pass first = true for the first button of each group: wxRB_GROUP starts a new group, and the
// buttons created after it with the same parent join it. Without the flag two neighbouring groups
// would exclude each other.
wxRadioButton* CCustCtrlPropDlg::AddRadio(wxWindow* parent, wxSizer* sizer, int id, const char* label, bool first) {
    auto* radio = new wxRadioButton(parent, id, label, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0);
    sizer->Add(radio, 0, wxALL, 2);
    return radio;
}

// Creates the edit for the model text at index field and records it in m_texts, which is what
// makes it take part in loading and saving. The model decides whether it is multi-line; height
// counts only then, with 40 in place of 0.
wxTextCtrl* CCustCtrlPropDlg::AddText(wxWindow* parent, wxSizer* sizer, size_t field, int id, const char* label,
                                      int height) {
    const bool multi = field < m_model.Texts.size() && m_model.Texts[field].multiLine;
    // The label is created directly before its edit. EnableWithLabel relies on that order to find
    // it.
    if (label && *label) sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, m_small);
    wxTextCtrl* edit = m_edits.Add(parent, id, multi, 160, multi ? (height > 0 ? height : 40) : -1);
    // A multi-line field takes up spare height when the dialog grows; a single line keeps its own.
    sizer->Add(edit, multi ? 1 : 0, wxEXPAND | wxALL, m_small);
    if (field < m_texts.size()) m_texts[field] = edit;
    return edit;
}

// For an edit that holds a setting, not a language text. It is not entered in m_texts, so the
// derived ExchangeSettings must move its value itself.
wxTextCtrl* CCustCtrlPropDlg::AddPlainEdit(wxWindow* parent, wxSizer* sizer, int id, const char* label) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, m_small);
    wxTextCtrl* edit = m_edits.Add(parent, id, false);
    sizer->Add(edit, 0, wxEXPAND | wxALL, m_small);
    return edit;
}

// Call it once, after the content is complete: it adds the language row and the buttons, then fits
// the window to what is there. Controls added later would not be counted in the size.
void CCustCtrlPropDlg::Finish(wxSizer* content, int widthDlu, int heightDlu) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(content, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m_gap);
    top->Add(new wxStaticLine(this, IDC_SEPARATOR), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m_gap);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(MakeLanguageRow(this, m_doc, &m_language), 1, wxALIGN_CENTER_VERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    bottom->Add(ok, 0, wxLEFT, m_gap);
    bottom->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, m_small);
    bottom->Add(new wxButton(this, IDC_HELP, "Help"), 0, wxLEFT, m_small);
    top->Add(bottom, 0, wxEXPAND | wxALL, m_gap);
    SetSizerAndFit(top);
    // The given dialog units are a lower bound for the opening size, taken for width and height
    // apart. If the content needs 400 x 300 pixels and the units give 380 x 350, the window opens
    // at 400 x 350 and can be shrunk to 400 x 300.
    const wxSize least = ConvertDialogToPixels(wxSize(widthDlu, heightDlu));
    const wxSize fit = GetSize();
    SetMinSize(fit);
    SetSize(std::max(fit.x, least.x), std::max(fit.y, least.y));
    // Bound on the button itself and not skipped, so the standard OK handling of wxDialog does not
    // run. The dialog closes only when the save succeeds; otherwise it stays open with the focus
    // on the refused field.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (SaveDialog(true)) EndModal(wxID_OK);
    });
}

// A missing box reads as unticked, the same as a cleared one. Asking for an id the dialog does not
// have would therefore store 0 without any notice.
bool CCustCtrlPropDlg::GetCheck(int id) const {
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
    return box && box->GetValue();
}

void CCustCtrlPropDlg::SetCheck(int id, int32_t value) {
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id))) box->SetValue(value != 0);
}

// Returns the position of the pressed button in ids, not its id: with 1680 pressed,
// kInputStyleRadios gives 2. With none pressed or found the result is 0, the first choice.
int32_t CCustCtrlPropDlg::GetRadioGroup(const std::vector<int>& ids) const {
    for (size_t i = 0; i < ids.size(); ++i)
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(ids[i])); r && r->GetValue())
            return static_cast<int32_t>(i);
    return 0;
}

void CCustCtrlPropDlg::SetRadioGroup(const std::vector<int>& ids, int32_t index) {
    // A stored value outside the group shows its first choice.
    if (index < 0 || static_cast<size_t>(index) >= ids.size()) index = 0;
    // Sets each button of the group, not just the chosen one. Setting a value in code raises no
    // radio event, so loading does not run the handlers bound to clicks.
    for (size_t i = 0; i < ids.size(); ++i)
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(ids[i]))) r->SetValue(static_cast<int32_t>(i) == index);
}

// Enables a field together with its caption. The caption is taken to be the child created just
// before the field under the same parent; if that sibling is not a static text, only the field
// changes.
void CCustCtrlPropDlg::EnableWithLabel(wxWindow* window, bool on) {
    if (!window) return;
    window->Enable(on);
    const wxWindowList& siblings = window->GetParent()->GetChildren();
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (*it == window && it != siblings.begin()) {
            auto prev = it;
            --prev;
            if (auto* label = dynamic_cast<wxStaticText*>(*prev)) label->Enable(on);
        }
}

// Copies the controls into the model and the texts on into the selected language. With prompt a
// refused setting may show a message and name the field to focus; without it the save is silent.
// The result is that of the settings alone.
bool CCustCtrlPropDlg::SaveDialog(bool prompt) {
    wxWindow* field = nullptr;
    const bool settings = ExchangeSettings(true, prompt ? &field : nullptr);
    // Texts are stored even when a setting was refused, so a bad number does not cost the user the
    // texts typed before a language switch.
    for (size_t i = 0; i < m_texts.size(); ++i)
        if (m_texts[i]) m_model.Texts[i].text = GetControlText(m_texts[i]);
    m_model.SaveTexts();
    // The focus moves last, once everything that could be stored has been stored.
    if (!settings && field) field->SetFocus();
    return settings;
}

// Settings are shown again on each language change, though they do not depend on the language. The
// save at drop-down time has already put the user's latest choices in the model, so they survive.
// If the model can load no texts, the edits keep what they show.
void CCustCtrlPropDlg::LoadDialog() {
    ExchangeSettings(false, nullptr);
    if (m_model.LoadTexts())
        for (size_t i = 0; i < m_texts.size(); ++i)
            if (m_texts[i]) SetControlText(m_texts[i], m_model.Texts[i].text);
}

// The order matters: some UpdateStates versions save the controls into the model first, so running
// one before the load would overwrite the model with empty controls.
void CCustCtrlPropDlg::OnInitDialog() {
    LoadDialog();
    UpdateStates();
}

// The second box is the caller's, with its own id, because not all controls offer Enabled: the
// static text dialog puts its heading switch there.
void CCustCtrlPropDlg::AddDefaults(wxSizer* content, int secondId, const char* secondLabel) {
    wxStaticBoxSizer* defaults = AddGroup("Defaults");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddCheck(GroupParent(defaults), row, 1364, "&Visible");
    AddCheck(GroupParent(defaults), row, secondId, secondLabel);
    defaults->Add(row, 0, wxALL, m_small);
    content->Add(defaults, 0, wxEXPAND | wxTOP, m_small);
}

// The ids are parameters because the dialogs number these boxes differently. In some, 1012 is
// Enabled; in the static text dialog it is the heading font and in the progress bar the XP style.
void CCustCtrlPropDlg::ExchangeVisibleEnabled(bool save, int visibleId, int enabledId) {
    if (save) {
        m_model.Visible = GetCheck(visibleId) ? 1 : 0;
        m_model.Enabled = GetCheck(enabledId) ? 1 : 0;
    } else {
        SetCheck(visibleId, m_model.Visible);
        SetCheck(enabledId, m_model.Enabled);
    }
}

// ---------------------------------------------------------------- buttons

CCustCtrlButtonPropDlg::CCustCtrlButtonPropDlg(wxWindow* parent, CButtonDialogModel& model, CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 152, model, doc) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    AddText(this, content, 0, 1891, "&Button text:");
    AddDefaults(content, 1363, "&Enabled");
    Finish(content, 218, 124);
}

bool CCustCtrlButtonPropDlg::ExchangeSettings(bool save, wxWindow**) {
    ExchangeVisibleEnabled(save);
    return true;
}

// ---------------------------------------------------------------- static text

CCustCtrlStaticTextPropDlg::CCustCtrlStaticTextPropDlg(wxWindow* parent, CStaticTextDialogModel& model,
                                                       CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 154, model, doc) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    AddText(this, content, 0, 1891, "&Text:");
    AddDefaults(content, 1012, "&Use body heading font");
    Finish(content, 219, 123);
}

// Exchanges Visible by itself and leaves Enabled untouched. The dialog has no Enabled box, and the
// shared helper would read a missing box as unticked and store 0.
bool CCustCtrlStaticTextPropDlg::ExchangeSettings(bool save, wxWindow**) {
    if (save) {
        m_model.Visible = GetCheck(1364) ? 1 : 0;
        m_control.IsHeading = GetCheck(1012) ? 1 : 0;
    } else {
        SetCheck(1364, m_model.Visible);
        SetCheck(1012, m_control.IsHeading);
    }
    return true;
}

// ---------------------------------------------------------------- scrolling text

CCustCtrlScrollingTextPropDlg::CCustCtrlScrollingTextPropDlg(wxWindow* parent, CScrollingTextDialogModel& model,
                                                             CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 158, model, doc) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* type = AddGroup("Text Type");
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    AddRadio(GroupParent(type), typeRow, 1540, "&Plain text", true);
    AddRadio(GroupParent(type), typeRow, 1541, "&HTML", false);
    type->Add(typeRow, 0, wxALL, m_small);
    content->Add(type, 0, wxEXPAND);

    // These two buttons form one group although the path row lies between them: both are children
    // of the dialog, and no other group starts in between.
    AddRadio(this, content, 1543, "Load from &file", true);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    // Made without AddText because the path shares a row with the browse button and has no
    // caption. It must then be entered in m_texts by hand, as text 1, to be loaded and saved like
    // the body, text 0.
    wxTextCtrl* path = m_edits.Add(this, IDC_FILE, false);
    if (m_texts.size() > 1) m_texts[1] = path;
    fileRow->Add(path, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, m_small);
    auto* browse = new CImageButton(this, IDC_BROWSE, "Bro&wse", kKitButtonStyle);
    browse->SetIcon(kBrowseIcon);
    browse->SetTooltipText("Browse for file");
    browse->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    fileRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    content->Add(fileRow, 0, wxEXPAND | wxLEFT | wxBOTTOM, m_gap);
    AddRadio(this, content, 1544, "&Specify now", false);

    wxStaticBoxSizer* text = AddGroup("Screen Text");
    AddText(GroupParent(text), text, 0, IDC_BODY, "", 70);
    auto* importRow = new wxBoxSizer(wxHORIZONTAL);
    importRow->AddStretchSpacer();
    auto* import = new CImageButton(GroupParent(text), IDC_IMPORT, "&Import", kKitButtonStyle);
    import->SetIcon(kImportIcon);
    import->SetTooltipText("Import text from file");
    import->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    importRow->Add(import, 0);
    text->Add(importRow, 0, wxEXPAND | wxALL, m_small);
    content->Add(text, 1, wxEXPAND | wxTOP, m_small);

    AddDefaults(content, 1363, "&Enabled");
    Finish(content, 214, 251);

    // Only the choice between file and typed text changes which fields are usable, so the plain
    // text and HTML buttons need no handler.
    for (int id : kSpecifyRadios) Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateStates(); }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); });
}

bool CCustCtrlScrollingTextPropDlg::ExchangeSettings(bool save, wxWindow**) {
    ExchangeVisibleEnabled(save);
    if (save) {
        m_control.IsHTML = GetRadioGroup(kTextTypeRadios);
        m_control.SpecifyType = GetRadioGroup(kSpecifyRadios);
    } else {
        SetRadioGroup(kTextTypeRadios, m_control.IsHTML);
        SetRadioGroup(kSpecifyRadios, m_control.SpecifyType);
    }
    return true;
}

// Saves first, because FileFieldsEnabled answers from the model and would otherwise reflect the
// choice before the click. The path and its button are then enabled exactly when the body and its
// import button are not.
void CCustCtrlScrollingTextPropDlg::UpdateStates() {
    SaveDialog();
    const bool file = m_control.FileFieldsEnabled();
    if (wxWindow* w = FindWindow(IDC_FILE)) w->Enable(file);
    if (wxWindow* w = FindWindow(IDC_BROWSE)) w->Enable(file);
    if (wxWindow* w = FindWindow(IDC_BODY)) w->Enable(!file);
    if (wxWindow* w = FindWindow(IDC_IMPORT)) w->Enable(!file);
}

// The save brings the model up to date with the text type on screen before it is asked for the
// file filter. False means the user cancelled, and file is then unchanged.
bool CCustCtrlScrollingTextPropDlg::PickTextFile(std::string& file) {
    SaveDialog();
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.filter = m_control.FileFilter();
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled) return false;
    file = answer.path;
    return true;
}

void CCustCtrlScrollingTextPropDlg::OnBrowse() {
    auto* path = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FILE));
    if (!path) return;
    std::string file;
    if (!PickTextFile(file)) return;
    // The path goes into the edit first and is then saved from there, since SaveDialog takes texts
    // from the controls and would overwrite a path set only in the model.
    SetControlText(path, file);
    SaveDialog();
}

void CCustCtrlScrollingTextPropDlg::OnImport() {
    auto* body = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_BODY));
    if (!body) return;
    std::string file;
    if (!PickTextFile(file)) return;
    // A non-empty answer is the error to show, and the body edit then keeps its text. On success
    // the model holds the imported text, which must be copied to the edit, or the next save would
    // replace it with the old one.
    const std::string problem = m_control.ImportFile(file);
    if (!problem.empty()) {
        pf::ShowPrompt(problem, "Error", pf::PromptButtons::Ok, pf::PromptIcon::Error);
        return;
    }
    SetControlText(body, m_control.Body().text);
}

// ---------------------------------------------------------------- combo box

CCustCtrlComboBoxPropDlg::CCustCtrlComboBoxPropDlg(wxWindow* parent, CComboBoxDialogModel& model, CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 156, model, doc) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    AddText(this, content, 0, 1677, "&Default text:");
    AddText(this, content, 1, 1795, "&Items:", 60);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* style = new wxBoxSizer(wxHORIZONTAL);
    style->Add(new wxStaticText(this, wxID_ANY, "Style:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, m_small);
    AddRadio(this, style, 1803, "Dr&op-down list", true);
    AddRadio(this, style, 1804, "Drop-down &edit", false);
    left->Add(style, 0, wxALL, m_small);
    m_variable = AddPlainEdit(this, left, 1685, "Sto&re selection in variable:");
    auto* states = new wxBoxSizer(wxHORIZONTAL);
    AddCheck(this, states, 1012, "E&nabled");
    AddCheck(this, states, 1013, "&Visible");
    left->Add(states, 0, wxALL, m_small);
    lower->Add(left, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    AddCheck(this, right, 1200, "&Sorted");
    right->Add(new wxStaticText(this, wxID_ANY, "Lines &to show in drop down:"), 0, wxALL, m_small);
    auto* lines = new wxBoxSizer(wxHORIZONTAL);
    m_lines = new wxTextCtrl(this, IDC_LINES);
    m_lines->SetMinSize(ConvertDialogToPixels(wxSize(30, -1)));
    auto* spin = new wxSpinButton(this, IDC_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(1, 100);
    // The arrows write their position into the edit, and the edit is what gets saved. ChangeValue
    // sets it without raising a text event.
    spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_lines->ChangeValue(wxString::Format("%d", e.GetPosition())); });
    lines->Add(m_lines, 0, wxALIGN_CENTER_VERTICAL);
    lines->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    right->Add(lines, 0, wxALL, m_small);
    lower->Add(right, 0, wxALIGN_BOTTOM | wxLEFT, m_gap);
    content->Add(lower, 0, wxEXPAND | wxTOP, m_small);
    Finish(content, 274, 230);
}

bool CCustCtrlComboBoxPropDlg::ExchangeSettings(bool save, wxWindow** field) {
    ExchangeVisibleEnabled(save, 1013, 1012);
    if (save) {
        m_control.Sorted = GetCheck(1200) ? 1 : 0;
        m_control.ComboType = GetRadioGroup(kComboTypeRadios);
        m_control.Variable = GetControlText(m_variable);
        // The check works on a local copy, so the model keeps its last good number when the text
        // is refused. The sorted flag, the type and the variable are already stored by then.
        int32_t lines = m_control.Lines;
        const std::string problem = CheckIntegerField(GetControlText(m_lines), 1, 0, &lines);
        if (!problem.empty()) {
            // Only OK asks; the saves of a language switch keep the old number.
            if (field) {
                ShowFieldPrompt(problem);
                *field = m_lines;
            }
            return false;
        }
        m_control.Lines = lines;
    } else {
        SetCheck(1200, m_control.Sorted);
        SetRadioGroup(kComboTypeRadios, m_control.ComboType);
        SetControlText(m_variable, m_control.Variable);
        SetControlText(m_lines, std::to_string(m_control.Lines));
        // The arrows are held to their range of 1 to 100 while the edit shows the stored number:
        // for 250 the edit shows 250 and the arrows stand at 100.
        if (auto* spin = dynamic_cast<wxSpinButton*>(FindWindow(IDC_SPIN)))
            spin->SetValue(std::clamp<int32_t>(m_control.Lines, spin->GetMin(), spin->GetMax()));
    }
    return true;
}

// ---------------------------------------------------------------- edit field

CCustCtrlEditFieldPropDlg::CCustCtrlEditFieldPropDlg(wxWindow* parent, CEditFieldDialogModel& model, CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 157, model, doc) {
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* settings = AddGroup("Settings");
    // The index ties each edit to a model text: 0 is the default text here, 1 the mask and 2 the
    // placeholder further down.
    AddText(GroupParent(settings), settings, 0, 1677, "&Default text:");
    m_variable = AddPlainEdit(GroupParent(settings), settings, 1685, "&Store in session variable:");
    left->Add(settings, 0, wxEXPAND | wxBOTTOM, m_small);
    wxStaticBoxSizer* states = AddGroup("States");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddCheck(GroupParent(states), row, 1012, "&Enabled");
    AddCheck(GroupParent(states), row, 1013, "&Visible");
    AddCheck(GroupParent(states), row, 1200, "M&ultiline");
    states->Add(row, 0, wxALL, m_small);
    left->Add(states, 0, wxEXPAND);
    content->Add(left, 1, wxEXPAND | wxRIGHT, m_gap);

    auto* right = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* input = AddGroup("Input Style");
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    AddRadio(GroupParent(input), radios, 1572, "St&andard", true);
    AddRadio(GroupParent(input), radios, 1679, "&Password", false);
    AddRadio(GroupParent(input), radios, 1680, "&Input mask", false);
    input->Add(radios, 0, wxALL, m_small);
    AddText(GroupParent(input), input, 1, 1682, "&Mask:");
    AddText(GroupParent(input), input, 2, 1683, "Place&holder:");
    right->Add(input, 0, wxEXPAND | wxBOTTOM, m_small);
    wxStaticBoxSizer* align = AddGroup("Alignment");
    auto* arow = new wxBoxSizer(wxHORIZONTAL);
    AddRadio(GroupParent(align), arow, 1198, "Le&ft", true);
    AddRadio(GroupParent(align), arow, 1007, "&Center", false);
    AddRadio(GroupParent(align), arow, 1026, "&Right", false);
    align->Add(arow, 0, wxALL, m_small);
    right->Add(align, 0, wxEXPAND);
    content->Add(right, 0, wxEXPAND);
    Finish(content, 360, 160);

    // Only the input style decides whether the mask fields are usable, so the alignment buttons
    // have no handler.
    for (int id : kInputStyleRadios) Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateStates(); }, id);
}

bool CCustCtrlEditFieldPropDlg::ExchangeSettings(bool save, wxWindow**) {
    ExchangeVisibleEnabled(save, 1013, 1012);
    if (save) {
        m_control.MultiLine = GetCheck(1200);
        m_control.Mode = GetRadioGroup(kInputStyleRadios);
        m_control.TextAlign = GetRadioGroup(kAlignmentRadios);
        m_control.Variable = GetControlText(m_variable);
    } else {
        SetCheck(1200, m_control.MultiLine ? 1 : 0);
        SetRadioGroup(kInputStyleRadios, m_control.Mode);
        SetRadioGroup(kAlignmentRadios, m_control.TextAlign);
        SetControlText(m_variable, m_control.Variable);
    }
    return true;
}

// The clicked style must be in the model before MaskFieldsEnabled is asked. The mask and the
// placeholder are greyed together with their captions, and their texts are kept.
void CCustCtrlEditFieldPropDlg::UpdateStates() {
    SaveDialog();
    const bool mask = m_control.MaskFieldsEnabled();
    EnableWithLabel(FindWindow(1682), mask);
    EnableWithLabel(FindWindow(1683), mask);
}

// ---------------------------------------------------------------- progress bar

CCustCtrlProgressBarPropDlg::CCustCtrlProgressBarPropDlg(wxWindow* parent, CProgressBarDialogModel& model,
                                                         CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 159, model, doc) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    AddText(this, content, 0, 1891, "&Text:");
    auto* style = new wxBoxSizer(wxHORIZONTAL);
    AddRadio(this, style, 1754, "Segmented", true);
    AddRadio(this, style, 1755, "Smooth", false);
    style->AddSpacer(m_gap);
    AddCheck(this, style, 1012, "XP style");
    content->Add(style, 0, wxALL, m_small);
    AddDefaults(content, 1363, "&Enabled");
    Finish(content, 218, 147);
}

bool CCustCtrlProgressBarPropDlg::ExchangeSettings(bool save, wxWindow**) {
    ExchangeVisibleEnabled(save);
    if (save) {
        m_control.Style = GetRadioGroup(kBarStyleRadios);
        m_control.XPStyleBars = GetCheck(1012) ? 1 : 0;
    } else {
        SetRadioGroup(kBarStyleRadios, m_control.Style);
        SetCheck(1012, m_control.XPStyleBars);
    }
    return true;
}

// ---------------------------------------------------------------- check box

CCustCtrlCheckBoxPropDlg::CCustCtrlCheckBoxPropDlg(wxWindow* parent, CCheckBoxDialogModel& model, CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 160, model, doc) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* text = AddGroup("Text");
    AddText(GroupParent(text), text, 0, 1873, "La&bel:");
    content->Add(text, 0, wxEXPAND);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* states = AddGroup("States");
    AddCheck(GroupParent(states), states, 1012, "E&nabled");
    AddCheck(GroupParent(states), states, 1013, "&Visible");
    middle->Add(states, 1, wxEXPAND | wxRIGHT, m_small);
    wxStaticBoxSizer* def = AddGroup("Default Value");
    // Unchecked comes first, so it is position 0 of kCheckedRadios and the saved index can serve
    // directly as the Checked value.
    AddRadio(GroupParent(def), def, 1876, "&Unchecked", true);
    AddRadio(GroupParent(def), def, 1877, "&Checked", false);
    middle->Add(def, 1, wxEXPAND);
    content->Add(middle, 0, wxEXPAND | wxTOP, m_small);
    wxStaticBoxSizer* var = AddGroup("Result Variable");
    m_variable = AddPlainEdit(GroupParent(var), var, 1685, "&Store state in Lua variable:");
    content->Add(var, 0, wxEXPAND | wxTOP, m_small);
    Finish(content, 274, 203);
}

bool CCustCtrlCheckBoxPropDlg::ExchangeSettings(bool save, wxWindow**) {
    ExchangeVisibleEnabled(save, 1013, 1012);
    if (save) {
        m_control.Checked = GetRadioGroup(kCheckedRadios);
        m_control.Variable = GetControlText(m_variable);
    } else {
        SetRadioGroup(kCheckedRadios, m_control.Checked);
        SetControlText(m_variable, m_control.Variable);
    }
    return true;
}

// ---------------------------------------------------------------- list box

CCustCtrlListBoxPropDlg::CCustCtrlListBoxPropDlg(wxWindow* parent, CListBoxDialogModel& model, CDesignDoc* doc)
    : CTypedCtrlPropDlg(parent, 153, model, doc) {
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* list = AddGroup("List Box");
    AddText(GroupParent(list), list, 0, 1795, "&Items:", 80);
    content->Add(list, 1, wxEXPAND | wxRIGHT, m_gap);
    wxStaticBoxSizer* options = AddGroup("Options");
    // All the options share one static box as parent, so the two style buttons form a group of
    // their own there, started by the first.
    wxWindow* p = GroupParent(options);
    AddCheck(p, options, 1012, "E&nabled");
    AddCheck(p, options, 1013, "&Visible");
    AddCheck(p, options, 1200, "&Sorted");
    AddCheck(p, options, 1020, "&Multi select");
    options->Add(new wxStaticText(p, wxID_ANY, "Style:"), 0, wxLEFT | wxTOP, m_small);
    AddRadio(p, options, 1886, "List Bo&x", true);
    AddRadio(p, options, 1887, "&Checklist Box", false);
    content->Add(options, 0, wxEXPAND);
    Finish(content, 326, 156);
}

bool CCustCtrlListBoxPropDlg::ExchangeSettings(bool save, wxWindow**) {
    ExchangeVisibleEnabled(save, 1013, 1012);
    if (save) {
        m_control.Sorted = GetCheck(1200) ? 1 : 0;
        m_control.MultiSelect = GetCheck(1020) ? 1 : 0;
        m_control.ListType = GetRadioGroup(kListTypeRadios);
    } else {
        SetCheck(1200, m_control.Sorted);
        SetCheck(1020, m_control.MultiSelect);
        SetRadioGroup(kListTypeRadios, m_control.ListType);
    }
    return true;
}

// ---------------------------------------------------------------- running

namespace {

// The first of the dialogs whose model kind the model is; nullptr for none.
template <class... Dialogs>
CCustCtrlPropDlg* DialogOfKind(wxWindow* parent, CControlDialogModel& model, CDesignDoc* doc) {
    // Tries the dialog classes from left to right. Once dlg is set the later ones are skipped, so
    // should one model type derive from another, the class for the derived type has to be listed
    // first.
    CCustCtrlPropDlg* dlg = nullptr;
    auto make = [&]<class Dialog>() {
        if (auto* typed = dynamic_cast<typename Dialog::ModelType*>(&model); typed && !dlg)
            dlg = new Dialog(parent, *typed, doc);
    };
    (make.template operator()<Dialogs>(), ...);
    return dlg;
}

} // namespace

// The caller owns the dialog and must delete it before the model goes. A new kind of control needs
// its dialog class in this list, and the class must name its model as ModelType; a model that
// matches none gives nullptr.
CCustCtrlPropDlg* CreateControlDialog(wxWindow* parent, CControlDialogModel& model, CDesignDoc* doc) {
    return DialogOfKind<CCustCtrlButtonPropDlg, CCustCtrlStaticTextPropDlg, CCustCtrlScrollingTextPropDlg,
                        CCustCtrlComboBoxPropDlg, CCustCtrlEditFieldPropDlg, CCustCtrlProgressBarPropDlg,
                        CCustCtrlCheckBoxPropDlg, CCustCtrlListBoxPropDlg>(parent, model, doc);
}

// True only for OK. After Cancel the message texts are as before, but the model may hold settings
// stored by saves made while the dialog was open, so the caller should use its settings only on
// true.
bool RunControlDialog(wxWindow* parent, CControlDialogModel& model, CDesignDoc* doc) {
    // Language switches and the radio clicks store texts while the dialog
    // is open; Cancel puts every language's messages back.
    MessageSnapshot snapshot(model.GetScreen());
    CCustCtrlPropDlg* dlg = CreateControlDialog(parent, model, doc);
    if (!dlg) return false;
    const bool ok = dlg->ShowModal() == wxID_OK;
    // Deleted before the messages are put back, so no control or language hook of the dialog is
    // left when the message objects are replaced.
    delete dlg;
    if (!ok) snapshot.Restore();
    return ok;
}
