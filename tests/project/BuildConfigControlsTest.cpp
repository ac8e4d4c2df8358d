/*
 * Exercises the controls that show build configurations by calling their handlers directly and
 * reading back the result. The fixture supplies a list of Default, Beta and Release and a tree
 * with a root and one child for each. The tree tests put names in through ConfigNames or the
 * multiple-selection states, or click items, and then compare check states and the names read
 * back. Messages from the combo box and the constants list are collected through their Notify
 * callbacks.
 */
#include "project/BuildConfigControls.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

namespace {

using qv::platform::PromptIcon;
using qv::platform::RecordingServices;
using qv::platform::ScopedServices;

class BuildConfigControlsTest : public ::testing::Test {
protected:
    BuildConfigControlsTest() {
        for (const char* n : {"Default", "Beta", "Release"}) list_.AddConfig(n);
    }
    // The list must be in place before PreSubclassWindow, which builds the items: a tree without a
    // list gets its root and nothing else.
    void MakeTree(bool tri = false) {
        tree_.TriStateMode = tri;
        tree_.ConfigList = &list_;
        tree_.PreSubclassWindow();
    }
    // Gives the root's state first, then the children in list order. In the expected values 1 is
    // unchecked, 2 checked, 4 mixed, and 3 a root whose children are not all alike.
    std::vector<int> States() const {
        std::vector<int> s{tree_.GetCheckState(tree_.RootItem)};
        for (TreeItem c : tree_.GetChildren(tree_.RootItem)) s.push_back(tree_.GetCheckState(c));
        return s;
    }
    TreeItem Child(int i) const { return tree_.GetChildren(tree_.RootItem)[static_cast<size_t>(i)]; }

    // Declared before the tree, so it outlives the tree that points to it.
    CBuildConfigList list_;
    CBuildConfigCheckTree tree_;
};

TEST_F(BuildConfigControlsTest, TreeItemsAndAListlessTree) {
    MakeTree();
    EXPECT_EQ(tree_.GetItemText(tree_.RootItem), "All Build Configurations");
    ASSERT_EQ(tree_.GetChildren(tree_.RootItem).size(), 3u);
    EXPECT_EQ(tree_.GetItemText(Child(2)), "Release");
    EXPECT_TRUE(tree_.IsExpanded(tree_.RootItem));
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, 1}));

    CBuildConfigCheckTree bare;
    bare.PreSubclassWindow();
    EXPECT_EQ(bare.GetCount(), 1u);
    bare.ConfigNames = {"All"};
    bare.SetCheckedConfigs();  // nothing without a list
    EXPECT_EQ(bare.GetCheckState(bare.RootItem), 1);
}

TEST_F(BuildConfigControlsTest, SetAndGetTheSet) {
    // "All" and a set that names all three configurations give the same tree. An unknown name
    // checks no child, yet the root shows 3 and not the 1 that an empty set gives.
    struct Case {
        ConfigNameSet set;
        std::vector<int> states;
    } cases[] = {
        {{"All"}, {2, 2, 2, 2}},
        {{"Release", "Beta", "Default"}, {2, 2, 2, 2}},
        {{}, {1, 1, 1, 1}},
        {{"Default", "Release"}, {3, 2, 1, 2}},
        {{"Unknown"}, {3, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        CBuildConfigCheckTree tree;
        tree.ConfigList = &list_;
        tree.PreSubclassWindow();
        tree.ConfigNames = c.set;
        tree.SetCheckedConfigs();
        std::vector<int> s{tree.GetCheckState(tree.RootItem)};
        for (TreeItem ch : tree.GetChildren(tree.RootItem)) s.push_back(tree.GetCheckState(ch));
        EXPECT_EQ(s, c.states);
    }
}

TEST_F(BuildConfigControlsTest, CheckingTheLastChildMakesAll) {
    MakeTree();
    tree_.ConfigNames = {"Default", "Release"};
    tree_.SetCheckedConfigs();
    // Beta was the one still unchecked, so this click completes the set. The root goes from 3 to
    // 2, and the names read back collapse into the single "All".
    ASSERT_TRUE(tree_.Click(Child(1), true));
    EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2}));
    tree_.GetCheckedConfigs();
    EXPECT_EQ(tree_.ConfigNames, ConfigNameSet{"All"});

    ASSERT_TRUE(tree_.Click(tree_.RootItem, true));  // uncheck the root
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, 1}));
    tree_.GetCheckedConfigs();
    EXPECT_TRUE(tree_.ConfigNames.empty());

    tree_.Click(Child(0), true);
    EXPECT_EQ(States(), (std::vector<int>{3, 2, 1, 1}));
    tree_.GetCheckedConfigs();
    EXPECT_EQ(tree_.ConfigNames, ConfigNameSet{"Default"});
}

