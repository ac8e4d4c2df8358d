// The value records of editing several entries at once.

#include "shell/ModifyModeRecords.h"

#include "project/BuildConfigList.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

// AddValue reports whether the value was new to the list. It compares under the CaseSensitive
// flag, and the first spelling met is the one kept, so "README" leaves "Readme" in place.
TEST(ModifyModeText, CollectsDistinctValuesIgnoringCase) {
    CModifyModeText r;
    EXPECT_TRUE(r.AddValue("Readme"));
    EXPECT_FALSE(r.AddValue("README"));
    EXPECT_TRUE(r.AddValue("b.txt"));
    EXPECT_EQ(r.OriginalValues, (std::vector<std::string>{"Readme", "b.txt"}));
    // Each value ends with CR LF, the last one included.
    EXPECT_EQ(r.GetOriginalText(), "Readme\r\nb.txt\r\n");
    // Changing the flag affects only later comparisons. "README" now differs from "Readme" and
    // goes in as a third value.
    r.CaseSensitive = 1;
    EXPECT_TRUE(r.AddValue("README"));
    r.Reset({"x"});
    EXPECT_EQ(r.OriginalValues, std::vector<std::string>{"x"});
    // Reset swaps the list and also puts the case rule back to ignoring case, so a caller wanting
    // exact comparison has to set it again.
    EXPECT_EQ(r.CaseSensitive, 0);
}

// OriginalValues is a public field that callers overwrite directly, so AddValue has to judge
// duplicates against its present content and the present flag. Any lookup remembered from earlier
// calls would give wrong answers here.
TEST(ModifyModeText, DuplicatesFollowTheCaseRuleInForceAndTheListAsItIsNow) {
    CModifyModeText r;
    r.OriginalValues = {"Alpha"};  // a list given whole, not value by value
    struct Step {
        int caseSensitive;
        const char* value;
        bool added;
    } steps[] = {
        {0, "ALPHA", false}, {1, "ALPHA", true}, {1, "Alpha", false}, {1, "alpha", true},
        {0, "aLpHa", false}, {0, "beta", true},  {1, "BETA", true},   {1, "beta", false},
    };
    // The steps share one record, so their order matters. "ALPHA" is a duplicate while case is
    // ignored, is added under exact comparison, and from then on both spellings count. "BETA"
    // likewise goes in beside "beta" only because the flag is 1 at that step.
    for (const Step& s : steps) {
        r.CaseSensitive = s.caseSensitive;
        EXPECT_EQ(r.AddValue(s.value), s.added) << s.value << " case " << s.caseSensitive;
    }
    EXPECT_EQ(r.OriginalValues, (std::vector<std::string>{"Alpha", "ALPHA", "alpha", "beta", "BETA"}));
    r.Reset({"x"});
    EXPECT_FALSE(r.AddValue("X"));
    EXPECT_TRUE(r.AddValue("Alpha"));
    r.OriginalValues.clear();
    EXPECT_TRUE(r.AddValue("x"));
    // The list held one value, "x", and again holds one, so its length does not reveal the change.
    // "x" must count as new again and "Y" must match "y".
    r.OriginalValues = {"y"};  // replaced by one of the same length
    EXPECT_TRUE(r.AddValue("x"));
    EXPECT_FALSE(r.AddValue("Y"));
}

