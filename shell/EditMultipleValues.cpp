/*
 * Backs the two bulk-edit dialogs by turning the texts typed in their edits into a record of
 * modify mode and operand, and by producing the results box from that record. Each model keeps one
 * remembered text per mode, which ChangeMode stores and recalls as the user moves between modes.
 * The numeric model adds Validate, which works in 64 bits, checks the outcome against the 32-bit
 * range and writes to the record only after the checks pass. Its ResultsText runs Validate first,
 * so a preview reflects the typed numbers.
 */
#include "shell/EditMultipleValues.h"

#include "controls/TextUtils.h"

#include <algorithm>
#include <limits>

namespace {

// The limits are held as 64-bit values so that sums and products of 32-bit numbers can be compared
// with them before any narrowing.
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

std::string RangeMessage(bool above) {
    return above ? "Maximum value exceeded by operation!\r\nResult(s) of operation must not exceed " +
                       std::to_string(kMax) + "."
                 : "Minimum value exceeded by operation!\r\nResult(s) of operation must not exceed " +
                       std::to_string(kMin) + ".";
}

// The value checks of one edit: digits, then the 32-bit range.
std::string CheckNumber(const std::string& text, int64_t& value) {
    if (!ParseNumberText(text, value)) return "Please enter a numeric value.";
    if (value < kMin) return "Please enter a value above " + std::to_string(kMin) + ".";
    if (value > kMax) return "Please enter a value below " + std::to_string(kMax) + ".";
    return {};
}

} // namespace

bool ParseNumberText(const std::string& text, int64_t& value) {
    if (!IsDigitString(text, true)) return false;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Beyond 19 digits the value is clamped: it is out of range either way.
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        magnitude = magnitude * 10 + uint64_t(text[i] - '0');
        if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) {
            magnitude = uint64_t(std::numeric_limits<int64_t>::max());
            break;
        }
    }
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

// ---------------------------------------------------------------- text dialog

CEditMultipleValuesModel::CEditMultipleValuesModel(const CModifyModeText& record) : Record(record) {
    // Only a single original value is offered as the starting text of Change All; with several,
    // that mode starts empty.
    if (Record.OriginalValues.size() == 1) m_remembered[1] = Record.OriginalValues.front();
}

ModifyModeRows CEditMultipleValuesModel::RowsFor(int mode) {
    switch (mode) {
    case 1: return {"&Change all to:", {}, false};
    case 2: return {"&Text to append:", {}, false};
    case 3: return {"&Text to prepend:", {}, false};
    case 4: return {"&Search for:", "&Replace with:", true};
    default: return {};
    }
}

const std::array<const char*, 5>& CEditMultipleValuesModel::ModeNames() {
    static const std::array<const char*, 5> names = {"Don't Change", "Change All", "Append to All",
                                                     "Prepend to All", "Search and Replace"};
    return names;
}

std::string CEditMultipleValuesModel::ChangeMode(int newMode, const std::string& editText) {
    // Storing comes before recalling, so choosing the current mode again gives back the text just
    // typed. For example, leaving mode 1 with "abc" for an unused mode 2 returns an empty text,
    // and going back to mode 1 returns "abc". Mode 0 has no remembered text.
    if (Record.Mode >= 1 && Record.Mode <= 4) m_remembered[Record.Mode] = editText;
    Record.Mode = newMode;
    Record.Text = editText;
    if (newMode >= 1 && newMode <= 4) Record.Text = m_remembered[newMode];
    return Record.Text;
}

std::string CEditMultipleValuesModel::ResultsText() const {
    return Results == 1 ? Record.GetPreviewText() : Record.GetOriginalText();
}

// ---------------------------------------------------------------- numeric dialog

