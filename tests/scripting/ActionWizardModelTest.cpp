/*
 * These tests cover the logic behind the action wizard's select step, with no window involved:
 * grouping templates into categories, listing and sorting the actions of one, choosing what is
 * selected on opening, and writing the choice into a call. Catalogue turns short Spec rows into a
 * template list that stands in for loaded files. Wizard entries carry plain pointers to templates
 * held by that list, so the list has to outlive them.
 */
#include "scripting/ActionWizardModel.h"

#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe a visible action without arguments that returns nil, so a row names only
// what its test is about. A source other than 0 puts the action under a "(plugin)" category.
struct Spec {
    const char* name;
    int source = 0;
    int args = 0;
    const char* returns = "nil";
    int inWizard = 1;
};

CActionTemplateList Catalogue(const std::vector<Spec>& specs) {
    CActionTemplateList list;
    for (const Spec& s : specs) {
        auto t = std::make_unique<CActionTemplate>();
        t->Name = s.name;
        t->Source = s.source;
        t->ReturnValueType = s.returns;
        t->InWizard = s.inWizard;
        // Numbered names and defaults make it visible later whether a call received its template's
        // defaults, and in which order.
        for (int i = 0; i < s.args; ++i) {
            auto a = std::make_unique<CActionArgument>();
            a->Name = "Arg" + std::to_string(i);
            a->EasyModeDefault = "default" + std::to_string(i);
            t->Arguments.push_back(std::move(a));
        }
        list.Add(std::move(t));
    }
    return list;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : "|") + x;
    return s;
}

std::string Names(const std::vector<WizardActionEntry>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : "|") + x.Name;
    return s;
}

// The name is cut at its last dot and at a colon, so "A.B.C" gives "A.B" and "x:y.z" gives "x". A
// name with neither is its own category, and a leading dot leaves an empty one.
TEST(ActionWizardModelTest, CategoryOfAName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dialog.Message", "Dialog"}, {"A.B.C", "A.B"}, {"x:y.z", "x"}, {"a.b:c", "a"},
        {"NoDot", "NoDot"},           {"p:q", "p"},     {"", ""},       {".Lead", ""},
    };
    for (const auto& [name, category] : cases) EXPECT_EQ(ActionCategoryOf(name), category) << name;
}

// dialog.Other adds no category of its own because the category list treats it as equal to Dialog,
// and the action with inWizard 0 appears nowhere. Dialog is listed twice since its actions come
// from both kinds of source.
TEST(ActionWizardModelTest, CategoriesAndTheirActions) {
    const CActionTemplateList list = Catalogue({{"Dialog.Message"},
                                                {"Dialog.Input", 2},
                                                {"dialog.Other"},
                                                {"Zip.Add", 1},
                                                {"Hidden.Thing", 0, 0, "nil", 0},
                                                {"App.Exit"},
                                                {"Dialog.Alpha", 0}});
    EXPECT_EQ(Join(BuildWizardCategories(list)), "All Actions|App|Dialog|Dialog (plugin)|Zip (plugin)");
    // Either Dialog entry lists the category's actions whatever their source;
    // the category compares case-sensitively, the list sorts folded.
    EXPECT_EQ(Names(BuildWizardActions(list, "Dialog")), "Dialog.Alpha|Dialog.Input|Dialog.Message");
    EXPECT_EQ(Names(BuildWizardActions(list, "Dialog (plugin)")), "Dialog.Alpha|Dialog.Input|Dialog.Message");
    EXPECT_EQ(Names(BuildWizardActions(list, "dialog")), "dialog.Other");
    EXPECT_EQ(Names(BuildWizardActions(list, "All Actions")),
              "App.Exit|Dialog.Alpha|Dialog.Input|Dialog.Message|dialog.Other|Zip.Add");
    EXPECT_TRUE(BuildWizardActions(list, "Hidden").empty());
}

// Folding goes to upper case, which the last two entries reveal: "[" and "_" come after the
// capitals but before the small letters in ASCII, so folding to lower case would put them first.
// Entries equal after folding are ordered by their bytes, hence ALPHA, Alpha, alpha.
TEST(ActionWizardModelTest, SortedListsFoldCaseThenCompareBytes) {
    std::vector<std::string> v = {"beta", "Alpha", "alpha", "ALPHA", "Beta", "_x", "[y"};
    std::stable_sort(v.begin(), v.end(), WizardListLess);
    EXPECT_EQ(Join(v), "ALPHA|Alpha|alpha|Beta|beta|[y|_x");
    // The search ignores case and returns the first match, so "BETA" finds "Beta" at 3 and not
    // "beta" at 4.
    EXPECT_EQ(WizardListFindExact(v, "BETA"), 3);
    EXPECT_EQ(WizardListFindPrefix(v, "be"), 3);
    EXPECT_EQ(WizardListFindExact(v, "gamma"), -1);
    // An empty prefix matches the first entry, which is why a first run without a remembered
    // category opens at 0.
    EXPECT_EQ(WizardListFindPrefix(v, ""), 0);
}

