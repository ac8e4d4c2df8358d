/*
 * Small steps over the document's cursor of parent, current and child positions, where child 0
 * stands before the first child.
 */
#include "screens/ScreenXml.h"

#include "core/XmlValues.h"

bool FindChildFromFirst(CXmlDocument& doc, const std::string& name) {
    // Going back to child 0 lets the search also find children that lie before the present one.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    if (doc.GetCurrentIndex() == 0) return false;
    return doc.FindChildElement(name.empty() ? nullptr : name.c_str());
}

bool EnterOrStayOn(CXmlDocument& doc, const std::string& name, bool& entered) {
    entered = false;
    if (doc.GetChildIndex() != 0 && doc.GetChildElementName() == name) {
        if (!doc.EnterElement()) return false;
        entered = true;
        return true;
    }
    return doc.GetCurrentIndex() != 0 && doc.GetNodeName() == name;
}

int32_t ChildTextAsInt(const CXmlDocument& doc) {
    return static_cast<int32_t>(XmlParseDecimalWrap(doc.GetChildText()));
}

bool IsValidXmlElementName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Plain char may be signed, and then the test for bytes from 0x80 up could not succeed.
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        bool rest = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // The first character has the stricter rule: "a1" passes, "1a" fails at index 0.
        if (i == 0 ? !start : !rest) return false;
    }
    return true;
}

bool AddChildAndEnter(CXmlDocument& doc, const std::string& name) {
    return doc.AddElement(name, nullptr, false, true) && doc.EnterElement();
}
