#pragma once
// One call of an action with its argument texts and the variables that
// receive its results, and the Lua text of the call. Short-lived: the
// script editor and the action wizard make one for the time of an edit.
//
// XML form: KLNAction with Name, Cond, ErrMode ("%d"), Arguments (one Arg
// per argument) and ReturnVariables (one Var per variable). Binary form:
// DWORD 1, T Name, string list Arguments, string list ReturnVariables
// (loading appends); Cond and ErrMode are not archived.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>
#include <vector>

class CActionTemplate;
class CXmlDocument;

class CKLNAction : public CArchivable {
    DECLARE_SERIAL(CKLNAction)
public:
    static constexpr const char* kNoAction = "-- None --";
    static constexpr const char* kScript = "Script";  // the first argument is script text

    // Nothing for no template. Else both lists are emptied and the name
    // taken; unless it is "-- None --", one argument per template argument
    // (its easy-mode default) and the variable "result" when the result
    // type is not empty ("nil" included).
    void SetFromTemplate(const CActionTemplate* t);

    // "a, b = Name(x, y)"; empty for "-- None --"; the first argument for
    // "Script". Trailing commas and blanks before ")" are dropped.
    std::string GetScriptText() const;
    // The same with the template's arguments: an empty argument of type
    // "string" becomes ""; arguments beyond the template's are left out.
    // Without a template, GetScriptText.
    std::string GetScriptTextForTemplate(const CActionTemplate* t) const;

    std::string GetArgument(int index) const;
    std::string GetReturnVariable(int index) const;

    // Adds the child KLNAction; true.
    bool WriteXml(CXmlDocument& doc) const;
    // The current child KLNAction (entered) or the current element of that
    // name. Empties both lists first; false when Name is missing.
    bool ReadXml(CXmlDocument& doc);
    void Serialize(CArchive& ar) override;

    std::string Name = kNoAction;
    std::vector<std::string> Arguments;
    std::vector<std::string> ReturnVariables;
    std::string Cond;
    int32_t ErrMode = 0;
};
