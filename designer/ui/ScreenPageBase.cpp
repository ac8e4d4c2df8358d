/*
 * Supplies the parts shared by the screen pages: text edits with context menus, the language row,
 * and a base that ties a page to its language combo. The combo's messages lead to virtual
 * handlers, which by default save the page when the list drops down and reload it once a language
 * is chosen. Filling the page selects the current language before it loads.
 */
#include "designer/ui/ScreenPageBase.h"

#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/UiEvents.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "settings/ui/LanguageComboBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace pf = qv::platform;

// Defined here, where CContextMenuEdit is a complete type; the header only declares it, and
// destroying the unique_ptr elements needs the full class.
CScreenTextEdits::CScreenTextEdits() = default;
CScreenTextEdits::~CScreenTextEdits() = default;

wxTextCtrl* CScreenTextEdits::Add(wxWindow* parent, int id, bool multiLine, int minWidth, int minHeight) {
    long style = multiLine ? wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL : 0;
    auto* edit = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    if (minWidth > 0 || minHeight > 0) edit->SetMinSize(parent->ConvertDialogToPixels(wxSize(minWidth, minHeight)));
    auto menu = std::make_unique<CContextMenuEdit>();
    menu->Attach(edit);
    m_menus.push_back(std::move(menu));
    return edit;
}

wxSizer* MakeLanguageRow(wxWindow* window, CDesignDoc* doc, CLanguageComboBox** combo) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(new wxStaticText(window, 1275, "&Language:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    *combo = new CLanguageComboBox(window, 1276, doc);
    (*combo)->SetMinSize(window->ConvertDialogToPixels(wxSize(90, -1)));
    row->Add(*combo, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

void ShowFieldPrompt(const std::string& problem) {
    pf::ShowPrompt(problem, "Quorvane", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
}

// Without a document passed in, the page falls back on the one GetDesignDoc returns.
CScreenPageBase::CScreenPageBase(wxWindow* parent, int id, CKLNScreenBase* screen, CDesignDoc* doc,
                                 std::string helpTopic)
    : CQVPage(parent, id, std::move(helpTopic)), m_screen(screen), m_doc(doc ? doc : GetDesignDoc()) {
    BindWindowMessage(this, CLanguageComboBox::kMsgLanguageDropDown, [this](CWindowMessageEvent&) { OnLanguageDropDown(); });
    BindWindowMessage(this, CLanguageComboBox::kMsgLanguageChanged, [this](CWindowMessageEvent&) { OnLanguageChanged(); });
    BindHelp(this, [this] { ShowPageHelp(); });
}

wxSizer* CScreenPageBase::LanguageRow() { return MakeLanguageRow(this, m_doc, &m_language); }

const CKLNLanguageMap* CScreenPageBase::ChosenLanguage() {
    return m_language ? m_language->GetSelectedLanguage() : nullptr;
}

bool CScreenPageBase::SaveNow() {
    wxWindow* field = nullptr;
    if (SavePage(&field)) return true;
    if (field) field->SetFocus();
    return false;
}

void CScreenPageBase::OnFillPage() {
    if (m_language) m_language->SelectCurrentLanguage();
    LoadPage();
    m_filled = true;
}

// A page that was never filled holds nothing of the user's, so it passes without saving and cannot
// overwrite the screen with unfilled controls.
bool CScreenPageBase::OnValidatePage(wxWindow** field) {
    if (!m_filled) return true;
    return SavePage(field);
}
