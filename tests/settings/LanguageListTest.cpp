/*
 * Tests the editing of a language list in its project and preferences kinds, and the functions
 * that offer, check and pick languages. The fixture's tests fill a plain list, open a model over
 * it, select rows and run a command, then look at the list, the undo state and the recorded
 * prompts. The later tests call free functions on languages built by hand. The recording services
 * are installed before a command that may prompt, so the prompt's text can be read back.
 */
#include "platform/Services.h"
#include "settings/LanguageChoice.h"
#include "settings/LanguageListModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qv::platform::PromptIcon;
using qv::platform::RecordingServices;
using qv::platform::ScopedServices;

namespace {

std::unique_ptr<CKLNLanguageMap> Lang(const std::string& name, int32_t primary, std::vector<uint8_t> secondary,
                                      const std::string& msgFile = {}, int32_t isDefault = 0) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Secondary = std::move(secondary);
    l->MsgFile = msgFile;
    l->Default = isDefault;
    return l;
}

// The asterisk marks a default language, so one comparison covers the order, the names and where
// the default stands.
std::vector<std::string> Names(const CKLNLanguageMapPtrList& list) {
    std::vector<std::string> out;
    for (const auto& l : list) out.push_back(l->Name + (l->Default ? "*" : ""));
    return out;
}

// English (default), German (messages file), French (none).
class LanguageListFixture : public ::testing::Test {
protected:
    void Fill() {
        list.push_back(Lang("English", 9, {1}, "C:\\L\\English.xml", 1));
        list.push_back(Lang("German", 7, {1}, "C:\\L\\German.xml"));
        list.push_back(Lang("French", 12, {1}));
    }
    void Select(CLanguageListModel& model, std::vector<int> rows) {
        // The old selection goes first, so the rows given are the whole selection when the next
        // command runs.
        model.DeselectAll();
        for (int r : rows) model.Rows().SetSelected(r, true);
    }

    RecordingServices services;
    // Declared after the services because it takes their address. Members are destroyed in reverse
    // order, so this scope ends while the services still exist.
    ScopedServices scoped{&services};
    // The models work on this list directly, so the tests read the result of a command here and
    // not from the model.
    CKLNLanguageMapPtrList list;
};

} // namespace

TEST_F(LanguageListFixture, ProjectColumnsShowTheDefaultAndTheMessagesFile) {
    Fill();
    CLanguageListModel model(CLanguageListModel::Kind::Project, list);
    model.Open();
    ASSERT_EQ(model.Rows().GetCount(), 3);
    EXPECT_EQ(model.GetCellText(0, 1), "TRUE");
    EXPECT_EQ(model.GetCellText(0, 2), "C:\\L\\English.xml");
    EXPECT_EQ(model.GetCellText(2, 1), "");
    EXPECT_EQ(model.GetCellText(2, 2), "[Same as Default Language]");
    EXPECT_EQ(model.GetColumnCount(), 3);
    CLanguageListModel prefs(CLanguageListModel::Kind::Preferences, list);
    prefs.Open();
    EXPECT_EQ(prefs.GetColumnCount(), 2);
}

TEST_F(LanguageListFixture, RemoveRefusesASelectionHoldingTheDefault) {
    Fill();
    CLanguageListModel model(CLanguageListModel::Kind::Project, list);
    int modified = 0;
    model.OnProjectModified = [&] { ++modified; };
    model.Open();

    // French at row 2 could go by itself, but row 0 is the default, and that refuses the whole
    // command: nothing is removed, no undo step is kept and the project is not reported as
    // modified.
    Select(model, {0, 2});
    EXPECT_EQ(model.RemoveSelected(), 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*", "German", "French"}));
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].caption, "Cannot Remove Item");
    EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);
    EXPECT_FALSE(model.CanUndo());
    EXPECT_EQ(modified, 0);

    Select(model, {1, 2});
    EXPECT_EQ(model.RemoveSelected(), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*"}));
    // Removing two rows gives one notice, not one for each row.
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(model.UndoStep());
    // A single undo brings back both entries in their old places, with the default mark still on
    // English.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*", "German", "French"}));
    EXPECT_EQ(model.Rows().GetCount(), 3);
    EXPECT_TRUE(model.RedoStep());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*"}));
}

