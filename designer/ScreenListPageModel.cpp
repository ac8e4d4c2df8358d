/*
 * Backs the designer's list pages for buttons, check boxes, combo boxes, edit fields and radio
 * buttons with one class, which picks screen and record types by the page's table. Load copies the
 * screen's item order and control settings into records, the commands edit those records, and Save
 * writes them back to the controls. A zero-based item number ties a record to its controls and
 * message ids. Commands that change the list end with a snapshot of records and languages; undo
 * and redo restore one and then save it to the screen.
 */
#include "designer/ScreenListPageModel.h"

#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "designer/ListElements.h"
#include "screens/ButtonTextInfo.h"
#include "screens/CheckBoxInfo.h"
#include "screens/ControlTypes.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNScreenButtons.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenComboBoxes.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenRadioButtons.h"
#include "screens/PasteItemMessages.h"

#include <algorithm>
#include <cstdio>

namespace {

const std::vector<ListPageTable>& Tables() {
    // GetListPageTable uses the kind as an index, so the rows must stand in the order of the
    // ListPageKind values. SetRecordItem reads the message patterns by position, so their order
    // within a row matters too. The static table lives until the program ends, which lets the
    // models keep a pointer into it.
    static const std::vector<ListPageTable> tables = {
        {ListPageKind::Buttons, kScreenButtons, 6, {121, 211},
         {{"ID", 117}, {"Label", 85}, {"Description", 204}}, "ButtonList", "CTRL_BUTTON_%.2d",
         {"IDS_CTRL_BUTTON_%02d", "IDS_CTRL_STATICTEXT_LABEL_%02d"}, "KLN7_CB_BUTTONS", "ButtonText",
         "BUTTONS_SCREEN_PROPERTIES"},
        {ListPageKind::CheckBoxes, kScreenCheckBoxes, 32, {1300},
         {{"ID", 125}, {"Label", 106}, {"Lua Variable", 79}}, "CheckBoxList", "CTRL_CHECK_BOX_%.2d",
         {"IDS_CTRL_CHECK_BOX_%02d"}, "KLN7_CB_CHECK_BOXES", "CheckBox", "CHECK_BOXES_SCREEN_PROPERTIES"},
        {ListPageKind::ComboBoxes, kScreenComboBoxes, 4, {211, 502},
         {{"ID", 163}, {"Label", 164}, {"Session Variable", 163}}, "ComboBoxesList", "CTRL_COMBOBOX_%.2d",
         {"IDS_CTRL_STATICTEXT_LABEL_%02d", "IDS_CTRL_COMBOBOX_%02d_DEFAULT", "IDS_CTRL_COMBOBOX_%02d_ITEMS"},
         "KLN7_CB_COMBO_BOXES", "ComboBox", "COMBO_BOXES_SCREEN_PROPERTIES"},
        {ListPageKind::EditFields, kScreenEditFields, 32, {211, 821, 121},
         {{"ID", 163}, {"Label", 164}, {"Session Variable", 163}}, "EditFieldsList", "CTRL_EDIT_%.2d",
         {"IDS_CTRL_STATICTEXT_LABEL_%02d", "IDS_CTRL_BUTTON_%02d", "IDS_CTRL_EDIT_%02d", "IDS_CTRL_EDIT_MASK_%.2d",
          "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d"},
         "KLN7_CB_EDIT_FIELDS", "EditField", "EDIT_FIELD_SCREEN_PROPERTIES"},
        {ListPageKind::RadioButtons, kScreenRadioButtons, 32, {604}, {{"ID", 146}, {"Label", 81}},
         "RadioButtonsList", "CTRL_RADIO_BUTTON_%.2d", {"IDS_CTRL_RADIO_BUTTON_%.2d"}, "KLN7_CB_RADIO_BUTTONS",
         "RadioButton", "RADIO_BUTTONS_SCREEN_PROPERTIES"},
    };
    return tables;
}

// Items count from 0 in code but from 1 in ids: item 0 with "CTRL_BUTTON_%.2d" gives
// CTRL_BUTTON_01.
std::string Id(const std::string& pattern, int32_t item) { return FormatIdPattern(pattern, item + 1); }

// Reduces a number to 0 or 1 before it goes into a byte; a plain conversion would turn 256 into 0.
uint8_t Flag(int32_t v) { return v ? 1 : 0; }

// Stands both for "no item number" and for the default selection "NONE". Being negative, it can be
// neither a number from the pool nor a radio button's control id.
constexpr int32_t kNone = -99;
// A default selection is stored as a control id, not as an item number: item 2 is 606. The value
// must agree with the radio row of the table and with RecordToControls.
constexpr int32_t kRadioBase = 604;

} // namespace

const ListPageTable& GetListPageTable(ListPageKind kind) {
    return Tables()[static_cast<size_t>(kind)];
}

CScreenListPageModel::CScreenListPageModel(ListPageKind kind, CKLNScreenBase* screen, IClipboard* clipboard)
    : m_table(&GetListPageTable(kind)), m_screen(screen), m_clipboard(clipboard) {
    // The casts by kind in this class are unchecked and rely on this test. A screen of another
    // type is treated as no screen, and then the commands do nothing.
    if (m_screen && m_screen->Type != m_table->ScreenType) m_screen = nullptr;
}

CScreenListPageModel::~CScreenListPageModel() = default;

void CScreenListPageModel::SetCurrentLanguage(int32_t primary, std::vector<uint8_t> secondary) {
    m_primary = primary;
    m_secondary = std::move(secondary);
}

void CScreenListPageModel::SelectCurrentLanguage() {
    if (!m_screen) return;
    // The store is pointed at the screen's list before a language is chosen from it. The page
    // calls this again after dialogs, paste and restores, which may have replaced the languages or
    // moved the selection.
    m_screen->MsgStore.SetLanguageList(&m_screen->Languages);
    m_screen->MsgStore.SelectLanguage(m_primary, m_secondary);
}

// ---------------------------------------------------------------- screen order

const int32_t* CScreenListPageModel::Order() const {
    // Callers must have a screen. The pointer leads into the screen's own array, and OrderCount
    // tells how many of its entries count.
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return static_cast<CKLNScreenButtons*>(m_screen)->ItemOrder.data();
    case ListPageKind::CheckBoxes: return static_cast<CKLNScreenCheckBoxes*>(m_screen)->ItemOrder.data();
    case ListPageKind::ComboBoxes: return static_cast<CKLNScreenComboBoxes*>(m_screen)->ItemOrder.data();
    case ListPageKind::EditFields: return static_cast<CKLNScreenEditFields*>(m_screen)->ItemOrder.data();
    case ListPageKind::RadioButtons: return static_cast<CKLNScreenRadioButtons*>(m_screen)->ItemOrder.data();
    }
    return nullptr;
}

