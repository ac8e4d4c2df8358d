/*
 * Provides the pages on which a script action is chosen and its arguments are edited: one
 * stand-alone properties page and two wizard steps. The wizard steps share a single call object.
 * The first step hands the chosen entry to LeaveWizardSelectStep together with that call, and the
 * second looks up the template by the call's name each time it is shown and fills its grid from
 * both. Edited values reach the call only when a grid's Apply runs, on validation, Finish or Back.
 */
#include "scripting/ui/ActionPages.h"

#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxDrawing.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"
#include "scripting/ui/ActionArgumentGrid.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace pf = qv::platform;

namespace {

void ShowError(const std::string& text, const char* caption) {
    pf::ShowPrompt(text, caption, pf::PromptButtons::Ok, pf::PromptIcon::Error);
}

void ShowWarning(const std::string& text, const char* caption) {
    pf::ShowPrompt(text, caption, pf::PromptButtons::Ok, pf::PromptIcon::Warning);
}

// Gives null when the page sits in another kind of window, so callers test the result. The
// const_cast is there because wxGetTopLevelParent takes a non-const window.
CQXResizePropSheet* SheetOf(const wxWindow* page) {
    return dynamic_cast<CQXResizePropSheet*>(wxGetTopLevelParent(const_cast<wxWindow*>(page)));
}

} // namespace

// Does nothing while no document is open, since the help map belongs to the document.
void ShowActionHelpOf(const std::string& actionName) {
    if (CDesignDoc* doc = GetDesignDoc()) doc->HelpMap.ShowActionHelp(actionName);
}

// ---------------------------------------------------------------- link and picture

CActionLinkText::CActionLinkText(wxWindow* parent, int id, const std::string& text)
    : wxStaticText(parent, id, ToWx(text), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE) {
    SetForegroundColour(wxColour(0, 0, 255));
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    wxFont font = parent->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetUnderlined(true);
    SetFont(font);
    // The cursor is chosen anew on each move because the label can change: the selection page
    // empties it when no action is selected, and an empty link should not show a hand.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        if (GetLabel().empty()) SetCursor(wxNullCursor);
        else {
            const wxCursor hand = LoadUiCursor(kCursor);
            // Falls back to the stock hand when the cursor resource cannot be loaded.
            SetCursor(hand.IsOk() ? hand : wxCursor(wxCURSOR_HAND));
        }
        e.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        // The owner sets onClick after construction, so it may still be empty when a click
        // arrives.
        if (onClick) onClick();
        e.Skip();
    });
}

// The full-repaint style is needed because the picture is stretched over the whole window;
// repainting only the newly exposed strip would leave parts of two different scalings side by
// side.
CWizardSidePicture::CWizardSidePicture(wxWindow* parent, const std::string& path)
    : wxWindow(parent, kControlId, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
    CImageObject picture;
    // A missing or damaged picture leaves the strip empty.
    if (!path.empty() && picture.LoadFile(path) == CImageObject::kOk) m_picture = ImageObjectToWxImage(picture);
    // With this style wxWidgets does not erase the background, so OnPaint has to cover the whole
    // client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CWizardSidePicture::OnPaint, this);
}

void CWizardSidePicture::OnPaint(wxPaintEvent&) {
    // The paint DC is created before any early return, because wxWidgets requires one in every
    // paint handler.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    if (!m_picture.IsOk() || size.x <= 0 || size.y <= 0) return;
    // The scaled bitmap is kept until the size changes. It is always made from the original
    // picture and not from the last scaled one, so repeated resizing does not blur it further.
    if (!m_scaled.IsOk() || m_scaled.GetSize() != size)
        m_scaled = wxBitmap(m_picture.Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR));
    dc.DrawBitmap(m_scaled, 0, 0);
}

// ---------------------------------------------------------------- Action Properties page

