/*
 * Keeps a combo box in step with the project's languages and reports its use to the parent window.
 * Item i of the list belongs to m_entries[i], and selection and lookup rely on that match. The
 * entries point into the document's own languages, so FillLanguages must run again after those
 * change.
 */
#include "settings/ui/LanguageComboBox.h"

#include "controls/ui/UiEvents.h"
#include "document/DesignDoc.h"
#include "settings/LanguageChoice.h"

CLanguageComboBox::CLanguageComboBox(wxWindow* parent, int id, CDesignDoc* doc, const wxPoint& pos,
                                     const wxSize& size)
    : wxComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN),
      m_doc(doc ? doc : GetDesignDoc()) {
    Bind(wxEVT_COMBOBOX, &CLanguageComboBox::OnSelected, this);
    Bind(wxEVT_COMBOBOX_DROPDOWN, &CLanguageComboBox::OnDropDown, this);
    FillLanguages();
}

void CLanguageComboBox::FillLanguages() {
    Clear();
    m_entries.clear();
    if (!m_doc) return;
    for (const auto& language : m_doc->ProjectLanguages) {
        // Skipped in both lists, so their indexes stay equal.
        if (!language) continue;
        m_entries.push_back(language.get());
        Append(wxString::FromUTF8(language->Name));
    }
    SelectCurrentLanguage();
}

const CKLNLanguageMap* CLanguageComboBox::GetSelectedLanguage() {
    if (!m_doc) return nullptr;
    return TakeComboLanguage(m_entries, GetSelection(), m_doc->CurrentLanguage);
}

void CLanguageComboBox::SelectLanguage(int32_t primary, const std::vector<uint8_t>& secondary) {
    const int index = SelectLanguageIndex(m_entries, primary, secondary);
    // Selecting from code sends no combo event, so the parent gets no message.
    if (index >= 0) SetSelection(index);
}

void CLanguageComboBox::SelectCurrentLanguage() {
    if (!m_doc) return;
    const int index = InitialLanguageComboIndex(m_entries, m_doc->CurrentLanguage);
    if (index >= 0) SetSelection(index);
}

void CLanguageComboBox::OnSelected(wxCommandEvent&) {
    // Taking the selection first means the document's current language is already updated when the
    // parent gets the message.
    const CKLNLanguageMap* chosen = GetSelectedLanguage();
    SendWindowMessage(GetParent(), kMsgLanguageChanged, reinterpret_cast<uintptr_t>(chosen), 0);
}

void CLanguageComboBox::OnDropDown(wxCommandEvent& event) {
    const CKLNLanguageMap* shown = GetSelectedLanguage();
    SendWindowMessage(GetParent(), kMsgLanguageDropDown, reinterpret_cast<uintptr_t>(shown), 0);
    // Lets the toolkit go on with its own handling of the drop-down.
    event.Skip();
}