int32_t CScreenListPageModel::OrderCount() const {
    int32_t n = 0;
    switch (m_table->Kind) {
    case ListPageKind::Buttons: n = static_cast<CKLNScreenButtons*>(m_screen)->NumButtons; break;
    case ListPageKind::CheckBoxes: n = static_cast<CKLNScreenCheckBoxes*>(m_screen)->ItemCount; break;
    case ListPageKind::ComboBoxes: n = static_cast<CKLNScreenComboBoxes*>(m_screen)->ItemCount; break;
    case ListPageKind::EditFields: n = static_cast<CKLNScreenEditFields*>(m_screen)->ItemCount; break;
    case ListPageKind::RadioButtons: n = static_cast<CKLNScreenRadioButtons*>(m_screen)->ItemCount; break;
    }
    // The count comes from the screen, so it is held to the pool's size to keep readers of Order
    // in range: with 6 buttons at most, 9 becomes 6 and -1 becomes 0.
    return std::clamp(n, 0, m_table->MaxItems);
}

bool CScreenListPageModel::ScreenAddItem(int32_t item) {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return static_cast<CKLNScreenButtons*>(m_screen)->AddItem(item);
    case ListPageKind::CheckBoxes: return static_cast<CKLNScreenCheckBoxes*>(m_screen)->AddItem(item);
    case ListPageKind::ComboBoxes: return static_cast<CKLNScreenComboBoxes*>(m_screen)->AddItem(item);
    case ListPageKind::EditFields: return static_cast<CKLNScreenEditFields*>(m_screen)->AddItem(item);
    case ListPageKind::RadioButtons: return static_cast<CKLNScreenRadioButtons*>(m_screen)->AddItem(item);
    }
    return false;
}

// Empties the screen's item list so that StoreItemsToScreen can build it anew. The count is set to
// 0 here as well, because OrderCount reads it.
void CScreenListPageModel::ScreenClearItems() {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        auto* s = static_cast<CKLNScreenButtons*>(m_screen);
        s->ClearItems();
        s->NumButtons = 0;
        break;
    }
    case ListPageKind::CheckBoxes: {
        auto* s = static_cast<CKLNScreenCheckBoxes*>(m_screen);
        s->ClearItems();
        s->ItemCount = 0;
        break;
    }
    case ListPageKind::ComboBoxes: {
        auto* s = static_cast<CKLNScreenComboBoxes*>(m_screen);
        s->ClearItems();
        s->ItemCount = 0;
        break;
    }
    case ListPageKind::EditFields: {
        auto* s = static_cast<CKLNScreenEditFields*>(m_screen);
        s->ClearItems();
        s->ItemCount = 0;
        break;
    }
    case ListPageKind::RadioButtons: {
        auto* s = static_cast<CKLNScreenRadioButtons*>(m_screen);
        s->ClearItems();
        s->ItemCount = 0;
        break;
    }
    }
}

void CScreenListPageModel::ScreenRemoveItem(int32_t item) {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: static_cast<CKLNScreenButtons*>(m_screen)->RemoveItem(item); break;
    case ListPageKind::CheckBoxes: static_cast<CKLNScreenCheckBoxes*>(m_screen)->RemoveItem(item); break;
    case ListPageKind::ComboBoxes: static_cast<CKLNScreenComboBoxes*>(m_screen)->RemoveItem(item); break;
    case ListPageKind::EditFields: static_cast<CKLNScreenEditFields*>(m_screen)->RemoveItem(item); break;
    case ListPageKind::RadioButtons: static_cast<CKLNScreenRadioButtons*>(m_screen)->RemoveItem(item); break;
    }
}

// Gives the lowest free number, so gaps left by removed items are filled first: with 0, 1 and 3 in
// use the answer is 2. A full pool gives kNone.
int32_t CScreenListPageModel::FindFreeItemNumber() const {
    if (!m_screen) return kNone;
    for (int32_t n = 0; n < m_table->MaxItems; ++n)
        if (IsItemNumberFree(n)) return n;
    return kNone;
}

bool CScreenListPageModel::IsItemNumberFree(int32_t item) const {
    // A number outside the pool owns no controls, so it is never free.
    if (!m_screen || item < 0 || item >= m_table->MaxItems) return false;
    const int32_t* order = Order();
    const int32_t count = OrderCount();
    // The screen's order is searched, not m_records. Commands that add or remove records must
    // therefore tell the screen at once, or the same number could be given out twice.
    return std::find(order, order + count, item) == order + count;
}

bool CScreenListPageModel::HasRequiredControls(int32_t item) const {
    if (!m_screen || item < 0 || item >= m_table->MaxItems) return false;
    // An item needs its whole set of controls: combo box item 1 needs both 212 and 503.
    for (int32_t base : m_table->RequiredBases)
        if (!m_screen->FindControlById(base + item)) return false;
    return true;
}

// ---------------------------------------------------------------- records

CScreenListPageModel::Record CScreenListPageModel::MakeRecord() const {
    // The record's type follows the page's kind, and the static casts on records in the methods
    // below depend on that.
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return std::make_unique<CButtonTextInfo>();
    case ListPageKind::CheckBoxes: return std::make_unique<CCheckBoxInfo>();
    case ListPageKind::ComboBoxes: return std::make_unique<CComboElement>();
    case ListPageKind::EditFields: return std::make_unique<CEditElement>();
    case ListPageKind::RadioButtons: return std::make_unique<CRadioElement>();
    }
    return nullptr;
}

