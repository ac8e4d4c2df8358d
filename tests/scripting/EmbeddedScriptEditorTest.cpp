// The embedded script editor's rules without a window: the data files, the
// change list and its question, Add Code, the buttons' pop-ups and
// commands, the tab write-back and the Double-click Edit watch.
#include "tests/scripting/MemoryCodeEditorControl.h"

#include "platform/Services.h"
#include "project/PreferencesData.h"
#include "scripting/CodeTemplate.h"
#include "scripting/QXCodeEditor.h"
#include "scripting/ScriptEditorDataFiles.h"
#include "scripting/ScriptEditorEmbeddedModel.h"
#include "scripting/ScriptEditorMenus.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace qv::platform;
using namespace qvtest;

namespace {

// ---- data files

struct DataFileCase {
    // Shown through SCOPED_TRACE, so a failure tells which row of the table it came from.
    const char* name;
    const char* xml;
    // Name and text pairs in the order of the file; an empty list means that the file yields no
    // entries at all.
    std::vector<std::pair<std::string, std::string>> expected;
};

// Reduces the entries to plain pairs that EXPECT_EQ can compare and print. Order counts, and only
// Name and Text take part.
std::vector<std::pair<std::string, std::string>> Pairs(const std::vector<CodeListEntry>& list) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : list) out.emplace_back(e.Name, e.Text);
    return out;
}