CKLNActionSettingsPage::CKLNActionSettingsPage(wxWindow* parent, CKLNAction* call, const CActionTemplate* tmpl,
                                               const ActionContext* context, ActionHelpFunction help)
    : CQVPage(parent, kTemplateId), m_call(call), m_template(tmpl), m_help(std::move(help)) {
    // Sizes are given in dialog units and converted with the page's font, so the layout grows with
    // the text.
    const wxSize page = ConvertDialogToPixels(wxSize(215, 188));
    SetMinSize(page);
    SetSize(page);
    m_link = new CActionLinkText(this, 1598, kLearnMoreText);
    m_link->SetSize(wxRect(ConvertDialogToPixels(wxPoint(7, 7)), ConvertDialogToPixels(wxSize(172, 8))));
    m_link->onClick = [this] {
        if (m_call && m_help && !m_call->Name.empty()) m_help(m_call->Name);
    };
    const wxRect area(ConvertDialogToPixels(wxPoint(7, 18)), ConvertDialogToPixels(wxSize(201, 163)));
    // GetRight is the last pixel inside the area, hence the extra 1. At two pixels per unit the
    // page is 430 wide and the area runs from 14 to 415, which leaves a margin of 430 - 415 - 1 =
    // 14. OnSize keeps these margins.
    m_rightMargin = page.x - area.GetRight() - 1;
    m_bottomMargin = page.y - area.GetBottom() - 1;
    auto* grid = new ActionArgumentGrid;
    if (grid->Create(area, this, ActionArgumentGrid::kControlId, call, tmpl, context)) {
        m_grid = grid;
        m_grid->ShowForEditing();
    } else {
        // A grid that could not be created is deleted at once and m_grid stays null, which the
        // other methods of the page check for.
        delete grid;
        ShowError(kGridCreationError, "Creation Error");
    }
    Bind(wxEVT_SIZE, &CKLNActionSettingsPage::OnSize, this);
}

void CKLNActionSettingsPage::OnSize(wxSizeEvent& e) {
    if (m_grid) {
        const wxSize client = GetClientSize();
        const wxPoint at = m_grid->GetPosition();
        // The upper left corner stays put and only the size follows the page. The lower limit of 1
        // keeps a very small page from producing a zero or negative size.
        m_grid->SetSize(at.x, at.y, std::max(1, client.x - m_rightMargin - at.x),
                        std::max(1, client.y - m_bottomMargin - at.y));
    }
    e.Skip();
}

bool CKLNActionSettingsPage::OnValidatePage(wxWindow** field) {
    // Without a grid there is nothing to check, and returning true keeps the page from blocking
    // the sheet.
    if (!m_grid) return true;
    std::string message;
    if (m_grid->Apply(message)) return true;
    // Apply has filled in the message of the failing rule. The inner grid is then handed back
    // through the field pointer as the control at fault.
    ShowError(message, "Data Validation Error");
    *field = m_grid->GetGrid();
    return false;
}

bool CKLNActionSettingsPage::ShowPageHelp() {
    // Goes through the document's help map, whereas the link on the page uses the callback passed
    // to the constructor.
    if (m_call) ShowActionHelpOf(m_call->Name);
    return m_call != nullptr;
}

// ---------------------------------------------------------------- wizard: select the action