// Sets the number and derives the message ids from it, so a renumbered record points at the texts
// of its new number: check box 4 gets IDS_CTRL_CHECK_BOX_05. The two must not be changed apart
// from each other.
void CScreenListPageModel::SetRecordItem(CArchivable& record, int32_t n) const {
    const auto& p = m_table->MessagePatterns;
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        auto& r = static_cast<CButtonTextInfo&>(record);
        r.ID = n;
        r.ButtonText = Id(p[0], n);
        r.StaticText = Id(p[1], n);
        break;
    }
    case ListPageKind::CheckBoxes: {
        auto& r = static_cast<CCheckBoxInfo&>(record);
        r.ID = n;
        r.LocCaption = Id(p[0], n);
        break;
    }
    case ListPageKind::ComboBoxes: {
        auto& r = static_cast<CComboElement&>(record);
        r.Item = n;
        r.Caption = Id(p[0], n);
        r.DefaultText = Id(p[1], n);
        r.Items = Id(p[2], n);
        break;
    }
    case ListPageKind::EditFields: {
        auto& r = static_cast<CEditElement&>(record);
        r.Item = n;
        r.LabelText = Id(p[0], n);
        r.ButtonText = Id(p[1], n);
        r.DefaultText = Id(p[2], n);
        r.Mask = Id(p[3], n);
        r.Placeholder = Id(p[4], n);
        break;
    }
    case ListPageKind::RadioButtons: {
        auto& r = static_cast<CRadioElement&>(record);
        r.Item = n;
        r.Caption = Id(p[0], n);
        break;
    }
    }
}

int32_t CScreenListPageModel::GetRecordItem(int32_t row) const {
    const CArchivable* record = GetRecord(row);
    // A row outside the list gives kNone, which callers can pass on because it is never a free
    // number.
    return record ? ItemOf(*record) : kNone;
}

int32_t CScreenListPageModel::ItemOf(const CArchivable& r) const {
    const CArchivable* record = &r;
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return static_cast<const CButtonTextInfo*>(record)->ID;
    case ListPageKind::CheckBoxes: return static_cast<const CCheckBoxInfo*>(record)->ID;
    case ListPageKind::ComboBoxes: return static_cast<const CComboElement*>(record)->Item;
    case ListPageKind::EditFields: return static_cast<const CEditElement*>(record)->Item;
    case ListPageKind::RadioButtons: return static_cast<const CRadioElement*>(record)->Item;
    }
    return kNone;
}

ListItemValues CScreenListPageModel::GetRecordValues(int32_t row) const {
    const CArchivable* record = GetRecord(row);
    return record ? ValuesOf(*record) : ListItemValues();
}

ListItemValues CScreenListPageModel::ValuesOf(const CArchivable& r) const {
    // The cases below declare their own r, which hides the parameter; this pointer keeps the
    // record within reach there.
    const CArchivable* record = &r;
    // Fields that the page's kind does not have keep the defaults of ListItemValues.
    ListItemValues v;
    v.Item = ItemOf(r);
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        const auto& r = static_cast<const CButtonTextInfo&>(*record);
        v.Enabled = r.Enabled;
        v.Visible = r.Visible;
        break;
    }
    case ListPageKind::CheckBoxes: {
        const auto& r = static_cast<const CCheckBoxInfo&>(*record);
        v.Enabled = r.Enabled;
        v.Visible = r.Visible;
        v.Checked = r.Checked;
        v.Variable = r.Variable;
        break;
    }
    case ListPageKind::ComboBoxes: {
        const auto& r = static_cast<const CComboElement&>(*record);
        v.Enabled = r.Enabled;
        v.Visible = r.Visible;
        v.Sorted = r.Sorted;
        v.Variable = r.Variable;
        v.Lines = r.Lines;
        v.ComboType = r.ComboType;
        break;
    }
    case ListPageKind::EditFields: {
        const auto& r = static_cast<const CEditElement&>(*record);
        v.Enabled = r.Enabled;
        v.Visible = r.Visible;
        v.ShowButton = r.ShowButton;
        v.Variable = r.Variable;
        v.InputStyle = r.InputStyle;
        v.Alignment = r.Alignment;
        v.StartNewRow = r.StartNewRow;
        v.Columns = r.Columns;
        break;
    }
    case ListPageKind::RadioButtons: {
        const auto& r = static_cast<const CRadioElement&>(*record);
        v.Enabled = r.Enabled;
        v.Visible = r.Visible;
        break;
    }
    }
    return v;
}

// The reverse of ValuesOf, except that v.Item is ignored and the message ids are not touched. A
// new record therefore also needs SetRecordItem before it is complete.
void CScreenListPageModel::ApplyValues(CArchivable& record, const ListItemValues& v) const {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        auto& r = static_cast<CButtonTextInfo&>(record);
        r.Enabled = v.Enabled;
        r.Visible = v.Visible;
        break;
    }
    case ListPageKind::CheckBoxes: {
        auto& r = static_cast<CCheckBoxInfo&>(record);
        r.Enabled = v.Enabled;
        r.Visible = v.Visible;
        r.Checked = v.Checked;
        r.Variable = v.Variable;
        break;
    }
    case ListPageKind::ComboBoxes: {
        auto& r = static_cast<CComboElement&>(record);
        r.Enabled = Flag(v.Enabled);
        r.Visible = Flag(v.Visible);
        r.Sorted = Flag(v.Sorted);
        r.Variable = v.Variable;
        r.Lines = v.Lines;
        r.ComboType = v.ComboType;
        break;
    }
    case ListPageKind::EditFields: {
        auto& r = static_cast<CEditElement&>(record);
        r.Enabled = Flag(v.Enabled);
        r.Visible = Flag(v.Visible);
        r.ShowButton = Flag(v.ShowButton);
        r.Variable = v.Variable;
        r.InputStyle = v.InputStyle;
        r.Alignment = v.Alignment;
        r.StartNewRow = Flag(v.StartNewRow);
        r.Columns = v.Columns;
        break;
    }
    case ListPageKind::RadioButtons: {
        auto& r = static_cast<CRadioElement&>(record);
        r.Enabled = Flag(v.Enabled);
        r.Visible = Flag(v.Visible);
        break;
    }
    }
}

CScreenListPageModel::Record CScreenListPageModel::RecordFromControls(int32_t item) const {
    // Past this test the required controls exist, so the pointers below are used without a null
    // check.
    if (!HasRequiredControls(item)) return nullptr;
    Record record = MakeRecord();
    SetRecordItem(*record, item);
    // The control's special settings come from here; the enabled and visible states are then
    // replaced by those the controls really have.
    ListItemValues v = AddDialogValues(item);
    switch (m_table->Kind) {
    case ListPageKind::Buttons:
    case ListPageKind::CheckBoxes:
    case ListPageKind::ComboBoxes:
    case ListPageKind::RadioButtons: {
        // The last required base is the main control for check boxes (1300), combo boxes (502) and
        // radio buttons (604). For buttons the last one is the text at 211, so the next line takes
        // the button at 121 instead.
        const CKLNCtrlBase* main = m_screen->FindControlById(m_table->RequiredBases.back() + item);
        if (m_table->Kind == ListPageKind::Buttons) main = m_screen->FindControlById(121 + item);
        v.Enabled = main->Enabled;
        v.Visible = main->Visible;
        break;
    }
    case ListPageKind::EditFields: {
        const CKLNCtrlBase* edit = m_screen->FindControlById(821 + item);
        const CKLNCtrlBase* button = m_screen->FindControlById(121 + item);
        v.Enabled = edit->Enabled;
        v.Visible = edit->Visible;
        v.ShowButton = button->Visible;
        break;
    }
    }
    ApplyValues(*record, v);
    return record;
}