TEST(ScriptEditorDataFilesTest, ConstantsFilesGiveNameAndNameEqualsValue) {
    // The text is Name=Value as soon as a Value element exists, even an empty one ("E="), and the
    // bare name otherwise. The order inside a Constant does not matter, the first Name and the
    // first Value win, and a Constant without a Name is dropped. An unclosed root gives nothing,
    // although a complete Constant stands before the error.
    const DataFileCase cases[] = {
        {"value", "<Constants><Constant><Name>Foo</Name><Value>5</Value></Constant></Constants>", {{"Foo", "Foo=5"}}},
        {"no value", "<Constants><Constant><Name>Foo</Name></Constant></Constants>", {{"Foo", "Foo"}}},
        {"value first", "<Constants><Constant><Value>7</Value><Name>Bar</Name></Constant></Constants>",
         {{"Bar", "Bar=7"}}},
        {"no name skipped",
         "<Constants><Constant><Value>1</Value></Constant><Constant><Name>B</Name></Constant></Constants>",
         {{"B", "B"}}},
        {"first name and value count",
         "<Constants><Constant><Name>A</Name><Name>Z</Name><Value>1</Value><Value>2</Value></Constant></Constants>",
         {{"A", "A=1"}}},
        {"empty value kept", "<Constants><Constant><Name>E</Name><Value/></Constant></Constants>", {{"E", "E="}}},
        {"wrong root", "<Globals><Constant><Name>A</Name></Constant></Globals>", {}},
        {"malformed", "<Constants><Constant><Name>A</Name></Constant>", {}},
        {"empty file", "", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so a reader that kept results by path would fail
        // from the second case on.
        WriteHostFile(dir.hostPath("c.xml"), c.xml);
        EXPECT_EQ(Pairs(ReadConstantsFile(dir.winPath("c.xml"))), c.expected);
    }
    // A missing file gives an empty list, just as an empty or malformed one does; the caller
    // cannot tell them apart by the result.
    EXPECT_TRUE(ReadConstantsFile(dir.winPath("missing.xml")).empty());
}

TEST(ScriptEditorDataFilesTest, GlobalsGiveNameEqualsHintAndTheProgramFilesLoadInOrder) {
    TempDir dir;
    // The hint without a name is dropped, and _B, which has no hint, keeps its bare name as text
    // with no equals sign.
    WriteHostFile(dir.hostPath("g.xml"), "<Globals><GlobalVar><Name>_A</Name><Hint>the a</Hint></GlobalVar>"
                                         "<GlobalVar><Hint>orphan</Hint></GlobalVar>"
                                         "<GlobalVar><Name>_B</Name></GlobalVar></Globals>");
    EXPECT_EQ(Pairs(ReadGlobalVariablesFile(dir.winPath("g.xml"))),
              (std::vector<std::pair<std::string, std::string>>{{"_A", "_A=the a"}, {"_B", "_B"}}));
    // A Constants file is no Globals file.
    WriteHostFile(dir.hostPath("c.xml"), "<Constants><Constant><Name>A</Name></Constant></Constants>");
    EXPECT_TRUE(ReadGlobalVariablesFile(dir.winPath("c.xml")).empty());

    // The program folder's three files: constants, then control ids; one
    // file missing adds nothing and stops nothing.
    ASSERT_EQ(system(("mkdir -p '" + dir.hostPath("prog/Data") + "'").c_str()), 0);
    WriteHostFile(dir.hostPath("prog/Data/_constants.xml"),
                  "<Constants><Constant><Name>MB_OK</Name><Value>0</Value></Constant></Constants>");
    WriteHostFile(dir.hostPath("prog/Data/_ctrl_IDs.xml"),
                  "<Constants><Constant><Name>CTRL_NEXT</Name><Value>100</Value></Constant></Constants>");
    CMemoryCodeEditorControl control;
    CNullScriptEditorServices services;
    CQXCodeEditor editor(control, services);
    LoadScriptEditorDataFiles(editor, dir.winPath("prog"));
    // The names of both files end up in one completion list. The checks look for membership,
    // wherever in the list a name stands.
    const std::vector<std::string>& words = editor.Completion().AllNames;
    EXPECT_NE(std::find(words.begin(), words.end(), "MB_OK"), words.end());
    EXPECT_NE(std::find(words.begin(), words.end(), "CTRL_NEXT"), words.end());
}

// ---- change list

class FakeEditor : public IScriptEditorState {
public:
    // False plays an editor whose window is gone while the object itself still exists; a destroyed
    // object is tested separately by dropping the pointer.
    bool alive = true;
    std::string text;
    // Reported as the start of the selection, which the tab write-back stores as the caret
    // position.
    int32_t line = 0, column = 0;
    std::vector<int32_t> bookmarks;
    // Counts how often the text was fetched, so a test can prove that an editor was not asked. It
    // is mutable because GetWholeText is const.
    mutable int reads = 0;
    bool IsAlive() const override { return alive; }
    std::string GetWholeText() const override {
        ++reads;
        return text;
    }
    void GetSelectionStart(int32_t& l, int32_t& c) const override {
        l = line;
        c = column;
    }
    std::vector<int32_t> GetBookmarkLines() const override { return bookmarks; }
};

TEST(ScriptChangeListTest, ChangedEditorsAreFoundDeadOrDestroyedOnesNever) {
    struct Case {
        const char* name;
        std::string now;
        bool alive;
        bool destroyed;
        bool changed;
    };
    // The comparison is exact, so a change of letter case or from CRLF to LF counts as a change.
    // An editor that is dead or destroyed reports no change even though its last text differed.
    const Case cases[] = {
        {"unchanged", "a = 1\r\n", true, false, false},
        {"changed", "a = 2\r\n", true, false, true},
        {"case counts", "A = 1\r\n", true, false, true},
        {"line end counts", "a = 1\n", true, false, true},
        {"window gone", "a = 2\r\n", false, false, false},
        {"object destroyed", "a = 2\r\n", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = std::make_shared<FakeEditor>();
        editor->text = "a = 1\r\n";
        ScriptChangeList list;
        // The text handed over here is the baseline. The editor's text is replaced only
        // afterwards, so IsChanged compares "a = 1\r\n" with the text of the case.
        list.Add(editor->text, editor);
        editor->text = c.now;
        editor->alive = c.alive;
        // The test holds the only owning pointer, so this destroys the editor. The list entry must
        // notice that the object is gone instead of calling into it.
        if (c.destroyed) editor.reset();
        EXPECT_EQ(list.GetAt(0).IsChanged(), c.changed);
        EXPECT_EQ(list.AnyChanged(), c.changed);
    }
    // The walk stops at the first change.
    auto first = std::make_shared<FakeEditor>(), second = std::make_shared<FakeEditor>();
    ScriptChangeList list;
    // Both baselines are empty and only the first editor gets a text, so the first entry alone
    // decides the answer and the second needs no read.
    list.Add("", first);
    list.Add("", second);
    first->text = "x";
    EXPECT_TRUE(list.AnyChanged());
    EXPECT_EQ(second->reads, 0);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(first.use_count(), 1);  // the list never owned the editors
}

TEST(ScriptChangeListTest, ConfirmCancelAsksOnlyForAChangeWithThePreferenceOn) {
    struct Case {
        const char* name;
        int confirm;
        bool change;
        int answer;
        // Number of prompts expected, 0 or 1.
        size_t asked;
        // 1 where ConfirmCancel must return nonzero, which means that the user wants to stay in
        // the editor.
        int refused;
    };
    const Case cases[] = {
        {"preference off", 0, true, kIdNo, 0, 0},
        {"nothing changed", 1, false, kIdNo, 0, 0},
        {"answer yes", 1, true, kIdYes, 1, 0},
        {"answer no", 1, true, kIdNo, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServices rec;
        ScopedServices scope(&rec);
        // An answer is prepared even where no question is due. With kIdNo waiting, a needless
        // prompt in the first two cases would turn into a refusal as well.
        rec.answers = {c.answer};
        PreferencesData prefs;
        prefs.ConfirmScriptCancel = c.confirm;
        auto editor = std::make_shared<FakeEditor>();
        ScriptChangeList list;
        list.Add("old", editor);
        editor->text = c.change ? "new" : "old";
        // Both sides are reduced to zero or nonzero, so the exact return value is not fixed by
        // this test.
        EXPECT_EQ(list.ConfirmCancel(&prefs) != 0, c.refused != 0);
        // An assertion that stops the test, because prompts[0] is read below and must exist.
        ASSERT_EQ(rec.prompts.size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(rec.prompts[0].text, ScriptChangeList::kConfirmText);
            EXPECT_EQ(rec.prompts[0].caption, "Confirm");
            EXPECT_EQ(rec.prompts[0].buttons, PromptButtons::YesNo);
            EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Warning);
        }
    }
}

// ---- Add Code

std::unique_ptr<CCodeTemplate> Template(const char* name, bool table, bool wrap, const char* top,
                                        const char* bottom = "") {
    // CommandId is not set here, since BuildAddCodeMenu hands out the numbers. The flags are
    // stored as 0 or 1.
    auto t = std::make_unique<CCodeTemplate>();
    t->Name = name;
    t->PropertyTable = table ? 1 : 0;
    t->Wrap = wrap ? 1 : 0;
    t->Top = top;
    t->Bottom = bottom;
    return t;
}

class TemplateListFixture {
public:
    // CCodeTemplateList fills itself from a file only; the tests give it
    // templates through the same vector.
    static void Add(CCodeTemplateList& list, std::unique_ptr<CCodeTemplate> t) {
        // Casting const away is allowed because the lists in these tests are not const objects
        // themselves. The template is moved in, so the list owns it from here on.
        const_cast<std::vector<std::unique_ptr<CCodeTemplate>>&>(list.GetTemplates()).push_back(std::move(t));
    }
};

TEST(AddCodeTest, TemplatesAreNumberedFrom666InListOrderUnderTheirGroups) {
    CCodeTemplateList list;
    // The order matters: the numbers follow the place in the list, not in the menu. Message gets
    // 666, Table 667 and If 668, so the Quick Scripts group shows 666 and 668 with a gap between
    // them.
    TemplateListFixture::Add(list, Template("Message", false, false, "m"));
    TemplateListFixture::Add(list, Template("Table", true, false, "t"));
    TemplateListFixture::Add(list, Template("If", false, true, "if", "end"));
    const ScriptEditorMenuItem menu = BuildAddCodeMenu(list);
    // Fatal checks on the sizes come before the indexing, here and for each group, so a menu that
    // is too short ends the test instead of reading past its end.
    ASSERT_EQ(menu.Items.size(), 2u);
    EXPECT_EQ(menu.Items[0].Text, "&Quick Scripts");
    EXPECT_EQ(menu.Items[1].Text, "&Property Tables");
    ASSERT_EQ(menu.Items[0].Items.size(), 2u);
    EXPECT_EQ(menu.Items[0].Items[0].Text, "Message");
    EXPECT_EQ(menu.Items[0].Items[0].Command, 666);
    EXPECT_EQ(menu.Items[0].Items[1].Text, "If");
    EXPECT_EQ(menu.Items[0].Items[1].Command, 668);
    ASSERT_EQ(menu.Items[1].Items.size(), 1u);
    EXPECT_EQ(menu.Items[1].Items[0].Command, 667);
    EXPECT_EQ(FindCodeTemplate(list, 667)->Name, "Table");
    // Three templates use 666 to 668, so 669 is one past the last and 0 lies below the range; both
    // give null, which a caller has to check.
    EXPECT_EQ(FindCodeTemplate(list, 669), nullptr);
    EXPECT_EQ(FindCodeTemplate(list, 0), nullptr);
    // A second build numbers the same way.
    BuildAddCodeMenu(list);
    // Numbering starts over with each build: the third template is 668 again and not 671.
    EXPECT_EQ(list.GetTemplates()[2]->CommandId, 668);
}

TEST(AddCodeTest, InsertionPlainAndWrappedWithAndWithoutASelection) {
    const std::string script = "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6";
    struct Case {
        const char* name;
        bool wrap;
        CodeEditorRange selection;
        std::string expected;
    };
    const Case cases[] = {
        {"plain ignores bottom", false, {3, 1, 3, 1}, "l0\r\nl1\r\nl2\r\nTOP\r\nl3\r\nl4\r\nl5\r\nl6"},
        {"plain with a selection", false, {3, 0, 5, 2}, "l0\r\nl1\r\nl2\r\nTOP\r\nl3\r\nl4\r\nl5\r\nl6"},
        {"wrap without selection", true, {3, 2, 3, 2}, "l0\r\nl1\r\nl2\r\nTOP\r\nBOT\r\nl3\r\nl4\r\nl5\r\nl6"},
        {"wrap lines 3 to 5", true, {3, 0, 5, 2}, "l0\r\nl1\r\nl2\r\nTOP\r\nl3\r\nl4\r\nl5\r\nBOT\r\nl6"},
        {"wrap selected backwards", true, {5, 2, 3, 1}, "l0\r\nl1\r\nl2\r\nTOP\r\nl3\r\nl4\r\nl5\r\nBOT\r\nl6"},
        {"wrap ending at column 0", true, {3, 0, 6, 0}, "l0\r\nl1\r\nl2\r\nTOP\r\nl3\r\nl4\r\nl5\r\nBOT\r\nl6"},
        {"wrap of the last line", true, {6, 0, 6, 2}, "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nTOP\r\nl6\r\nBOT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryCodeEditorControl control;
        control.SetText(script);
        control.SetSelection(c.selection);
        const auto t = Template("T", false, c.wrap, "TOP", "BOT");
        InsertCodeTemplate(control, *t);
        EXPECT_EQ(control.GetText(), c.expected);
        // One insertion is counted per template, even when Top and Bottom end up on different
        // sides of the selected lines.
        EXPECT_EQ(control.insertions, 1);
        const int32_t startLine = std::min(c.selection.StartLine, c.selection.EndLine);
        EXPECT_EQ(control.GetSelection(), (CodeEditorRange{startLine, 0, startLine, 0}));
    }
}

// ---- pop-ups and their commands

TEST(EmbeddedPopupTest, ThePopupsComeFromTheEditorMenuAndGlobalsLosesGlobalFunctions) {
    const ScriptEditorMenuItem menu = BuildScriptEditorContextMenu(nullptr);
    // Looks at the direct items only and does not go down into nested menus.
    auto hasGlobalFunctions = [](const ScriptEditorMenuItem& m) {
        for (const auto& i : m.Items)
            if (i.Command == kMenuGlobalFunctions) return true;
        return false;
    };
    // The second argument picks the submenu by its text, and the third is the name of the event
    // being edited.
    const ScriptEditorMenuItem advanced = EmbeddedEditorPopup(menu, "Advanced", "On Startup");
    EXPECT_TRUE(advanced.Popup);
    EXPECT_TRUE(hasGlobalFunctions(advanced));
    EXPECT_EQ(advanced.Items.front().Command, kMenuSyntaxCheck);
    const ScriptEditorMenuItem globals = EmbeddedEditorPopup(menu, "Advanced", "Globals");
    EXPECT_FALSE(hasGlobalFunctions(globals));
    // Exactly one item fewer, so nothing but the Global Functions entry was taken out.
    EXPECT_EQ(globals.Items.size() + 1, advanced.Items.size());
    EXPECT_TRUE(hasGlobalFunctions(EmbeddedEditorPopup(menu, "Advanced", "globals")));  // exact name only

    const ScriptEditorMenuItem bookmarks = EmbeddedEditorPopup(menu, "Bookmarks", "Globals");
    ASSERT_FALSE(bookmarks.Items.empty());
    EXPECT_EQ(bookmarks.Items.front().Command, kMenuToggleBookmark);
    const ScriptEditorMenuItem macros = EmbeddedEditorPopup(menu, "Macros", "");
    EXPECT_EQ(macros.Items.back().Command, kMenuPlayMacro10);
    // An unknown submenu name gives an item whose Popup is false, which a caller can test before
    // showing it.
    EXPECT_FALSE(EmbeddedEditorPopup(menu, "Nothing", "").Popup);
}

TEST(EmbeddedPopupTest, BookmarkAndMacroCommandsRunTheControlsCodesAndSetTheMargin) {
    // Menu command on the left, the control's own command code on the right. The macros are
    // numbered in one run: the fifth is 214 + 4 = 218 and the tenth 214 + 9 = 223.
    const std::pair<int32_t, int32_t> codes[] = {
        {kMenuToggleBookmark, 204}, {kMenuPreviousBookmark, 205}, {kMenuNextBookmark, 206},
        {kMenuClearBookmarks, 207}, {kMenuFirstBookmark, 208},   {kMenuLastBookmark, 209},
        {kMenuRecordMacro, 213},    {kMenuPlayMacro1, 214},      {kMenuPlayMacro1 + 4, 218},
        {kMenuPlayMacro10, 223},
    };
    for (const auto& [menu, code] : codes) {
        // A new control for each pair, so its command record holds just the one code under test.
        CMemoryCodeEditorControl control;
        EXPECT_TRUE(RunEmbeddedEditorCommand(control, menu));
        EXPECT_EQ(control.commands, std::vector<int32_t>{code}) << menu;
    }
    CMemoryCodeEditorControl control;
    // False means that the command is not one of the bookmark or macro commands, and the control
    // has received nothing.
    EXPECT_FALSE(RunEmbeddedEditorCommand(control, kMenuSyntaxCheck));
    EXPECT_TRUE(control.commands.empty());

    // Toggle on: margin 1; toggle the only one off: margin 0; clear: 0.
    control.SetText("a\r\nb\r\nc");
    // The toggle acts on the line of the caret, so the selection is moved first. The marks go from
    // {1} to {1, 2}, then {2}, then none. The margin stays 1 while any mark is left and drops to 0
    // with the last one.
    control.SetSelection({1, 0, 1, 0});
    RunEmbeddedEditorCommand(control, kMenuToggleBookmark);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 1);
    control.SetSelection({2, 0, 2, 0});
    RunEmbeddedEditorCommand(control, kMenuToggleBookmark);
    control.SetSelection({1, 0, 1, 0});
    RunEmbeddedEditorCommand(control, kMenuToggleBookmark);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 1);
    control.SetSelection({2, 0, 2, 0});
    RunEmbeddedEditorCommand(control, kMenuToggleBookmark);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);
    RunEmbeddedEditorCommand(control, kMenuToggleBookmark);
    RunEmbeddedEditorCommand(control, kMenuClearBookmarks);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);
    EXPECT_EQ(control.GetBookmarkCount(), 0);
}