TEST_F(LanguageListFixture, SetDefaultRules) {
    Fill();
    CLanguageListModel project(CLanguageListModel::Kind::Project, list);
    project.Open();

    // The default itself: nothing, no snapshot.
    Select(project, {0});
    EXPECT_FALSE(project.CanSetDefault());
    EXPECT_FALSE(project.SetDefault());
    EXPECT_FALSE(project.CanUndo());

    // Without a messages file the project refuses it.
    Select(project, {2});
    EXPECT_FALSE(project.CanSetDefault());
    EXPECT_FALSE(project.SetDefault());
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text,
              "The selected language cannot be the default language because it does not have a messages file.");
    EXPECT_EQ(services.prompts[0].caption, "Notice");

    // Two rows selected: nothing.
    Select(project, {1, 2});
    EXPECT_FALSE(project.SetDefault());

    Select(project, {1});
    EXPECT_TRUE(project.CanSetDefault());
    EXPECT_TRUE(project.SetDefault());
    // The mark moves: German gains it and English loses it in the same step, so the list keeps a
    // single default. The cells show this without the model being opened again.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English", "German*", "French"}));
    EXPECT_EQ(project.GetCellText(1, 1), "TRUE");
    EXPECT_EQ(project.GetCellText(0, 1), "");
    EXPECT_TRUE(project.UndoStep());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*", "German", "French"}));

    // The preferences list has no messages-file rule, but its menu item does.
    CLanguageListModel prefs(CLanguageListModel::Kind::Preferences, list);
    prefs.Open();
    Select(prefs, {2});
    // Row 2 is French, which the project model refused above for want of a messages file. Only the
    // menu check still says no here; SetDefault itself goes through.
    EXPECT_TRUE(prefs.CanSetDefault());
    EXPECT_FALSE(prefs.CanSetDefaultFromMenu());
    EXPECT_TRUE(prefs.SetDefault());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English", "German", "French*"}));
    // Still the one prompt from the project's refusal of French. The two-row selection and the
    // preferences change added none.
    EXPECT_EQ(services.prompts.size(), 1u);
}

TEST_F(LanguageListFixture, AddThenUndoRestoresTheListAsShown) {
    Fill();
    CLanguageListModel model(CLanguageListModel::Kind::Project, list);
    model.Open();
    // Opening the model leaves nothing to undo, so the add below is the first step that can be
    // taken back.
    EXPECT_FALSE(model.CanUndo());

    auto spanish = Lang("Spanish", 10, {1});
    ASSERT_TRUE(model.AddLanguage(*spanish));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*", "German", "French", "Spanish"}));
    EXPECT_NE(list.back().get(), spanish.get());  // a copy
    // The new language lands at row 3, behind the three filled in, and becomes both the selected
    // and the focused row.
    EXPECT_EQ(model.Rows().GetSelectedRows(), std::vector<int>{3});
    EXPECT_TRUE(model.Rows().IsFocused(3));
    EXPECT_TRUE(model.CanUndo());

    EXPECT_TRUE(model.UndoStep());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"English*", "German", "French"}));
    EXPECT_FALSE(model.CanUndo());
    EXPECT_TRUE(model.RedoStep());
    EXPECT_EQ(Names(list).back(), "Spanish");

    // A project list takes a second copy of the same language.
    EXPECT_TRUE(model.AddLanguage(*spanish));
    // The redo had brought the list back to four, so the second Spanish makes five.
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(LanguageListFixture, PreferencesAddSkipsANameAlreadyListed) {
    Fill();
    CLanguageListModel prefs(CLanguageListModel::Kind::Preferences, list);
    prefs.Open();
    // The comparison is by exact name: "German" is turned away, while "german" is taken although
    // its identifiers are the same. The refusal is silent and leaves no undo step.
    EXPECT_FALSE(prefs.AddLanguage(*Lang("German", 7, {1})));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(prefs.CanUndo());
    EXPECT_TRUE(prefs.AddLanguage(*Lang("german", 7, {1})));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_TRUE(services.prompts.empty());
}