// The values a new item starts with: shown and enabled, and the settings
// its controls already carry.
ListItemValues CScreenListPageModel::AddDialogValues(int32_t item) const {
    ListItemValues v;
    v.Item = item;
    switch (m_table->Kind) {
    case ListPageKind::CheckBoxes:
        // The cast gives null for a missing control as well as for one of another class, and the
        // default values then stay.
        if (auto* box = dynamic_cast<CKLNCtrlCheckBox*>(m_screen->FindControlById(1300 + item))) {
            v.Checked = box->Checked;
            v.Variable = box->Variable;
        }
        break;
    case ListPageKind::ComboBoxes:
        if (auto* combo = dynamic_cast<CKLNCtrlComboBox*>(m_screen->FindControlById(502 + item))) {
            v.Sorted = combo->Sorted;
            v.Variable = combo->Variable;
            v.Lines = combo->Lines;
            v.ComboType = combo->ComboType;
        }
        break;
    case ListPageKind::EditFields:
        if (auto* edit = dynamic_cast<CKLNCtrlEditField*>(m_screen->FindControlById(821 + item))) {
            v.Variable = edit->Variable;
            v.InputStyle = edit->Mode;
            v.Alignment = edit->TextAlign;
            v.StartNewRow = edit->StartNewRow;
            v.Columns = edit->SizeColumns;
        }
        // Looked up apart from the edit field, so that either control can be missing without
        // losing the other's value.
        if (auto* button = m_screen->FindControlById(121 + item)) v.ShowButton = button->Visible;
        break;
    default: break;
    }
    return v;
}

void CScreenListPageModel::RecordToControls(const CArchivable& record) const {
    const int32_t item = ItemOf(record);
    // An item without its full set of controls is passed over silently, so no half of a set is
    // changed.
    if (!HasRequiredControls(item)) return;
    const ListItemValues v = ValuesOf(record);
    // Sets the two states that the controls share; an id with no control is ignored. Settings of
    // one control class are written after it, through the casts below.
    auto set = [&](int32_t id, int32_t enabled, int32_t visible) {
        if (CKLNCtrlBase* c = m_screen->FindControlById(id)) {
            c->Enabled = enabled;
            c->Visible = visible;
        }
    };
    switch (m_table->Kind) {
    // The button and its text control get the same state, so they show and hide together.
    case ListPageKind::Buttons:
        set(121 + item, v.Enabled, v.Visible);
        set(211 + item, v.Enabled, v.Visible);
        break;
    case ListPageKind::CheckBoxes:
        set(1300 + item, v.Enabled, v.Visible);
        if (auto* box = dynamic_cast<CKLNCtrlCheckBox*>(m_screen->FindControlById(1300 + item))) {
            box->Checked = v.Checked;
            box->Variable = v.Variable;
        }
        break;
    case ListPageKind::ComboBoxes:
        set(211 + item, v.Enabled, v.Visible);
        set(502 + item, v.Enabled, v.Visible);
        if (auto* combo = dynamic_cast<CKLNCtrlComboBox*>(m_screen->FindControlById(502 + item))) {
            combo->Sorted = v.Sorted;
            combo->Variable = v.Variable;
            combo->Lines = v.Lines;
            combo->ComboType = v.ComboType;
        }
        break;
    // The button at 121 follows the field: a hidden field hides it even when ShowButton is 1, and
    // a visible one leaves the choice to ShowButton.
    case ListPageKind::EditFields:
        set(211 + item, v.Enabled, v.Visible);
        set(821 + item, v.Enabled, v.Visible);
        set(121 + item, v.Enabled, v.Visible ? v.ShowButton : 0);
        if (auto* edit = dynamic_cast<CKLNCtrlEditField*>(m_screen->FindControlById(821 + item))) {
            edit->Variable = v.Variable;
            edit->Mode = v.InputStyle;
            edit->TextAlign = v.Alignment;
            edit->StartNewRow = v.StartNewRow;
            edit->SizeColumns = v.Columns;
        }
        break;
    case ListPageKind::RadioButtons: set(604 + item, v.Enabled, v.Visible); break;
    }
}

// Returns the id of the text, not the text; GetCellText looks it up in the selected language.
std::string CScreenListPageModel::LabelMessageId(const CArchivable& r) const {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return static_cast<const CButtonTextInfo&>(r).ButtonText;
    case ListPageKind::CheckBoxes: return static_cast<const CCheckBoxInfo&>(r).LocCaption;
    case ListPageKind::ComboBoxes: return static_cast<const CComboElement&>(r).Caption;
    case ListPageKind::EditFields: return static_cast<const CEditElement&>(r).LabelText;
    case ListPageKind::RadioButtons: return static_cast<const CRadioElement&>(r).Caption;
    }
    return {};
}

bool CScreenListPageModel::ReadRecordXml(CArchivable& r, CXmlDocument& doc) const {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        // The button record reads only a current child of its name.
        if (doc.GetChildIndex() == 0 || doc.GetChildElementName() != m_table->ItemElement) return false;
        auto& b = static_cast<CButtonTextInfo&>(r);
        // Clears the number before reading. If the element supplies none, kNone remains, and paste
        // then treats it as taken and assigns a free number instead of using 0 by accident.
        b.ID = kNone;
        return b.ReadXml(doc);
    }
    case ListPageKind::CheckBoxes: {
        if (doc.GetChildIndex() == 0 || doc.GetChildElementName() != m_table->ItemElement) return false;
        auto& c = static_cast<CCheckBoxInfo&>(r);
        c.ID = kNone;
        return c.ReadXml(doc);
    }
    case ListPageKind::ComboBoxes: return static_cast<CComboElement&>(r).ReadXml(doc);
    case ListPageKind::EditFields: return static_cast<CEditElement&>(r).ReadXml(doc);
    case ListPageKind::RadioButtons: return static_cast<CRadioElement&>(r).ReadXml(doc);
    }
    return false;
}

