/*
 * Checks the rows in which an action call's arguments are edited, from a template and a call to
 * rows and back into the call. The helpers build the template, the call and a joined list of
 * choices, so that the tests can state input and results in short tables. BuildActionArgumentRows
 * makes the rows, the tests change their values, and ApplyActionArgumentRows writes them back and
 * reports the first value that fails. A row's ArgumentIndex ties it to its argument, because a
 * colour argument has no row of its own.
 */
#include "scripting/ActionArgumentRows.h"

#include "scripting/ActionTemplate.h"
#include "scripting/KLNAction.h"

#include <gtest/gtest.h>

namespace {

struct Arg {
    // Members left out keep these defaults, so {"Text", "string"} is an argument without a
    // constraint or a default value.
    std::string name, dataType, constraints = "none", easy = {};
};

// The description is derived from the name: an argument "Arg" gets "Arg text". The default return
// type "nil" means that no result variable row is built.
std::unique_ptr<CActionTemplate> Template(const std::vector<Arg>& args, const std::string& returns = "nil") {
    auto t = std::make_unique<CActionTemplate>();
    t->Name = "Dialog.Message";
    t->ReturnValueType = returns;
    for (const Arg& a : args) {
        auto arg = std::make_unique<CActionArgument>();
        arg->Name = a.name;
        arg->DataType = a.dataType;
        arg->Constraints = a.constraints;
        arg->EasyModeDefault = a.easy;
        arg->Description = a.name + " text";
        t->Arguments.push_back(std::move(arg));
    }
    return t;
}

CKLNAction Call(std::vector<std::string> args, std::vector<std::string> vars = {}) {
    CKLNAction c;
    c.Name = "Dialog.Message";
    c.Arguments = std::move(args);
    c.ReturnVariables = std::move(vars);
    return c;
}

// Joins the choices in their order, so one string checks the whole list. Empty choices would show
// as extra commas: the combo constraint "a,,b,c," has to give "a,b,c". A row without choices gives
// an empty string.
std::string Choices(const ActionArgumentRow& row) {
    std::string s;
    for (const std::string& c : row.Choices) s += (s.empty() ? "" : ",") + c;
    return s;
}

// The order matters. "Next" is listed first but sorts after "Back" and "Cancel", so a test can
// tell the default value, taken from this listing, from the first of the sorted choices. "agree"
// sorts behind "Name" because lower-case letters have the larger byte values.
const ActionContext kScreen = {
    {"Button", "Next"}, {"Button", "Back"}, {"CheckBox", "agree"}, {"EditField", "Name"}, {"Button", "Cancel"}};

// Type names are matched with case: "Button" finds three controls in kScreen, while "button" finds
// none and falls back to a text row, as an unknown type does.
TEST(ActionArgumentRowsTest, RowsByDataType) {
    struct Case {
        const char* dataType;
        const char* constraints;
        const char* value;
        const ActionContext* context;
        ActionArgumentRow::Kind kind;
        const char* choices;
        const char* shown;
    } cases[] = {
        {"boolean", "none", "false", nullptr, ActionArgumentRow::kChoices, "true,false", "false"},
        {"combo", "a,,b,c,", "b", nullptr, ActionArgumentRow::kChoices, "a,b,c", "b"},
        {"multiline", "none", "x", nullptr, ActionArgumentRow::kMultiline, "", "x"},
        {"string", "none", "s", &kScreen, ActionArgumentRow::kText, "", "s"},
        {"number", "none", "1", &kScreen, ActionArgumentRow::kText, "", "1"},
        {"fileedit", "none", "", &kScreen, ActionArgumentRow::kText, "", ""},
        {"Unheard", "none", "u", &kScreen, ActionArgumentRow::kText, "", "u"},
        // Control names: sorted by bytes, an empty value takes the first as listed.
        {"Button", "none", "", &kScreen, ActionArgumentRow::kChoices, "Back,Cancel,Next", "Next"},
        {"Button", "none", "Cancel", &kScreen, ActionArgumentRow::kChoices, "Back,Cancel,Next", "Cancel"},
        {"CheckBox", "none", "", &kScreen, ActionArgumentRow::kChoices, "agree", "agree"},
        {"AllCtrls", "none", "", &kScreen, ActionArgumentRow::kChoices, "Back,Cancel,Name,Next,agree", "Next"},
        // Without a context, or without a control of the type: plain text.
        {"CheckBox", "none", "", nullptr, ActionArgumentRow::kText, "", ""},
        {"ListBox", "none", "", &kScreen, ActionArgumentRow::kText, "", ""},
        {"button", "none", "", &kScreen, ActionArgumentRow::kText, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        auto t = Template({{"Arg", c.dataType, c.constraints}});
        const auto rows = BuildActionArgumentRows(Call({c.value}), *t, c.context);
        // Ends the test on a wrong count, because rows[0] is read below. The other checks carry on
        // after a mismatch.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Caption, "Arg");
        EXPECT_EQ(rows[0].Description, "Arg text");
        EXPECT_EQ(rows[0].RowKind, c.kind);
        // For text and multiline rows the expected string is empty, which checks that they carry
        // no choices.
        EXPECT_EQ(Choices(rows[0]), c.choices);
        EXPECT_EQ(rows[0].Value, c.shown);
        EXPECT_EQ(rows[0].ArgumentIndex, 0);
    }
}

// The colour argument still counts although it has no row: "Text" is the first row but has
// ArgumentIndex 1. Of the two return variables just the first is shown, and index -1 marks its row
// as belonging to no argument.
TEST(ActionArgumentRowsTest, ColorHasNoRowAndResultVariableComesLast) {
    auto t = Template({{"Colour", "color"}, {"Text", "string"}, {"Extra", "string"}}, "number");
    const auto rows = BuildActionArgumentRows(Call({"255", "hello"}, {"answer", "more"}), *t, nullptr);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Caption, "Text");
    EXPECT_EQ(rows[0].Value, "hello");
    EXPECT_EQ(rows[0].ArgumentIndex, 1);
    EXPECT_EQ(rows[1].Value, "");  // past the call's arguments
    EXPECT_EQ(rows[2].Caption, "ResultVariable");
    EXPECT_EQ(rows[2].Value, "answer");
    EXPECT_EQ(rows[2].Description, "The name of the variable to store the result in.");
    EXPECT_EQ(rows[2].ArgumentIndex, -1);

    // An empty return type counts as "nil", so the single row left is the one for "Text".
    for (const char* none : {"nil", ""}) {
        auto quiet = Template({{"Text", "string"}}, none);
        EXPECT_EQ(BuildActionArgumentRows(Call({}), *quiet, nullptr).size(), 1u) << none;
    }
}

// Values are written in row order. With "ab", "50" and "c" the second is outside 0 to 10, so the
// call ends up with "ab" alone. With "x" and "1total" the argument is already written when the
// variable name is refused, so "x" stays and the old variable is kept.
TEST(ActionArgumentRowsTest, ApplyChecksEachValueAndStopsAtTheFirstFailure) {
    struct Case {
        std::vector<Arg> args;
        const char* returns;
        std::vector<std::string> values;  // row values in row order, result variable last
        bool ok;
        std::vector<std::string> arguments;
        std::vector<std::string> variables;
        const char* message;
    } cases[] = {
        {{{"A", "string", "1,3"}, {"B", "number", "0,10"}}, "nil", {"ab", "5"}, true, {"ab", "5"}, {"old"}, ""},
        {{{"A", "string", "1,3"}, {"B", "number", "0,10"}}, "nil", {"", "5"}, false, {}, {"old"},
         "String must be at least 1 characters in length"},
        // The values before a failing one stay in the call.
        {{{"A", "string", "1,3"}, {"B", "number", "0,10"}, {"C", "string"}}, "nil", {"ab", "50", "c"}, false,
         {"ab"}, {"old"}, "Number must be less than 10.000000."},
        {{{"A", "string"}}, "number", {"x", "total"}, true, {"x"}, {"total"}, ""},
        {{{"A", "string"}}, "number", {"x", "1total"}, false, {"x"}, {"old"},
         "The first character in a variable cannot be numeric."},
        {{{"A", "string", "0,1"}}, "number", {"toolong", "total"}, false, {}, {"old"},
         "String must not exceed 1 characters in length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        auto t = Template(c.args, c.returns);
        // No case expects "p", "q" or "r", so a leftover one shows that the old arguments were not
        // cleared. "old" shows whether the return variable was replaced.
        CKLNAction call = Call({"p", "q", "r"}, {"old"});
        auto rows = BuildActionArgumentRows(call, *t, nullptr);
        // Rows and values are paired by position below, so a differing count has to stop the test
        // before c.values is read past its end.
        ASSERT_EQ(rows.size(), c.values.size());
        for (size_t i = 0; i < rows.size(); ++i) rows[i].Value = c.values[i];
        std::string message;
        EXPECT_EQ(ApplyActionArgumentRows(rows, call, *t, message), c.ok);
        EXPECT_EQ(call.Arguments, c.arguments);
        EXPECT_EQ(call.ReturnVariables, c.variables);
        EXPECT_EQ(message, c.message);
    }
}

TEST(ActionArgumentRowsTest, ApplyKeepsEveryValueWithItsOwnArgument) {
    // A colour argument keeps its place: the call's text, else the default.
    auto t = Template({{"Colour", "color", "none", "#FF0000"}, {"Text", "string"}, {"Size", "number"}});
    CKLNAction call = Call({"#00FF00", "a", "1"});
    auto rows = BuildActionArgumentRows(call, *t, nullptr);
    // The colour has no row, so rows[0] is "Text" and rows[1] is "Size".
    rows[0].Value = "b";
    rows[1].Value = "2";
    std::string message;
    ASSERT_TRUE(ApplyActionArgumentRows(rows, call, *t, message));
    EXPECT_EQ(call.Arguments, (std::vector<std::string>{"#00FF00", "b", "2"}));
    // This call has no colour text to keep, so the template's "#FF0000" fills the first place and
    // the other values still land in the second and third.
    CKLNAction fresh = Call({});
    ASSERT_TRUE(ApplyActionArgumentRows(rows, fresh, *t, message));
    EXPECT_EQ(fresh.Arguments, (std::vector<std::string>{"#FF0000", "b", "2"}));

    // Two arguments of one name each read their own row.
    auto twins = Template({{"Path", "string"}, {"Path", "string"}});
    CKLNAction pair = Call({"first", "second"});
    auto twinRows = BuildActionArgumentRows(pair, *twins, nullptr);
    // Only the second row changes. Matching rows by their caption could not tell the two arguments
    // apart.
    twinRows[1].Value = "changed";
    ASSERT_TRUE(ApplyActionArgumentRows(twinRows, pair, *twins, message));
    EXPECT_EQ(pair.Arguments, (std::vector<std::string>{"first", "changed"}));
}

TEST(ActionArgumentRowsTest, OddCallsAndTemplates) {
    std::string message;
    // A template without arguments leaves the call's arguments alone.
    auto empty = Template({});
    CKLNAction call = Call({"kept"});
    EXPECT_TRUE(BuildActionArgumentRows(call, *empty, nullptr).empty());
    EXPECT_TRUE(ApplyActionArgumentRows({}, call, *empty, message));
    EXPECT_EQ(call.Arguments, std::vector<std::string>{"kept"});
    // More arguments than the template: the extra ones go.
    auto one = Template({{"A", "string"}});
    CKLNAction longCall = Call({"a", "b", "c"});
    // The rows are built before the call is changed, so longCall can serve as source and target in
    // one expression.
    EXPECT_TRUE(ApplyActionArgumentRows(BuildActionArgumentRows(longCall, *one, nullptr), longCall, *one, message));
    EXPECT_EQ(longCall.Arguments, std::vector<std::string>{"a"});
    // A screen without matching controls gives a plain row.
    const ActionContext none;
    // A context that is present but empty has to give the same row as a null one.
    auto button = Template({{"B", "Button"}});
    EXPECT_EQ(BuildActionArgumentRows(Call({}), *button, &none)[0].RowKind, ActionArgumentRow::kText);
}

} // namespace
