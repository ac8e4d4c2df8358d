#pragma once
// The rows of the action argument grid: one per argument of the template
// (none for a "color" argument), the kind of entry its data type offers,
// and writing the edited values back into the action call after checking
// them.
#include "scripting/ActionContext.h"

#include <string>
#include <vector>

class CKLNAction;
class CActionTemplate;

inline constexpr const char* kResultVariableCaption = "ResultVariable";
inline constexpr const char* kResultVariableDescription = "The name of the variable to store the result in.";

struct ActionArgumentRow {
    enum Kind { kText, kChoices, kMultiline };
    std::string Caption;
    std::string Value;
    std::string Description;
    Kind RowKind = kText;
    std::vector<std::string> Choices;  // kChoices: the drop-down entries, in order
    int ArgumentIndex = -1;            // the template argument; -1 for the result variable
};

// True for data types that name a control of the screen.
bool IsControlDataType(const std::string& dataType);

// The rows of one call of `tmpl`: the argument text at the argument's index
// (empty past the call's list), the result variable last when the template
// returns something ("nil" and empty return nothing).
std::vector<ActionArgumentRow> BuildActionArgumentRows(const CKLNAction& call, const CActionTemplate& tmpl,
                                                       const ActionContext* context);

// Checks the rows and writes them into the call, argument by argument in
// template order: each argument reads the row made for it; an argument
// without a row keeps the call's text at its index (else its easy-mode
// default), so later values stay paired with their definitions. Stops at
// the first value that fails its rule, with the rule's message; the values
// before it stay in the call. The result variable is checked and set last.
// A template without arguments leaves the call's arguments alone.
bool ApplyActionArgumentRows(const std::vector<ActionArgumentRow>& rows, CKLNAction& call,
                             const CActionTemplate& tmpl, std::string& message);

// True when the template returns a value the call can store.
bool TemplateHasResult(const CActionTemplate& tmpl);
