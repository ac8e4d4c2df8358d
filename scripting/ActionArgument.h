#pragma once
// One argument of an action template: how prototypes and reports show it,
// its easy-mode default, and the value rules of its data type.
//
// Value rules (DataType, compared case-sensitively):
//   "string", "multiline"  Constraints "none" or "min,max": the value's
//                          length in bytes lies between the bounds ("*" as
//                          max: no upper bound; "*" as min reads as 0).
//   "number"               Constraints "none" or "lower,upper": a value
//                          written as a plain number lies between them; any
//                          other text (a variable, an expression) passes.
//                          The upper bound is read as an integer, so a
//                          fractional upper bound loses its fraction.
//   anything else          no rule ("combo" takes its choices from
//                          Constraints).

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CXmlDocument;

class CActionArgument : public CArchivable {
    DECLARE_DYNCREATE(CActionArgument)
public:
    // Reads one Arg element: the current child (entered) or the current
    // element. 1, or 0 when not at an Arg or Name is missing. Afterwards
    // the Arg is the current child, on success and on failure alike.
    int ReadXml(CXmlDocument& doc);

    // The rule of DataType; true when acceptable, else one message.
    bool ValidateValue(const std::string& value, std::string& message) const;
    bool CheckLength(const std::string& value, std::string& message) const;
    bool CheckNumberRange(const std::string& value, std::string& message) const;

    std::string Name = "arg";
    std::string Description;
    std::string Type = "string";
    std::string Default;
    int32_t Required = 1;
    std::string EasyModeDefault;
    std::string DataType = "string";
    std::string Constraints = "none";
};

// The rule for result variable names: empty is valid; a letter (any byte
// from 0x80 counts as one) or "_" first, then letters, digits, ".", "_",
// "[" and "]". Positions in the message count characters from 1.
bool IsValidVariableName(const std::string& name, std::string& message);

// Shared by the readers of this folder: enters the element `tag` when it is
// the current child, or stays when it is the current element, and starts
// the child search from its first child. False when at neither.
bool EnterRecordElement(CXmlDocument& doc, const char* tag);
