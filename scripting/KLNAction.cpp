/*
 * Builds the Lua text of one action call and carries the call to and from XML and the binary
 * archive. A template can fill the call with default arguments; the text is made afresh from the
 * fields at each request, so it follows later edits to the lists. The XML keeps all five fields,
 * the archive only the name and the two lists.
 */
#include "scripting/KLNAction.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "scripting/ActionTemplate.h"

IMPLEMENT_SERIAL(CKLNAction, CArchivable, 1)

namespace {

void TrimCommasBlanksAndTabs(std::string& s) {
    while (!s.empty() && (s.back() == ',' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

std::string At(const std::vector<std::string>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return {};
    return list[static_cast<size_t>(index)];
}

} // namespace

void CKLNAction::SetFromTemplate(const CActionTemplate* t) {
    if (!t) return;
    Arguments.clear();
    ReturnVariables.clear();
    Name = t->Name;
    // The lists are already empty here, so choosing no action leaves none of the earlier call's
    // arguments behind. Cond and ErrMode stay as they were.
    if (Name == kNoAction) return;
    for (const auto& a : t->Arguments) Arguments.push_back(a->EasyModeDefault);
    if (!t->ReturnValueType.empty()) ReturnVariables.push_back("result");
}

std::string CKLNAction::GetScriptTextForTemplate(const CActionTemplate* t) const {
    if (Name == kNoAction) return {};
    if (Name == kScript) return At(Arguments, 0);
    std::string s;
    if (!ReturnVariables.empty()) {
        for (const auto& v : ReturnVariables)
            if (!v.empty()) s += v + ", ";
        // Variables "a" and "b" give "a, b, ", cut to "a, b" and then "a, b = ". When every
        // variable is empty nothing is left, and the call gets no assignment.
        TrimCommasBlanksAndTabs(s);
        if (!s.empty()) s += " = ";
    }
    s += Name + "(";
    if (!t) {
        for (const auto& a : Arguments) s += a + ", ";
    } else {
        for (size_t i = 0; i < t->Arguments.size() && i < Arguments.size(); ++i) {
            std::string a = Arguments[i];
            if (a.empty() && t->Arguments[i] && t->Arguments[i]->Type == "string") a = "\"\"";
            s += a + ", ";
        }
    }
    // Cuts the separator behind the last argument. Empty arguments at the end go with it: "Foo(x,
    // , " becomes "Foo(x".
    TrimCommasBlanksAndTabs(s);
    return s + ")";
}

std::string CKLNAction::GetScriptText() const { return GetScriptTextForTemplate(nullptr); }

std::string CKLNAction::GetArgument(int index) const { return At(Arguments, index); }

std::string CKLNAction::GetReturnVariable(int index) const { return At(ReturnVariables, index); }

bool CKLNAction::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("KLNAction", nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "Name", Name);
    XmlWriteString(doc, "Cond", Cond);
    XmlWriteInt(doc, "ErrMode", ErrMode);
    XmlWriteStringList(doc, &Arguments, "Arguments", "Arg");
    XmlWriteStringList(doc, &ReturnVariables, "ReturnVariables", "Var");
    doc.LeaveElement();
    return true;
}

bool CKLNAction::ReadXml(CXmlDocument& doc) {
    Arguments.clear();
    ReturnVariables.clear();
    // An entered child must be left again before returning; a KLNAction that already is the
    // current element was entered by the caller and stays current.
    bool entered = doc.GetChildIndex() != 0 && doc.GetChildElementName() == "KLNAction";
    if (entered) {
        if (!doc.EnterElement()) return false;
    } else if (doc.GetCurrentIndex() == 0 || doc.GetNodeName() != "KLNAction") {
        return false;
    }
    bool ok = XmlReadString(doc, "Name", &Name) != 0;
    if (ok) {
        XmlReadString(doc, "Cond", &Cond);
        XmlReadInt(doc, "ErrMode", &ErrMode);
        XmlReadStringList(doc, &Arguments, "Arguments", "Arg");
        XmlReadStringList(doc, &ReturnVariables, "ReturnVariables", "Var");
    }
    if (entered) doc.LeaveElement();
    return ok;
}

void CKLNAction::Serialize(CArchive& ar) {
    // The order of these calls is the stored format, so moving one breaks the reading of existing
    // archives.
    ar.Version();
    ar.Text(Name);
    ar.StringList(Arguments);
    ar.StringList(ReturnVariables);
}