TEST_F(BuildConfigControlsTest, SpaceOnAPartlyCheckedRootChecksEverything) {
    MakeTree();
    tree_.ConfigNames = {"Beta"};
    tree_.SetCheckedConfigs();
    // The space key acts on the selected item, so the root has to be selected first. Its state
    // then goes from 3 to 2 and takes the children along.
    tree_.SelectItem(tree_.RootItem);
    EXPECT_TRUE(tree_.PreTranslateSpace());
    EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2}));
    CBuildConfigCheckTree none;
    EXPECT_FALSE(none.PreTranslateSpace());  // no selection: the key goes on
}

TEST_F(BuildConfigControlsTest, MultipleSelectionBothWays) {
    struct Case {
        const char* name;
        // The sets stand in the order Checked, Mixed, Unchecked. What comes out can differ from
        // what went in: a set that covers the whole list returns as "All", and a name given in no
        // set counts as unchecked, like Default in the last row.
        BuildConfigMultiStates in;
        std::vector<int> states;
        BuildConfigMultiStates out;
    } cases[] = {
        {"all checked", {{"All"}, {}, {}}, {2, 2, 2, 2}, {{"All"}, {}, {}}},
        {"all mixed", {{}, {"All"}, {}}, {4, 4, 4, 4}, {{}, {"All"}, {}}},
        {"nothing checked", {{}, {}, {"Beta"}}, {1, 1, 1, 1}, {{}, {}, {"All"}}},
        {"one of each", {{"Default"}, {"Beta"}, {"Release"}}, {3, 2, 4, 1}, {{"Default"}, {"Beta"}, {"Release"}}},
        {"checked wins over mixed", {{"Beta"}, {"Beta", "Release"}, {}}, {3, 1, 2, 4}, {{"Beta"}, {"Release"}, {"Default"}}},
    };
    for (const auto& c : cases) {
        CBuildConfigCheckTree tree;
        tree.TriStateMode = 1;
        tree.ConfigList = &list_;
        tree.PreSubclassWindow();
        tree.SetMultiSelectionStates(c.in);
        std::vector<int> s{tree.GetCheckState(tree.RootItem)};
        for (TreeItem ch : tree.GetChildren(tree.RootItem)) s.push_back(tree.GetCheckState(ch));
        EXPECT_EQ(s, c.states) << c.name;
        // Stale names in all three sets show that the call replaces their content and does not add
        // to it.
        BuildConfigMultiStates back{{"stale"}, {"stale"}, {"stale"}};
        tree.GetMultiSelectionStates(back);
        EXPECT_EQ(back.Checked, c.out.Checked) << c.name;
        EXPECT_EQ(back.Mixed, c.out.Mixed) << c.name;
        EXPECT_EQ(back.Unchecked, c.out.Unchecked) << c.name;
    }
}

TEST_F(BuildConfigControlsTest, TriStateClicksCascade) {
    MakeTree(true);
    tree_.Click(Child(0), true);  // 1 -> 2
    tree_.Click(Child(0), true);  // 2 -> 4
    EXPECT_EQ(States(), (std::vector<int>{3, 4, 1, 1}));
    // The root hands its new state down, so Default loses its 4 and becomes 2 like the others.
    tree_.Click(tree_.RootItem, true);  // 3 counts as 1 -> 2
    EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2}));
    tree_.Click(tree_.RootItem, true);  // -> 4 everywhere
    EXPECT_EQ(States(), (std::vector<int>{4, 4, 4, 4}));
    BuildConfigMultiStates s;
    tree_.GetMultiSelectionStates(s);
    EXPECT_EQ(s.Mixed, ConfigNameSet{"All"});
}

TEST_F(BuildConfigControlsTest, ComboFillSelectAndNotify) {
    CBuildConfigComboBox combo;
    std::vector<std::pair<int, intptr_t>> sent;
    combo.ConfigList = &list_;
    combo.PreSubclassWindow();
    ASSERT_EQ(combo.GetItems().size(), 3u);
    EXPECT_EQ(combo.GetSelectedConfig(), list_.Configs[0].get());
    EXPECT_NO_THROW(combo.SelectConfigByName("beta"));  // no parent yet
    combo.Notify = [&](int m, intptr_t w, intptr_t) { sent.emplace_back(m, w); };

    // Names match whatever their case, and a name that is not found selects the first item.
    combo.SelectConfigByName("RELEASE");
    EXPECT_EQ(combo.GetSelectedConfig(), list_.Configs[2].get());
    combo.SelectConfigByName("nothing like it");
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.SelectConfig(list_.Configs[1].get());
    EXPECT_EQ(combo.GetCurSel(), 1);
    CBuildConfig other;
    combo.SelectConfig(&other);  // not listed: the first item
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.SelectConfig(nullptr);  // nothing at all
    combo.OnDropDown();
    combo.OnSelChange(2);

    const auto cfg = [&](int i) { return reinterpret_cast<intptr_t>(list_.Configs[static_cast<size_t>(i)].get()); };
    // Message 78 reports a selection, with the configuration's address as its first value, and is
    // sent for the fallbacks to the first item too. 79 comes from the drop-down.
    // SelectConfig(nullptr) adds nothing, so seven calls leave six entries.
    const std::vector<std::pair<int, intptr_t>> expected = {
        {78, cfg(2)}, {78, cfg(0)}, {78, cfg(1)}, {78, cfg(0)}, {79, cfg(0)}, {78, cfg(2)}};
    EXPECT_EQ(sent, expected);

    CBuildConfigComboBox empty;
    empty.Notify = [&](int m, intptr_t w, intptr_t) { sent.emplace_back(m, w); };
    empty.Fill();
    empty.SelectConfigByName("Default");
    EXPECT_EQ(empty.GetSelectedConfig(), nullptr);
    EXPECT_EQ(sent.size(), expected.size());
}

