/*
 * Tests sets of configuration names, in which a first entry "All" stands for every configuration.
 * The methods of CBuildConfigList know which names exist, so they can shorten a complete set to
 * "All" or spell it out again. The free functions see only the strings and treat "All" as an
 * ordinary entry when removing it.
 */
#include "project/BuildConfigList.h"
#include "project/ConfigNameSet.h"

#include <gtest/gtest.h>

namespace {

using Set = ConfigNameSet;

class ConfigNameSetTest : public ::testing::Test {
protected:
    ConfigNameSetTest() {
        // When "All" is spelled out, the names come in this order.
        for (const char* n : {"Default", "Beta", "Trial"}) list_.AddConfig(n);
    }
    CBuildConfigList list_;
};

TEST_F(ConfigNameSetTest, Membership) {
    struct {
        Set set;
        const char* name;
        bool in;
    } cases[] = {
        {{}, "Default", false},
        {{}, "All", false},
        {{"All"}, "Anything", true},
        {{"All"}, "All", true},
        {{"all"}, "Default", false},  // only "All" itself means every configuration
        {{"Beta"}, "Beta", true},
        {{"Beta"}, "beta", false},
        {{"Default", "Beta"}, "All", false},
        {{"Trial", "Default", "Beta"}, "All", true},
        {{"Beta", "All"}, "Default", false},  // "All" counts only as the first entry
    };
    for (const auto& c : cases)
        EXPECT_EQ(list_.IsInConfigSet(c.name, c.set), c.in) << c.name << " in " << JoinStringList(c.set, ",");

    EXPECT_FALSE(list_.IsCompleteSet({}));
    EXPECT_TRUE(list_.IsCompleteSet({"All", "x"}));
    CBuildConfigList none;
    // With no configurations there is no name that could be missing, so a set with entries counts
    // as complete. An empty set never does, even here.
    EXPECT_TRUE(none.IsCompleteSet({"x"}));
    EXPECT_FALSE(none.IsCompleteSet({}));
}

TEST_F(ConfigNameSetTest, Adding) {
    Set s;
    list_.AddToConfigSet("Beta", s);
    list_.AddToConfigSet("Beta", s);
    EXPECT_EQ(s, (Set{"Beta"}));
    list_.AddToConfigSet("Default", s);
    EXPECT_EQ(s, (Set{"Beta", "Default"}));
    list_.AddToConfigSet("Trial", s);  // the last missing name completes the set
    EXPECT_EQ(s, (Set{"All"}));

    Set t{"Beta"};
    // Adding accepts "All" in any case and stores the standard spelling, which matters because
    // membership compares it exactly.
    list_.AddToConfigSet("aLL", t);
    EXPECT_EQ(t, (Set{"All"}));

    Set u{"All"};
    list_.AddToConfigSet("Default", u);
    EXPECT_EQ(u, (Set{"All"}));
}

TEST_F(ConfigNameSetTest, Merging) {
    Set target{"Beta"};
    // An empty source is reported with false and leaves the target alone.
    EXPECT_FALSE(list_.MergeConfigSets({}, target));
    EXPECT_EQ(target, (Set{"Beta"}));

    EXPECT_TRUE(list_.MergeConfigSets({"Trial", "Beta"}, target));
    EXPECT_EQ(target, (Set{"Beta", "Trial"}));
    EXPECT_TRUE(list_.MergeConfigSets({"Default"}, target));
    EXPECT_EQ(target, (Set{"All"}));

    Set t2{"Beta"};
    EXPECT_TRUE(list_.MergeConfigSets({"ALL"}, t2));
    EXPECT_EQ(t2, (Set{"All"}));

    Set self{"Beta", "Default"};
    // Source and target are the same object here. The result is true although nothing is added.
    EXPECT_TRUE(list_.MergeConfigSets(self, self));
    EXPECT_EQ(self, (Set{"Beta", "Default"}));
}

TEST_F(ConfigNameSetTest, RemovingWithTheConfigurations) {
    Set all{"All"};
    list_.RemoveFromConfigSet("Default", all);  // "All" is spelled out without the name
    EXPECT_EQ(all, (Set{"Beta", "Trial"}));

    Set s{"Beta", "Trial", "Beta"};
    // Only the first of the two Beta entries goes.
    list_.RemoveFromConfigSet("Beta", s);
    EXPECT_EQ(s, (Set{"Trial", "Beta"}));
    list_.RemoveFromConfigSet("all", s);  // no configuration of that name: nothing
    EXPECT_EQ(s, (Set{"Trial", "Beta"}));
    list_.RemoveFromConfigSet("All", s);
    EXPECT_TRUE(s.empty());
    list_.RemoveFromConfigSet("Beta", s);
    EXPECT_TRUE(s.empty());

    Set t{"Default", "Beta", "Trial"};
    EXPECT_FALSE(list_.RemoveConfigSet({}, t));
    EXPECT_TRUE(list_.RemoveConfigSet({"Trial", "Default"}, t));
    EXPECT_EQ(t, (Set{"Beta"}));
    Set self{"Beta", "Trial"};
    // The set is also the list of names to remove. Erasing from it while stepping through it would
    // drop Beta, move Trial to the front and then skip it.
    EXPECT_TRUE(list_.RemoveConfigSet(self, self));
    EXPECT_TRUE(self.empty());
}

TEST(ConfigNameSetFree, RenameAndPrune) {
    Set all{"All"};
    // Renaming "All" has no effect.
    RenameInConfigSet("All", "X", all);
    RemoveNameFromConfigSet("Default", all);  // "All" is not spelled out here
    EXPECT_EQ(all, (Set{"All"}));
    RemoveNameFromConfigSet("All", all);
    EXPECT_TRUE(all.empty());

    Set s{"Old", "Beta", "Old"};
    // Renamed entries move to the end, one for each match: {Old, Beta, Old} becomes {Beta, New,
    // New}. Duplicates are not merged.
    RenameInConfigSet("Old", "New", s);
    EXPECT_EQ(s, (Set{"Beta", "New", "New"}));
    RenameInConfigSet("Missing", "Other", s);
    EXPECT_EQ(s, (Set{"Beta", "New", "New"}));
    RemoveNameFromConfigSet("New", s);
    EXPECT_EQ(s, (Set{"Beta", "New"}));
    RemoveNameFromConfigSet("beta", s);
    EXPECT_EQ(s, (Set{"Beta", "New"}));

    Set e;
    RenameInConfigSet("a", "b", e);
    EXPECT_TRUE(IsConfigSetEmpty(e));
    SetConfigSetToAll(s);
    EXPECT_EQ(s, (Set{"All"}));
    ClearConfigSet(s);
    EXPECT_TRUE(IsConfigSetEmpty(s));
}

TEST(ConfigNameSetFree, Join) {
    // A separator is added only once the result has some text, so a leading empty string leaves no
    // trace. In the next case "A" is already there, so the empty entry yields "A, " and then "A, ,
    // B".
    EXPECT_EQ(JoinStringList({"", "Beta", "Trial"}, ", "), "Beta, Trial");
    EXPECT_EQ(JoinStringList({"A", "", "B"}, ", "), "A, , B");
    EXPECT_EQ(JoinStringList({}, ", "), "");
    EXPECT_EQ(JoinStringList({"One"}, ", "), "One");
}

} // namespace