bool CScreenListPageModel::WriteRecordXml(const CArchivable& r, CXmlDocument& doc) const {
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return static_cast<const CButtonTextInfo&>(r).WriteXml(doc);
    case ListPageKind::CheckBoxes: return static_cast<const CCheckBoxInfo&>(r).WriteXml(doc);
    case ListPageKind::ComboBoxes: return static_cast<const CComboElement&>(r).WriteXml(doc);
    case ListPageKind::EditFields: return static_cast<const CEditElement&>(r).WriteXml(doc);
    case ListPageKind::RadioButtons: return static_cast<const CRadioElement&>(r).WriteXml(doc);
    }
    return false;
}

// The model keeps ownership. The pointer is good until the record is removed or the list is loaded
// again.
CArchivable* CScreenListPageModel::GetRecord(int32_t row) const {
    if (row < 0 || row >= GetRowCount()) return nullptr;
    return m_records[static_cast<size_t>(row)].get();
}

std::string CScreenListPageModel::GetCellText(int32_t row, int32_t column) const {
    const CArchivable* r = GetRecord(row);
    if (!r) return {};
    // Texts come from the language last selected in the screen's store, so a change of language
    // shows in the cells once SelectCurrentLanguage has run.
    auto text = [&](const std::string& id) { return m_screen ? m_screen->MsgStore.GetMessage(id) : std::string(); };
    // The first column is formatted from the item number and needs no message, so it is filled
    // even without a screen.
    if (column == 0) return FormatIdPattern(m_table->IdFormat, GetRecordItem(row) + 1);
    if (column == 1) return text(LabelMessageId(*r));
    if (column != 2) return {};
    switch (m_table->Kind) {
    case ListPageKind::Buttons: return text(static_cast<const CButtonTextInfo*>(r)->StaticText);
    case ListPageKind::CheckBoxes: return static_cast<const CCheckBoxInfo*>(r)->Variable;
    case ListPageKind::ComboBoxes: return static_cast<const CComboElement*>(r)->Variable;
    case ListPageKind::EditFields: return static_cast<const CEditElement*>(r)->Variable;
    case ListPageKind::RadioButtons: return {};
    }
    return {};
}

std::vector<int32_t> CScreenListPageModel::FitColumnWidths(
    int32_t listWidth, const std::function<int32_t(const std::string&)>& cellWidth) const {
    const std::vector<ListPageColumn>& columns = m_table->Columns;
    // Sums and products are kept in 64 bits so that wide lists cannot overflow. Taking at least 1
    // per column keeps the total above 0 for the divisions below.
    int64_t tableTotal = 0;
    for (const ListPageColumn& c : columns) tableTotal += std::max<int32_t>(c.Width, 1);
    // What each column needs at least, and for its rows' texts.
    std::vector<int32_t> widths, texts;
    for (size_t c = 0; c < columns.size(); ++c) {
        // A column gets no less than its table width or its heading. The first is also measured
        // against the ids of the entire pool, not just the listed rows, so it does not change when
        // items are added.
        int32_t width = std::max(std::max<int32_t>(columns[c].Width, 1), cellWidth(columns[c].Name));
        int32_t text = 0;
        if (c == 0) {
            for (int32_t item = 0; item < m_table->MaxItems; ++item)
                width = std::max(width, cellWidth(Id(m_table->IdFormat, item)));
        } else {
            for (int32_t row = 0; row < GetRowCount(); ++row)
                text = std::max(text, cellWidth(GetCellText(row, static_cast<int32_t>(c))));
        }
        widths.push_back(width);
        texts.push_back(text);
    }
    const auto sum = [](const std::vector<int32_t>& v) {
        int64_t total = 0;
        for (size_t c = 0; c < v.size(); ++c) total += v[c];
        return total;
    };
    // The texts whole when the list holds them all, else each up to its
    // share of the list.
    std::vector<int32_t> whole = widths;
    // Radio page, list 400 wide, label text 200, nothing else over its table width: 146 + 200 =
    // 346 fits, so the label column gets its whole 200.
    for (size_t c = 0; c < whole.size(); ++c) whole[c] = std::max(whole[c], texts[c]);
    if (sum(whole) <= listWidth) {
        widths = whole;
    } else {
        // Starts at 1 because the id column is already as wide as its longest id. With a label
        // text of 300 in a list of 400, the share is 400 * 81 / 227 = 142, so the label gets 142
        // instead of 300.
        for (size_t c = 1; c < widths.size(); ++c) {
            const auto share =
                static_cast<int32_t>(int64_t{std::max(listWidth, 0)} * std::max<int32_t>(columns[c].Width, 1) / tableTotal);
            widths[c] = std::max(widths[c], std::min(texts[c], share));
        }
    }
    const int64_t used = sum(widths);
    const int64_t left = int64_t{listWidth} - used;
    // Spare room is shared out by table width. In the case of 146 and 142 in a list of 400, 112
    // are left: the first column gets 112 * 146 / 227 = 72. When the minimum widths already exceed
    // the list, nothing is shrunk and the result is wider than the list.
    if (left > 0 && !widths.empty()) {
        int64_t given = 0;
        for (size_t c = 0; c + 1 < widths.size(); ++c) {
            const int64_t more = left * std::max<int32_t>(columns[c].Width, 1) / tableTotal;
            widths[c] += static_cast<int32_t>(more);
            given += more;
        }
        // The last column takes what rounding left over, here 40, so the widths add up to exactly
        // the list width.
        widths.back() += static_cast<int32_t>(left - given);
    }
    return widths;
}

// ---------------------------------------------------------------- exchange

void CScreenListPageModel::Initialize() {
    if (!m_screen) return;
    Load();
    // The histories are emptied before the first snapshot, which makes the freshly loaded state
    // the one that undo can go back to at the furthest.
    ClearRedo();
    ClearUndo();
    TakeSnapshot();
}

void CScreenListPageModel::LoadItemsFromScreen() {
    m_records.clear();
    const int32_t* order = Order();
    const int32_t count = OrderCount();
    // Rows follow the screen's order. An item whose controls are incomplete gets no row, and since
    // StoreItemsToScreen rebuilds the order from the rows, it is gone from the order after the
    // next Save.
    for (int32_t i = 0; i < count; ++i)
        if (Record r = RecordFromControls(order[i])) m_records.push_back(std::move(r));
    ResetSelection();
}

void CScreenListPageModel::StoreItemsToScreen() {
    // The order is cleared and built again from the rows. This is how a move reaches the screen,
    // as the move commands swap records and leave the screen's order alone.
    ScreenClearItems();
    for (const auto& r : m_records) {
        ScreenAddItem(ItemOf(*r));
        RecordToControls(*r);
    }
}