TEST_F(LanguageListFixture, LeavingTheProjectListNeedsOneDefault) {
    struct Case {
        const char* name;
        std::vector<int32_t> defaults;  // one language per entry
        const char* message;            // nullptr: may leave
    };
    const Case cases[] = {
        {"empty list", {}, "You must include at least one language module in your setup."},
        {"no default", {0, 0}, "You must set one language as the default language."},
        {"two defaults", {1, 0, 1}, "You must set one language as the default language."},
        {"one default", {0, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts and the list live as long as the fixture and are shared by the cases, so
        // both are emptied here. Without that the count of one prompt would fail from the second
        // case on.
        services.prompts.clear();
        list.clear();
        // Each flag becomes one language named by its position; {1, 0, 1} gives L0 and L2 as
        // defaults with L1 between them.
        for (size_t i = 0; i < c.defaults.size(); ++i)
            list.push_back(Lang("L" + std::to_string(i), 9, {static_cast<uint8_t>(i + 1)}, "", c.defaults[i]));
        CLanguageListModel project(CLanguageListModel::Kind::Project, list);
        project.Open();
        // An empty list has no default either, yet it must get the message about including a
        // language, so that condition takes precedence.
        EXPECT_EQ(project.CheckLeave(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(services.prompts.size(), 1u);
            EXPECT_EQ(services.prompts[0].text, c.message);
            EXPECT_EQ(services.prompts[0].caption, "Data Validation Error");
        } else {
            EXPECT_TRUE(services.prompts.empty());
        }
        CLanguageListModel prefs(CLanguageListModel::Kind::Preferences, list);
        prefs.Open();
        // The same list may be left in the preferences kind, even when it is empty or has two
        // defaults.
        EXPECT_TRUE(prefs.CheckLeave());
    }
}

TEST(AddLanguageEntries, LeavesOutTheProjectsLanguagesAndStarsInstalledFiles) {
    qvtest::TempDir tmp;
    // This file is what earns German its star below. French names a file that is not created and
    // the English entries name none, so they stay without one.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("German.xml"), "<x/>"));
    std::vector<std::unique_ptr<CKLNLanguageMap>> map;
    map.push_back(Lang("English (US)", 9, {1}));
    map.push_back(Lang("English (UK)", 9, {2}));
    map.push_back(Lang("English (AU)", 9, {1, 3}));
    map.push_back(Lang("German", 7, {1}, tmp.winPath("German.xml")));
    map.push_back(Lang("French", 12, {1}, tmp.winPath("missing.xml")));
    CKLNLanguageMapPtrList project;
    // The project's English holds 1 and 2. US {1} and UK {2} lie within that, while AU {1, 3} has
    // the 3 outside it.
    project.push_back(Lang("English", 9, {1, 2}, "", 1));

    auto texts = [](const std::vector<AddLanguageEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.text);
        return out;
    };
    const auto offered = BuildAddLanguageEntries(map, project, false);
    // Both English entries whose identifiers the project's English covers
    // are left out; one with an identifier beyond them is offered.
    EXPECT_EQ(texts(offered), (std::vector<std::string>{"English (AU)", "German *", "French"}));
    // The entry points at the language inside the map and is no copy, so the map has to outlive
    // the entries. Its position differs from the map's: 1 here is 3 there, since two were left out
    // before it.
    EXPECT_EQ(offered[1].entry, map[3].get());
    // With the last argument true nothing is left out, and the star is still worked out.
    EXPECT_EQ(texts(BuildAddLanguageEntries(map, project, true)),
              (std::vector<std::string>{"English (US)", "English (UK)", "English (AU)", "German *", "French"}));
}

TEST(AddLanguageEntries, OkNeedsASelection) {
    RecordingServices services;
    ScopedServices scoped(&services);
    EXPECT_EQ(CheckAddLanguageChoice(nullptr).kind, DialogCheckResult::kStay);
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, "You must select a language to add to your project.");
    EXPECT_EQ(services.prompts[0].caption, "Data Validation Error");
    EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);
    CKLNLanguageMap chosen;
    // A language with nothing filled in is accepted, so the check asks only whether there is a
    // choice, not what it holds.
    EXPECT_TRUE(CheckAddLanguageChoice(&chosen).Accepted());
}

