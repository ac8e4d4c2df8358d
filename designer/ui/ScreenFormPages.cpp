/*
 * Builds and runs one property page whose layout is picked by its form kind. A control's window id
 * is also the number of its field in the model, so loading, saving and enabling walk the model's
 * lists and look up each control with FindWindow; a field without a control on the page is
 * skipped. Data goes from the screen through m_model into the controls and back the same way. The
 * bound switches, Browse and Import save the page before they act, because the enabling rules and
 * the file filters read the model and not the controls.
 */
#include "designer/ui/ScreenFormPages.h"

#include "controls/PathUtils.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "platform/Services.h"
#include "settings/ui/LanguageComboBox.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>

namespace pf = qv::platform;
namespace af = attributes_fields;

namespace {

// A label's id: its field's plus this.
constexpr int kLabelOffset = 10000;

// The radio groups by their first button: how many buttons.
const std::map<int, int>& RadioGroups() {
    // The key is the field that holds the choice, and the stored value is the pressed button's
    // distance from it: in group 1543, button 1543 stands for 0 and 1544 for 1. The buttons of a
    // group therefore need consecutive ids, and the count must match the buttons a layout creates,
    // or loading and saving miss the last ones. The table covers all page kinds, so a page has
    // only some of these groups.
    static const std::map<int, int> groups{{1540, 2}, {1543, 2}, {1728, 2}, {1886, 2},
                                           {af::kBanner, 3}, {1754, 2}, {1756, 2}};
    return groups;
}

// The layouts use the box from GetStaticBox() as the parent of what goes inside, so those controls
// are not direct children of the page. FindWindow searches the whole subtree and command events
// travel up through the box, so the page still reaches them by id.
wxStaticBoxSizer* Box(wxWindow* page, const char* title, int orient = wxVERTICAL) {
    return new wxStaticBoxSizer(orient, page, title);
}

} // namespace

CScreenFormPage::CScreenFormPage(wxWindow* parent, ScreenFormKind kind, CKLNScreenBase* screen, CDesignDoc* doc)
    : CScreenPageBase(parent, wxID_ANY, screen, doc, std::string()), m_model(kind, screen) {
    const bool attributes = kind == ScreenFormKind::AttributesNav || kind == ScreenFormKind::AttributesProgress;
    SetName(attributes ? "Attributes" : "Settings");
    SetHelpTopic(m_model.GetHelpTopic());
    Build();
    // The load must come before UpdateEnabling, which starts by saving the page: with the edits
    // still empty it would write blank texts over the screen's. LoadPage is virtual, but a call
    // from a constructor runs this class's version, so an override in a derived page would not
    // take part here.
    LoadPage();
    UpdateEnabling();
}

// The field number becomes the window id by which LoadPage and SavePage find the edit again. A
// width or height left at -1 leaves that size to the default.
wxTextCtrl* CScreenFormPage::Text(wxWindow* parent, int field, bool multiLine, int width, int height) {
    return m_edits.Add(parent, field, multiLine, width, height);
}

// Binds on the page rather than on the control, as the click arrives here from the child. Check
// boxes that are not bound this way are still stored, but only by the next save.
void CScreenFormPage::BindSwitch(int id, bool radio) {
    if (radio)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
            // A click means that the group now shows a choice. For id 1544 the test 1544 >= 1543
            // and 1544 < 1545 holds, so 1543 goes into the set.
            for (const auto& [first, count] : RadioGroups())
                if (e.GetId() >= first && e.GetId() < first + count) m_radioSet.insert(first);
            // This must follow the insert: it saves the page, and SavePage passes over groups that
            // are not in m_radioSet, so the first click in such a group would otherwise be lost.
            UpdateEnabling();
        }, id);
    else
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEnabling(); }, id);
}

void CScreenFormPage::Build() {
    switch (m_model.Spec().Kind) {
    case ScreenFormKind::License: BuildLicense(); break;
    case ScreenFormKind::ListBox: BuildListBox(); break;
    case ScreenFormKind::AttributesNav: BuildAttributes(false); break;
    case ScreenFormKind::AttributesProgress: BuildAttributes(true); break;
    case ScreenFormKind::StaticText: BuildStaticText(); break;
    case ScreenFormKind::ScrollingText: BuildScrollingText(); break;
    case ScreenFormKind::ScrollingTextProgress: BuildScrollingTextProgress(); break;
    case ScreenFormKind::ProgressBars: BuildProgressBars(); break;
    }
    // Runs after the layout, since only then can FindWindow tell which groups this page has. Radio
    // buttons are all bound here; a layout binds its own check boxes.
    for (const auto& [first, count] : RadioGroups())
        for (int i = 0; i < count; ++i)
            if (FindWindow(first + i)) BindSwitch(first + i, true);
}