CActWizSelectActionPage::CActWizSelectActionPage(wxWindow* parent, CKLNAction* call,
                                                 const CActionTemplateList* templates, const std::string& picturePath,
                                                 ActionHelpFunction help, std::string* lastCategory)
    : CQVPage(parent, kTemplateId), m_call(call), m_templates(templates), m_help(std::move(help)),
      m_lastCategory(lastCategory) {
    SetMinSize(ConvertDialogToPixels(wxSize(320, 158)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* picture = new CWizardSidePicture(this, picturePath);
    // Fixes the width only; the -1 leaves the height to the sizer, which stretches the strip over
    // the full page.
    picture->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(92, 0)).x, -1));
    row->Add(picture, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Step &1 - Choose a category:"), 0, wxBOTTOM, 2);
    m_categories = new wxChoice(this, 1046);
    column->Add(m_categories, 0, wxEXPAND | wxBOTTOM, 6);
    column->Add(new wxStaticText(this, wxID_ANY, "Step &2 - Choose an action:"), 0, wxBOTTOM, 2);
    m_actions = new wxListBox(this, 1596);
    column->Add(m_actions, 1, wxEXPAND | wxBOTTOM, 6);
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, this);
    // The link and the description are the frame's siblings, so that the
    // link gets the pointer's clicks itself.
    m_link = new CActionLinkText(this, 1392, "Name");
    m_description = new wxStaticText(this, 1391, wxString(), wxDefaultPosition,
                                     wxSize(-1, ConvertDialogToPixels(wxSize(0, 16)).y), wxST_NO_AUTORESIZE);
    frame->Add(m_link, 0, wxEXPAND | wxALL, 2);
    frame->Add(m_description, 0, wxEXPAND | wxALL, 2);
    column->Add(frame, 0, wxEXPAND);
    row->Add(column, 1, wxEXPAND | wxLEFT, ConvertDialogToPixels(wxSize(7, 0)).x);
    SetSizer(row);

    // The link's label doubles as data: UpdateDescription sets it to the name of the selected
    // action, and the click asks for help on exactly that text. Changing the label's wording would
    // therefore break the lookup.
    m_link->onClick = [this] {
        if (m_help) m_help(FromWx(m_link->GetLabel()));
    };
    m_categories->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillActions(); });
    m_actions->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateDescription(); });
    m_actions->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnDoubleClick(); });

    // Without templates the box still offers the category of all actions, so it is not empty.
    if (m_templates) m_categoryTexts = BuildWizardCategories(*m_templates);
    else m_categoryTexts = {kAllActionsCategory};
    for (const std::string& c : m_categoryTexts) m_categories->Append(ToWx(c));
    // Comes last because it needs the category texts and all the controls created above.
    SelectCurrentAction();
}

CQXResizePropSheet* CActWizSelectActionPage::Sheet() const { return SheetOf(this); }

void CActWizSelectActionPage::SelectCurrentAction() {
    if (!m_call) return;
    // The category must be settled before the action, since FillActions rebuilds m_entries from it
    // and the action index counts within those entries. Setting a selection from code raises no
    // wxWidgets event, so the list and the description are refreshed by explicit calls.
    const int index = SelectWizardCategory(m_categoryTexts, m_call->Name, m_lastCategory ? *m_lastCategory : "");
    if (index >= 0) m_categories->SetSelection(index);
    FillActions();
    int action = SelectWizardAction(m_entries, m_call->Name);
    // If the call's action is not in the category, the first entry chosen by FillActions stays
    // selected.
    if (action >= 0) m_actions->SetSelection(action);
    UpdateDescription();
}

void CActWizSelectActionPage::FillActions() {
    // The list box and m_entries are emptied and filled together, because SelectedEntry uses the
    // list index directly as an index into m_entries.
    m_actions->Clear();
    m_entries.clear();
    if (!m_templates) {
        pf::ShowPrompt("Error, template pointer lost.", "", pf::PromptButtons::Ok);
        return;
    }
    const int index = m_categories->GetSelection();
    // The texts were appended to the choice box in the order of m_categoryTexts, so the indices
    // match. No selection passes an empty category on.
    const std::string category = index >= 0 ? m_categoryTexts[static_cast<size_t>(index)] : std::string();
    m_entries = BuildWizardActions(*m_templates, category);
    for (const WizardActionEntry& e : m_entries) m_actions->Append(ToWx(e.Name));
    if (!m_entries.empty()) m_actions->SetSelection(0);
    UpdateDescription();
}

const WizardActionEntry* CActWizSelectActionPage::SelectedEntry() const {
    const int index = m_actions->GetSelection();
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return nullptr;
    // Points into m_entries and becomes invalid with the next FillActions, so it should be used at
    // once and not kept.
    return &m_entries[static_cast<size_t>(index)];
}

