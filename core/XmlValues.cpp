/*
 * Stores typed values as child elements of a CXmlDocument's current element and reads them back. A
 * write turns the value into text and adds it behind the current child; a read searches the
 * children from the first one and converts the text found. The document's position is shared
 * state: the element written or found becomes the current child, and lists enter their element and
 * leave it again before returning. Most readers return 1 when the element was found and 0
 * otherwise, whatever its text holds, so text that is no number reads as 0 and not as a failure.
 */
#include "core/XmlValues.h"

#include "platform/WinPath.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The range from tab to carriage return is codes 9 to 13. Comparing directly depends on no locale
// and also works for negative char values, which UTF-8 bytes can be.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space and one optional sign; returns the index of the first
// character after them.
size_t SkipSpaceAndSign(const std::string& t, bool& negative) {
    size_t i = 0;
    while (i < t.size() && IsSpace(t[i])) ++i;
    negative = false;
    // Only one sign is taken: in "+-5" the '-' stays, the digit loops stop on it at once and the
    // result is 0.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    return i;
}

// Unsigned digits in a base, saturating at `max`; `overflow` tells.
uint64_t ParseDigits(const std::string& t, size_t i, int base, uint64_t max, bool& overflow) {
    uint64_t v = 0;
    overflow = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        if (overflow) continue;
        // Tests before multiplying, so v never passes max. With max 4294967295 and v 429496729, a
        // next digit 5 still fits (4294967290 / 10 = 429496729), while 6 gives a limit of
        // 429496728 and overflows. The subtraction needs max to be at least base - 1.
        if (v > (max - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
            overflow = true;
            v = max;
        } else {
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        }
    }
    return v;
}

uint64_t ParseUInt64(const std::string& t) {
    bool neg, overflow;
    size_t i = SkipSpaceAndSign(t, neg);
    uint64_t v = ParseDigits(t, i, 10, UINT64_MAX, overflow);
    // Too many digits give the largest value even behind a minus sign; otherwise a minus negates
    // modulo 2^64, so "-1" gives the same value.
    if (overflow) return UINT64_MAX;
    return neg ? (~v + 1) : v;
}

// Searches the current element's children from the first one.
bool SeekFromFirst(CXmlDocument& doc, const std::string& name) {
    // Child 0 means none, so the search that follows starts at the first child. Fields can
    // therefore be read in any order, whatever was read before.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    return doc.FindChildElement(name);
}

// The new element becomes the current child, so successive writes come out in call order. After a
// read, the next write lands behind the element that was read. An empty text gives an
// empty-element tag.
bool WriteText(CXmlDocument& doc, const std::string& name, const std::string& text) {
    return doc.AddElement(name, text, false, true);
}

// A null target or a missing element returns 0 and leaves the target untouched, so callers can
// preset a default.
template <typename T, typename Convert>
int ReadWith(CXmlDocument& doc, const std::string& name, T* target, Convert convert) {
    if (!target || !SeekFromFirst(doc, name)) return 0;
    *target = convert(doc.GetChildText());
    return 1;
}

} // namespace

// Keeps the low 32 bits of the number: "4294967297" gives 1 and "-1" gives 4294967295. Stops at
// the first character that is no digit, so "12ab" gives 12.
uint32_t XmlParseDecimalWrap(const std::string& t) {
    bool neg;
    size_t i = SkipSpaceAndSign(t, neg);
    uint32_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10u + static_cast<uint32_t>(t[i] - '0');
    return neg ? (~v + 1u) : v;
}

// Differs from XmlParseDecimalWrap only for numbers beyond 32 bits: "4294967296" gives 4294967295
// here and 0 there. The sign is not looked at once the number overflowed.
uint32_t XmlParseDecimalSaturate(const std::string& t) {
    bool neg, overflow;
    size_t i = SkipSpaceAndSign(t, neg);
    uint64_t v = ParseDigits(t, i, 10, 0xFFFFFFFFu, overflow);
    if (overflow) return 0xFFFFFFFFu;
    uint32_t r = static_cast<uint32_t>(v);
    return neg ? (~r + 1u) : r;
}