// ---- Layouts -----------------------------------------------------------------------

namespace {

// The text source: "Load from file" with its path and Browse, "Specify now"
// with the text and Import, and the two formats.
void AddSourceControls(CScreenFormPage* page, wxSizer* top, wxTextCtrl* path, wxTextCtrl* body, int gap) {
    // The caller has already made both edits inside the static box, so the buttons take the same
    // parent and end up as their siblings.
    wxWindow* parent = path->GetParent();
    const int small = gap / 2;
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(path, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    auto* browse = new CImageButton(parent, CScreenFormPage::IDC_BROWSE, "Browse", kKitButtonStyle);
    browse->SetIcon(659);
    browse->SetTooltipText("Browse for file");
    browse->SetMinSize(page->ConvertDialogToPixels(wxSize(50, 14)));
    fileRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(new wxRadioButton(parent, 1543, "Load from &file", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
             wxALL, small);
    top->Add(fileRow, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(new wxRadioButton(parent, 1544, "&Specify now"), 0, wxALL, small);
    top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // A second wxRB_GROUP starts a new group. Without it the four buttons would exclude each
    // other, and picking a format would clear the choice between file and text.
    bottom->Add(new wxRadioButton(parent, 1540, "&Plain text", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
                wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    bottom->Add(new wxRadioButton(parent, 1541, "&HTML"), 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    auto* import = new CImageButton(parent, CScreenFormPage::IDC_IMPORT, "Import", kKitButtonStyle);
    import->SetIcon(298);
    import->SetTooltipText("Import text from file");
    import->SetMinSize(page->ConvertDialogToPixels(wxSize(50, 14)));
    bottom->Add(import, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(bottom, 0, wxEXPAND | wxALL, small);
    // The handlers are bound to the page they capture, so the pointer cannot outlive its binding.
    // Both ids must be distinct from the other control ids on the pages that use this block.
    page->Bind(wxEVT_BUTTON, [page](wxCommandEvent&) { page->OnBrowse(); }, CScreenFormPage::IDC_BROWSE);
    page->Bind(wxEVT_BUTTON, [page](wxCommandEvent&) { page->OnImport(); }, CScreenFormPage::IDC_IMPORT);
}

} // namespace

void CScreenFormPage::BuildLicense() {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = Box(this, "Screen Text");
    wxWindow* tb = text->GetStaticBox();
    // The edits are created as arguments, with the static box as parent, before the function adds
    // the radio buttons and the two image buttons around them.
    AddSourceControls(this, text, Text(tb, 1545, false, 200), Text(tb, 1084, true, 300, 80), gap);
    top->Add(text, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    auto* options = Box(this, "Options");
    wxWindow* ob = options->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, small, small);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(ob, wxID_ANY, "&Agree text:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(Text(ob, 1730, false), 1, wxEXPAND);
    grid->Add(new wxStaticText(ob, wxID_ANY, "&Disagree text:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(Text(ob, 1005, false), 1, wxEXPAND);
    grid->Add(new wxStaticText(ob, wxID_ANY, "Default:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // Agree is 1728 and so stored as 0, Disagree is 1729 and stored as 1, both under field 1728.
    radios->Add(new wxRadioButton(ob, 1728, "A&gree", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0, wxRIGHT, gap);
    radios->Add(new wxRadioButton(ob, 1729, "Disag&ree"));
    grid->Add(radios);
    options->Add(grid, 0, wxEXPAND | wxALL, small);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

void CScreenFormPage::BuildListBox() {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* instructions = Box(this, "Instructions");
    wxWindow* ib = instructions->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, small, small);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(ib, wxID_ANY, "&Top:"));
    grid->Add(Text(ib, 1672, true, 250, 24), 1, wxEXPAND);
    grid->Add(new wxStaticText(ib, wxID_ANY, "&Bottom:"));
    grid->Add(Text(ib, 1674, true, 250, 24), 1, wxEXPAND);
    instructions->Add(grid, 1, wxEXPAND | wxALL, small);
    top->Add(instructions, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* list = Box(this, "List Box");
    wxWindow* lb = list->GetStaticBox();
    list->Add(new wxStaticText(lb, wxID_ANY, "&Items:"), 0, wxALL, small);
    // The items are one multi-line text like the other edits, so they load and save through the
    // model's list of texts and need no code of their own.
    auto* items = m_edits.Add(lb, 1795, true, 200, 80);
    items->SetWindowStyleFlag(items->GetWindowStyleFlag() | wxHSCROLL);
    list->Add(items, 1, wxEXPAND | wxALL, small);
    middle->Add(list, 1, wxEXPAND);
    auto* options = Box(this, "Options");
    wxWindow* ob = options->GetStaticBox();
    // Only the first entry spells out std::pair; the braces after it take their type from that
    // one. Ids need to be unique only within one page: 1012 is Enabled here and an XP style box on
    // the progress bar page, and no page has both.
    for (auto [id, label] : {std::pair{1012, "E&nabled"}, {1013, "&Visible"}, {1200, "&Sorted"}, {1020, "&Multi select"}})
        options->Add(new wxCheckBox(ob, id, label), 0, wxALL, small);
    options->Add(new wxStaticText(ob, wxID_ANY, "Style:"), 0, wxALL, small);
    options->Add(new wxRadioButton(ob, 1886, "List Bo&x", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0, wxALL, small);
    options->Add(new wxRadioButton(ob, 1887, "&Checklist Box"), 0, wxALL, small);
    middle->Add(options, 0, wxEXPAND | wxLEFT, gap);
    top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

void CScreenFormPage::BuildAttributes(bool progress) {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* screen = Box(this, "Screen");
    wxWindow* sb = screen->GetStaticBox();
    screen->Add(new wxStaticText(sb, wxID_ANY, "Screen I&D:"), 0, wxLEFT | wxTOP, small);
    wxTextCtrl* id = Text(sb, af::kScreenId, false, 180);
    // The limit comes from the model and stops longer typing in the control. The id is kept in
    // m_model.ScreenId and not among the model's texts, which is why loading, saving and
    // validating each handle this edit separately.
    id->SetMaxLength(CScreenFormModel::kMaxScreenIdLength);
    screen->Add(id, 0, wxEXPAND | wxALL, small);
    screen->Add(new wxStaticText(sb, wxID_ANY, "&Window title:"), 0, wxLEFT | wxTOP, small);
    screen->Add(Text(sb, af::kTitle, false), 0, wxEXPAND | wxALL, small);
    left->Add(screen, 0, wxEXPAND | wxBOTTOM, small);
    auto* banner = Box(this, "Banner");
    wxWindow* bb = banner->GetStaticBox();
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // The one group of three: Top is stored as 0, Side as 1 and None as 2, all under kBanner.
    radios->Add(new wxRadioButton(bb, af::kBanner, "&Top", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0, wxRIGHT, gap);
    radios->Add(new wxRadioButton(bb, af::kBanner + 1, "&Side"), 0, wxRIGHT, gap);
    radios->Add(new wxRadioButton(bb, af::kBanner + 2, "N&one"));
    banner->Add(radios, 0, wxALL, small);
    // The offset gives the label an id derived from its edit, so UpdateEnabling can grey both with
    // a single rule. Labels made with wxID_ANY are not reached that way.
    banner->Add(new wxStaticText(bb, af::kHeading + kLabelOffset, "&Heading text:"), 0, wxLEFT | wxTOP, small);
    banner->Add(Text(bb, af::kHeading, false), 0, wxEXPAND | wxALL, small);
    banner->Add(new wxStaticText(bb, af::kSubheading + kLabelOffset, "Su&bheading text:"), 0, wxLEFT | wxTOP, small);
    banner->Add(Text(bb, af::kSubheading, false), 0, wxEXPAND | wxALL, small);
    left->Add(banner, 0, wxEXPAND);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, gap);
    auto* buttons = Box(this, "Buttons");
    wxWindow* xb = buttons->GetStaticBox();
    const char* labels[4] = {"Ne&xt:", "B&ack:", "&Cancel:", "H&elp:"};
    for (int b = 0; b < 4; ++b) {
        // The progress screens keep only index 2, Cancel. The loop skips the others instead of
        // renumbering, so Cancel uses kButtonText + 2, kButtonEnabled + 2 and kButtonVisible + 2
        // on both kinds of page.
        if (progress && b != 2) continue;
        buttons->Add(new wxStaticText(xb, wxID_ANY, labels[b]), 0, wxLEFT | wxTOP, small);
        buttons->Add(Text(xb, af::kButtonText + b, false, 100), 0, wxEXPAND | wxLEFT | wxRIGHT, small);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxCheckBox(xb, af::kButtonEnabled + b, "Enabled"), 0, wxRIGHT, small);
        row->Add(new wxCheckBox(xb, af::kButtonVisible + b, "Visible"));
        buttons->Add(row, 0, wxALL, small);
    }
    columns->Add(buttons, 0, wxEXPAND);
    top->Add(columns, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

void CScreenFormPage::BuildStaticText() {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = Box(this, "Screen Text");
    wxWindow* tb = text->GetStaticBox();
    text->Add(new wxStaticText(tb, wxID_ANY, "&Text:"), 0, wxALL, small);
    text->Add(Text(tb, 2201, true, 300, 100), 1, wxEXPAND | wxLEFT | wxRIGHT, small);
    auto* show = new wxCheckBox(tb, 2200, "&Show heading:");
    // A click saves the page and applies the enabling rules again at once, where an unbound check
    // box would wait for the next save.
    BindSwitch(2200, false);
    text->Add(show, 0, wxALL, small);
    text->Add(Text(tb, 2202, false), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, small);
    top->Add(text, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

void CScreenFormPage::BuildScrollingText() {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = Box(this, "Screen Text");
    wxWindow* tb = text->GetStaticBox();
    // These are the same ids as on the licence page, so OnBrowse and OnImport serve both pages;
    // they find the path in 1545 and the text in 1084.
    AddSourceControls(this, text, Text(tb, 1545, false, 200), Text(tb, 1084, true, 300, 100), gap);
    top->Add(text, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

void CScreenFormPage::BuildScrollingTextProgress() {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* instructions = Box(this, "Instructions");
    wxWindow* ib = instructions->GetStaticBox();
    instructions->Add(new wxStaticText(ib, wxID_ANY, "&Top:"), 0, wxALL, small);
    // Fields 1672 and 1674 are also the instructions of the list box page. Here the top text takes
    // the extra height and the bottom one keeps its own.
    instructions->Add(Text(ib, 1672, true, 300, 60), 1, wxEXPAND | wxLEFT | wxRIGHT, small);
    instructions->Add(new wxStaticText(ib, wxID_ANY, "&Bottom:"), 0, wxALL, small);
    instructions->Add(Text(ib, 1674, true, 300, 40), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, small);
    top->Add(instructions, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

void CScreenFormPage::BuildProgressBars() {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* instructions = Box(this, "Instructions");
    wxWindow* ib = instructions->GetStaticBox();
    instructions->Add(new wxStaticText(ib, wxID_ANY, "&Text:"), 0, wxALL, small);
    instructions->Add(Text(ib, 1000, true, 200, 30), 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, small);
    top->Add(instructions, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    // One row of ids and captions per bar lets a single loop build both groups. The initialisers
    // are positional, so a new member must go in the same place in both rows. The labels have ids
    // of their own instead of field plus kLabelOffset, so UpdateEnabling reaches them only through
    // a rule that names the label's id.
    struct Bar {
        const char* title;
        int prompt, status, bar, first, xp;  // switches, the style group, XP
        int promptField, promptLabel, statusField, statusLabel, progressField, progressLabel;
        const char *promptText, *statusText, *barText, *promptLabelText, *statusLabelText, *progressLabelText;
    };
    const Bar bars[2] = {
        {"Progress Bar One", 1743, 1744, 1732, 1754, 1012, 1742, 1734, 1741, 1733, 1008, 1735,
         "Show progress &prompt one", "&Show status text one", "Show progress &bar one", "P&rompt:", "Status te&xt:",
         "Pro&gress text:"},
        {"Progress Bar Two", 1745, 1746, 1737, 1756, 1013, 1010, 1739, 1009, 1738, 1011, 1740,
         "S&how progress prompt two", "Show status text t&wo", "Show progress b&ar two", "Pro&mpt:", "Stat&us text:",
         "Pr&ogress text:"},
    };
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const Bar& b : bars) {
        auto* group = Box(this, b.title);
        wxWindow* gb = group->GetStaticBox();
        // The switches and the styles span both columns, so the labels'
        // column is only as wide as the labels.
        auto* grid = new wxGridBagSizer(small, small);
        // The next free grid row, shared by the two lambdas below. The calls fill row 0 with the
        // prompt switch, 1 with its text, 2 with the bar switch, 3 with the progress text, 4 with
        // the styles, 5 with the status switch and 6 with its text.
        int line = 0;
        auto addSwitch = [&](wxWindow* w) { grid->Add(w, wxGBPosition(line++, 0), wxGBSpan(1, 2)); };
        auto addField = [&](int label, const char* text, int field) {
            grid->Add(new wxStaticText(gb, label, text), wxGBPosition(line, 0), wxDefaultSpan,
                      wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
            // Only the edit moves the row on, after the label has taken column 0 of the same row.
            // Advancing in the label's call as well would put the edit one row too low.
            grid->Add(Text(gb, field, false, 60), wxGBPosition(line++, 1), wxDefaultSpan, wxEXPAND);
        };
        addSwitch(new wxCheckBox(gb, b.prompt, b.promptText));
        addField(b.promptLabel, b.promptLabelText, b.promptField);
        addSwitch(new wxCheckBox(gb, b.bar, b.barText));
        addField(b.progressLabel, b.progressLabelText, b.progressField);
        auto* styles = new wxBoxSizer(wxHORIZONTAL);
        // The style is one group per bar, from 1754 and from 1756; Segmented is stored as 0 and
        // Smooth as 1. The XP check box beside them is a separate value.
        styles->Add(new wxRadioButton(gb, b.first, "Segmented", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
                    wxRIGHT, small);
        styles->Add(new wxRadioButton(gb, b.first + 1, "Smooth"), 0, wxRIGHT, small);
        styles->Add(new wxCheckBox(gb, b.xp, "XP style"));
        grid->Add(styles, wxGBPosition(line++, 0), wxGBSpan(1, 2), wxALIGN_RIGHT);
        addSwitch(new wxCheckBox(gb, b.status, b.statusText));
        addField(b.statusLabel, b.statusLabelText, b.statusField);
        grid->AddGrowableCol(1);
        group->Add(grid, 1, wxEXPAND | wxALL, small);
        if (&b != &bars[0]) row->AddSpacer(gap);
        row->Add(group, 1, wxEXPAND);
        // The style buttons are missing here because Build binds the radio groups; binding them
        // twice would run the same handler twice for a click.
        for (int id : {b.prompt, b.status, b.bar, b.xp}) BindSwitch(id, false);
    }
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
}

// ---- Exchange ----------------------------------------------------------------------

void CScreenFormPage::LoadPage() {
    // The model is loaded first, for the language now chosen, and the controls are then filled
    // from it.
    m_model.Load(ChosenLanguage());
    for (const FormValueSpec& v : m_model.Spec().Values) {
        const int32_t value = m_model.GetValue(v.Field);
        // The type of the control decides how a value is shown: a check box takes any nonzero
        // value as ticked, and a field that is neither a check box nor the first button of a group
        // is left alone.
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(v.Field))) {
            box->SetValue(value != 0);
            continue;
        }
        const auto group = RadioGroups().find(v.Field);
        if (group == RadioGroups().end()) continue;
        // A value outside the group presses no button and does not mark the group as showing a
        // choice. With two buttons, 0 and 1 pass and 2 or -1 do not; SavePage then leaves such a
        // value as it is until the user clicks.
        if (value >= 0 && value < group->second) {
            m_radioSet.insert(v.Field);
            if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(v.Field + value))) r->SetValue(true);
        }
    }
    for (const FormTextSpec& t : m_model.Spec().Texts)
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(t.Field))) SetControlText(edit, m_model.GetText(t.Field));
    if (auto* id = dynamic_cast<wxTextCtrl*>(FindWindow(af::kScreenId))) SetControlText(id, m_model.ScreenId);
}

// Copies the controls into the model and then stores the model for the chosen language. It checks
// nothing, returns true in every case and does not use its argument, so callers here may pass
// null.
bool CScreenFormPage::SavePage(wxWindow**) {
    for (const FormValueSpec& v : m_model.Spec().Values) {
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(v.Field))) {
            // Whatever nonzero number was loaded, a ticked box is written back as 1.
            m_model.Value(v.Field) = box->GetValue() ? 1 : 0;
            continue;
        }
        const auto group = RadioGroups().find(v.Field);
        // A group that shows no choice keeps the page's value.
        if (group == RadioGroups().end() || !m_radioSet.count(v.Field)) continue;
        // Stores the position of the pressed button, so Disagree, at 1728 + 1, gives 1. If no
        // button is pressed, the value stays unchanged.
        for (int i = 0; i < group->second; ++i)
            if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(v.Field + i)); r && r->GetValue())
                m_model.Value(v.Field) = i;
    }
    for (const FormTextSpec& t : m_model.Spec().Texts)
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(t.Field))) m_model.Text(t.Field) = GetControlText(edit);
    if (auto* id = dynamic_cast<wxTextCtrl*>(FindWindow(af::kScreenId))) m_model.ScreenId = GetControlText(id);
    // This must come last, as it passes on what the loops above have put into the model.
    m_model.Save(ChosenLanguage());
    return true;
}

// Only a page with a screen ID edit has something to check; the others go straight to the save.
// When the ID is refused, field must point to a valid pointer, because it receives the control to
// correct.
bool CScreenFormPage::OnValidatePage(wxWindow** field) {
    if (!m_filled) return true;
    if (auto* id = dynamic_cast<wxTextCtrl*>(FindWindow(af::kScreenId))) {
        // The check takes the text from the control and comes before the SavePage below, so a
        // refused ID returns without that save. An empty answer means that the ID is accepted.
        const std::string problem = m_model.CheckScreenId(FromWx(id->GetValue()));
        if (!problem.empty()) {
            pf::ShowPrompt(problem, "Duplicate Screen ID", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
            id->SetFocus();
            id->SelectAll();
            *field = id;
            return false;
        }
    }
    return SavePage(field);
}

// Returns false without calling ShowHelpTopic when the model has no topic.
bool CScreenFormPage::ShowPageHelp() {
    const std::string topic = m_model.GetHelpTopic();
    return !topic.empty() && ShowHelpTopic(topic);
}

void CScreenFormPage::UpdateEnabling() {
    // The rules are judged by the model's values, so the controls must be stored first; otherwise
    // a click would enable controls by the state before it.
    SavePage(nullptr);
    for (const FormEnableRule& rule : m_model.Spec().EnableRules) {
        const bool on = m_model.IsFieldEnabled(rule.Field);
        // A rule may name a field that has no control or no offset label here, so each lookup is
        // checked separately.
        if (wxWindow* w = FindWindow(rule.Field)) w->Enable(on);
        if (wxWindow* label = FindWindow(rule.Field + kLabelOffset)) label->Enable(on);
    }
}

void CScreenFormPage::OnBrowse() {
    // Brings the model up to date before the filter below is chosen from the format in 1540. The
    // page is saved even if the user then cancels.
    SavePage(nullptr);
    auto* path = dynamic_cast<wxTextCtrl*>(FindWindow(1545));
    if (!path) return;
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.filter = TextFileFilter(m_model.GetValue(1540));
    // The licence page starts in the folder of its path.
    const bool licence = m_model.Spec().Kind == ScreenFormKind::License;
    if (licence) request.initialFolder = GetFolderPart(GetControlText(path));
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled) return;
    // Only the path is taken over; the file is not read here, and the radio choice stays as it
    // was. The save that follows stores the new path at once.
    SetControlText(path, answer.path);
    SavePage(nullptr);
}

void CScreenFormPage::OnImport() {
    SavePage(nullptr);
    auto* body = dynamic_cast<wxTextCtrl*>(FindWindow(1084));
    if (!body) return;
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    // The licence page always lists text files first.
    const bool licence = m_model.Spec().Kind == ScreenFormKind::License;
    // Reads the format that the save above has just stored. On the licence page the argument is 0
    // whatever the format, the same value as for Plain text.
    request.filter = TextFileFilter(licence ? 0 : m_model.GetValue(1540));
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled) return;
    std::string text;
    // An empty result means success. The text goes into a local string first, so a failed import
    // leaves the edit and the model's text untouched.
    const std::string problem = ImportTextFile(answer.path, &text);
    if (!problem.empty()) {
        pf::ShowPrompt(problem, "Error", pf::PromptButtons::Ok, pf::PromptIcon::Error);
        return;
    }
    // The imported text replaces the whole content of the edit, and the save after it brings the
    // model in line.
    SetControlText(body, text);
    SavePage(nullptr);
}