void CActWizSelectActionPage::UpdateDescription() {
    const WizardActionEntry* entry = SelectedEntry();
    const CActionTemplate* t =
        entry && m_templates ? m_templates->FindTemplate(entry->Name) : nullptr;
    // Without a selected entry or a matching template both texts are cleared, and the wizard
    // buttons below stay as they were.
    m_link->SetLabel(t ? ToWx(t->Name) : wxString());
    m_description->SetLabel(t ? ToWx(t->Description) : wxString());
    // The new label has lost its line breaks and has to be wrapped again to the current width. The
    // limit of 1 keeps the width positive while the control has no size yet.
    m_description->Wrap(std::max(1, m_description->GetSize().x));
    // An action without settings can be finished from this step, so the button changes between
    // Next and Finish with the selection.
    if (t)
        if (CQXResizePropSheet* sheet = Sheet(); sheet && sheet->IsWizardMode())
            sheet->SetWizardButtons(WizardActionNeedsSettings(*t) ? CQXResizePropSheet::kWizardNext
                                                                  : CQXResizePropSheet::kWizardFinish);
}

void CActWizSelectActionPage::OnSetActive() {
    CQXResizePropSheet* sheet = Sheet();
    if (sheet) {
        // Next is only the starting state. SelectCurrentAction below ends in UpdateDescription,
        // which may change it to Finish, so that call has to come afterwards.
        sheet->SetWizardButtons(CQXResizePropSheet::kWizardNext);
        sheet->RelayoutSheet();
    }
    // Remembered before the user can choose anything, so that Leave can pass on the name the call
    // had when the step was opened.
    if (m_call) m_nameOnActivation = m_call->Name;
    SelectCurrentAction();
}

bool CActWizSelectActionPage::Leave() {
    if (!m_call) return false;
    const int index = m_categories->GetSelection();
    const std::string category = index >= 0 ? m_categoryTexts[static_cast<size_t>(index)] : std::string();
    // Stands in for the remembered category when the constructor was given no place to store one.
    std::string scratch;
    switch (LeaveWizardSelectStep(SelectedEntry(), m_nameOnActivation, category, *m_call,
                                  m_lastCategory ? *m_lastCategory : scratch)) {
    case WizardLeaveResult::kNoSelection:
        // Both failures are reported here, so a caller that gets false need not show a message of
        // its own.
        ShowWarning(kSelectActionMessage, "Select Action");
        return false;
    case WizardLeaveResult::kInvalid:
        ShowWarning(kInvalidActionMessage, "Data Error");
        return false;
    case WizardLeaveResult::kOk:
        break;
    }
    return true;
}

void CActWizSelectActionPage::OnDoubleClick() {
    const WizardActionEntry* entry = SelectedEntry();
    CQXResizePropSheet* sheet = Sheet();
    if (!entry || !sheet) return;
    // An action with arguments goes on to the next step; for any other the double click finishes
    // the wizard.
    if (entry->Template && !entry->Template->Arguments.empty()) {
        sheet->WizardNext();
        return;
    }
    // Sends the sheet the same event as a press of its Finish button, so finishing takes the
    // sheet's usual path.
    wxCommandEvent finish(wxEVT_BUTTON, CQXResizePropSheet::kCmdWizardFinish);
    finish.SetEventObject(sheet);
    sheet->ProcessWindowEvent(finish);
}

bool CActWizSelectActionPage::ShowPageHelp() {
    const WizardActionEntry* entry = SelectedEntry();
    if (!entry) return false;
    ShowActionHelpOf(entry->Name);
    return true;
}

// ---------------------------------------------------------------- wizard: the arguments

