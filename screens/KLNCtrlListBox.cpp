/*
 * Turns the lines of a message into list items and moves them between Items and a preview window.
 * LoadTexts rebuilds Items and refills the window, while DestroyControlWindow reads the window's
 * items back so that their states outlive it. A window item holds only a number for its value;
 * that number is an index into ItemValues, which RefillWindow and DestroyControlWindow must read
 * the same way.
 */
#include "screens/KLNCtrlListBox.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/MessageStore.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNCtrlListBox, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlListBox::CKLNCtrlListBox() : ItemValues(10) { Type = kCtrlListBox; }

// The window goes first because its items are read back into Items through ItemValues, so both
// must still be alive.
CKLNCtrlListBox::~CKLNCtrlListBox() {
    CKLNCtrlListBox::DestroyControlWindow();
    Items.clear();
}

void CKLNCtrlListBox::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(Sorted);
    ar.Dword(ListType);
    ar.Dword(MultiSelect);
}

bool CKLNCtrlListBox::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "Sorted", &Sorted);
    XmlReadInt(doc, "ListType", &ListType);
    XmlReadInt(doc, "MultiSelect", &MultiSelect);
    return LeaveControl(doc);
}

bool CKLNCtrlListBox::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "Sorted", Sorted);
    XmlWriteInt(doc, "ListType", ListType);
    XmlWriteInt(doc, "MultiSelect", MultiSelect);
    return LeaveControl(doc);
}

bool CKLNCtrlListBox::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                          QVPoint scrollOffset) {
    if (!BeginWindow(screen, areaOffset)) return false;
    ItemValues.assign(10, std::string());
    DestroyControlWindow();
    if (!MakeWindow(parent, scrollOffset)) return false;
    EnsureFont(screen);
    // No reset is needed, as the window has just been made.
    RefillWindow(false);
    return true;
}

void CKLNCtrlListBox::DestroyControlWindow() {
    // Must run before the window is released. Without a window Items is left as it is, so a second
    // call does not empty it.
    if (CPreviewWindow* w = GetControlWindow()) {
        std::vector<CListBoxItem> back;
        for (const auto& item : w->GetListItems()) {
            CListBoxItem i;
            i.Text = item.text;
            i.Selected = item.selected ? 1 : 0;
            i.Checked = IsCheckList() && item.checked ? 1 : 0;
            // Index 0 stands for no value; an index beyond the table also leaves Data empty.
            if (item.data != 0 && item.data < ItemValues.size()) i.Data = ItemValues[item.data];
            back.push_back(std::move(i));
        }
        Items = std::move(back);
    }
    ReleaseWindowAndFont();
}

void CKLNCtrlListBox::LoadTexts(const MessageStore& store) {
    CKLNCtrlBase::LoadTexts(store);
    SetItemsFromText(ExpandControlText(store.GetMessage(GetMessageId())));
    RefillWindow(true);
}

// Values in Data are not carried over: each line becomes a new item with text only. An empty text
// leaves no items, and the old states are then lost.
void CKLNCtrlListBox::SetItemsFromText(const std::string& text) {
    std::vector<size_t> selected, checked;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Selected) selected.push_back(i);
        if (Items[i].Checked) checked.push_back(i);
    }
    Items.clear();
    // Only CR LF pairs cut, so "a\r\n\r\nb" gives three items, the middle one empty.
    for (auto& line : SplitCrLfLines(text)) {
        CListBoxItem item;
        item.Text = std::move(line);
        Items.push_back(std::move(item));
    }
    if (Items.empty()) return;
    if (Sorted) SortListItems(Items);
    // States go back by position after sorting, not by text. If index 1 was selected and the new
    // sorted items are "x" and "y", "y" is selected; with a single new item the selection is
    // dropped.
    for (size_t p : selected)
        if (p < Items.size()) Items[p].Selected = 1;
    for (size_t p : checked)
        if (p < Items.size()) Items[p].Checked = 1;
}

void CKLNCtrlListBox::RefillWindow(bool reset) {
    CPreviewWindow* w = GetControlWindow();
    if (!w) return;
    std::vector<PreviewListItem> out;
    for (const auto& item : Items) {
        PreviewListItem p;
        p.text = item.Text;
        if (!item.Data.empty()) {
            // The index is taken before the push, so it names the entry about to be added. With
            // the ten blank entries from the constructor, the first value gets index 10, and 0
            // stays free to mean none.
            p.data = static_cast<uint32_t>(ItemValues.size());
            ItemValues.push_back(item.Data);
        }
        p.selected = item.Selected != 0;
        p.checked = IsCheckList() && item.Checked;
        out.push_back(std::move(p));
    }
    w->SetListItems(out, reset);
}

void CKLNCtrlListBox::SendItemMessage(int32_t index, int32_t messageId) {
    CPreviewWindow* w = GetControlWindow();
    if (!Screen || !w || index < 0) return;
    std::vector<PreviewListItem> items = w->GetListItems();
    if (static_cast<size_t>(index) >= items.size()) return;
    const PreviewListItem& item = items[static_cast<size_t>(index)];
    CCtrlMessage message(ID, messageId);
    // The index is sent 1-based, so the first item reports 1. Each detail goes in front of the
    // earlier ones, which makes the order of these calls the reverse of the order in the message.
    message.AddDetailAtHead(CCtrlMessageDetail::kNumber, "Index", std::to_string(index + 1));
    message.AddDetailAtHead(CCtrlMessageDetail::kText, "Text", EscapeLuaString(item.text));
    message.AddDetailAtHead(CCtrlMessageDetail::kBoolean, "Selected", item.selected ? "true" : "false");
    message.AddDetailAtHead(CCtrlMessageDetail::kBoolean, "Checked",
                            IsCheckList() && item.checked ? "true" : "false");
    SendCtrlMessage(message);
}

// Case matters in this order: "Zebra" comes before "apple", as 'Z' is 90 and 'a' is 97.
void SortListItems(std::vector<CListBoxItem>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const CListBoxItem& a, const CListBoxItem& b) { return a.Text < b.Text; });
}