void CScreenListPageModel::Load() {
    if (!m_screen) return;
    // Comes first because RebuildDefaultEntries below makes its list from the loaded rows.
    LoadItemsFromScreen();
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        auto* s = static_cast<CKLNScreenButtons*>(m_screen);
        ButtonHeight = s->Height;
        ButtonWidth = s->Width;
        break;
    }
    case ListPageKind::CheckBoxes: {
        auto* s = static_cast<CKLNScreenCheckBoxes*>(m_screen);
        Cols = s->Cols;
        Distribute = s->Distribute;
        break;
    }
    case ListPageKind::RadioButtons: {
        auto* s = static_cast<CKLNScreenRadioButtons*>(m_screen);
        Cols = s->Cols;
        Distribute = s->Distribute;
        ResultVariable = s->Variable;
        DefaultSelection = s->DefaultSelection;
        RebuildDefaultEntries();
        break;
    }
    default: break;
    }
    // Must come before the two lookups, so that the instruction texts are those of the page's
    // current language.
    SelectCurrentLanguage();
    TopText = m_screen->MsgStore.GetMessage(kTopInstructions);
    BottomText = m_screen->MsgStore.GetMessage(kBottomInstructions);
}

bool CScreenListPageModel::Save(std::string* problem) {
    // With no screen there is nothing to store, which counts as success and not as a problem.
    if (!m_screen) return true;
    const bool hasCols = m_table->Kind == ListPageKind::CheckBoxes || m_table->Kind == ListPageKind::RadioButtons;
    // Tested before anything is written, so a refused value such as 0 or 5 leaves the screen
    // untouched. The problem pointer may be null.
    if (hasCols && (Cols < 1 || Cols > 4)) {
        if (problem) *problem = "Please enter an integer between 1 and 4.";
        return false;
    }
    StoreItemsToScreen();
    switch (m_table->Kind) {
    case ListPageKind::Buttons: {
        auto* s = static_cast<CKLNScreenButtons*>(m_screen);
        s->Height = ButtonHeight;
        s->Width = ButtonWidth;
        break;
    }
    case ListPageKind::CheckBoxes: {
        auto* s = static_cast<CKLNScreenCheckBoxes*>(m_screen);
        s->Cols = Cols;
        s->Distribute = Distribute;
        break;
    }
    case ListPageKind::RadioButtons: {
        auto* s = static_cast<CKLNScreenRadioButtons*>(m_screen);
        s->Cols = Cols;
        s->Distribute = Distribute;
        s->Variable = ResultVariable;
        s->DefaultSelection = DefaultSelection;
        break;
    }
    default: break;
    }
    // Chooses the language that the two texts are written to; the instructions of the other
    // languages stay as they are.
    SelectCurrentLanguage();
    m_screen->MsgStore.SetMessage(kTopInstructions, TopText);
    m_screen->MsgStore.SetMessage(kBottomInstructions, BottomText);
    return true;
}

// ---------------------------------------------------------------- selection

void CScreenListPageModel::ResetSelection() {
    // m_selected must have one flag per record, because other methods index it by row without a
    // further test. Whatever changes the number of records has to bring it into step.
    m_selected.assign(m_records.size(), false);
    m_focus = -1;
}

bool CScreenListPageModel::IsSelected(int32_t row) const {
    return row >= 0 && row < GetRowCount() && m_selected[static_cast<size_t>(row)];
}

void CScreenListPageModel::SetSelected(int32_t row, bool selected) {
    if (row >= 0 && row < GetRowCount()) m_selected[static_cast<size_t>(row)] = selected;
}

// A row outside the list is stored as -1, so m_focus is either a valid row or none at the time it
// is set.
void CScreenListPageModel::SetFocusedRow(int32_t row) { m_focus = (row >= 0 && row < GetRowCount()) ? row : -1; }

void CScreenListPageModel::SelectOnly(int32_t row) {
    // The reset clears the focus too, so it has to come before the focus is set. A row outside the
    // list leaves nothing selected.
    ResetSelection();
    SetSelected(row, true);
    SetFocusedRow(row);
}

int32_t CScreenListPageModel::GetSelectedCount() const {
    return static_cast<int32_t>(std::count(m_selected.begin(), m_selected.end(), true));
}

std::vector<int32_t> CScreenListPageModel::GetSelectedRows() const {
    std::vector<int32_t> rows;
    // Rows come out in ascending order, which OnRemoveItems and OnCopyItems rely on.
    for (int32_t row = 0; row < GetRowCount(); ++row)
        if (m_selected[static_cast<size_t>(row)]) rows.push_back(row);
    return rows;
}

// ---------------------------------------------------------------- enable rules

bool CScreenListPageModel::CanAdd() const { return m_screen && GetRowCount() < m_table->MaxItems; }

bool CScreenListPageModel::CanMoveUp() const {
    // The single selected row must also be the focused one, since the move commands take m_focus
    // as the row to move.
    return GetSelectedCount() == 1 && GetRowCount() >= 2 && IsSelected(m_focus) && m_focus > 0;
}

bool CScreenListPageModel::CanMoveDown() const {
    // The last row cannot go down: with 3 rows, focus 2 fails the test 2 < 2.
    return GetSelectedCount() == 1 && GetRowCount() >= 2 && IsSelected(m_focus) && m_focus < GetRowCount() - 1;
}

bool CScreenListPageModel::CanPaste() const {
    return m_screen && m_clipboard && ClipboardHasXmlRoot(*m_clipboard, m_table->ClipboardRoot);
}

// ---------------------------------------------------------------- commands

void CScreenListPageModel::OnAddItem() {
    if (!m_screen || GetRowCount() >= m_table->MaxItems) return;
    const int32_t n = FindFreeItemNumber();
    // A free number is of no use without its controls; the command then ends before the dialog
    // opens.
    if (n == kNone || !HasRequiredControls(n)) return;
    ListItemValues v = AddDialogValues(n);
    // The dialog edits a copy of the values, and the record is made after OK. With no dialog set,
    // the command acts as if it had been cancelled.
    const bool ok = m_dialog ? m_dialog(*m_screen, v) : false;
    if (ok) {
        Record r = MakeRecord();
        ApplyValues(*r, v);
        SetRecordItem(*r, n);
        // The record and its flag are added together to keep both lists the same length.
        m_records.push_back(std::move(r));
        m_selected.push_back(false);
        // Marks the number as taken on the screen. The control settings are not written here; they
        // follow with the next Save.
        ScreenAddItem(n);
        SelectOnly(GetRowCount() - 1);
        if (m_table->Kind == ListPageKind::RadioButtons) AddDefaultEntry(n);
        TakeSnapshot();
    }
    // Runs after cancel as well, because the dialog was handed the screen and may have left
    // another language selected.
    SelectCurrentLanguage();
}