CActWizSettingsPage::CActWizSettingsPage(wxWindow* parent, CKLNAction* call, const CActionTemplateList* templates,
                                         const ActionContext* context, const std::string& picturePath,
                                         ActionHelpFunction help)
    : CQVPage(parent, kTemplateId), m_call(call), m_templates(templates), m_context(context),
      m_help(std::move(help)) {
    SetMinSize(ConvertDialogToPixels(wxSize(320, 158)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* picture = new CWizardSidePicture(this, picturePath);
    picture->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(92, 0)).x, -1));
    row->Add(picture, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* step = new wxStaticText(this, 1818,
                                  "Step &3 - Customize the action.  Click Finish to create the action or Back to "
                                  "choose a different action.");
    // Wrapped to a fixed width in dialog units so that the sizer reserves enough height for the
    // long text.
    step->Wrap(ConvertDialogToPixels(wxSize(221, 0)).x);
    column->Add(step, 0, wxEXPAND | wxBOTTOM, 2);
    m_link = new CActionLinkText(this, 1598, kLearnMoreText);
    column->Add(m_link, 0, wxEXPAND | wxBOTTOM, 4);
    // An empty holder for the grid. The action is not known until the first step has been left, so
    // CreateGrid puts the grid in here when the step is first shown.
    m_gridArea = new wxWindow(this, 1597);
    column->Add(m_gridArea, 1, wxEXPAND);
    row->Add(column, 1, wxEXPAND | wxLEFT, ConvertDialogToPixels(wxSize(7, 0)).x);
    SetSizer(row);
    m_link->onClick = [this] {
        if (m_call && m_help && !m_call->Name.empty()) m_help(m_call->Name);
    };
}

void CActWizSettingsPage::CreateGrid() {
    // Set before anything can fail. A failed creation is thus reported once and not tried again on
    // later visits, when m_grid is still null and OnSetActive skips the refill.
    m_opened = true;
    if (m_call && m_templates) m_template = m_templates->FindTemplate(m_call->Name);
    if (m_template) {
        auto* grid = new ActionArgumentGrid;
        if (grid->Create(wxRect(wxPoint(0, 0), m_gridArea->GetClientSize()), m_gridArea,
                         ActionArgumentGrid::kControlId, m_call, m_template, m_context)) {
            m_grid = grid;
            // The sizer makes the grid follow the holder when the page is resized.
            auto* fill = new wxBoxSizer(wxVERTICAL);
            fill->Add(m_grid, 1, wxEXPAND);
            m_gridArea->SetSizer(fill);
            m_gridArea->Layout();
            m_grid->ShowForEditing();
            return;
        }
        delete grid;
    }
    // Reached when no template matches the call's name as well as when the window cannot be
    // created.
    ShowError(kGridCreationError, "Creation Error");
}

void CActWizSettingsPage::OnSetActive() {
    CQXResizePropSheet* sheet = SheetOf(this);
    if (sheet) sheet->SetWizardButtons(CQXResizePropSheet::kWizardBack | CQXResizePropSheet::kWizardFinish);
    if (!m_opened) {
        CreateGrid();
    } else if (m_grid && m_call) {
        // The user may have gone back and chosen a different action, so the template is looked up
        // again on each return.
        m_template = m_templates ? m_templates->FindTemplate(m_call->Name) : nullptr;
        // Clear has to come before Fill, which would otherwise add a second category below the old
        // rows. With a null template Fill returns at once and the grid stays empty.
        m_grid->Clear();
        m_grid->SetTemplate(m_template);
        m_grid->Fill();
    }
    if (sheet) sheet->RelayoutSheet();
}

bool CActWizSettingsPage::OnWizardFinish() {
    if (!m_grid) return true;
    std::string message;
    if (m_grid->Apply(message)) return true;
    ShowError(message, "Data Validation Error");
    // Puts the user back into the grid to correct the value, while returning false holds the
    // wizard open.
    m_grid->SetFocus();
    return false;
}

bool CActWizSettingsPage::OnWizardBack() {
    std::string ignored;
    // The message is dropped on purpose: an invalid value should not keep the user from going
    // back.
    if (m_grid) m_grid->Apply(ignored);  // values up to a failing one stay
    return true;
}

bool CActWizSettingsPage::ShowPageHelp() {
    if (!m_call) return false;
    ShowActionHelpOf(m_call->Name);
    return true;
}
