/*
 * Arranges labelled edit fields, each with a button at its right end, on a grid four columns wide.
 * SizeColumns says how many columns a field takes and StartNewRow whether it begins a row, so
 * several fields can share one. GetItemsHeight and LayoutScreen each walk ItemOrder and close rows
 * by the same two tests; a change to the row rules or gaps in one has to be made in the other. As
 * elsewhere on such screens, the controls of every slot exist from InitNew on and are found by ID:
 * 211, 821 and 121 plus the item.
 */
#include "screens/KLNScreenEditFields.h"

#include "core/Archive.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"
#include "screens/SystemMetrics.h"
#include "screens/TextExtentHelper.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(CKLNScreenEditFields, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {

// The five messages of an item, with their default texts ("%.2d" filled
// with the item number).
const CItemMessageDef kItemMessages[] = {
    {"IDS_CTRL_STATICTEXT_LABEL_%.2d", "Prompt %.2d:"},
    {"IDS_CTRL_EDIT_%.2d", ""},
    {"IDS_CTRL_BUTTON_%.2d", "..."},
    {"IDS_CTRL_EDIT_MASK_%.2d", ""},
    {"IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", ""},
};

} // namespace

CKLNScreenEditFields::CKLNScreenEditFields() { CKLNScreenEditFields::InitNew(); }

void CKLNScreenEditFields::ResetItemMessageIds() {
    for (int32_t i = 0; i < kSlots; ++i) {
        CEditItemIds& ids = EditItems[i];
        ids.LabelId = FormatItemId("IDS_CTRL_STATICTEXT_LABEL_%.2d", i + 1);
        ids.EditId = FormatItemId("IDS_CTRL_EDIT_%.2d", i + 1);
        ids.ButtonId = FormatItemId("IDS_CTRL_BUTTON_%.2d", i + 1);
        // Unlike the other five this is not a message ID but the variable name given to the edit
        // field; slot 0 gets %EditVar01%. LayoutScreen rebuilds this copy, while the Variable on
        // the control stays as it is.
        ids.Variable = FormatItemId("%%EditVar%.2d%%", i + 1);
        ids.MaskId = FormatItemId("IDS_CTRL_EDIT_MASK_%.2d", i + 1);
        ids.PlaceholderId = FormatItemId("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", i + 1);
    }
}

// Brings an edit field to its starting state, both for a new screen and for a removed item, so a
// slot used again begins without its old settings. EditItems must be filled already, and item must
// be a valid slot because it is not checked here.
void CKLNScreenEditFields::SetFreshEditField(CKLNCtrlEditField& edit, int32_t item) {
    const CEditItemIds& ids = EditItems[item];
    edit.TextAlign = 0;
    edit.VertScroll = 0;
    edit.HorizScroll = 0;
    edit.RTLReadingOrder = 0;
    edit.Style = 0;
    edit.Mode = 0;
    edit.Mask = ScreenMessageText(*this, ids.MaskId);
    edit.PlaceHolder = ScreenMessageText(*this, ids.PlaceholderId);
    edit.MaskReturnMode = 1;
    edit.ReadOnly = 0;
    // With a new row and all four columns, a fresh field stands alone on its row until these
    // values are changed.
    edit.StartNewRow = 1;
    edit.SizeColumns = 4;
    edit.Variable = ids.Variable;
}

void CKLNScreenEditFields::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ResetItemList();
    ResetItemMessageIds();
    Type = kScreenEditFields;
    NextTabOrder = 0;
    ParentWindow = nullptr;
    AppendPlainText(*this, 203, NextTabOrder++, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    for (int32_t i = 0; i < kSlots; ++i) {
        const CEditItemIds& ids = EditItems[i];
        // Three controls per item take consecutive tab orders: label 1, edit field 2 and button 3
        // for slot 0, then 4, 5 and 6 for the next.
        AppendScreenControl<CKLNCtrlStaticText>(*this, 211 + i, NextTabOrder++, 0, 0, ids.LabelId)->IsHeading = 0;
        SetFreshEditField(*AppendScreenControl<CKLNCtrlEditField>(*this, 821 + i, NextTabOrder++, 0, 0, ids.EditId),
                          i);
        AppendScreenControl<CKLNCtrlButton>(*this, 121 + i, NextTabOrder++, 0, 1, ids.ButtonId);
    }
    AppendPlainText(*this, 204, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
}

void CKLNScreenEditFields::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Please provide the following information: ");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    AddItemDefaultMessages(list, kItemMessages, kSlots);
}

