/*
 * Moves one session variable to and from XML and the binary archive. The XML reader takes the type
 * as text and passes it through ParseType, because that number decides whether the variable is
 * ever saved again; the archive carries it as a plain DWORD.
 */
#include "project/SessionVar.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

#include <cstdint>

IMPLEMENT_SERIAL(CSessionVar, CArchivable, 1)

namespace {

// atoi's reading, but only when the text holds a number at all. A number
// outside the 32-bit range is no type: such a variable is a custom one
// (wrapping would make 4294967296 a built-in, never saved again).
bool ParseType(const std::string& text, int32_t& type) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Without a digit the caller's type stays untouched. Text behind the digits is ignored, so
    // "12abc" reads as 12.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past 2147483648 keeps value far from overflow however many digits follow.
        // That number itself must pass, since "-2147483648" is valid; without the sign it is out
        // of range and becomes kTypeCustom.
        if (value > int64_t{INT32_MAX} + 1) break;
    }
    if (negative) value = -value;
    type = value < INT32_MIN || value > INT32_MAX ? CSessionVar::kTypeCustom : static_cast<int32_t>(value);
    return true;
}

} // namespace

bool CSessionVar::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("SessionVar", nullptr, false, true) || !doc.EnterElement()) return false;
    doc.AddElement("Name", Name, false, true);
    doc.AddElement("Value", Value, false, true);
    doc.AddElement("Type", std::to_string(Type), false, true);
    doc.LeaveElement();
    return true;
}

bool CSessionVar::ReadXml(CXmlDocument& doc) {
    if (doc.GetChildElementName() != "SessionVar") {
        // Child 0 puts the search before the first child, so a SessionVar in front of the current
        // child is found too.
        doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
        if (!doc.FindChildElement("SessionVar")) return false;
    }
    if (!doc.EnterElement()) return false;
    XmlReadString(doc, "Name", &Name);
    XmlReadString(doc, "Value", &Value);
    std::string typeText;
    if (XmlReadString(doc, "Type", &typeText)) ParseType(typeText, Type);
    doc.LeaveElement();
    return true;
}

void CSessionVar::Serialize(CArchive& ar) {
    // The same calls load and store, so their order is the binary format.
    ar.Version();
    ar.Text(Name);
    ar.Text(Value);
    ar.Dword(Type);
}