TEST(ModifyModeText, ModesApplyAndDescribe) {
    struct Case {
        int mode;
        const char* text;
        const char* replacement;
        int caseSensitive;
        const char* value;
        const char* applied;
        const char* description;
    } cases[] = {
        {0, "z", "", 0, "Anna", "Anna", "Use original values"},
        {1, "new", "", 0, "Anna", "new", "Change all to <new>"},
        {2, ".bak", "", 0, "a.txt", "a.txt.bak", "Append <.bak> to all"},
        {3, "old_", "", 0, "a.txt", "old_a.txt", "Prepend <old_> to all"},
        {4, "a", "b", 0, "Anna", "bnnb", "Search for <a> and replace with <b>"},
        {4, "a", "b", 1, "Anna", "Annb", "Search for <a> and replace with <b> (case-sensitive)"},
        {4, "", "b", 0, "Anna", "Anna", "Search for <> and replace with <b>"},
        {9, "z", "", 0, "Anna", "Anna", "Unknown modify mode; using original values"},
    };
    // Search ignores case unless told otherwise: replacing a with b turns "Anna" into "bnnb", but
    // into "Annb" when case counts, as the capital A then stays. An empty search text changes
    // nothing, and a mode outside 0 to 4 behaves like mode 0 apart from its description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        CModifyModeText r;
        r.Mode = c.mode;
        r.Text = c.text;
        r.Replacement = c.replacement;
        r.CaseSensitive = c.caseSensitive;
        EXPECT_EQ(r.GetApplied(c.value), c.applied);
        EXPECT_EQ(r.Describe(), c.description);
    }
    // Three entries a.txt, b.txt, a.txt: two values, and the preview of each.
    CModifyModeText r;
    for (const char* v : {"a.txt", "b.txt", "a.txt"}) r.AddValue(v);
    r.Mode = 2;
    r.Text = ".bak";
    EXPECT_EQ(r.GetPreviewText(), "a.txt.bak\r\nb.txt.bak\r\n");
}

TEST(ModifyModeNumber, ArithmeticSaturatesAndRenumberingStartsOver) {
    CModifyModeNumber r;
    for (int v : {5, 3, 5}) r.AddValue(v);
    // The distinct numbers are kept in ascending order, whereas ItemCount counts the repeated 5 as
    // well. Three calls give two values and a count of three.
    EXPECT_EQ(r.OriginalValues, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(r.ItemCount, 3);
    EXPECT_EQ(r.GetOriginalText(), "3\r\n5\r\n");

    const int32_t max = std::numeric_limits<int32_t>::max(), min = std::numeric_limits<int32_t>::min();
    struct Case {
        int mode;
        int32_t value, in, out;
    } cases[] = {
        {0, 10, 7, 7}, {1, 10, 7, 10}, {2, 10, 2147483640, max}, {3, 10, -2147483645, min},
        {2, min, -1, min}, {3, min, 0, max}, {7, 10, 7, 7},
    };
    // Results stop at the int32_t limits instead of wrapping: 2147483640 + 10 would be 3 past the
    // maximum. Subtracting the minimum from 0 would give 2147483648, one too many, so it yields
    // the maximum; negating the operand first in 32 bits would overflow. The unknown mode 7
    // returns its input.
    for (const Case& c : cases) {
        CModifyModeNumber n;
        n.Mode = c.mode;
        n.Value = c.value;
        EXPECT_EQ(n.GetApplied(c.in), c.out) << c.mode << " " << c.value << " " << c.in;
    }

    CModifyModeNumber renumber;
    for (int v : {1, 2, 3}) renumber.AddValue(v);
    renumber.Mode = 4;
    EXPECT_EQ(renumber.Describe(), "Renumber from <1000> in steps of <500>");
    EXPECT_EQ(renumber.GetPreviewText(), "1000\r\n1500\r\n2000\r\n");
    // When renumbering, GetApplied ignores its argument and hands out the next number, so the
    // calls depend on each other. After three calls, one per value added, it starts over at 1000,
    // which makes the second pass equal to the first. The preview above has not used up any
    // numbers.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int32_t> got;
        for (int i = 0; i < 3; ++i) got.push_back(renumber.GetApplied(0));
        EXPECT_EQ(got, (std::vector<int32_t>{1000, 1500, 2000})) << pass;
    }
    // The numbers come out as 1000, 500, 0. The preview sorts them ascending until KeepOrder asks
    // for the order in which they are handed out.
    renumber.Step = -500;
    EXPECT_EQ(renumber.GetPreviewText(), "0\r\n500\r\n1000\r\n");
    renumber.KeepOrder = 1;
    EXPECT_EQ(renumber.GetPreviewText(), "1000\r\n500\r\n0\r\n");
    // All three values become the same number, so the preview shows it once. Value was not set
    // here, so 1000 is its default.
    renumber.Mode = 1;
    EXPECT_EQ(renumber.GetPreviewText(), "1000\r\n");
    renumber.Mode = 2;
    renumber.Value = 1;
    EXPECT_EQ(renumber.GetPreviewText(), "2\r\n3\r\n4\r\n");
    EXPECT_EQ(renumber.Describe(), "Add <1> to all");
}

