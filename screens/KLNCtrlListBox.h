#pragma once
// A list (type 11), plain or with check boxes, single or extended
// selection. Its items are the lines of its message; while the control is
// shown they live as CListBoxItem records, so that selection and check
// states survive between the text and the window.
//
// XML form: the Control element with Sorted, ListType, MultiSelect.
// Archive form: the base form, version DWORD 1, Sorted, ListType,
// MultiSelect. The items are not stored.

#include "screens/KLNCtrlBase.h"

#include <vector>

class CListBoxItem {
public:
    std::string Text;
    int32_t Selected = 0;
    int32_t Checked = 0;
    std::string Data;
};

class CKLNCtrlListBox : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlListBox)
public:
    CKLNCtrlListBox();
    ~CKLNCtrlListBox() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    // Takes the window's items, with their states and values, back into
    // Items before the window goes.
    void DestroyControlWindow() override;
    void LoadTexts(const MessageStore& store) override;

    bool IsCheckList() const { return ListType != 0; }
    // New items from the lines of the text; the selected and checked states
    // stay with their positions.
    void SetItemsFromText(const std::string& text);
    // Puts the items into the window (emptying it first with reset).
    void RefillWindow(bool reset);
    bool HasWindow() const { return GetControlWindow() != nullptr; }
    // Reports a click on a window item (0-based) to the screen, with the
    // details Checked, Selected, Text and Index.
    void SendItemMessage(int32_t index, int32_t messageId);
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }

    int32_t Sorted = 0;
    int32_t MultiSelect = 0;
    int32_t ListType = 0;
    std::vector<CListBoxItem> Items;
    std::vector<std::string> ItemValues;
    int32_t Redraw = 1;
};

// Sorts by text, bytes as unsigned values, keeping equal texts in order.
void SortListItems(std::vector<CListBoxItem>& items);