TEST_F(BuildConfigControlsTest, ConstantsListTextsAndMessages) {
    CBuildConfig* config = list_.Configs[0].get();
    config->SetConstant("#A#", "one", true);
    config->SetConstant("#B#", "two\r\nlines", true);
    CBuildConfigConstantsList constants;
    std::vector<std::tuple<int, intptr_t, intptr_t>> sent;
    constants.Notify = [&](int m, intptr_t w, intptr_t l) { sent.emplace_back(m, w, l); };
    constants.ColumnNames = {"Name", "Value"};
    constants.SetConfig(config);
    ASSERT_TRUE(constants.InitColumns());
    ASSERT_EQ(constants.Rows().GetCount(), 2);
    EXPECT_EQ(constants.GetCellText(0, 0), "#A#");
    // The \r\n pair in the stored value shows as one space in the cell.
    EXPECT_EQ(constants.GetCellText(1, 1), "two lines");
    constants.Rows().SelectAndFocus(1);
    constants.OnLeftDoubleClick();
    constants.OnClickOrKey();
    ASSERT_EQ(sent.size(), 3u);
    // 115 carries the row's index and the address of its constant, while 116 carries zeros.
    // Vars[1] has to be read before the deletion below, which leaves a single entry.
    EXPECT_EQ(sent[0], std::make_tuple(115, intptr_t{1}, reinterpret_cast<intptr_t>(config->Vars[1].get())));
    EXPECT_EQ(sent[1], std::make_tuple(116, intptr_t{0}, intptr_t{0}));
    EXPECT_EQ(sent[2], std::make_tuple(116, intptr_t{0}, intptr_t{0}));

    // Row 1 is still selected from above, so #B# goes, and it goes from the configuration itself
    // and not just from the rows shown.
    EXPECT_EQ(constants.DeleteSelectedItems(), 1);
    EXPECT_EQ(config->Vars.size(), 1u);
    CBCVar var("#X#", "y");
    EXPECT_EQ(constants.GetItemText(&var, 2, "Other"), "");
    EXPECT_EQ(constants.GetItemText(nullptr, 0, "Name"), "");
}

TEST_F(BuildConfigControlsTest, NameDialogOutcomes) {
    struct Case {
        const char* name;
        std::string initial, typed;
        CBuildConfigNameDlg::Outcome outcome;
        std::string editAfter;
        const char* message;
    } cases[] = {
        {"keeps its own name", "Beta", "Beta", CBuildConfigNameDlg::Outcome::Ok, "Beta", nullptr},
        {"other letter case", "Beta", "default", CBuildConfigNameDlg::Outcome::Ok, "default", nullptr},
        {"a new name", "Beta", "Gamma", CBuildConfigNameDlg::Outcome::Ok, "Gamma", nullptr},
        {"empty", "Beta", "", CBuildConfigNameDlg::Outcome::EmptyName, "", "The name cannot be empty."},
        {"taken", "Beta", "Release", CBuildConfigNameDlg::Outcome::NameTaken, "Beta",
         "A build configuration with that name already exists. Choose a different name."},
    };
    // The test for a taken name is exact in case: "default" passes although Default is in the
    // list, whereas the combo box finds Release by "RELEASE". The name the dialog started with is
    // accepted as well.
    for (const auto& c : cases) {
        // Made anew for each row, so the prompts counted below belong to that row alone.
        RecordingServices services;
        ScopedServices scoped(&services);
        CBuildConfigNameDlg dlg;
        dlg.ConfigList = &list_;
        dlg.Name = c.initial;
        dlg.OnInitDialog();
        std::string edit = c.typed;
        // OnOK can change the edit text: after a taken name it puts the initial one back, so
        // Release turns into Beta. Name holds the typed text even when the outcome is a refusal,
        // so a caller must go by the outcome.
        EXPECT_EQ(dlg.OnOK(edit), c.outcome) << c.name;
        EXPECT_EQ(edit, c.editAfter) << c.name;
        EXPECT_EQ(dlg.Name, c.typed) << c.name;
        if (!c.message) {
            EXPECT_TRUE(services.prompts.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(services.prompts.size(), 1u) << c.name;
        EXPECT_EQ(services.prompts[0].text, c.message);
        EXPECT_EQ(services.prompts[0].caption, "Notice");
        EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);
    }
}

} // namespace