TEST(LanguageCombo, SelectsByPrimaryAndSecondaryIdentifiers) {
    auto german = Lang("German", 7, {});
    auto us = Lang("English (US)", 9, {1});
    auto multi = Lang("English (UK)", 9, {2, 3}, "", 1);
    auto swiss = Lang("German (Swiss)", 7, {1});
    // The items are borrowed pointers; the owners above must stay alive. The order here sets the
    // indexes expected below: German 0, US 1, UK 2, Swiss 3.
    const std::vector<const CKLNLanguageMap*> items{german.get(), us.get(), multi.get(), swiss.get()};
    struct Case {
        int32_t primary;
        std::vector<uint8_t> secondary;
        int expected;
    };
    // Every identifier asked for must be among the item's own. For {7, {1}} German at 0 has the
    // right primary but no 1, so the search goes on to Swiss at 3. An expected 0 can be a match or
    // the fallback, as the result does not tell them apart.
    const Case cases[] = {
        {9, {}, 1},      // the primary alone: the first of it
        {9, {3}, 2},     // one of the item's identifiers
        {9, {2, 3}, 2},  // all of them
        {9, {1, 2}, 0},  // no item has both: the first item
        {7, {1}, 3},     // an item without identifiers matches an empty request only
        {7, {}, 0},
        {12, {}, 0},     // unknown: the first item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.primary << " " << c.secondary.size());
        EXPECT_EQ(SelectLanguageIndex(items, c.primary, c.secondary), c.expected);
    }
    // Without items there is no first one to fall back on, so the answer is -1.
    EXPECT_EQ(SelectLanguageIndex({}, 9, {}), -1);

    // Before a language is chosen the combo starts on the default; after,
    // on the current language even when it is not the default.
    CKLNLanguageMap current;
    EXPECT_EQ(InitialLanguageComboIndex(items, current), 2);
    current.Primary = 7;
    current.Secondary = {1};
    EXPECT_EQ(InitialLanguageComboIndex(items, current), 3);
    // With the default flag cleared and the primary at -1, neither the current language nor a
    // default decides, and the first item is taken. The secondary {1} left from before has no
    // effect.
    multi->Default = 0;
    current.Primary = -1;
    EXPECT_EQ(InitialLanguageComboIndex(items, current), 0);

    // Choosing an item makes it the current language, every field copied.
    swiss->MsgFile = "C:\\L\\de-CH.xml";
    swiss->RTL = 1;
    // The return value is the item itself, while the current language receives a copy of its
    // fields.
    EXPECT_EQ(TakeComboLanguage(items, 3, current), swiss.get());
    EXPECT_EQ(current.Name, "German (Swiss)");
    EXPECT_EQ(current.Primary, 7);
    EXPECT_EQ(current.Secondary, std::vector<uint8_t>{1});
    EXPECT_EQ(current.MsgFile, "C:\\L\\de-CH.xml");
    EXPECT_EQ(current.RTL, 1);
    // Four items make 3 the last valid index. Both 4 and -1 give null and leave the current
    // language as it was, which the last check confirms.
    EXPECT_EQ(TakeComboLanguage(items, 4, current), nullptr);
    EXPECT_EQ(TakeComboLanguage(items, -1, current), nullptr);
    EXPECT_EQ(current.Name, "German (Swiss)");
}