TEST(EmbeddedEditorTextTest, VariablesLineShowsArgumentsOrNone) {
    CQXEvent withArgs("On Next", "e_Button", ""), without("On Startup", "", "");
    // Three outcomes: the arguments as they are, "None" for an event without arguments, and an
    // empty text when there is no event at all.
    EXPECT_EQ(EventVariablesText(&withArgs), "e_Button");
    EXPECT_EQ(EventVariablesText(&without), "None");
    EXPECT_EQ(EventVariablesText(nullptr), "");
    const auto& buttons = EmbeddedEditorButtons();
    ASSERT_EQ(buttons.size(), 7u);
    int iconOnly = 0;
    // Each flag adds 0 or 1, so the sum is the number of buttons shown without a text.
    for (const auto& b : buttons) iconOnly += b.IconOnly;
    EXPECT_EQ(iconOnly, 3);
}

// ---- tabs

TEST(ScriptTabsTest, WriteBackStopsAtThirtyAndSkipsMissingOrDeadEditors) {
    CQXEventList events;
    // One event more than the thirty tabs allowed, so index 30 is the first that must stay
    // untouched.
    for (int i = 0; i < 31; ++i) {
        events.push_back(std::make_unique<CQXEvent>("E" + std::to_string(i), "", "old" + std::to_string(i)));
        // Start values that the editors checked as untouched would not report, so a write to one
        // of those events shows up in its bookmarks and caret as well as its script.
        events.back()->BookMarks = {9};
        events.back()->CaretLine = 7;
    }
    EXPECT_EQ(ScriptTabCount(&events), 30);
    EXPECT_EQ(ScriptTabCount(nullptr), 0);
    // Slot i belongs to event i. The second vector keeps the same objects under their own type, so
    // the test can still change them.
    std::vector<std::shared_ptr<const IScriptEditorState>> editors(31);
    std::vector<std::shared_ptr<FakeEditor>> fakes;
    for (int i = 0; i < 31; ++i) {
        auto f = std::make_shared<FakeEditor>();
        f->text = "new" + std::to_string(i);
        f->line = i;
        f->column = 2;
        // Only even tabs have bookmarks. For the odd ones the write must replace the old {9} with
        // an empty list, not leave it alone.
        if (i % 2 == 0) f->bookmarks = {1, 4};
        fakes.push_back(f);
        editors[static_cast<size_t>(i)] = f;
    }
    fakes[3]->alive = false;  // its window is gone
    editors[5].reset();       // no editor in the slot
    WriteBackScriptTabs(events, editors);
    EXPECT_EQ(events[0]->Script, "new0");
    EXPECT_EQ(events[0]->BookMarks, (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(events[1]->BookMarks, std::vector<uint32_t>{});  // none: emptied
    // Index 29 is the last of the thirty tabs and must still be written.
    EXPECT_EQ(events[29]->CaretLine, 29);
    EXPECT_EQ(events[29]->CaretColumn, 2);
    // Three reasons to be left out: 3 has a dead window, 5 has an empty slot and 30 lies past the
    // limit. Such an event keeps script, bookmarks and caret together; nothing is written in part.
    for (int kept : {3, 5, 30}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(events[static_cast<size_t>(kept)]->Script, "old" + std::to_string(kept));
        EXPECT_EQ(events[static_cast<size_t>(kept)]->BookMarks, std::vector<uint32_t>{9});
        EXPECT_EQ(events[static_cast<size_t>(kept)]->CaretLine, 7);
    }
    // Fewer editors than events, and no events at all, are no fault.
    editors.resize(2);
    // With 31 events and 2 editors the walk has to end at the shorter list, or it would read past
    // the end of the editors.
    WriteBackScriptTabs(events, editors);
    CQXEventList none;
    WriteBackScriptTabs(none, editors);
}

// ---- Double-click Edit

TEST(DoubleClickEditWatchTest, AToggleThroughTheEditorIsReportedOnce) {
    CMemoryCodeEditorControl control;
    CNullScriptEditorServices services;
    CQXCodeEditor editor(control, services);
    int32_t setting = 1;
    // The editor and the watch point at the same variable: the editor flips it, and the watch
    // compares it with the value it saw last. It must outlive both.
    editor.SetDoubleClickEditRef(&setting);
    int saves = 0;
    CDoubleClickEditWatch watch(editor, &setting, [&] { ++saves; });
    control.SetListener(&watch);
    // The command enters through the watch. The setting flips from 1 to 0 before the watch
    // compares, so this one call already reports the change.
    watch.OnRegisteredCommand(kRegToggleDoubleClick);
    EXPECT_EQ(setting, 0);
    EXPECT_EQ(saves, 1);
    watch.OnRegisteredCommand(kRegSyntaxCheck + 100);  // unknown: nothing changes
    watch.OnCharAfter('a');
    EXPECT_EQ(saves, 1);
    // This goes straight to the editor, so the watch hears nothing. The setting is back at 1, and
    // the difference is reported only at the next Check.
    editor.OnCommand(kMenuDoubleClickEdit);  // from a menu outside the control
    watch.Check();
    EXPECT_EQ(saves, 2);
    setting = 0;  // changed elsewhere and taken as seen
    // Resync takes the current 0 as the last seen value without calling back, so the Check that
    // follows finds no difference.
    watch.Resync();
    watch.Check();
    EXPECT_EQ(saves, 2);
    // The watch is declared after the control and is destroyed before it, so the control must let
    // go of its pointer first.
    control.SetListener(nullptr);
}

} // namespace