TEST(MultiCheckState, MixedForGoodAndKeptOnApply) {
    CMultiCheckState box;
    EXPECT_TRUE(box.AddValue(1));
    EXPECT_TRUE(box.AddValue(1));
    // The low four bits of a Win32 button style select the button type, so the mask leaves the
    // other style bits out of the comparison.
    EXPECT_EQ(box.GetButtonStyle() & 0xF, CMultiCheckState::kStyleAutoCheckBox);
    EXPECT_FALSE(box.AddValue(0));
    // Once two values differ, State stays 2 whatever follows, and AddValue goes on returning
    // false. The button type changes with it, so the style should be read after the last value has
    // been added.
    EXPECT_FALSE(box.AddValue(1));
    EXPECT_EQ(box.State, 2);
    EXPECT_EQ(box.GetButtonStyle(), 0x40000000u | 0x10000000u | 0x00010000u | 0x6u);
    uint8_t flag = 1;
    // A mixed state leaves the caller's flag as it was; only 0 or 1 is written back.
    box.GetState(flag);
    EXPECT_EQ(flag, 1);
    box.State = 0;  // the user ticks it off
    box.GetState(flag);
    EXPECT_EQ(flag, 0);

    CMultiChoiceState choice;
    EXPECT_TRUE(choice.AddValue(3));
    int32_t value = -1;
    choice.GetValue(value);
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(choice.AddValue(4));
    // Differing values reset the choice to 0, meaning none, and GetValue then writes nothing: the
    // -1 below survives.
    EXPECT_EQ(choice.Choice, 0);
    value = -1;
    choice.GetValue(value);
    EXPECT_EQ(value, -1);
    // 300 does not fit in a uint8_t, so the byte keeps its 9 rather than receiving a truncated
    // number.
    choice.Choice = 300;
    uint8_t byte = 9;
    choice.GetValue(byte);
    EXPECT_EQ(byte, 9);
}

TEST(MultiOSStates, ItemsCheckedMixedAndApplied) {
    ASSERT_EQ(CMultiOSStates::Items().size(), 55u);
    EXPECT_EQ(CMultiOSStates::Items()[5].code, 3);  // Windows ME is item 6
    EXPECT_EQ(CMultiOSStates::Items()[54].code, kOSCodeFuture);

    OSConditionMask all, none;
    // The mask gets its full word count before any bits are set, and the copies made from it start
    // with the same size.
    EnsureOSMaskSize(all, kOSMaskWords);
    SetOSMaskAll(all);
    none = all;
    ClearOSMaskAll(none);
    OSConditionMask some = none;
    SetOSCondition(some, 7, 1);  // XP without a service pack only

    CMultiOSStates states;
    states.AddMask(all);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(states.States[i], 2) << i;
    // An item is 2 while every mask added has it and becomes 4 once they disagree. The second mask
    // has only the item at index 20, so that one alone of those checked here stays 2.
    states.AddMask(some);
    EXPECT_EQ(states.States[20], 2);  // XP, no service pack: both have it
    EXPECT_EQ(states.States[21], 4);
    EXPECT_EQ(states.States[0], 4);

    // Applying leaves mixed items as each entry had them.
    OSConditionMask a = all, b = some;
    states.States[21] = 1;  // the user unticks XP SP1
    // State 1 clears the condition, 2 sets it and 4 leaves it alone. So a loses (7, 2) but keeps
    // (5, 1), which b still lacks.
    states.ApplyTo(a);
    states.ApplyTo(b);
    EXPECT_TRUE(HasOSCondition(a, 7, 1));
    EXPECT_FALSE(HasOSCondition(a, 7, 2));
    EXPECT_TRUE(HasOSCondition(a, 5, 1));
    EXPECT_FALSE(HasOSCondition(b, 5, 1));
    EXPECT_TRUE(HasOSCondition(b, 7, 1));
}

