/*
 * Lays out, stores and edits a screen with up to six rows, each a push button with a describing
 * text, between a top and a bottom instruction text. InitNew makes the controls for all six items
 * at once; ItemOrder and NumButtons then say which of them are shown and in what sequence, and the
 * editing, XML, archive and layout code all work from that pair. An item keeps its number, which
 * gives its control IDs and message IDs, whatever row it stands in. LayoutScreen needs the base
 * layout first, because the rows are placed inside the control area that it sets.
 */
#include "screens/KLNScreenButtons.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"
#include "screens/SystemMetrics.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(CKLNScreenButtons, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {

// The two messages of an item: the button's text and the describing text.
const CItemMessageDef kItemMessages[] = {
    {"IDS_CTRL_BUTTON_%.2d", "Button %.2d"},
    {"IDS_CTRL_STATICTEXT_LABEL_%.2d", "Use this text to describe what happens when you click on button %.2d."},
};

// Message numbers start at 1 and have two digits, so item 0 has IDS_CTRL_BUTTON_01 although its
// control is 121.
std::string ButtonMessageId(int32_t n) { return FormatItemId(kItemMessages[0].idPattern, n); }
std::string LabelMessageId(int32_t n) { return FormatItemId(kItemMessages[1].idPattern, n); }

} // namespace

CKLNScreenButtons::CKLNScreenButtons() {
    // All 32 slots are cleared once here, as InitNew clears just the six that can be used.
    ItemListClear(ItemOrder.data(), kSlots);
    CKLNScreenButtons::InitNew();
}

void CKLNScreenButtons::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ItemListClear(ItemOrder.data(), kMaxItems);
    NumButtons = 0;
    // The IDs must be set before the loop below, which hands them to the new controls as their
    // texts.
    SetItemMessageIds();
    Type = kScreenButtons;
    Height = 30;
    Width = 60;
    NextTabOrder = 0;
    ParentWindow = nullptr;
    // Tab orders run in reading order: the top text gets 0, item 0 gets 1 and 2, item 5 gets 11
    // and 12, and the bottom text 13.
    AppendPlainText(*this, 203, NextTabOrder++, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    for (int32_t k = 0; k < kMaxItems; ++k) {
        AppendScreenControl<CKLNCtrlButton>(*this, 121 + k, NextTabOrder++, 0, 0, Items[k].ButtonText);
        AppendPlainText(*this, 211 + k, NextTabOrder++, 0, Items[k].StaticText);
    }
    AppendPlainText(*this, 204, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
}

void CKLNScreenButtons::SetItemMessageIds() {
    for (int32_t k = 0; k < kMaxItems; ++k) {
        Items[k].ButtonText = ButtonMessageId(k + 1);
        Items[k].StaticText = LabelMessageId(k + 1);
    }
}

void CKLNScreenButtons::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    // The instruction texts start out empty, while each item gets a numbered sample text from its
    // pattern.
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    AddItemDefaultMessages(list, kItemMessages, kMaxItems);
}

bool CKLNScreenButtons::AddItem(int32_t item) { return ItemListAdd(ItemOrder.data(), kMaxItems, NumButtons, item); }

void CKLNScreenButtons::ClearItems() { ItemListClear(ItemOrder.data(), kMaxItems); }

bool CKLNScreenButtons::IsItemShown(int32_t item) const {
    return ItemListIsShown(ItemOrder.data(), kMaxItems, NumButtons, item);
}

// The button control is not deleted, so it is put back into its initial state in case the item is
// added again. An item that is not shown is left alone.
void CKLNScreenButtons::RemoveItem(int32_t item) {
    if (!IsItemShown(item)) return;
    if (auto* button = FindScreenControl<CKLNCtrlButton>(*this, 121 + item)) {
        // The range test guards the index into Items.
        if (item >= 0 && item < kMaxItems) button->SetText(ScreenMessageText(*this, Items[item].ButtonText));
        button->Visible = 1;
        button->Enabled = 1;
    }
    ItemListRemove(ItemOrder.data(), kMaxItems, NumButtons, item);
}

void CKLNScreenButtons::PruneItemMessages() {
    // Only messages of items missing from the order go; EnsureItemMessages is the counterpart that
    // adds the messages for all six.
    RemoveHiddenItemMessages(*this, kItemMessages, kMaxItems, [this](int32_t k) { return IsItemShown(k); });
}

void CKLNScreenButtons::EnsureItemMessages() { AddItemMessagesToAllLanguages(*this, kItemMessages, kMaxItems); }