void CKLNScreenEditFields::RemoveItem(int32_t item) {
    // The range is tested because item indexes EditItems right below.
    if (item < 0 || item >= kSlots || !IsItemShown(item)) return;
    const CEditItemIds& ids = EditItems[item];
    ResetItemLabel(*this, 211 + item, ids.LabelId);
    if (auto* edit = FindScreenControl<CKLNCtrlEditField>(*this, 821 + item)) {
        ResetItemControl(*this, edit, ids.EditId);
        // Puts back mask, placeholder, variable and column settings, which are properties of the
        // edit field and separate from the caption ID passed above.
        SetFreshEditField(*edit, item);
    }
    ResetItemControl(*this, FindScreenControl<CKLNCtrlButton>(*this, 121 + item), ids.ButtonId, 0);
    TakeItemOut(item);
}

void CKLNScreenEditFields::PruneItemMessages() {
    RemoveHiddenItemMessages(*this, kItemMessages, kSlots, [this](int32_t i) { return IsItemShown(i); });
}

void CKLNScreenEditFields::EnsureItemMessages() { AddItemMessagesToAllLanguages(*this, kItemMessages, kSlots); }

bool CKLNScreenEditFields::ReadTypeXml(CXmlDocument& doc) {
    ReadItemListXml(doc, "NumEditFields", "Edit%d");
    return true;
}

bool CKLNScreenEditFields::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemListXml(doc, "NumEditFields", "Edit%d");
    return true;
}

void CKLNScreenEditFields::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemList(ar);
}

// ---------------------------------------------------------------- layout

namespace {

// The height of an edit field's row: one line of "|" in its font, the
// borders and 8.
int32_t EditRowHeight(CKLNScreenBase& s, void* parent, CKLNCtrlEditField& edit) {
    return WrappedTextHeight(parent, edit.GetFont(&s), s.ControlArea, "|") + 2 * kMetricBorder + 8;
}

} // namespace

// Adds up the heights of the rows, not of the fields. The first field of a row sets its height:
// label, edit line and 10 for the two gaps of 5. Fields of 2, 2 and 4 columns, where the second
// does not start a new row, make two rows: the first two fill four columns and close one, the
// third fills the other. Returns 0 with no shown items or no usable window.
int32_t CKLNScreenEditFields::GetItemsHeight(void* parent) {
    const int32_t count = ShownItemCount();
    if (count == 0 || !IsLayoutWindow(parent)) return 0;
    auto editOf = [&](int32_t p) {
        const int32_t i = ItemOrder[p];
        return (i >= 0 && i < kSlots) ? FindScreenControl<CKLNCtrlEditField>(*this, 821 + i) : nullptr;
    };
    int64_t total = 0, k = 0;
    bool inRow = false;
    int32_t rowHeight = 0;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t i = ItemOrder[p];
        if (i < 0 || i >= kSlots) continue;
        auto* label = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + i);
        CKLNCtrlEditField* edit = editOf(p);
        if (!label || !edit) continue;
        if (!inRow) {
            inRow = true;
            k = 0;
            rowHeight = WrappedTextHeight(parent, label->GetFont(this), ControlArea, label->DisplayText) +
                        EditRowHeight(*this, parent, *edit) + 10;
        }
        k += edit->SizeColumns;
        CKLNCtrlEditField* next = p + 1 < count ? editOf(p + 1) : nullptr;
        // A row closes at the last entry, before a field that starts a new row, or once four
        // columns are used.
        if (p + 1 >= count || (next && next->StartNewRow) || k >= 4) {
            total += rowHeight;
            inRow = false;
        }
    }
    // A row can still be open when the last entries were skipped in the loop, so its height is
    // added here.
    if (inRow) total += rowHeight;
    return ClampLayoutCoordinate(total);
}

