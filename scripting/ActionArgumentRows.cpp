/*
 * Turns an action call and its template into grid rows for editing, and later checks the edited
 * rows and writes them back into the call. ArgumentIndex joins the two directions: building stamps
 * it on the argument rows, and applying finds rows by it, so neither skipped arguments nor the
 * order of the rows can shift a value. Both directions use the same test for whether a result
 * variable takes part. A failed check leaves the call partly written, so a caller that needs all
 * or nothing has to apply the rows to a copy.
 */
#include "scripting/ActionArgumentRows.h"

#include "scripting/ActionTemplate.h"
#include "scripting/KLNAction.h"

#include <algorithm>

namespace {

const char* const kControlTypes[] = {"Button",       "CheckBox",      "ComboBox",       "EditField",
                                     "Heading",      "ProgressBar",   "RadioButton",    "ScrollingText",
                                     "StaticText",   "ListBox",       "SelectPackages", "PackageCategory",
                                     "GroupBox",     "Billboard"};

// Empty pieces are dropped and spaces are kept: "a,,b" gives "a" and "b", while "a, b" gives "a"
// and " b".
std::vector<std::string> SplitChoices(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) parts.push_back(text.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

bool IsControlDataType(const std::string& dataType) {
    return std::find(std::begin(kControlTypes), std::end(kControlTypes), dataType) != std::end(kControlTypes);
}

bool TemplateHasResult(const CActionTemplate& tmpl) {
    return !tmpl.ReturnValueType.empty() && tmpl.ReturnValueType != "nil";
}

std::vector<ActionArgumentRow> BuildActionArgumentRows(const CKLNAction& call, const CActionTemplate& tmpl,
                                                       const ActionContext* context) {
    std::vector<ActionArgumentRow> rows;
    for (size_t i = 0; i < tmpl.Arguments.size(); ++i) {
        const CActionArgument* arg = tmpl.Arguments[i].get();
        // A skipped argument still uses up its i. With the types string, color, number the two
        // rows carry the indexes 0 and 2.
        if (!arg || arg->DataType == "color") continue;
        ActionArgumentRow row;
        row.Caption = arg->Name;
        row.Value = call.GetArgument(static_cast<int>(i));
        row.Description = arg->Description;
        row.ArgumentIndex = static_cast<int>(i);
        const std::string& type = arg->DataType;
        if (type == "boolean") {
            row.RowKind = ActionArgumentRow::kChoices;
            row.Choices = {"true", "false"};
        } else if (type == "combo") {
            row.RowKind = ActionArgumentRow::kChoices;
            row.Choices = SplitChoices(arg->Constraints);
        } else if (type == "multiline") {
            row.RowKind = ActionArgumentRow::kMultiline;
        } else if (context && (type == "AllCtrls" || IsControlDataType(type))) {
            std::vector<std::string> names;
            for (const ActionContextControl& control : *context)
                if (type == "AllCtrls" || control.TypeName == type) names.push_back(control.Name);
            // Without a matching control the row stays free text, since a drop-down would have
            // nothing to offer.
            if (!names.empty()) {
                // This has to come before the sort, because the default is the first match in
                // context order. With the controls "Ok" and "Cancel" an empty value becomes "Ok",
                // although the list then shows "Cancel" first.
                if (row.Value.empty()) row.Value = names.front();
                std::sort(names.begin(), names.end());
                row.RowKind = ActionArgumentRow::kChoices;
                row.Choices = std::move(names);
            }
        }
        rows.push_back(std::move(row));
    }
    if (TemplateHasResult(tmpl)) {
        // ArgumentIndex keeps its default of -1 here, and that is how ApplyActionArgumentRows
        // recognises the result row.
        ActionArgumentRow row;
        row.Caption = kResultVariableCaption;
        row.Value = call.GetReturnVariable(0);
        row.Description = kResultVariableDescription;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ApplyActionArgumentRows(const std::vector<ActionArgumentRow>& rows, CKLNAction& call,
                             const CActionTemplate& tmpl, std::string& message) {
    auto rowOf = [&rows](int index) -> const ActionArgumentRow* {
        for (const ActionArgumentRow& row : rows)
            if (row.ArgumentIndex == index) return &row;
        return nullptr;
    };
    if (!tmpl.Arguments.empty()) {
        // The old texts are copied before the list is cleared, because arguments without a row
        // take theirs back by index. For a call with "a", "red", "b" whose second argument is a
        // color, "red" returns from before[1] and "b" stays third.
        const std::vector<std::string> before = call.Arguments;
        call.Arguments.clear();
        for (size_t i = 0; i < tmpl.Arguments.size(); ++i) {
            const CActionArgument* arg = tmpl.Arguments[i].get();
            const ActionArgumentRow* row = rowOf(static_cast<int>(i));
            if (!row) {
                if (i < before.size()) call.Arguments.push_back(before[i]);
                else call.Arguments.push_back(arg ? arg->EasyModeDefault : std::string());
                continue;
            }
            if (arg && !arg->ValidateValue(row->Value, message)) return false;
            call.Arguments.push_back(row->Value);
        }
    }
    if (TemplateHasResult(tmpl)) {
        // Without a result row the call keeps the return variables it has.
        const ActionArgumentRow* row = rowOf(-1);
        if (row) {
            if (!IsValidVariableName(row->Value, message)) return false;
            call.ReturnVariables.assign(1, row->Value);
        }
    }
    return true;
}
