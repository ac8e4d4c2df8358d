#pragma once
// The item dialogs of the list-type screen pages, without their windows:
// each kind's caption, help topic and text fields, the texts of one item
// exchanged with the screen's messages in one language at a time, the
// other settings kept in ListItemValues for the page to read after OK, and
// the checks of the integer fields.

#include "designer/ScreenListPageModel.h"

#include <cstdint>
#include <string>
#include <vector>

class CKLNLanguageMap;
class CKLNScreenBase;

struct ItemDialogTextSpec {
    int32_t ControlId = 0;
    std::string Label;    // with its mnemonic
    std::string Pattern;  // the message ID, filled with the item number + 1
    bool MultiLine = false;
};

struct ItemDialogSpec {
    ListPageKind Kind;
    int32_t DialogId = 0;
    std::string Caption;
    std::string HelpTopic;
    std::vector<ItemDialogTextSpec> Texts;
};

const ItemDialogSpec& GetItemDialogSpec(ListPageKind kind);

// An integer field: empty problem and *value set when the text is an
// integer (within min..max when min <= max), else the prompt to show.
std::string CheckIntegerField(const std::string& text, int32_t min, int32_t max, int32_t* value);

class CItemDialogModel {
public:
    // Without a screen no text is exchanged.
    CItemDialogModel(ListPageKind kind, CKLNScreenBase* screen, int32_t item);

    const ItemDialogSpec& Spec() const { return *m_spec; }
    CKLNScreenBase* Screen() const { return m_screen; }
    int32_t Item() const { return m_item; }
    void SetItem(int32_t item) { m_item = item; }
    // The message the text field edits.
    std::string MessageId(size_t field) const;

    // The language chosen in the dialog is made current in the screen's
    // store and each field takes its message (the message ID itself while
    // the message does not exist). False, and nothing exchanged, without a
    // language or a screen.
    bool LoadTexts(const CKLNLanguageMap* language);
    // Each field's text is stored under its message in that language.
    bool SaveTexts(const CKLNLanguageMap* language);

    // The edit-field dialog's dependent states.
    bool ButtonTextEnabled() const { return Values.ShowButton != 0; }
    bool MaskEnabled() const { return Values.InputStyle == 2; }

    // The integer fields as typed: the edit field's width (1 to 4) and the
    // combo box's lines (any integer). Empty when accepted (the value is
    // then in Values), else the prompt; field names the offending one.
    std::string CheckFields(const std::string& columnsText, const std::string& linesText, int32_t* field = nullptr);

    ListItemValues Values;
    std::vector<std::string> Texts;  // one per text field of the spec

private:
    bool SelectLanguage(const CKLNLanguageMap* language);

    const ItemDialogSpec* m_spec;
    CKLNScreenBase* m_screen;
    int32_t m_item;
};