int32_t XmlParseHex(const std::string& t) {
    bool neg, overflow;
    size_t i = SkipSpaceAndSign(t, neg);
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) i += 2;
    // The limit is one above INT32_MAX, so the magnitude of INT32_MIN still fits. An overflow
    // returns that limit too, which is why the flag needs no look.
    uint64_t v = ParseDigits(t, i, 16, 0x80000000u, overflow);
    // 0x80000000 has no positive int32_t form, so it is handled before the cast and negation:
    // "-80000000" gives INT32_MIN, "80000000" gives INT32_MAX.
    if (neg) return v >= 0x80000000u ? INT32_MIN : -static_cast<int32_t>(v);
    return v >= 0x80000000u ? INT32_MAX : static_cast<int32_t>(v);
}

// ---------------------------------------------------------------- strings

bool XmlWriteString(CXmlDocument& doc, const std::string& name, const std::string& value) {
    return WriteText(doc, name, value);
}

int XmlReadString(CXmlDocument& doc, const std::string& name, std::string* value) {
    return ReadWith(doc, name, value, [](const std::string& t) { return t; });
}

// ---------------------------------------------------------------- integers

bool XmlWriteInt(CXmlDocument& doc, const std::string& name, int32_t value) {
    return WriteText(doc, name, std::to_string(value));
}

int XmlReadInt(CXmlDocument& doc, const std::string& name, int32_t* value) {
    // The wrapped value is taken as signed: "-5" gives -5, and "4294967295" gives -1.
    return ReadWith(doc, name, value, [](const std::string& t) { return static_cast<int32_t>(XmlParseDecimalWrap(t)); });
}

bool XmlWriteUInt(CXmlDocument& doc, const std::string& name, uint32_t value) {
    return WriteText(doc, name, std::to_string(value));
}

int XmlReadUInt(CXmlDocument& doc, const std::string& name, uint32_t* value) {
    return ReadWith(doc, name, value, XmlParseDecimalSaturate);
}

bool XmlWriteDword(CXmlDocument& doc, const std::string& name, uint32_t value) {
    return WriteText(doc, name, std::to_string(value));
}

int XmlReadDword(CXmlDocument& doc, const std::string& name, uint32_t* value) {
    return ReadWith(doc, name, value, XmlParseDecimalWrap);
}

int XmlReadULong(CXmlDocument& doc, const std::string& name, uint32_t* value) {
    return ReadWith(doc, name, value, XmlParseDecimalSaturate);
}

bool XmlWriteLong(CXmlDocument& doc, const std::string& name, int32_t value) {
    return XmlWriteInt(doc, name, value);
}

int XmlReadLong(CXmlDocument& doc, const std::string& name, int32_t* value) {
    return XmlReadInt(doc, name, value);
}

// A null pointer writes no element and returns false.
bool XmlWriteIntRef(CXmlDocument& doc, const std::string& name, const int32_t* value) {
    return value && XmlWriteInt(doc, name, *value);
}

bool XmlWriteByte(CXmlDocument& doc, const std::string& name, uint32_t value) {
    // Only the low byte is stored: 300 is written as 44, the same value XmlReadByte makes of the
    // text "300".
    return WriteText(doc, name, std::to_string(value & 0xFFu));
}

int XmlReadByte(CXmlDocument& doc, const std::string& name, uint8_t* value) {
    return ReadWith(doc, name, value, [](const std::string& t) { return static_cast<uint8_t>(XmlParseDecimalWrap(t)); });
}

bool XmlWriteBool(CXmlDocument& doc, const std::string& name, bool value) {
    return WriteText(doc, name, value ? "1" : "0");
}

int XmlReadBool(CXmlDocument& doc, const std::string& name, bool* value) {
    // Any number other than 0 is true. Words are not known: "true" has no digits, parses as 0 and
    // reads as false.
    return ReadWith(doc, name, value, [](const std::string& t) { return XmlParseDecimalWrap(t) != 0; });
}

bool XmlWriteWord(CXmlDocument& doc, const std::string& name, uint32_t value) {
    return WriteText(doc, name, std::to_string(value & 0xFFFFu));
}

