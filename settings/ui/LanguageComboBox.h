#pragma once
// The drop-down list of the project's languages on the screen pages and
// their dialogs. It fills itself when created, starts on the document's
// current language (the default one while none is chosen), makes a chosen
// language the document's current language and tells its parent:
// kMsgLanguageChanged after a change and kMsgLanguageDropDown just before
// the list drops down, each with the chosen entry (or none) as the first
// value and 0 as the second.

#include <wx/combobox.h>

#include <cstdint>
#include <vector>

class CDesignDoc;
class CKLNLanguageMap;

class CLanguageComboBox : public wxComboBox {
public:
    static constexpr uint32_t kMsgLanguageChanged = 1047;
    static constexpr uint32_t kMsgLanguageDropDown = 1048;

    // Without a document, the program's.
    CLanguageComboBox(wxWindow* parent, int id, CDesignDoc* doc = nullptr, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    // Refills from the document's languages and selects the current one.
    void FillLanguages();
    // The chosen entry, copied with all its fields into the document's
    // current language; none (and the current language left) without a
    // selection.
    const CKLNLanguageMap* GetSelectedLanguage();
    // The first item of that primary whose secondary identifiers hold every
    // one given; the first item when none matches.
    void SelectLanguage(int32_t primary, const std::vector<uint8_t>& secondary);
    // The document's current language, or the default one while none is
    // chosen.
    void SelectCurrentLanguage();

    CDesignDoc* GetDocument() const { return m_doc; }
    const std::vector<const CKLNLanguageMap*>& Entries() const { return m_entries; }

private:
    void OnSelected(wxCommandEvent& event);
    void OnDropDown(wxCommandEvent& event);

    CDesignDoc* m_doc;
    std::vector<const CKLNLanguageMap*> m_entries;
};