// The remembered category counts only while no action has been chosen. A call whose category is
// missing opens at 0 even if the remembered one exists, as the Unknown.Thing row shows. An empty
// list gives -1.
TEST(ActionWizardModelTest, WhichCategoryAndActionOpen) {
    const std::vector<std::string> categories = {"All Actions", "App", "Dialog", "Zip (plugin)"};
    struct Case {
        const char* callName;
        const char* last;
        int index;
    } cases[] = {
        {"-- None --", "", 0},             // the first run: the first in sorted order
        {"-- None --", "Dia", 2},          // the remembered category, by prefix
        {"-- None --", "zip (PLUGIN)", 3}, // ignoring case
        {"-- None --", "Gone", 0},
        {"Dialog.Message", "Zip", 2},      // the call's own category wins
        {"zip.Add", "", 3},                // as a plugin's
        {"Unknown.Thing", "App", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectWizardCategory(categories, c.callName, c.last), c.index) << c.callName << " " << c.last;
    EXPECT_EQ(SelectWizardCategory({}, "-- None --", ""), -1);

    const CActionTemplateList list = Catalogue({{"Dialog.Message"}, {"Dialog.Input"}});
    const auto actions = BuildWizardActions(list, "Dialog");
    // The entries are sorted, with Input ahead of Message, so 1 is the position in that order and
    // not in the catalogue.
    EXPECT_EQ(SelectWizardAction(actions, "dialog.message"), 1);
    EXPECT_EQ(SelectWizardAction(actions, "-- None --"), 0);
    EXPECT_EQ(SelectWizardAction(actions, "Other.Thing"), 0);
    EXPECT_EQ(SelectWizardAction({}, "Dialog.Input"), -1);
}

// A settings step follows if the action has arguments or a return type that is not empty. "nil"
// counts as such a type, so only A.Empty can finish at once.
TEST(ActionWizardModelTest, NextOrFinish) {
    const CActionTemplateList list =
        Catalogue({{"A.Args", 0, 1, ""}, {"A.Nil", 0, 0, "nil"}, {"A.Empty", 0, 0, ""}, {"A.Num", 0, 0, "number"}});
    const bool expected[] = {true, true, false, true};
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(WizardActionNeedsSettings(*list.GetTemplates()[i]), expected[i]) << list.GetTemplates()[i]->Name;
}

// The steps build on each other: call and last carry over from one leave to the next, so their
// order matters.
TEST(ActionWizardModelTest, LeavingTheSelectStep) {
    const CActionTemplateList list = Catalogue({{"Dialog.Message", 0, 2, "number"}, {"Dialog.Input", 0, 1}});
    const WizardActionEntry message{"Dialog.Message", list.GetTemplates()[0].get()};
    const WizardActionEntry input{"Dialog.Input", list.GetTemplates()[1].get()};
    std::string last;
    CKLNAction call;

    EXPECT_EQ(LeaveWizardSelectStep(nullptr, call.Name, "Dialog", call, last), WizardLeaveResult::kNoSelection);
    const WizardActionEntry broken{"Dialog.Gone", nullptr};
    EXPECT_EQ(LeaveWizardSelectStep(&broken, call.Name, "Dialog", call, last), WizardLeaveResult::kInvalid);
    // A refused leave must change neither the remembered category nor the call.
    EXPECT_EQ(last, "");
    EXPECT_EQ(call.Name, "-- None --");

    // A first choice takes the template's defaults and remembers the category as shown.
    ASSERT_EQ(LeaveWizardSelectStep(&message, "-- None --", "Dialog (plugin)", call, last), WizardLeaveResult::kOk);
    EXPECT_EQ(call.Name, "Dialog.Message");
    EXPECT_EQ(call.Arguments, (std::vector<std::string>{"default0", "default1"}));
    EXPECT_EQ(call.ReturnVariables, std::vector<std::string>{"result"});
    EXPECT_EQ(last, "Dialog (plugin)");

    // Back and the same action again: the entered values stay.
    call.Arguments = {"typed", "values"};
    // The second parameter is the name chosen before; as it equals the new one, the arguments are
    // not reset.
    ASSERT_EQ(LeaveWizardSelectStep(&message, call.Name, "Dialog", call, last), WizardLeaveResult::kOk);
    EXPECT_EQ(call.Arguments, (std::vector<std::string>{"typed", "values"}));
    // Another action resets them.
    ASSERT_EQ(LeaveWizardSelectStep(&input, call.Name, "Dialog", call, last), WizardLeaveResult::kOk);
    EXPECT_EQ(call.Name, "Dialog.Input");
    EXPECT_EQ(call.Arguments, std::vector<std::string>{"default0"});
}

} // namespace
