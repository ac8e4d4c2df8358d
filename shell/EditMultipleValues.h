#pragma once
// The Edit Multiple Values dialogs without their windows: the record being
// edited, the text each modify mode remembers while the user tries
// another, what the results box shows, and the numeric dialog's checks.
// The window hands in what its edits hold and shows what comes back.

#include "shell/ModifyModeRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace editmulti {
enum : int {
    kModeCombo = 1657,
    kCaseCheck = 1012,
    kTextLabel = 1658,
    kTextEdit = 1659,
    kReplaceLabel = 1660,
    kReplaceEdit = 1661,
    kShowOriginalRadio = 1655,
    kPreviewRadio = 1656,
    kResultsEdit = 1662,
    kHelpButton = 1016,
};
inline constexpr int kTimerId = 1;
inline constexpr int kTimerPeriodMs = 100;
inline constexpr int kIcon = 197;
inline constexpr const char* kErrorPreview = "Error!\r\n";
} // namespace editmulti

// What the rows of a mode show: the first row's label (empty: the row is
// hidden), the second row's (empty: hidden) and whether the case box shows.
struct ModifyModeRows {
    std::string textLabel;
    std::string replaceLabel;
    bool caseBox = false;
};

class CEditMultipleValuesModel {
public:
    static constexpr const char* kHelpTopic = "EDIT_MULTIPLE_VALUES";
    static constexpr const char* kCaption = "Edit Multiple Values";

    explicit CEditMultipleValuesModel(const CModifyModeText& record = {});
    virtual ~CEditMultipleValuesModel() = default;

    static ModifyModeRows RowsFor(int mode);
    // The mode list's items, by mode.
    static const std::array<const char*, 5>& ModeNames();

    // The user chose another mode while the first edit held editText: the
    // text is remembered for the mode left, and the new mode's remembered
    // text comes back for the edit (editText itself for mode 0).
    std::string ChangeMode(int newMode, const std::string& editText);
    // The results box with the record as it is: the preview or the
    // original values.
    std::string ResultsText() const;
    const std::string& Remembered(int mode) const { return m_remembered.at(mode); }

    CModifyModeText Record;
    // 0 the original values, 1 the preview.
    int32_t Results = 1;

private:
    std::array<std::string, 5> m_remembered;
};

// The numeric dialog (the install order).
class CEditMultipleNumbersModel {
public:
    static constexpr const char* kHelpTopic = "EDIT_MULTIPLE_INSTALL_ORDER_VALUES";
    static constexpr const char* kCaption = "Edit Multiple Install Order Values";
    static constexpr const char* kInvalidCaption = "Invalid Parameters";

    explicit CEditMultipleNumbersModel(const CModifyModeNumber& record = {});
    virtual ~CEditMultipleNumbersModel() = default;

    static ModifyModeRows RowsFor(int mode);
    static const std::array<const char*, 5>& ModeNames();

    // As the text dialog's; the step edit keeps its text.
    std::string ChangeMode(int newMode, const std::string& valueText);
    const std::string& Remembered(int mode) const { return m_remembered.at(mode); }

    // The outcome of a check: empty message when the texts are valid; else
    // the message and the edit to select and focus.
    struct Check {
        std::string message;
        int field = 0;
        bool ok() const { return message.empty(); }
    };
    // Checks the value and step texts for the record's mode and, when they
    // pass, puts them into the record. lastChanged is the edit that
    // changed last (focused when a renumbering leaves the range).
    Check Validate(const std::string& valueText, const std::string& stepText,
                   int lastChanged = editmulti::kTextEdit);
    // The results box: the original values, or the preview of the texts
    // ("Error!\r\n" when they do not pass).
    std::string ResultsText(const std::string& valueText, const std::string& stepText);

    CModifyModeNumber Record;
    int32_t Results = 1;

private:
    std::array<std::string, 5> m_remembered;
};

// A number text of the numeric dialog: digits after at most one sign, an
// empty text (or a sign alone) being 0. False when it is no such text; value then is left.
// Texts beyond the 64-bit range come back as its limit.
bool ParseNumberText(const std::string& text, int64_t& value);
