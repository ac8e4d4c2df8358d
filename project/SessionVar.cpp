#include "project/SessionVar.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CSessionVar, CArchivable, 1)

namespace {

// atoi's reading, but only when the text holds a number at all.
bool ParseType(const std::string& text, int32_t& type) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    type = static_cast<int32_t>(XmlParseDecimalWrap(text));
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
    ar.Version();
    ar.Text(Name);
    ar.Text(Value);
    ar.Dword(Type);
}
