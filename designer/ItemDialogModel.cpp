/*
 * Holds the fixed table of item dialogs and the model that runs one of them for a single item of a
 * screen. The constructor picks the table entry by kind, and its patterns then give the message
 * IDs through which LoadTexts and SaveTexts exchange Texts with the screen's message store. Both
 * select the language first, because the store reads and writes in its current one. The integer
 * fields take a separate path: CheckFields parses the typed text into Values.
 */
#include "designer/ItemDialogModel.h"

#include "screens/ControlTypes.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

#include <array>
#include <cerrno>
#include <cstdlib>

namespace {

// The entries must stand in the order of the ListPageKind values, since GetItemDialogSpec uses the
// kind as the array index without a range check.
std::array<ItemDialogSpec, 5> MakeItemDialogSpecs() {
    return {{
        {ListPageKind::Buttons, 1401, "Button Properties", "BUTTON_PROPERTIES",
         {{1891, "&Button text:", "IDS_CTRL_BUTTON_%.2d", false},
          {1010, "&Description text:", "IDS_CTRL_STATICTEXT_LABEL_%.2d", true}}},
        {ListPageKind::CheckBoxes, 1398, "Check Box Properties", "CHECK_BOX_PROPERTIES",
         {{1873, "La&bel:", "IDS_CTRL_CHECK_BOX_%.2d", false}}},
        {ListPageKind::ComboBoxes, 1387, "Combo Box Properties", "COMBO_BOX_PROPERTIES",
         {{1785, "La&bel:", "IDS_CTRL_STATICTEXT_LABEL_%.2d", false},
          {1677, "&Default text:", "IDS_CTRL_COMBOBOX_%.2d_DEFAULT", false},
          {1795, "&Items:", "IDS_CTRL_COMBOBOX_%.2d_ITEMS", true}}},
        {ListPageKind::EditFields, 1362, "Edit Field Properties", "EDIT_FIELD_PROPERTIES",
         {{1676, "La&bel:", "IDS_CTRL_STATICTEXT_LABEL_%.2d", false},
          {1677, "&Default text:", "IDS_CTRL_EDIT_%.2d", false},
          {1686, "Te&xt:", "IDS_CTRL_BUTTON_%.2d", false},
          {1682, "&Mask:", "IDS_CTRL_EDIT_MASK_%.2d", false},
          {1683, "Place&holder:", "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", false}}},
        {ListPageKind::RadioButtons, 1381, "Radio Button Properties", "RADIO_BUTTON_PROPERTIES",
         {{1766, "La&bel:", "IDS_CTRL_RADIO_BUTTON_%.2d", false}}},
    }};
}

} // namespace

const ItemDialogSpec& GetItemDialogSpec(ListPageKind kind) {
    // Built once on first use and kept until the program ends, so the pointer each model stores in
    // m_spec stays valid.
    static const std::array<ItemDialogSpec, 5> specs = MakeItemDialogSpecs();
    return specs[static_cast<size_t>(kind)];
}

// Spaces and tabs around the number are dropped, but anything else after the digits is refused, so
// " 12 " gives 12 and "12a" gives the prompt. On a problem *value keeps its old content.
std::string CheckIntegerField(const std::string& text, int32_t min, int32_t max, int32_t* value) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    const std::string t = text.substr(b, e - b);
    // strtol sets errno on overflow but does not clear it on success, so an earlier error would
    // otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    const long v = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
    if (t.empty() || !end || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return "Please enter an integer.";
    // A min above max switches the range check off.
    if (min <= max && (v < min || v > max))
        return "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
    if (value) *value = static_cast<int32_t>(v);
    return {};
}

CItemDialogModel::CItemDialogModel(ListPageKind kind, CKLNScreenBase* screen, int32_t item)
    : m_spec(&GetItemDialogSpec(kind)), m_screen(screen), m_item(item) {
    Texts.resize(m_spec->Texts.size());
    for (size_t i = 0; i < Texts.size(); ++i) Texts[i] = MessageId(i);
    // The dialogs' own starting values; every caller sets them.
    Values.Item = item;
    Values.Enabled = kind == ListPageKind::Buttons ? 1 : 0;
    Values.Visible = Values.Enabled;
    Values.Checked = kind == ListPageKind::CheckBoxes ? -1 : 0;
    Values.ComboType = kind == ListPageKind::ComboBoxes ? -1 : 0;
    Values.Lines = kind == ListPageKind::ComboBoxes ? 1 : 0;
    Values.InputStyle = kind == ListPageKind::EditFields ? -1 : 0;
    Values.Alignment = kind == ListPageKind::EditFields ? -1 : 0;
}

std::string CItemDialogModel::MessageId(size_t field) const {
    if (field >= m_spec->Texts.size()) return {};
    // Items count from 0 and message numbers from 1. The item is read at each call, so after
    // SetItem the next load or save uses the new item's messages, while Texts keeps its content
    // until then.
    return FormatIdPattern(m_spec->Texts[field].Pattern, m_item + 1);
}

// The screen's language list is handed to the store before the language is selected. The selection
// stays in force after the load or save.
bool CItemDialogModel::SelectLanguage(const CKLNLanguageMap* language) {
    if (!language || !m_screen) return false;
    m_screen->MsgStore.SetLanguageList(&m_screen->Languages);
    m_screen->MsgStore.SelectLanguage(language->Primary, language->Secondary);
    return true;
}

bool CItemDialogModel::LoadTexts(const CKLNLanguageMap* language) {
    if (!SelectLanguage(language)) return false;
    for (size_t i = 0; i < Texts.size(); ++i) Texts[i] = m_screen->MsgStore.GetMessage(MessageId(i));
    return true;
}

bool CItemDialogModel::SaveTexts(const CKLNLanguageMap* language) {
    if (!SelectLanguage(language)) return false;
    for (size_t i = 0; i < Texts.size(); ++i) m_screen->MsgStore.SetMessage(MessageId(i), Texts[i]);
    return true;
}

std::string CItemDialogModel::CheckFields(const std::string& columnsText, const std::string& linesText,
                                          int32_t* field) {
    std::string problem;
    if (m_spec->Kind == ListPageKind::EditFields) {
        problem = CheckIntegerField(columnsText, 1, 4, &Values.Columns);
        if (!problem.empty() && field) *field = 1696;
    } else if (m_spec->Kind == ListPageKind::ComboBoxes) {
        // The bounds 1 and 0 are reversed on purpose to accept any integer, so 0 and negative line
        // counts pass too.
        problem = CheckIntegerField(linesText, 1, 0, &Values.Lines);
        if (!problem.empty() && field) *field = 1814;
    }
    return problem;
}