bool CKLNScreenButtons::ReadTypeXml(CXmlDocument& doc) {
    // The names and the Button%d pattern must match those in WriteTypeXml, or a saved screen loses
    // its rows when it is read back.
    ReadItemOrderXml(doc, "NumButtons", "Button%d", ItemOrder.data(), kMaxItems, NumButtons, kMaxItems - 1);
    XmlReadInt(doc, "Height", &Height);
    XmlReadInt(doc, "Width", &Width);
    return true;
}

bool CKLNScreenButtons::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemOrderXml(doc, "NumButtons", "Button%d", ItemOrder.data(), kMaxItems, NumButtons);
    XmlWriteInt(doc, "Height", Height);
    XmlWriteInt(doc, "Width", Width);
    return true;
}

// The same calls serve loading and storing, so their sequence is the stored form; moving one or
// putting another in between makes existing archives unreadable.
void CKLNScreenButtons::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemOrder(ar, ItemOrder.data(), kMaxItems, NumButtons, kMaxItems - 1);
    ar.Dword(Height);
    ar.Dword(Width);
}

// ---------------------------------------------------------------- layout

int32_t CKLNScreenButtons::GetItemsHeight(void* parent) {
    const int32_t count = ItemListCount(NumButtons, kSlots);
    if (count == 0 || !IsLayoutWindow(parent)) return 0;
    // With a height of 30 and three items this is 105. Taller texts are not counted, so it is a
    // first estimate that LayoutScreen corrects later.
    return ClampLayoutCoordinate((int64_t{Height} + 5) * count);
}

int32_t CKLNScreenButtons::GetMaxLabelHeight(void* parent) {
    const int32_t count = ItemListCount(NumButtons, kSlots);
    if (count == 0 || !IsLayoutWindow(parent)) return 0;
    QVRect r = ControlArea;
    // The text starts 5 to the right of the button, as in the rows themselves; a width of 60 takes
    // 65 off the area. A different gap here would wrap the texts differently from the way they are
    // placed.
    r.left = ClampLayoutCoordinate(int64_t{r.left} + Width + 5);
    int32_t most = 0;
    for (int32_t id = 211; id < 211 + count; ++id) {
        auto* text = FindScreenControl<CKLNCtrlStaticText>(*this, id);
        if (!text) continue;
        most = std::max(most, WrappedTextHeight(parent, text->GetFont(this), r, text->DisplayText));
    }
    return most;
}

// The test is strict: with an area of 200 and a height of 150, a rectangle of 60 shrinks to 49.
// With a height of 200 it shrinks to nothing and the result is false, so the caller gets a changed
// rectangle in both cases.
bool CKLNScreenButtons::ShrinkTopToFit(QVRect& rect, int32_t height) {
    if (rect.Height() <= 0) return false;
    const int64_t area = ControlArea.Height();
    while (!(int64_t{height} + rect.Height() < area) && rect.Height() > 0) --rect.bottom;
    return int64_t{height} + rect.Height() < area;
}