void CKLNScreenEditFields::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    ResetItemMessageIds();
    ParentWindow = parent;
    NextTabOrder = 1;
    CKLNCtrlStaticText *topText = nullptr, *bottomText = nullptr;
    if (!FindInstructionTexts(*this, topText, bottomText)) return;

    const int32_t count = ShownItemCount();
    auto valid = [&](int32_t p) { return ItemOrder[p] >= 0 && ItemOrder[p] < kSlots; };
    for (int32_t p = 0; p < count; ++p) {
        if (!valid(p)) continue;
        const int32_t i = ItemOrder[p];
        const CEditItemIds& ids = EditItems[static_cast<size_t>(i)];
        if (CKLNCtrlBase* label = FindControlById(211 + i)) {
            label->SetText(ScreenMessageText(*this, ids.LabelId));
            label->TabOrder = NextTabOrder++;
        }
        if (auto* edit = FindScreenControl<CKLNCtrlEditField>(*this, 821 + i)) {
            edit->Mask = ScreenMessageText(*this, ids.MaskId);
            edit->PlaceHolder = ScreenMessageText(*this, ids.PlaceholderId);
            const std::string expanded = ExpandScreenText(edit->Variable);
            // The variable's expanded value wins; the default message is used only if expansion
            // leaves the variable as it was.
            edit->SetText(expanded != edit->Variable ? expanded : ScreenMessageText(*this, ids.EditId));
            edit->TabOrder = NextTabOrder++;
        }
        if (CKLNCtrlBase* button = FindControlById(121 + i)) {
            button->SetText(ScreenMessageText(*this, ids.ButtonId));
            button->TabOrder = NextTabOrder++;
        }
    }
    ShowInstructionTexts(*this, *topText, *bottomText);

    const QVRect a = ControlArea;
    const int32_t L = a.left, T = a.top, R = a.right, B = a.bottom;
    // Four columns with three gaps of 5 between them. For an area from 0 to 415 a quarter is 100
    // and the columns start at 0, 105, 210 and 315. Column positions are computed in 64 bits and
    // clamped, as SizeColumns is not limited here.
    const int32_t quarter = (R - L - 15) / 4;
    auto colLeft = [&](int64_t k) { return ClampLayoutCoordinate(int64_t{L} + k * (int64_t{quarter} + 5)); };
    const int32_t hTop = WrappedTextHeight(parent, topText->GetFont(this), a, topText->DisplayText);
    const int32_t hBottom = WrappedTextHeight(parent, bottomText->GetFont(this), a, bottomText->DisplayText);
    int32_t yTop = T + hTop;
    const int32_t hItems = GetItemsHeight(parent);
    // The top text is shortened to make room for the items, but not above T: with T 0, hTop 40, B
    // 300 and items of 280, yTop drops from 40 to 20.
    if (yTop > B - hItems) yTop = std::max(T, B - hItems);

    struct Placed {
        CKLNCtrlStaticText* label;
        CKLNCtrlEditField* edit;
        CKLNCtrlBase* button;
        QVRect labelRect, editRect, buttonRect;
    };
    std::vector<Placed> placed;
    int32_t y = yTop, rowTop = 0, rowBottom = 0;
    int64_t k = 0;
    for (int32_t p = 0; p < count; ++p) {
        if (!valid(p)) continue;
        const int32_t i = ItemOrder[p];
        auto* label = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + i);
        auto* edit = FindScreenControl<CKLNCtrlEditField>(*this, 821 + i);
        CKLNCtrlBase* button = FindControlById(121 + i);
        if (!label || !edit || !button) continue;
        Placed it{label, edit, button, {}, {}, {}};
        const int32_t lk = colLeft(k);
        it.labelRect.left = lk;
        it.labelRect.top = y + 5;
        it.labelRect.bottom = it.labelRect.top + WrappedTextHeight(parent, label->GetFont(this), a, label->DisplayText);
        // The first field of a row fixes the edit line for all of them. With y 40, a label 13 high
        // and an edit row of 21, the label takes 45 to 58 and the edit field 63 to 84. Later
        // labels in the row are made to end at 58 too, whatever their own text height.
        if (k == 0) {
            rowTop = it.labelRect.bottom + 5;
            rowBottom = rowTop + EditRowHeight(*this, parent, *edit);
        } else {
            it.labelRect.bottom = rowTop - 5;
        }
        it.editRect = {lk, rowTop, 0, rowBottom};
        const int64_t end = k + edit->SizeColumns;
        // A field ends 5 before the next free column; one that reaches or passes the fourth ends
        // at R, which also takes up the remainder of the division. With columns at 0, 105, 210 and
        // 315, a field of 2 columns from 0 ends at 205, and one from 210 ends at 415.
        const int32_t e = end < 4 ? colLeft(end) - 5 : R;
        it.labelRect.right = e;
        it.editRect.right = e;

        QVRect textRect{lk, 0, e, 0};
        int32_t wt = 0, ht = 0;
        // If measuring fails, both sizes stay 0 and the button width comes from borders and
        // padding alone.
        if (CTextExtentHelper::CalcTextRect(parent, ScreenControlFont(button, this), textRect,
                                            ExpandScreenText(MsgStore.GetMessage(EditItems[static_cast<size_t>(i)].ButtonId)),
                                            0) >= 0) {
            wt = textRect.Width();
            ht = textRect.Height();
        }
        int32_t w = std::max(wt + 2 * kMetricBorder + 20, ht + 2 * kMetricBorder);
        // Caps the button below half of the field, so the edit field keeps room: a field 205 wide
        // allows at most 97.
        w = std::min(w, (e - lk) / 2 - 5);
        it.buttonRect = {e - w, it.editRect.top - 1, e, it.editRect.bottom + 1};
        // Only a visible button takes space from the edit field. With e 205 and w 40 the button
        // starts at 165 and the edit field ends at 160; otherwise it runs on to 205.
        if (button->Visible == 1) it.editRect.right = it.buttonRect.left - 5;
        placed.push_back(it);

        k = end;
        CKLNCtrlEditField* next = nullptr;
        // The index is checked before ItemOrder is used for the lookup, and a missing next field
        // does not close the row.
        if (p + 1 < count && valid(p + 1)) next = FindScreenControl<CKLNCtrlEditField>(*this, 821 + ItemOrder[p + 1]);
        if ((p + 1 < count && next && next->StartNewRow) || k >= 4) {
            k = 0;
            y = rowBottom;
        }
    }

    topText->Rect = {L, T, R, yTop};
    bool allFit = true;
    int32_t visibleLeft = 0;
    for (Placed& it : placed) {
        it.label->Rect = it.labelRect;
        it.edit->Rect = it.editRect;
        it.button->Rect = it.buttonRect;
        // Label, edit field and button are hidden together, judged by the bottom of the edit
        // field, so all fields of a row share one result.
        if (it.editRect.bottom > B) {
            it.label->SetVisible(0);
            it.edit->SetVisible(0);
            it.button->SetVisible(0);
            allFit = false;
        } else {
            ++visibleLeft;
        }
    }
    // Taken from the last placed field even if it was just hidden; with nothing placed it is the
    // end of the top text.
    const int32_t last = placed.empty() ? yTop : placed.back().editRect.bottom;
    CKLNCtrlBase* firstLabel = !placed.empty() && valid(0) ? FindControlById(211 + ItemOrder[0]) : nullptr;
    FinishStackedItemLayout(*topText, *bottomText, a, hTop, hBottom, yTop, count, allFit, last, visibleLeft,
                            firstLabel);
}
