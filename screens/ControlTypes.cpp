/*
 * Holds one table row per control type and answers lookups by type, with a neutral fallback when
 * there is no row. Item numbers link the parts: an ID gives a number, FormatIdPattern puts the
 * number into a pattern, and DefaultTextForMessagePattern goes back from a pattern and number to
 * the type and ID. The remaining helpers work on text alone: escaping for scripts, mnemonic search
 * and upper-casing. ExpandControlText is the one function here that depends on the open project.
 */
#include "screens/ControlTypes.h"

#include "core/ProjectContext.h"

#include <cstdio>
#include <cstring>

namespace {

struct TypeInfo {
    int32_t type;
    const char* name;
    int32_t firstId;
    const char* msgPattern;
    const char* constPattern;
    QVSize size;
};

// kCtrlSelectPackages and kCtrlCategory have no row, so lookups for them take the fallbacks. Each
// message pattern must keep a shape of its own, because DefaultTextForMessagePattern stops at the
// first match.
const TypeInfo kTypes[] = {
    {kCtrlButton, "Button", 121, "IDS_CTRL_BUTTON_%02d", "CTRL_BUTTON_%02d", {90, 25}},
    {kCtrlStaticText, "Text", 211, "IDS_CTRL_STATICTEXT_LABEL_%02d", "CTRL_STATICTEXT_LABEL_%02d", {175, 50}},
    {kCtrlScrollingText, "Scrollable Text", 400, "IDS_CTRL_SCROLLTEXT_BODY_%02d", "CTRL_SCROLLTEXT_BODY_%02d", {200, 200}},
    {kCtrlComboBox, "Combo Box", 502, "IDS_CTRL_COMBOBOX_%02d_DEFAULT", "CTRL_COMBOBOX_%02d", {90, 21}},
    {kCtrlRadioButton, "Radio Button", 604, "IDS_CTRL_RADIO_BUTTON_%02d", "CTRL_RADIO_BUTTON_%02d", {90, 18}},
    {kCtrlEditField, "Edit", 821, "IDS_CTRL_EDIT_%02d", "CTRL_EDIT_%02d", {150, 20}},
    {kCtrlProgressBar, "Progress Bar", 900, "IDS_CTRL_PROGRESS_BAR_%02d", "CTRL_PROGRESS_BAR_%02d", {175, 16}},
    {kCtrlCheckBox, "Check Box", 1300, "IDS_CTRL_CHECK_BOX_%02d", "CTRL_CHECK_BOX_%02d", {90, 18}},
    {kCtrlListBox, "List Box", 1400, "IDS_CTRL_LISTBOX_%02d", "CTRL_LIST_BOX_%02d", {200, 200}},
    {kCtrlGroupBox, "Group Box", 1600, "IDS_CTRL_GROUP_BOX_%02d", "CTRL_GROUP_BOX_%02d", {100, 100}},
    {kCtrlBillboard, "Billboard", 1700, "IDS_CTRL_BILLBOARD_%02d", "CTRL_BILLBOARD_%02d", {200, 100}},
};

// Returns null for a type without a row; each caller tests for that and picks its own fallback.
const TypeInfo* Find(int32_t type) {
    for (const auto& t : kTypes)
        if (t.type == type) return &t;
    return nullptr;
}

} // namespace

int32_t FirstIdOfType(int32_t type) {
    const TypeInfo* t = Find(type);
    return t ? t->firstId : kNoItemNumber;
}

int32_t ItemNumberFromId(int32_t type, int32_t id) {
    int32_t first = FirstIdOfType(type);
    if (first == kNoItemNumber) return kNoItemNumber;
    // Item numbers count from 1: button ID 123 gives 123 - 121 + 1 = 3. The unsigned arithmetic
    // lets an extreme ID wrap instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(id) - static_cast<uint32_t>(first) + 1u);
}

std::string GetMessageIdPattern(int32_t type) {
    const TypeInfo* t = Find(type);
    return t ? t->msgPattern : "";
}

std::string GetScriptConstantPattern(int32_t type) {
    const TypeInfo* t = Find(type);
    return t ? t->constPattern : "";
}

std::string TypeDisplayName(int32_t type) {
    const TypeInfo* t = Find(type);
    return t ? t->name : "";
}

QVSize DefaultSizeForType(int32_t type) {
    const TypeInfo* t = Find(type);
    return t ? t->size : QVSize{50, 16};
}