void CScreenListPageModel::OnItemProperties() {
    if (!m_screen || GetSelectedCount() != 1) return;
    const int32_t row = GetSelectedRows().front();
    // The dialog works on the screen itself, so a copy of the whole screen is kept in memory for
    // the cancel path.
    CMemFile saved(CSnapshotUndoBuffer::kGrowSize);
    bool savedOk = false;
    {
        CArchive ar(saved, CArchive::store);
        m_screen->Serialize(ar);
        savedOk = ar.Close();
    }
    ListItemValues v = GetRecordValues(row);
    const bool ok = m_dialog ? m_dialog(*m_screen, v) : false;
    if (ok) {
        SelectCurrentLanguage();
        // The number is taken from the record and not from v, so the dialog cannot move the item
        // to other controls.
        const int32_t item = GetRecordItem(row);
        ApplyValues(*m_records[static_cast<size_t>(row)], v);
        SetRecordItem(*m_records[static_cast<size_t>(row)], item);
        TakeSnapshot();
        SelectOnly(row);
        return;
    }
    // Cancel: the screen as it was, every text the dialog changed in any
    // language included.
    if (savedOk) {
        // Storing left the position at the end of the data, so reading has to start over from the
        // beginning.
        saved.SeekToBegin();
        m_screen->Clear();
        CArchive ar(saved, CArchive::load);
        ar.SerializeObject(*m_screen);
        ar.Close();
    }
    // The screen has been cleared and read again, so the store must be tied to its list and
    // language once more.
    SelectCurrentLanguage();
}

void CScreenListPageModel::OnRemoveItems() {
    if (!m_screen) return;
    const std::vector<int32_t> rows = GetSelectedRows();
    if (rows.empty()) return;
    // The screen and the default entries are updated first, while the row numbers still match the
    // records.
    for (int32_t row : rows) {
        const int32_t item = GetRecordItem(row);
        ScreenRemoveItem(item);
        if (m_table->Kind == ListPageKind::RadioButtons) RemoveDefaultEntry(item);
    }
    // Erasing from the highest row down keeps the remaining numbers valid: for rows 1 and 3, row 3
    // goes first and row 1 has not shifted.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_records.erase(m_records.begin() + *it);
        m_selected.erase(m_selected.begin() + *it);
    }
    ResetSelection();
    // The selection moves to the row that took the first removed place, or to the new last row:
    // removing 1 and 3 of 5 rows selects 1, and removing row 4 of 5 selects 3.
    if (GetRowCount() > 0) SelectOnly(std::min(rows.front(), GetRowCount() - 1));
    TakeSnapshot();
}

void CScreenListPageModel::OnMoveItemUp() {
    if (!m_screen || !CanMoveUp()) return;
    // Kept in a local because SelectOnly changes m_focus. The screen learns the new order at the
    // next Save.
    const int32_t row = m_focus;
    std::swap(m_records[static_cast<size_t>(row)], m_records[static_cast<size_t>(row - 1)]);
    SelectOnly(row - 1);
    TakeSnapshot();
}

void CScreenListPageModel::OnMoveItemDown() {
    if (!m_screen || !CanMoveDown()) return;
    const int32_t row = m_focus;
    std::swap(m_records[static_cast<size_t>(row)], m_records[static_cast<size_t>(row + 1)]);
    SelectOnly(row + 1);
    TakeSnapshot();
}

void CScreenListPageModel::OnSelectAllItems() {
    m_selected.assign(m_records.size(), true);
    // Gives a list without a focused row its first one; an existing focus stays.
    if (m_focus < 0 && GetRowCount() > 0) m_focus = 0;
}

void CScreenListPageModel::OnDeselectAllItems() { ResetSelection(); }

void CScreenListPageModel::OnCopyItems() {
    if (!m_screen || !m_clipboard || GetSelectedCount() == 0) return;
    CXmlDocument doc;
    if (!doc.AddElement(m_table->ClipboardRoot)) return;
    int32_t written = 0;
    for (int32_t row : GetSelectedRows())
        if (WriteRecordXml(*m_records[static_cast<size_t>(row)], doc)) ++written;
    // If no record could be written, the clipboard keeps what it had.
    if (written == 0) return;
    // The screen's languages go along, so that a paste can bring the items' texts and not just
    // their settings.
    WriteLanguagesBlock(doc, m_screen->Languages);
    CopyTextToClipboard(*m_clipboard, doc.GetDocument(), true);
}

void CScreenListPageModel::OnCutItems() {
    if (GetSelectedCount() == 0) return;
    // The copy must come first, since removing the items also clears the selection it reads.
    OnCopyItems();
    OnRemoveItems();
}

void CScreenListPageModel::OnPasteItems() {
    if (!m_screen || !m_clipboard || !ClipboardHasXmlRoot(*m_clipboard, m_table->ClipboardRoot)) return;
    CXmlDocument doc;
    if (!doc.SetDocument(GetClipboardText(*m_clipboard)) || !doc.FindElement(m_table->ClipboardRoot.c_str()))
        return;
    if (doc.GetNodeName() != m_table->ClipboardRoot) return;

    // New rows go in front of the focused row if it is selected, else to the end: pasting X and Y
    // into A, B, C with B focused gives A, X, Y, B, C. This has to be read before the selection is
    // reset.
    int32_t i = IsSelected(m_focus) ? m_focus : GetRowCount();
    ResetSelection();
    const size_t max = static_cast<size_t>(m_table->MaxItems);
    // The two lists run in parallel: the number an item had on the clipboard and the number it got
    // here. MaxItems entries are enough, because the loop adds one row per pasted item and stops
    // at a full list.
    std::vector<int32_t> asRead(max, kNone);
    std::vector<int32_t> asPasted(max, kNone);
    int32_t pasted = 0;
    // Built beside m_selected, which does not match the growing list during the loop. Old rows get
    // false and pasted ones true.
    std::vector<bool> selected(m_records.size(), false);
    while (GetRowCount() < m_table->MaxItems && doc.FindChildElement(m_table->ItemElement.c_str())) {
        Record r = MakeRecord();
        // An element that cannot be read is passed over, and the search goes on with the next one.
        if (!ReadRecordXml(*r, doc)) continue;
        int32_t number = ItemOf(*r);
        asRead[static_cast<size_t>(pasted)] = number;
        // A number that is taken or outside the pool is replaced. With item 0 on the page, pasting
        // 0 and 1 turns 0 into 1, and then 1, taken by now, into 2; asRead holds 0, 1 and asPasted
        // 1, 2.
        if (!IsItemNumberFree(number)) {
            number = FindFreeItemNumber();
            if (number == kNone) break;
            SetRecordItem(*r, number);
        }
        asPasted[static_cast<size_t>(pasted)] = number;
        ++pasted;
        m_records.insert(m_records.begin() + i, std::move(r));
        selected.insert(selected.begin() + i, true);
        // Done inside the loop so that the next record already finds this number taken.
        ScreenAddItem(number);
        m_focus = i;
        ++i;
    }
    m_selected = selected;
    if (m_table->Kind == ListPageKind::RadioButtons)
        for (int32_t k = 0; k < pasted; ++k) AddDefaultEntry(asPasted[static_cast<size_t>(k)]);
    // The number pairs let the texts stored under an item's old ids be matched to its new ids.
    PasteItemMessages(doc, m_screen, pasted, asRead, asPasted, m_table->MessagePatterns);
    SelectCurrentLanguage();
    // Also when nothing came, so that one Undo always answers one Paste.
    TakeSnapshot();
}