void CKLNScreenButtons::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom, int32_t extra) {
    // This sets ControlArea and the fonts. It returns nothing, so the window is tested again below
    // before its results are used.
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    SetItemMessageIds();
    ParentWindow = parent;
    // Shown rows are numbered anew in the order they appear: for items 2 and 0, button 123 gets 1,
    // its text 2, button 121 gets 3 and its text 4.
    NextTabOrder = 1;
    CKLNCtrlStaticText *topText = nullptr, *bottomText = nullptr;
    if (!FindInstructionTexts(*this, topText, bottomText)) return;

    const int32_t count = ItemListCount(NumButtons, kSlots);
    // A slot may hold a number outside 0 to 5; such a slot is passed over here and its row stays
    // unplaced.
    auto validItem = [&](int32_t p) { return ItemOrder[p] >= 0 && ItemOrder[p] < kMaxItems; };
    for (int32_t p = 0; p < count; ++p) {
        if (!validItem(p)) continue;
        const int32_t k = ItemOrder[p];
        if (CKLNCtrlBase* b = FindControlById(121 + k)) {
            b->SetText(ScreenMessageText(*this, Items[k].ButtonText));
            b->TabOrder = NextTabOrder++;
        }
        if (CKLNCtrlBase* t = FindControlById(211 + k)) {
            t->SetText(ScreenMessageText(*this, Items[k].StaticText));
            t->TabOrder = NextTabOrder++;
        }
    }
    ShowInstructionTexts(*this, *topText, *bottomText);

    const QVRect a = ControlArea;
    QVRect t = a;
    t.bottom = a.top + WrappedTextHeight(parent, topText->GetFont(this), a, topText->DisplayText);
    const int32_t bottomHeight = WrappedTextHeight(parent, bottomText->GetFont(this), a, bottomText->DisplayText);

    const int32_t g = GetItemsHeight(parent);
    // A long top text gives way to the rows. In an area from 0 to 300 with six rows of 35, a text
    // ending at 120 is cut back to 80 and the rows start from 90. The maximum keeps its height
    // from going negative.
    if (t.bottom > a.bottom - g) t.bottom = std::max(t.top, a.bottom - g - 10);
    int32_t y = t.bottom + 10;
    int32_t r = std::max(Height, GetMaxLabelHeight(parent));

    struct Row {
        bool placed = false;
        QVRect button, text;
        CKLNCtrlBase* buttonCtrl = nullptr;
        CKLNCtrlStaticText* textCtrl = nullptr;
    };
    std::vector<Row> rows(static_cast<size_t>(count));
    // Places the rows downwards from y, which each row moves on, so y must be set before every
    // pass. The first pass gives each text the height r; the second gives it no more than it
    // needs, which closes up the rows.
    auto pass = [&](bool second) {
        for (int32_t p = 0; p < count; ++p) {
            Row& row = rows[static_cast<size_t>(p)];
            if (!validItem(p)) continue;
            const int32_t k = ItemOrder[p];
            row.buttonCtrl = FindControlById(121 + k);
            row.textCtrl = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + k);
            // A row lacking either control takes no space and is left out of everything below.
            if (!row.buttonCtrl || !row.textCtrl) continue;
            row.placed = true;
            QVRect b = a;
            b.top = ClampLayoutCoordinate(int64_t{y} + 5);
            b.bottom = ClampLayoutCoordinate(int64_t{b.top} + std::min(Height, a.Height()));
            b.right = ClampLayoutCoordinate(int64_t{a.left} + std::min(Width, a.Width()));
            QVRect l = a;
            l.left = b.right + 5;
            const int32_t h = WrappedTextHeight(parent, row.textCtrl->GetFont(this), l, row.textCtrl->DisplayText);
            // A text shorter than the button is centred on it: beside a button from 100 to 130, a
            // text 16 high starts at 107. A taller one starts just below the button's top edge.
            if (h < b.Height()) l.top = b.top + b.Height() / 2 - h / 2;
            else l.top = b.top + kMetricBorder;
            const int32_t rowHeight = second ? std::min(h, r) : r;
            l.bottom = SaturateToInt32(std::min<int64_t>(int64_t{l.top} + rowHeight, a.bottom));
            y = std::max(l.bottom, b.bottom);
            row.button = b;
            row.text = l;
        }
    };
    pass(false);

    // One to five rows get a second try when the last runs past the area; six keep the first
    // result. The top text is shortened first, and only if that is not enough is r lowered, never
    // below the button height.
    if (count >= 1 && count <= 5) {
        const Row& first = rows.front();
        const Row& last = rows.back();
        if (first.placed && last.placed && std::max(last.button.bottom, last.text.bottom) > a.bottom) {
            const int32_t need = std::max(last.button.bottom, last.text.bottom) - first.button.top + 10;
            if (!ShrinkTopToFit(t, need) && r > Height) {
                while (r > Height && !((int64_t{kMetricBorder} + r + 5) * count < a.Height())) --r;
            }
            // A top text shrunk to nothing leaves no gap behind, so the rows start at the top of
            // the area.
            y = t.bottom == a.top ? a.top : t.bottom + 5;
            pass(true);
        }
    }

    topText->Rect = t;
    bool allFit = true;
    for (Row& row : rows) {
        if (!row.placed) continue;
        row.buttonCtrl->Rect = row.button;
        row.textCtrl->Rect = row.text;
        // Button and text are hidden together, so no button is left without its description.
        if (row.button.bottom > a.bottom || row.text.bottom > a.bottom || row.text.top > a.bottom) {
            row.buttonCtrl->SetVisible(0);
            row.textCtrl->SetVisible(0);
            allFit = false;
        }
    }
    QVRect q = a;
    if (count == 0) {
        q.top = a.bottom - bottomHeight;
        if (q.top < t.bottom) q.top = t.bottom + 5;
        bottomText->Rect = q;
    } else if (allFit && rows.back().placed) {
        // The count is not 0 in this branch, so there is a last row to look at. The text sits at
        // the bottom of the area unless it would overlap that row: 40 high in an area ending at
        // 300 it starts at 260, but at 275 if the row ends at 270.
        const int32_t lastBottom = std::max(rows.back().button.bottom, rows.back().text.bottom);
        q.top = a.bottom - bottomHeight;
        if (q.top < lastBottom) q.top = lastBottom + 5;
        bottomText->Rect = q;
    } else {
        bottomText->SetVisible(0);
    }
}