std::string DefaultTextForType(int32_t type, int32_t id) {
    // This is -99 for a type without a row, but such types reach the default case, where the
    // number is not used. Button ID 123 gives "Button 03".
    int32_t nn = ItemNumberFromId(type, id);
    switch (type) {
    case kCtrlButton: return FormatIdPattern("Button %.2d", nn);
    case kCtrlStaticText: return "Your text goes here.";
    case kCtrlScrollingText: return "Insert your text here...";
    case kCtrlRadioButton:
    case kCtrlCheckBox: return FormatIdPattern("Option %.2d", nn);
    case kCtrlGroupBox: return "GroupBox";
    default: return "";
    }
}

// Copies the pattern and rebuilds the first integer conversion as a checked spec of its own, so
// the pattern itself is never handed to snprintf. "IDS_CTRL_BUTTON_%02d" with 3 gives
// "IDS_CTRL_BUTTON_03".
std::string FormatIdPattern(const std::string& pattern, int32_t number) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // flags, width, precision, then the conversion.
        size_t j = i + 1;
        std::string spec = "%";
        while (j < pattern.size() && (pattern[j] == '-' || pattern[j] == '+' || pattern[j] == ' ' ||
                                      pattern[j] == '0' || pattern[j] == '#'))
            spec += pattern[j++];
        // Width and precision take at most three digits each, so the output stays near 999
        // characters and fits buf. A fourth digit makes the conversion check below fail, and the
        // text is kept as it stands.
        size_t digits = 0;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3) spec += pattern[j++], ++digits;
        if (j < pattern.size() && pattern[j] == '.') {
            spec += pattern[j++];
            digits = 0;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3)
                spec += pattern[j++], ++digits;
        }
        // Only a bare d or i is accepted, which matches the one int argument; a length modifier,
        // as in "%ld", leaves the text unfilled.
        if (!filled && j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i')) {
            spec += 'd';
            char buf[1200];
            std::snprintf(buf, sizeof buf, spec.c_str(), number);
            out += buf;
            filled = true;
            i = j;
            continue;
        }
        // Only the '%' is added and i stays on it, so the following characters are copied by the
        // next rounds. A second "%d" therefore comes out unchanged.
        out += c;  // not a conversion we fill: kept literally
    }
    return out;
}

namespace {

// The pattern with its first integer conversion, however spelled ("%d",
// "%02d", "%.2d", "%3i", ...), as one marker; so two spellings of one
// pattern compare equal.
std::string PatternShape(const std::string& pattern) {
    std::string out;
    bool found = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // After the first conversion the rest is copied as spelled, so later conversions must
        // match character for character.
        if (pattern[i] != '%' || found) {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            // Stays doubled so that an escaped percent sign before a 'd' is not mistaken for the
            // marker "%d".
            out += "%%";
            ++i;
            continue;
        }
        // strchr also finds the terminating zero of its list, so a zero byte in the pattern has to
        // be ruled out before the call.
        size_t j = i + 1;
        while (j < pattern.size() && pattern[j] != '\0' && std::strchr("-+ 0#", pattern[j])) ++j;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
        if (j < pattern.size() && pattern[j] == '.') {
            ++j;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
        }
        if (j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i')) {
            out += "%d";
            found = true;
            i = j;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

} // namespace

// Compares shapes, then turns the item number back into an ID, the reverse of ItemNumberFromId.
// "IDS_CTRL_BUTTON_%d" with 3 becomes ID 121 + 3 - 1 = 123 and so "Button 03".
std::string DefaultTextForMessagePattern(const std::string& pattern, int32_t itemNumber) {
    const std::string shape = PatternShape(pattern);
    // The placeholder pattern belongs to no table row, so it is tested before the loop.
    if (shape == PatternShape("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d")) return " ";
    for (const auto& t : kTypes) {
        if (shape == PatternShape(t.msgPattern))
            return DefaultTextForType(t.type, static_cast<int32_t>(static_cast<uint32_t>(t.firstId) +
                                                                   static_cast<uint32_t>(itemNumber) - 1u));
    }
    return "";
}

std::string ExpandControlText(const std::string& text) {
    IProjectContext* ctx = GetProjectContext();
    return ctx ? ctx->ExpandSessionVars(text) : text;
}

// Works byte by byte; the bytes of multi-byte UTF-8 characters match no case and pass through
// whole.
std::string EscapeLuaString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool MnemonicMatches(const std::string& text, char key) {
    for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1)) {
        if (p == 0) return false;
        if (text[p - 1] != '&') continue;
        // In "&SAVE" the S at 1 matches. In "R&&D" the D follows a doubled '&', which stands for a
        // plain ampersand, so the search goes on. Testing p == 1 first keeps p - 2 from going
        // below zero.
        if (p == 1 || text[p - 2] != '&') return true;
    }
    return false;
}

// Changes only a to z, whatever the locale, so UTF-8 text keeps its other bytes.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