void CScreenListPageModel::OnUndo() {
    if (!m_screen || !CanUndo()) return;
    Undo();
    ResetSelection();
    // Comes before Save, which writes DefaultSelection to the screen and should find it already
    // matched to the restored rows.
    RestoreDefaultEntries();
    // The snapshot holds records and languages, so the controls still have to be brought into line
    // with them. Column count, sizes and instruction texts are not part of it; Save writes the
    // page's current values for those.
    Save();
}

void CScreenListPageModel::OnRedo() {
    if (!m_screen || !CanRedo()) return;
    Redo();
    ResetSelection();
    // The same order as in OnUndo, and for the same reason: the default must be settled before
    // Save stores it.
    RestoreDefaultEntries();
    Save();
}

// ---------------------------------------------------------------- snapshots

void CScreenListPageModel::SerializeSnapshot(CArchive& ar) {
    if (!m_screen) return;
    if (ar.IsStoring()) {
        // Count, records, then languages: the loading part below must read them in this same
        // order.
        ar.WriteCount(m_records.size());
        for (const auto& r : m_records) ar.WriteOwnedObject(r.get());
        ar.WriteObjectList(m_screen->Languages);
        return;
    }
    // This record is not added to the list; it only tells the archive which class to expect.
    const Record prototype = MakeRecord();
    const uint32_t count = ar.ReadCount();
    // The archive's state is tested on each pass, so a broken count cannot keep the loop running
    // after reading has failed.
    for (uint32_t k = 0; k < count && ar.IsOk(); ++k) {
        auto r = ar.ReadOwnedObject<CArchivable>(prototype->GetRuntimeClass());
        if (r) m_records.push_back(std::move(r));
    }
    ar.ReadObjectList(m_screen->Languages);
    ResetSelection();
}

void CScreenListPageModel::ClearBeforeRestore() {
    // Loading a snapshot appends to m_records, so without this the restored rows would come after
    // the old ones.
    m_records.clear();
    ResetSelection();
    if (m_screen) m_screen->Languages.clear();
}

// ---------------------------------------------------------------- default selection

int32_t CScreenListPageModel::GetDefaultEntryIndex() const {
    for (size_t k = 0; k < m_defaultEntries.size(); ++k)
        if (m_defaultEntries[k].second == DefaultSelection) return static_cast<int32_t>(k);
    // The answer is -1 when the stored default matches no listed entry; RestoreDefaultEntries uses
    // this to detect a default whose button is gone.
    return -1;
}

void CScreenListPageModel::OnDefaultSelectionChanged(int32_t entryIndex) {
    // An index outside the list, such as -1 for no choice, leaves the default as it was.
    if (entryIndex >= 0 && entryIndex < static_cast<int32_t>(m_defaultEntries.size()))
        DefaultSelection = m_defaultEntries[static_cast<size_t>(entryIndex)].second;
}

void CScreenListPageModel::AddDefaultEntry(int32_t item) {
    // "NONE" is kept at index 0, which is also why the search below can start at begin() + 1.
    if (m_defaultEntries.empty() || m_defaultEntries.front().second != kNone)
        m_defaultEntries.insert(m_defaultEntries.begin(), {"NONE", kNone});
    const std::string text = FormatIdPattern(m_table->IdFormat, item + 1);
    // An item already listed is not added twice.
    for (const auto& e : m_defaultEntries)
        if (e.first == text) return;
    // Entries are sorted by text, and the two-digit numbers make that the item order whatever the
    // row order is. With 01 and 03 listed, item 1 goes between them as CTRL_RADIO_BUTTON_02 with
    // the value 605.
    auto at = std::lower_bound(m_defaultEntries.begin() + 1, m_defaultEntries.end(), text,
                               [](const auto& e, const std::string& t) { return e.first < t; });
    m_defaultEntries.insert(at, {text, kRadioBase + item});
}

void CScreenListPageModel::RemoveDefaultEntry(int32_t item) {
    const int32_t value = kRadioBase + item;
    auto it = std::find_if(m_defaultEntries.begin(), m_defaultEntries.end(),
                           [&](const auto& e) { return e.second == value && e.first != "NONE"; });
    if (it == m_defaultEntries.end()) return;
    m_defaultEntries.erase(it);
    // If the removed button was the default, the default becomes none, so it does not name a
    // button that is no longer listed.
    if (DefaultSelection == value) DefaultSelection = kNone;
}

void CScreenListPageModel::RebuildDefaultEntries() {
    m_defaultEntries.clear();
    // Added first so that the list offers "NONE" even when the page has no rows. DefaultSelection
    // is not changed here.
    m_defaultEntries.push_back({"NONE", kNone});
    for (int32_t row = 0; row < GetRowCount(); ++row) AddDefaultEntry(GetRecordItem(row));
}

// After undo and redo a default whose button is no longer listed falls
// back to none; on loading it stays as the screen has it.
void CScreenListPageModel::RestoreDefaultEntries() {
    if (m_table->Kind != ListPageKind::RadioButtons) return;
    RebuildDefaultEntries();
    if (GetDefaultEntryIndex() < 0) DefaultSelection = kNone;
}
