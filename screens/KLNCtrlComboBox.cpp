/*
 * Keeps a combo box's settings and converts its entries between text and the window's list. An
 * entry is a display text, optionally followed by two semicolons and a value; in the window, the
 * item's data is the index of that value in ItemValues. Creating the window fills its list from
 * Items, and destroying it reads the list back into Items. The entries come from a message of
 * their own, beside the one for the default text.
 */
#include "screens/KLNCtrlComboBox.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"
#include "screens/KLNScreenBase.h"
#include "screens/MessageStore.h"
#include "screens/SystemMetrics.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNCtrlComboBox, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlComboBox::CKLNCtrlComboBox() : ItemValues(10) { Type = kCtrlComboBox; }

CKLNCtrlComboBox::~CKLNCtrlComboBox() { CKLNCtrlComboBox::DestroyControlWindow(); }

void CKLNCtrlComboBox::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(Sorted);
    ar.Dword(ShowShortcutFolders);
    ar.Dword(PerUser);
    ar.Text(Variable);
    ar.Dword(Lines);
    ar.Dword(ComboType);
}

bool CKLNCtrlComboBox::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "Sorted", &Sorted);
    XmlReadInt(doc, "ShowShortcutFolders", &ShowShortcutFolders);
    XmlReadInt(doc, "PerUser", &PerUser);
    XmlReadString(doc, "Variable", &Variable);
    XmlReadInt(doc, "Lines", &Lines);
    XmlReadInt(doc, "ComboType", &ComboType);
    return LeaveControl(doc);
}

bool CKLNCtrlComboBox::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "Sorted", Sorted);
    XmlWriteInt(doc, "ShowShortcutFolders", ShowShortcutFolders);
    XmlWriteInt(doc, "PerUser", PerUser);
    XmlWriteString(doc, "Variable", Variable);
    XmlWriteInt(doc, "Lines", Lines);
    XmlWriteInt(doc, "ComboType", ComboType);
    return LeaveControl(doc);
}

bool CKLNCtrlComboBox::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                           QVPoint scrollOffset) {
    ItemValues.assign(10, std::string());
    if (!SetUpControlWindow(parent, screen, areaOffset, scrollOffset)) return false;
    SetEnabled(Enabled);

    std::vector<PreviewListItem> items;
    for (const auto& s : Items) {
        PreviewListItem item;
        // Only the first separator counts, so A;;b;;c shows A and has the value b;;c.
        size_t sep = s.find(";;");
        if (sep == std::string::npos) {
            item.text = s;
        } else {
            item.text = s.substr(0, sep);
            // Ten empty slots come first, so the first value gets index 10 and data 0 can mean
            // that there is no value.
            item.data = static_cast<uint32_t>(ItemValues.size());
            ItemValues.push_back(s.substr(sep + 2));
        }
        items.push_back(std::move(item));
    }
    // An empty list selects nothing, which is -1; otherwise the first entry is chosen unless a
    // default text overrides it.
    int32_t select = items.empty() ? -1 : 0;
    if (!DefaultText.empty()) {
        auto hit = std::find_if(items.begin(), items.end(), [&](const PreviewListItem& i) {
            return qv::platform::EqualsNoCase(i.text, DefaultText);
        });
        if (hit == items.end()) {
            // A default text that matches no entry, ignoring case, is added without a value. After
            // three entries it becomes index 3 and is selected.
            items.push_back(PreviewListItem{DefaultText, 0, false, false});
            // Adding may move the vector's storage, which makes the old iterator invalid, so it is
            // taken anew.
            hit = items.end() - 1;
        }
        select = static_cast<int32_t>(hit - items.begin());
    }
    m_window->SetListItems(items, true);
    m_window->SelectItem(select);
    SetDropDownHeight(Lines);
    return true;
}

void CKLNCtrlComboBox::DestroyControlWindow() {
    // Without a live window there is no list to read, and Items must keep what it holds.
    if (CPreviewWindow* w = GetControlWindow()) {
        Items.clear();
        for (const auto& item : w->GetListItems()) {
            std::string s = item.text;
            // The index is checked before use, and an item with data 0 goes back as plain text
            // without a separator.
            if (item.data != 0 && item.data < ItemValues.size()) s += ";;" + ItemValues[item.data];
            Items.push_back(std::move(s));
        }
    }
    ReleaseWindowAndFont();
}

void CKLNCtrlComboBox::LoadTexts(const MessageStore& store) {
    CKLNCtrlBase::LoadTexts(store);
    SetItemsFromText(ExpandControlText(store.GetMessage(GetItemsMessageId())));
}

void CKLNCtrlComboBox::SetText(const std::string& text) {
    DefaultText = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}

void CKLNCtrlComboBox::AddDefaultMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::AddDefaultMessages(screen);
    // The base call returns early on a null screen but cannot stop this method, so the test is
    // repeated.
    if (screen) screen->AddMessageToAllLanguages(GetItemsMessageId(), "");
}

void CKLNCtrlComboBox::RemoveMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::RemoveMessages(screen);
    if (screen) screen->RemoveMessageFromAllLanguages(GetItemsMessageId());
}

std::string CKLNCtrlComboBox::GetItemsMessageId() const {
    return FormatIdPattern("IDS_CTRL_COMBOBOX_%02d_ITEMS", GetItemNumber());
}

void CKLNCtrlComboBox::SetItemsFromText(const std::string& text) {
    Items = SplitCrLfLines(text);
    if (Sorted) SortStringList(Items);
}

// Strings compare by character code, so Zebra sorts before apple. Whole entries are compared,
// including a value after the separator.
void SortStringList(std::vector<std::string>& list) { std::stable_sort(list.begin(), list.end()); }

std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> out;
    // Empty text gives no lines at all, whereas text ending in a line break gives an empty last
    // line. A lone line feed does not split.
    if (text.empty()) return out;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find("\r\n", pos);
        if (hit == std::string::npos) {
            out.push_back(text.substr(pos));
            return out;
        }
        out.push_back(text.substr(pos, hit - pos));
        pos = hit + 2;
    }
}

void CKLNCtrlComboBox::SetDropDownHeight(int32_t lines) {
    CPreviewWindow* w = GetControlWindow();
    if (!w) return;
    // The count comes from a file, so the product is formed in 64 bits and limited before the
    // cast; a negative count is taken as 0. A field of 20 with 8 lines of 16 gives 148 plus four
    // edges.
    const int64_t h = int64_t{w->GetSelectionFieldHeight()} + int64_t{std::max(lines, 0)} * w->GetListItemHeight() +
                      4 * int64_t{kMetricEdge};
    w->Resize(w->GetClientWidth(), static_cast<int32_t>(std::clamp<int64_t>(h, 0, kMaxWindowExtent)));
}
