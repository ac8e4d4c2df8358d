/*
 * Reads one Action element of the catalogue into a template and writes a template out as a
 * one-line prototype.
 */
#include "scripting/ActionTemplate.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_DYNCREATE(CActionTemplate, CArchivable)

void TrimCommasAndBlanks(std::string& s) {
    while (!s.empty() && (s.back() == ',' || s.back() == ' ')) s.pop_back();
}

int CActionTemplate::ReadXml(CXmlDocument& doc) {
    Arguments.clear();
    if (!EnterRecordElement(doc, "Action")) return 0;
    int ok = 0;
    if (XmlReadString(doc, "Name", &Name)) {
        ok = 1;
        XmlReadString(doc, "Description", &Description);
        XmlReadString(doc, "ReturnValueType", &ReturnValueType);
        if (XmlSeekChild(doc, "Arguments") && doc.EnterElement()) {
            while (doc.FindChildElement("Arg")) {
                auto arg = std::make_unique<CActionArgument>();
                if (arg->ReadXml(doc)) Arguments.push_back(std::move(arg));
            }
            doc.LeaveElement();
        }
    }
    // Also reached when Name is missing, so the caller's search for the next Action starts again
    // at the parent's level.
    doc.LeaveElement();
    return ok;
}

std::string CActionTemplate::GetPrototype() const {
    std::string s;
    if (!ReturnValueType.empty()) s = ReturnValueType + " ";
    s += Name + "(";
    for (const auto& a : Arguments) {
        s += a->Type + " " + a->Name;
        if (!a->Default.empty()) s += " = " + a->Default;
        s += ", ";
    }
    // The last argument leaves ", " behind: "number F(string A, " becomes "number F(string A".
    // Without arguments the text ends in "(" and stays as it is.
    TrimCommasAndBlanks(s);
    return s + ")";
}