int XmlReadWord(CXmlDocument& doc, const std::string& name, uint16_t* value) {
    return ReadWith(doc, name, value, [](const std::string& t) { return static_cast<uint16_t>(XmlParseDecimalWrap(t)); });
}

bool XmlWriteUInt64(CXmlDocument& doc, const std::string& name, uint64_t value) {
    return WriteText(doc, name, std::to_string(value));
}

int XmlReadUInt64(CXmlDocument& doc, const std::string& name, uint64_t* value) {
    return ReadWith(doc, name, value, ParseUInt64);
}

// Negative numbers are written in their unsigned form, -1 as 18446744073709551615. XmlReadInt64
// casts that back to -1, and reads a text "-1" alike.
bool XmlWriteInt64(CXmlDocument& doc, const std::string& name, int64_t value) {
    return XmlWriteUInt64(doc, name, static_cast<uint64_t>(value));
}

int XmlReadInt64(CXmlDocument& doc, const std::string& name, int64_t* value) {
    return ReadWith(doc, name, value, [](const std::string& t) { return static_cast<int64_t>(ParseUInt64(t)); });
}

// ---------------------------------------------------------------- float

bool XmlWriteFloat(CXmlDocument& doc, const std::string& name, float value) {
    char buf[400];
    // Fixed notation with six decimals, with a point in every locale; 0.0000001 becomes
    // "0.000000". The largest float needs 39 digits before the point, so the buffer is ample.
    // to_chars writes no terminating zero, hence the string is built up to r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 6);
    return WriteText(doc, name, std::string(buf, r.ptr));
}

int XmlReadFloat(CXmlDocument& doc, const std::string& name, float* value) {
    return ReadWith(doc, name, value, [](const std::string& t) {
        size_t i = 0;
        while (i < t.size() && IsSpace(t[i])) ++i;
        // from_chars accepts neither leading white space nor a '+', so both are stepped over
        // first.
        if (i < t.size() && t[i] == '+') ++i;
        double d = 0;
        auto r = std::from_chars(t.data() + i, t.data() + t.size(), d);
        // Text that is no number, or one out of double's range, reads as 0.
        if (r.ec != std::errc()) d = 0;
        return static_cast<float>(d);
    });
}

// ---------------------------------------------------------------- colours

bool XmlWriteColor(CXmlDocument& doc, const std::string& name, uint32_t colour, char mode) {
    char buf[16];
    const bool hex = mode == 'h';
    if (hex) {
        // Swaps the lowest and third bytes and drops the top one: 0x00112233 is written as
        // "332211". XmlReadColor swaps them back. Decimal mode keeps all 32 bits in their order.
        unsigned rgb = (colour & 0xFFu) << 16 | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
        std::snprintf(buf, sizeof buf, "%.6x", rgb);
    } else {
        std::snprintf(buf, sizeof buf, "%u", colour);
    }
    if (!WriteText(doc, name, buf)) return false;
    // Needs the element just added to be the current child. The attribute tells XmlReadColor which
    // base to use.
    doc.SetAttributeAt(doc.GetChildIndex(), "format", hex ? "hex" : "dec");
    return true;
}

int XmlReadColor(CXmlDocument& doc, const std::string& name, uint32_t* colour) {
    if (!colour || !SeekFromFirst(doc, name)) return 0;
    const std::string text = doc.GetChildText();
    // Any format other than "hex", in either case, is read as decimal.
    if (qv::platform::EqualsNoCase(doc.GetChildAttribute("format"), "hex")) {
        uint32_t v = static_cast<uint32_t>(XmlParseHex(text));
        *colour = ((v >> 16) & 0xFFu) + (v & 0xFF00u) + ((v & 0xFFu) << 16);
    } else {
        *colour = XmlParseDecimalSaturate(text);
    }
    return 1;
}

// ---------------------------------------------------------------- lists

bool XmlWriteStringList(CXmlDocument& doc, const std::vector<std::string>* list, const std::string& name,
                        const std::string& itemName) {
    // Entering the new element makes the items its children; LeaveElement returns to the level the
    // caller was on.
    if (!list || !doc.AddElement(name, nullptr, false, true) || !doc.EnterElement()) return false;
    for (const auto& s : *list) doc.AddElement(itemName, s, false, true);
    doc.LeaveElement();
    return true;
}