CEditMultipleNumbersModel::CEditMultipleNumbersModel(const CModifyModeNumber& record) : Record(record) {
    // Change All and the renumbering start get a usable number at once; the add and subtract modes
    // start empty, which parses as 0.
    m_remembered[1] = Record.OriginalValues.size() == 1 ? std::to_string(Record.OriginalValues.front()) : "1000";
    m_remembered[4] = "1000";
}

ModifyModeRows CEditMultipleNumbersModel::RowsFor(int mode) {
    switch (mode) {
    case 1: return {"&Change all to:", {}, false};
    case 2: return {"&Amount to add:", {}, false};
    case 3: return {"&Amount to subtract:", {}, false};
    case 4: return {"Start &at:", "&Step size:", false};
    default: return {};
    }
}

const std::array<const char*, 5>& CEditMultipleNumbersModel::ModeNames() {
    static const std::array<const char*, 5> names = {"Don't Change", "Change All", "Add to All", "Subtract from All",
                                                     "Renumber"};
    return names;
}

std::string CEditMultipleNumbersModel::ChangeMode(int newMode, const std::string& valueText) {
    if (Record.Mode >= 1 && Record.Mode <= 4) m_remembered[Record.Mode] = valueText;
    Record.Mode = newMode;
    std::string text = valueText;
    if (newMode >= 1 && newMode <= 4) text = m_remembered[newMode];
    int64_t value = 0;
    // A text that is no number or does not fit 32 bits leaves the previous Value in the record. It
    // is still returned for the edit, and Validate is what reports it.
    if (ParseNumberText(text, value) && value >= kMin && value <= kMax) Record.Value = int32_t(value);
    return text;
}

CEditMultipleNumbersModel::Check CEditMultipleNumbersModel::Validate(const std::string& valueText,
                                                                     const std::string& stepText, int lastChanged) {
    using namespace editmulti;
    const int mode = Record.Mode;
    // Mode 0 changes nothing, so the texts are not looked at and the check passes.
    if (mode < 1 || mode > 4) return {};
    int64_t value = 0;
    std::string message = CheckNumber(valueText, value);
    if (!message.empty()) return {message, kTextEdit};

    if (mode == 2 || mode == 3) {
        // Every original value's result must stay in range, the smallest
        // as well as the largest.
        if (!Record.OriginalValues.empty()) {
            const auto [lo, hi] = std::minmax_element(Record.OriginalValues.begin(), Record.OriginalValues.end());
            // Subtracting is checked as adding the negated amount. In 64 bits even -2147483648 can
            // be negated. With originals 10 and 2147483640, adding 10 gives 20 and 2147483650, and
            // the second is refused.
            const int64_t amount = mode == 2 ? value : -value;
            const int64_t a = *lo + amount, b = *hi + amount;
            if (std::max(a, b) > kMax) return {RangeMessage(true), kTextEdit};
            if (std::min(a, b) < kMin) return {RangeMessage(false), kTextEdit};
        }
    }
    int64_t step = Record.Step;
    if (mode == 4) {
        message = CheckNumber(stepText, step);
        if (!message.empty()) return {message, kReplaceEdit};
        // A start of 1000 with a step of 10 and 5 items gives an end of 1050. A negative step
        // moves the end down, which is why both limits are tested.
        const int64_t end = value + step * int64_t(Record.ItemCount);
        const int field = lastChanged == kReplaceEdit ? kReplaceEdit : kTextEdit;
        if (end > kMax) return {RangeMessage(true), field};
        if (end < kMin) return {RangeMessage(false), field};
        Record.Step = int32_t(step);
    }
    Record.Value = int32_t(value);
    return {};
}

// Not const, because a passing Validate stores the texts in the record before the preview is asked
// for. While the original values show, the texts are neither checked nor stored.
std::string CEditMultipleNumbersModel::ResultsText(const std::string& valueText, const std::string& stepText) {
    if (Results != 1) return Record.GetOriginalText();
    if (!Validate(valueText, stepText).ok()) return editmulti::kErrorPreview;
    return Record.GetPreviewText();
}
