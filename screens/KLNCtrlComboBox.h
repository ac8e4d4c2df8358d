#pragma once
// A drop-down list (type 4), editable or fixed. Its selection text and its
// item list are two messages: "IDS_CTRL_COMBOBOX_%02d_DEFAULT" and
// "IDS_CTRL_COMBOBOX_%02d_ITEMS" (one item a line; "text;;value" gives an
// item a value).
//
// XML form: the Control element with Sorted, ShowShortcutFolders, PerUser,
// Variable, Lines, ComboType. Archive form: the base form, version DWORD 1,
// Sorted, ShowShortcutFolders, PerUser, Variable, Lines, ComboType.

#include "screens/KLNCtrlBase.h"

#include <vector>

class CKLNCtrlComboBox : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlComboBox)
public:
    CKLNCtrlComboBox();
    ~CKLNCtrlComboBox() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    // Reads the window's items back into Items before it goes.
    void DestroyControlWindow() override;
    void LoadTexts(const MessageStore& store) override;
    void SetText(const std::string& text) override;
    void AddDefaultMessages(CKLNScreenBase* screen) override;
    void RemoveMessages(CKLNScreenBase* screen) override;

    std::string GetItemsMessageId() const;
    // Items from the lines of a text (cut at CR LF, empty lines kept),
    // sorted when Sorted is set.
    void SetItemsFromText(const std::string& text);
    // Resizes the window (not moving it) to its client width and the
    // height of the selection field, the lines of list items and four 3-D
    // edges. Negative lines count as none; the height stays within the
    // platform's coordinates.
    void SetDropDownHeight(int32_t lines);
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }

    int32_t ShowShortcutFolders = 0;
    int32_t PerUser = 1;
    std::string Variable;
    std::string DefaultText;
    int32_t Sorted = 0;
    int32_t Lines = 4;
    int32_t ComboType = 1;
    std::vector<std::string> Items;
    // While the window exists: the values of its items, an item's data being
    // the index of its value (0: none).
    std::vector<std::string> ItemValues;
};

// Sorts ascending by bytes as unsigned values, keeping equal strings in order.
void SortStringList(std::vector<std::string>& list);

// The lines of a text cut at every CR LF pair, empty pieces included; none
// for an empty text.
std::vector<std::string> SplitCrLfLines(const std::string& text);