int XmlReadStringList(CXmlDocument& doc, std::vector<std::string>* list, const std::string& name,
                      const std::string& itemName) {
    if (!list) return 0;
    // The list is emptied before the search, so it ends up empty when the element is missing.
    // XmlReadWordArray instead keeps the old contents in that case.
    list->clear();
    if (!SeekFromFirst(doc, name) || !doc.EnterElement()) return 0;
    while (doc.FindChildElement(itemName)) list->push_back(doc.GetChildText());
    doc.LeaveElement();
    return 1;
}

bool XmlWriteWordArray(CXmlDocument& doc, const std::string& name, const std::vector<uint16_t>& words) {
    if (!doc.AddElement(name, nullptr, false, true) || !doc.EnterElement()) return false;
    bool ok = true;
    for (uint16_t w : words) {
        if (!doc.AddElement("array_item", std::to_string(w), false, true)) {
            ok = false;
            break;
        }
    }
    doc.LeaveElement();
    return ok;
}

int XmlReadWordArray(CXmlDocument& doc, const std::string& name, std::vector<uint16_t>* words) {
    if (!words || !SeekFromFirst(doc, name) || !doc.EnterElement()) return 0;
    words->clear();
    // Each search goes on behind the current child. SeekFromFirst here would find the first item
    // again and never end.
    while (doc.FindChildElement("array_item"))
        words->push_back(static_cast<uint16_t>(XmlParseDecimalWrap(doc.GetChildText())));
    doc.LeaveElement();
    return 1;
}

bool XmlWriteEvents(CXmlDocument& doc, const CQXEventList* events) {
    if (!events || !doc.AddElement("Events", nullptr, false, true) || !doc.EnterElement()) return false;
    bool ok = true;
    for (const auto& e : *events) {
        // Null entries are skipped; the first event that fails stops the writing, and what was
        // written before it stays.
        if (e && !e->WriteXml(doc)) {
            ok = false;
            break;
        }
    }
    doc.LeaveElement();
    return ok;
}

bool XmlReadEvents(CXmlDocument& doc, CQXEventList* events) {
    if (!events) return false;
    events->clear();
    // A missing Events element counts as an empty list, not as a failure.
    if (!SeekFromFirst(doc, "Events")) return true;
    if (!doc.EnterElement()) return false;
    bool ok = true;
    while (doc.FindChildElement("Event")) {
        try {
            events->push_back(std::make_unique<CQXEvent>());
        } catch (const std::bad_alloc&) {
            doc.LeaveElement();
            return false;
        }
        // The event is the current child but not entered when ReadXml is called, and the next
        // search goes on from the position it leaves. An event that fails stays in the list and
        // the rest are still read, but the result becomes false.
        if (!events->back()->ReadXml(doc)) ok = false;
    }
    doc.LeaveElement();
    return ok;
}

// ---------------------------------------------------------------- others

bool XmlWriteBase64String(CXmlDocument& doc, const std::string& name, const std::string& value) {
    return WriteText(doc, name, CXmlDocument::BytesToBase64Text(value.data(), value.size()));
}

int XmlReadBase64String(CXmlDocument& doc, const std::string& name, std::string* value) {
    if (!value || !SeekFromFirst(doc, name)) return 0;
    const std::string text = doc.GetChildText();
    const int need = CXmlDocument::Base64TextToBytes(text, nullptr, 0);
    // The size query gives an upper bound, and the ten extra zero bytes guarantee a terminator
    // behind the decoded bytes. The result ends at the first zero byte.
    std::string buf(static_cast<size_t>(need) + 10, '\0');
    CXmlDocument::Base64TextToBytes(text, buf.data(), static_cast<int>(buf.size()));
    *value = buf.substr(0, std::strlen(buf.c_str()));
    return 1;
}

int XmlSeekChild(CXmlDocument& doc, const std::string& name) {
    // A current child that already has the name is kept, so a caller stepping through elements of
    // the same name is not thrown back to the first.
    if (doc.GetChildIndex() != 0 && doc.GetChildElementName() == name) return 1;
    return SeekFromFirst(doc, name) ? 1 : 0;
}