TEST(MultiBuildConfigStates, CollectsAndApplies) {
    CBuildConfigList configs;
    for (const char* n : {"A", "B", "C"}) configs.AddConfig(n);
    CMultiBuildConfigStates states;
    // The states are worked out against Configurations. While that is unset, the call returns true
    // and records no names.
    EXPECT_TRUE(states.AddConfigSet({"A"}));  // without a list: nothing
    EXPECT_TRUE(states.Checked.empty());

    states.Configurations = &configs;
    EXPECT_TRUE(states.AddConfigSet({"A", "B"}));
    // B was in the first set but not in this one, so it moves from Checked to Mixed and the call
    // reports the disagreement. C was in neither and stays unchecked.
    EXPECT_FALSE(states.AddConfigSet({"A"}));
    EXPECT_EQ(states.Checked, ConfigNameSet{"A"});
    EXPECT_EQ(states.Mixed, ConfigNameSet{"B"});
    EXPECT_EQ(states.Unchecked, ConfigNameSet{"C"});

    // The user moves B to checked.
    states.Checked.push_back("B");
    states.Mixed.clear();
    ConfigNameSet first{"A", "B"}, second{"A"};
    // Checked names are added where absent and not doubled where present: first stays as it is,
    // while second gains B.
    states.ApplyTo(first);
    states.ApplyTo(second);
    EXPECT_EQ(first, (ConfigNameSet{"A", "B"}));
    EXPECT_EQ(second, (ConfigNameSet{"A", "B"}));

    // "All" holds every configuration.
    CMultiBuildConfigStates all;
    all.Configurations = &configs;
    all.AddConfigSet({"All"});
    // "All" was expanded to A, B and C, so naming them one by one agrees with it.
    EXPECT_TRUE(all.AddConfigSet({"A", "B", "C"}));
    EXPECT_TRUE(all.Unchecked.empty());
}

TEST(MultiStringSet, CommonAndMixedNames) {
    CMultiStringSet set;
    EXPECT_TRUE(set.AddSet({"a", "b", "a"}));
    EXPECT_EQ(set.Common, (std::vector<std::string>{"a", "b"}));
    // Common shrinks to the names found in every set. Mixed receives the newcomer "c" first, then
    // "a", which has just dropped out of Common.
    EXPECT_FALSE(set.AddSet({"b", "c"}));
    EXPECT_EQ(set.Common, std::vector<std::string>{"b"});
    EXPECT_EQ(set.Mixed, (std::vector<std::string>{"c", "a"}));
    // This returns true although "c" is not common: "b" is still present and "c" is already mixed,
    // so no name has to move.
    EXPECT_TRUE(set.AddSet({"b", "c"}));

    std::vector<std::string> entry{"x", "c"};
    // Names neither common nor mixed are removed, mixed ones stay if present, and missing common
    // ones are appended. So "x" goes, "c" stays and "b" is added at the end.
    set.ApplyTo(entry);
    EXPECT_EQ(entry, (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(ListHasName(entry, "b"));
    RemoveName(entry, "b");
    EXPECT_FALSE(ListHasName(entry, "b"));
    AddNamesUnique(entry, {"c", "d"});
    EXPECT_EQ(entry, (std::vector<std::string>{"c", "d"}));
}
