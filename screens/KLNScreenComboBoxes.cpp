/*
 * Stacks labelled combo boxes between two instruction texts. InitNew creates a label and a combo
 * box for each slot, and ItemOrder then says which slots are shown and in what sequence.
 * LayoutScreen works in passes: it loads the texts and tab orders, measures everything, computes
 * the rectangles, and finally applies them and hides what falls below the control area.
 * GetItemsHeight must add up the same heights and gaps as the placing loop, because the start of
 * the items is chosen from its result.
 */
#include "screens/KLNScreenComboBoxes.h"

#include "core/Archive.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"
#include "screens/SystemMetrics.h"
#include "screens/TextExtentHelper.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(CKLNScreenComboBoxes, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {

// The three messages of an item: its label, the combo box's default text and
// its list items.
const CItemMessageDef kItemMessages[] = {
    {"IDS_CTRL_STATICTEXT_LABEL_%.2d", "Combo %.2d:"},
    {"IDS_CTRL_COMBOBOX_%.2d_DEFAULT", ""},
    {"IDS_CTRL_COMBOBOX_%.2d_ITEMS", ""},
};
// The label that EnsureItemMessages gives a language that lacks it has no
// colon.
const CItemMessageDef kEnsuredItemMessages[] = {
    {"IDS_CTRL_STATICTEXT_LABEL_%.2d", "Combo %.2d"},
    {"IDS_CTRL_COMBOBOX_%.2d_DEFAULT", ""},
    {"IDS_CTRL_COMBOBOX_%.2d_ITEMS", ""},
};

std::string LabelId(int32_t n) { return FormatItemId(kItemMessages[0].idPattern, n); }
std::string DefaultId(int32_t n) { return FormatItemId(kItemMessages[1].idPattern, n); }
std::string ItemsId(int32_t n) { return FormatItemId(kItemMessages[2].idPattern, n); }

} // namespace

CKLNScreenComboBoxes::CKLNScreenComboBoxes() { CKLNScreenComboBoxes::InitNew(); }

void CKLNScreenComboBoxes::ResetItemMessageIds() {
    // The braces fill CComboItemIds by position, so the three calls must keep the order of its
    // fields. Slot 0 gets the IDs numbered 01.
    for (int32_t i = 0; i < kSlots; ++i) ComboItemIds[i] = {LabelId(i + 1), DefaultId(i + 1), ItemsId(i + 1)};
}

void CKLNScreenComboBoxes::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ResetItemList();
    // The loop below reads ComboItemIds, so the IDs have to be filled before any control is
    // created.
    ResetItemMessageIds();
    Type = kScreenComboBoxes;
    ParentWindow = nullptr;
    NextTabOrder = 0;
    AppendPlainText(*this, 203, NextTabOrder++, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    for (int32_t i = 0; i < kSlots; ++i) {
        const CComboItemIds& ids = ComboItemIds[i];
        // Label and combo box are appended in turn, so the initial tab order runs through the
        // pairs: top text 0, first label 1, first combo box 2, second label 3.
        AppendScreenControl<CKLNCtrlStaticText>(*this, 211 + i, NextTabOrder++, 0, 0, ids.LabelId)->IsHeading = 0;
        auto* combo = AppendScreenControl<CKLNCtrlComboBox>(*this, 502 + i, NextTabOrder++, 0, 0, ids.DefaultId);
        combo->SetItemsFromText(ScreenMessageText(*this, ids.ItemsId));
        combo->ShowShortcutFolders = 0;
        combo->PerUser = 0;
        // The doubled percent signs are format escapes: slot 0 gets %Combo01%, the form that
        // LayoutScreen later expands.
        combo->Variable = FormatItemId("%%Combo%.2d%%", i + 1);
    }
    AppendPlainText(*this, 204, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
}

void CKLNScreenComboBoxes::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    AddItemDefaultMessages(list, kItemMessages, kSlots);
}

void CKLNScreenComboBoxes::RemoveItem(int32_t item) {
    if (!IsItemShown(item)) return;
    // An entry outside the slots has no IDs or controls to reset, so it is only taken out of the
    // order.
    if (item >= 0 && item < kSlots) {
        const CComboItemIds& ids = ComboItemIds[item];
        ResetItemLabel(*this, 211 + item, ids.LabelId);
        if (auto* combo = FindScreenControl<CKLNCtrlComboBox>(*this, 502 + item)) {
            ResetItemControl(*this, combo, ids.DefaultId);
            combo->SetItemsFromText(ScreenMessageText(*this, ids.ItemsId));
        }
    }
    TakeItemOut(item);
}

void CKLNScreenComboBoxes::PruneItemMessages() {
    RemoveHiddenItemMessages(*this, kItemMessages, kSlots, [this](int32_t i) { return IsItemShown(i); });
}

void CKLNScreenComboBoxes::EnsureItemMessages() { AddItemMessagesToAllLanguages(*this, kEnsuredItemMessages, kSlots); }

bool CKLNScreenComboBoxes::ReadTypeXml(CXmlDocument& doc) {
    ReadItemListXml(doc, "NumComboBoxes", "ComboBox%d");
    return true;
}

bool CKLNScreenComboBoxes::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemListXml(doc, "NumComboBoxes", "ComboBox%d");
    return true;
}

void CKLNScreenComboBoxes::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemList(ar);
}

// ---------------------------------------------------------------- layout

namespace {

// The height of a combo box: one line of "||" in its font, the borders and 8.
int32_t ComboHeight(CKLNScreenBase& s, void* parent, CKLNCtrlComboBox& combo) {
    return WrappedTextHeight(parent, combo.GetFont(&s), s.ControlArea, "||") + 2 * kMetricBorder + 8;
}

} // namespace

// Sums label height, combo box height and 10 for each shown item; the 10 is the two gaps of 5 that
// LayoutScreen puts above the label and above the combo box. Entries outside the slots or lacking
// a control add nothing, just as they are not placed there. The sum is kept in 64 bits and clamped
// on return. With no shown items or no usable window the result is 0.
int32_t CKLNScreenComboBoxes::GetItemsHeight(void* parent) {
    const int32_t count = ShownItemCount();
    if (count == 0 || !IsLayoutWindow(parent)) return 0;
    int64_t total = 0;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t i = ItemOrder[p];
        if (i < 0 || i >= kSlots) continue;
        auto* label = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + i);
        auto* combo = FindScreenControl<CKLNCtrlComboBox>(*this, 502 + i);
        if (!label || !combo) continue;
        total += WrappedTextHeight(parent, label->GetFont(this), ControlArea, label->DisplayText) +
                 ComboHeight(*this, parent, *combo) + 10;
    }
    return ClampLayoutCoordinate(total);
}

void CKLNScreenComboBoxes::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    ResetItemMessageIds();
    ParentWindow = parent;
    NextTabOrder = 1;
    CKLNCtrlStaticText *topText = nullptr, *bottomText = nullptr;
    // Without both instruction texts the method ends here, after the base layout, leaving the
    // items' texts, tab orders and rectangles as they were.
    if (!FindInstructionTexts(*this, topText, bottomText)) return;

    const int32_t count = ShownItemCount();
    auto valid = [&](int32_t p) { return ItemOrder[p] >= 0 && ItemOrder[p] < kSlots; };
    // Texts are loaded before anything is measured, since the heights below are taken from
    // DisplayText.
    for (int32_t p = 0; p < count; ++p) {
        if (!valid(p)) continue;
        const int32_t i = ItemOrder[p];
        const CComboItemIds& ids = ComboItemIds[static_cast<size_t>(i)];
        if (CKLNCtrlBase* label = FindControlById(211 + i)) {
            label->SetText(ScreenMessageText(*this, ids.LabelId));
            label->TabOrder = NextTabOrder++;
        }
        if (auto* combo = FindScreenControl<CKLNCtrlComboBox>(*this, 502 + i)) {
            const std::string expanded = ExpandScreenText(combo->Variable);
            // A variable that expands to something else supplies the text; if expansion leaves it
            // unchanged, the item's default message is used.
            combo->SetText(expanded != combo->Variable ? expanded : ScreenMessageText(*this, ids.DefaultId));
            combo->SetItemsFromText(ScreenMessageText(*this, ids.ItemsId));
            combo->TabOrder = NextTabOrder++;
        }
    }
    ShowInstructionTexts(*this, *topText, *bottomText);

    const QVRect a = ControlArea;
    const int32_t L = a.left, T = a.top, R = a.right, B = a.bottom;
    const int32_t hTop = WrappedTextHeight(parent, topText->GetFont(this), a, topText->DisplayText);
    const int32_t hBottom = WrappedTextHeight(parent, bottomText->GetFont(this), a, bottomText->DisplayText);
    int32_t yTop = T + hTop;
    const int32_t hItems = GetItemsHeight(parent);
    int32_t y;
    // The top text gives up height when the items need it. With T 0, B 300 and hTop 40, items of
    // 200 start at 50. Items of 270 do not fit under it, so yTop becomes 25 and they run from 30
    // to exactly 300. yTop never rises above T, so still taller items run past B.
    if (yTop > B - hItems - 10) {
        yTop = std::max(T, B - hItems - 5);
        y = yTop + 5;
    } else {
        y = yTop + 10;
    }

    struct Placed {
        CKLNCtrlStaticText* label;
        CKLNCtrlComboBox* combo;
        QVRect labelRect, comboRect;
    };
    std::vector<Placed> placed;
    for (int32_t p = 0; p < count; ++p) {
        if (!valid(p)) continue;
        const int32_t i = ItemOrder[p];
        auto* label = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + i);
        auto* combo = FindScreenControl<CKLNCtrlComboBox>(*this, 502 + i);
        if (!label || !combo) continue;
        Placed it{label, combo, {}, {}};
        // With y 100, a label 13 high and a combo box 21 high, the label takes 105 to 118 and the
        // combo box 123 to 144, which becomes the next y.
        it.labelRect = {L, y + 5, R, y + 5 + WrappedTextHeight(parent, label->GetFont(this), a, label->DisplayText)};
        it.comboRect = {L, it.labelRect.bottom + 5, R, it.labelRect.bottom + 5 + ComboHeight(*this, parent, *combo)};
        y = it.comboRect.bottom;
        placed.push_back(it);
    }

    topText->Rect = {L, T, R, yTop};
    bool allFit = true;
    int32_t visibleLeft = 0, lowest = T;
    for (Placed& it : placed) {
        it.label->Rect = it.labelRect;
        it.combo->Rect = it.comboRect;
        // Label and combo box are hidden as a pair, judged by the combo box's bottom; an item
        // ending exactly at B still fits.
        if (it.comboRect.bottom > B) {
            it.label->SetVisible(0);
            it.combo->SetVisible(0);
            allFit = false;
        } else {
            ++visibleLeft;
            lowest = std::max(lowest, it.comboRect.bottom);
        }
    }
    // The test for a placed item comes first, so entry 0 is read only when the order has entries.
    // If that entry is outside the slots, no first label is passed, even when later items were
    // placed.
    CKLNCtrlBase* firstLabel = !placed.empty() && valid(0) ? FindControlById(211 + ItemOrder[0]) : nullptr;
    FinishStackedItemLayout(*topText, *bottomText, a, hTop, hBottom, yTop, count, allFit, lowest, visibleLeft,
                            firstLabel);
}
