// The script editor over a control in memory: set-up, menus, action calls,
// the syntax check, typing with lists and tips, file and insert commands,
// code templates and the registry imports.
#include "scripting/QXCodeEditor.h"

#include "core/ProjectContext.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "scripting/CodeEditorPreferences.h"
#include "scripting/CodeTemplate.h"
#include "scripting/KLNAction.h"
#include "support/TestSupport.h"
#include "tests/scripting/MemoryCodeEditorControl.h"

#include <gtest/gtest.h>

using namespace qv::platform;

namespace {

constexpr uint32_t kVkTab = 0x09, kVkBack = 0x08, kVkSpace = 0x20, kVkF1 = 0x70;

// Answers the editor's dialogs from fields set by the test. An answer flag left false acts as
// Cancel. The log holds the calls in order, so a test can check both what was opened and what
// followed; the value, file reference, variable and template calls write nothing to it.
struct ScriptServices : IScriptEditorServices {
    std::vector<std::string> log;
    // Edit Action: the answer and what the sheet changes.
    bool editAnswer = false;
    // Runs only when editAnswer is true, and changes the editor's own call object in place as the
    // sheet would on OK.
    std::function<void(CKLNAction&)> edit;
    // The call as the editor parsed it, copied before edit touches it, so the parse can be checked
    // after a cancel as well.
    CKLNAction edited;
    bool wizardAnswer = false;
    std::function<void(CKLNAction&)> wizard;
    std::string wizardPicture;
    bool registryAnswer = false;
    // registryChoice is what the dialog answers with; registrySeen is what the editor proposed
    // when it opened the dialog.
    RegistryImportChoice registryChoice, registrySeen;
    bool valueAnswer = false;
    std::string value, valueTitle;
    std::vector<std::string> valuesSeen, variables;
    bool referenceAnswer = false;
    std::string reference;
    // Borrowed: the test owns the list. Null acts as having no code templates.
    CCodeTemplateList* templates = nullptr;
    int32_t menuAnswer = 0;
    ScriptEditorMenuItem menuShown;

    bool EditActionProperties(CKLNAction& call, const CActionTemplate& t, const ScriptActionHelp&,
                              const ActionContext* context) override {
        // The suffix shows whether a context pointer was passed, which a test cannot see
        // otherwise.
        log.push_back("edit " + t.Name + (context ? " context" : ""));
        edited = call;
        if (editAnswer && edit) edit(call);
        return editAnswer;
    }
    bool RunActionWizard(CKLNAction& call, const CActionTemplateList& list, const std::string& picture,
                         const ScriptActionHelp&, const ActionContext*) override {
        // The count is that of the list handed over, so it shows whether hidden actions were
        // filtered out on the way.
        log.push_back("wizard " + std::to_string(list.GetCount()));
        wizardPicture = picture;
        if (wizardAnswer && wizard) wizard(call);
        return wizardAnswer;
    }
    bool ChooseRegistryKey(RegistryImportChoice& choice) override {
        log.push_back("registry");
        // Copied before the answer overwrites it; the other way round the proposed defaults would
        // be lost.
        registrySeen = choice;
        if (registryAnswer) choice = registryChoice;
        return registryAnswer;
    }
    bool InsertValue(const std::string& title, const std::vector<std::string>& values, std::string& v) override {
        valueTitle = title;
        valuesSeen = values;
        if (valueAnswer) v = value;
        return valueAnswer;
    }
    bool InsertFileReference(std::string& r) override {
        if (referenceAnswer) r = reference;
        return referenceAnswer;
    }
    void ShowGlobalFunctions() override { log.push_back("globals"); }
    std::vector<std::string> GetVariableNames() override { return variables; }
    CCodeTemplateList* GetCodeTemplates() override { return templates; }
    bool ShowHelpTopic(const std::string& topic) override {
        log.push_back("topic " + topic);
        return true;
    }
    int32_t ShowContextMenu(const ScriptEditorMenuItem& menu, int x, int y) override {
        log.push_back("menu " + std::to_string(x) + "," + std::to_string(y));
        menuShown = menu;
        return menuAnswer;
    }
    void PrintScript() override { log.push_back("print"); }
    void RedrawEditor() override { log.push_back("redraw"); }
    void FocusEditor() override { log.push_back("focus"); }
};

// Builds a catalogue entry from names alone. The argument type is left at its default, which
// prototypes print as "string". An inEditor of 0 makes an action hidden: it stays in the
// catalogue, but tips, quick help and Edit Action pass it over.
std::unique_ptr<CActionTemplate> Action(const std::string& name, const std::string& ret,
                                        std::vector<std::string> args, int inEditor = 1) {
    auto t = std::make_unique<CActionTemplate>();
    t->Name = name;
    t->ReturnValueType = ret;
    t->InEditor = inEditor;
    for (const std::string& a : args) {
        auto arg = std::make_unique<CActionArgument>();
        arg->Name = a;
        t->Arguments.push_back(std::move(arg));
    }
    return t;
}

// The order of the members matters. The editor holds on to the control and the services, so it
// comes last: it is built after them and destroyed before them. In the same way prompts must exist
// before scoped installs it as the current services.
class QXCodeEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The keyboard belongs to the process, so bindings and registered commands from an earlier
        // test would still be there. It is cleared on both sides of each test.
        CCodeEditorKeyboard::ResetForTests();
        catalogue.Add(Action("Dialog.Message", "number", {"Title", "Text"}));
        catalogue.Add(Action("Dialog.Input", "string", {"Title"}));
        catalogue.Add(Action("File.Copy", "", {"Source", "Target"}));
        // The hidden action. It counts among the four templates, and several tests use it to prove
        // that a known but hidden name gets no help.
        catalogue.Add(Action("Secret.Hidden", "", {}, 0));
        editor.LoadActionTemplates(&catalogue);
        editor.AddConstant("MB_OK", "MB_OK=0");
        editor.AddGlobalVariable("_SourceFolder", "_SourceFolder=the folder of the setup");
        // Comes last, once the actions, the constant and the variable are in, so that the word
        // lists have all three to gather from.
        editor.BuildWordLists();
    }
    void TearDown() override { CCodeEditorKeyboard::ResetForTests(); }
    // The text goes first because SetText leaves the selection alone. Neither call reaches the
    // listener, so the editor learns nothing of the change until a test types, presses a key or
    // calls it.
    void Text(const std::string& text, int32_t line, int32_t column) {
        control.SetText(text);
        control.CaretAt(line, column);
    }
    CodeEditorPosition Caret() const { return control.GetCaret(); }

    CActionTemplateList catalogue;
    RecordingServices prompts;
    ScopedServices scoped{&prompts};
    CMemoryCodeEditorControl control;
    ScriptServices services;
    CQXCodeEditor editor{control, services};
};

// Looks at the direct items only and compares names without their "&" marks. The pointer leads
// into the given menu and is lost when that menu is built anew.
const ScriptEditorMenuItem* FindPopup(const ScriptEditorMenuItem& menu, const std::string& name) {
    for (const ScriptEditorMenuItem& item : menu.Items)
        if (item.Popup && MenuTextWithoutMarks(item.Text) == name) return &item;
    return nullptr;
}

// Searches depth first through the popups, but never returns a popup itself, so a command number
// carried by one cannot be taken for the item.
const ScriptEditorMenuItem* FindCommand(const ScriptEditorMenuItem& menu, int32_t command) {
    for (const ScriptEditorMenuItem& item : menu.Items) {
        if (item.Command == command && !item.Popup) return &item;
        if (const ScriptEditorMenuItem* inner = FindCommand(item, command)) return inner;
    }
    return nullptr;
}

// Joins one level of a menu into a single string, with "-" for a separator and "|" after each
// item. The "&" marks stay in, so a moved access key fails the comparison too.
std::string Texts(const ScriptEditorMenuItem& menu) {
    std::string s;
    for (const ScriptEditorMenuItem& item : menu.Items) s += (item.IsSeparator() ? "-" : item.Text) + "|";
    return s;
}

} // namespace

TEST_F(QXCodeEditorTest, SetUpForLua) {
    EXPECT_EQ(control.Listener(), &editor);
    // Switched on beforehand, so that the 0 expected after set-up proves the margin was turned off
    // and not merely never on.
    control.SetProperty(CodeEditorProperty::LeftMargin, 1);
    editor.SetUpLua();
    for (CodeEditorProperty p : {CodeEditorProperty::HScrollBar, CodeEditorProperty::VScrollBar,
                                 CodeEditorProperty::ColorSyntax, CodeEditorProperty::HSplitter,
                                 CodeEditorProperty::VSplitter, CodeEditorProperty::SelBounds})
        EXPECT_EQ(control.GetProperty(p), 1) << static_cast<int>(p);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);
    EXPECT_EQ(control.GetLineNumbers(), (CodeEditorLineNumbers{1, 1, 10}));
    EXPECT_EQ(control.GetFont(), CodeEditorFont{});
    EXPECT_EQ(control.GetFont().lfFaceName, "Courier New");
    ASSERT_EQ(control.registered.size(), 13u);
    EXPECT_EQ(control.registered.front(), "1001 Edit Action");
    EXPECT_EQ(control.registered[2], "1003 Toggle Double-click Edit");
    EXPECT_EQ(control.registered.back(), "1013 Insert Reference");
    // The control's record keeps only the id and the name, so the description has to be read from
    // the keyboard object.
    const CodeEditorRegisteredCommand* wizard = CCodeEditorKeyboard::Get().FindRegisteredCommand(1012);
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->Description, "Insert a new action using the Action Wizard");

    // The catalogue is a copy: the document's list may go.
    catalogue.RemoveAll();
    EXPECT_EQ(editor.GetActionTemplates().GetCount(), 4);
    EXPECT_EQ(editor.GetActionTemplates().GetTemplates()[0]->GetPrototype(),
              "number Dialog.Message(string Title, string Text)");
    // A null list is refused and does no harm to the word lists from SetUp, which the next check
    // reads: variables first, then constants, then actions in catalogue order. Secret.Hidden is
    // not among them, though it is one of the four templates.
    EXPECT_FALSE(editor.LoadActionTemplates(nullptr));
    EXPECT_EQ(editor.Completion().AllNames,
              (std::vector<std::string>{"_SourceFolder", "MB_OK", "Dialog.Message", "Dialog.Input", "File.Copy"}));
}

TEST_F(QXCodeEditorTest, CommandStates) {
    Text("x = 1\r\nDialog.Message(\"a\", \"b\")", 0, 2);
    struct Case {
        int32_t command;
        bool enabled, checked;
    };
    // Goes through the cases with EXPECT, so one wrong command does not hide the others; the place
    // and the command number name the failing one.
    auto check = [&](std::initializer_list<Case> cases, const char* where) {
        for (const Case& c : cases) {
            const CQXCodeEditor::CommandState s = editor.GetCommandState(c.command);
            EXPECT_EQ(s.Enabled, c.enabled) << where << " " << c.command;
            EXPECT_EQ(s.Checked, c.checked) << where << " " << c.command;
        }
    };
    check({{kMenuCut, false, false}, {kMenuCopy, false, false}, {kMenuPaste, false, false},
           {kMenuUndo, false, false}, {kMenuRedo, false, false}, {kMenuEditAction, false, false},
           {kMenuShowWhitespace, true, false}, {kMenuDoubleClickEdit, true, false},
           {kMenuGlobalFunctions, true, false}, {kMenuDelete, true, false}, {kMenuSelectAll, true, false}},
          "plain line");

    // Selects the word "Dialog" on the second line. That gives Cut and Copy something to work on,
    // and it also puts the caret, at column 6, on a known call, which is what makes Edit Action
    // available.
    control.SetSelection({1, 0, 1, 6});
    control.canPaste = control.canUndo = control.canRedo = control.whitespace = true;
    int32_t shared = 0;
    // From here on double-click edit lives in the caller's integer. The toggle writes through the
    // pointer, so shared turns 1 and the menu item shows as checked.
    editor.SetDoubleClickEditRef(&shared);
    EXPECT_TRUE(editor.OnRegisteredCommand(kRegToggleDoubleClick));
    EXPECT_EQ(shared, 1);
    editor.IsGlobalFunctions = 1;
    check({{kMenuCut, true, false}, {kMenuCopy, true, false}, {kMenuPaste, true, false}, {kMenuUndo, true, false},
           {kMenuRedo, true, false}, {kMenuEditAction, true, false}, {kMenuShowWhitespace, true, true},
           {kMenuDoubleClickEdit, true, true}, {kMenuGlobalFunctions, false, false}},
          "call line");
    // Greyed means not run, also when it comes through the registered id.
    EXPECT_TRUE(editor.OnCommand(kMenuGlobalFunctions));
    // The call above returned true although nothing was opened: a greyed command still counts as
    // handled, because the editor knows its number.
    EXPECT_TRUE(services.log.empty());
    editor.IsGlobalFunctions = 0;
    editor.OnCommand(kMenuGlobalFunctions);
    EXPECT_EQ(services.log, std::vector<std::string>{"globals"});

    // Commands the control runs.
    control.commands.clear();
    // These run only because they are not greyed: the selection is still there for Cut, and
    // canUndo was set above for Undo.
    for (int32_t id : {kMenuDelete, kMenuSelectAll, kMenuFind, kMenuReplace, kMenuShowWhitespace, kMenuEditorSettings,
                       kMenuRecordMacro, kMenuPlayMacro1, kMenuPlayMacro10, kMenuLowerCase, kMenuUpperCase,
                       kMenuCut, kMenuUndo})
        EXPECT_TRUE(editor.OnCommand(id)) << id;
    // The numbers stand in the order of the ids above. Macro slot 1 gives 214 and slot 10 gives
    // 223. Cut and Undo go through the control's own methods and so show as -3 and -1.
    EXPECT_EQ(control.commands, (std::vector<int32_t>{195, 137, 178, 169, 185, 224, 213, 214, 223, 125, 147, -3, -1}));
    // An unknown number gives false, so the caller can tell it from one that was handled, even if
    // greyed.
    EXPECT_FALSE(editor.OnCommand(12345));
    EXPECT_FALSE(editor.OnRegisteredCommand(999));
}

// The left margin should be there exactly while a bookmark exists. The test goes through the ways
// a bookmark can come or go: the menu, the editor's own call, and a hot key that the control
// handles by itself.
TEST_F(QXCodeEditorTest, BookmarkMarginFollowsTheBookmarks) {
    InstallDefaultHotKeys(control);
    Text("a\r\nb", 1, 0);
    editor.OnCommand(kMenuToggleBookmark);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 1);
    // The control never sets this mark itself, so it was the editor that counted the bookmark as a
    // change to the script.
    EXPECT_TRUE(control.IsModified());
    editor.OnCommand(kMenuToggleBookmark);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);
    // Going through the editor updates the margin at once; setting the bookmark on the control, as
    // further down, does not.
    editor.SetBookmark(0, true);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 1);
    editor.OnCommand(kMenuClearBookmarks);
    EXPECT_EQ(control.GetBookmarkCount(), 0);
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);

    // The toggle's hot key, released while its modifier is held, checks the margin.
    control.BindHotKey(CodeEditorHotKey::One(kHotKeyCtrl, 0x71), kCmdBookmarkToggle);
    // Set behind the editor's back, as the control does when it handles the hot key itself. The
    // margin stays at 0 until a key release makes the editor look again.
    control.SetBookmark(1, true);
    // Neither release matches the binding: the first has the right key without Ctrl, the second
    // has Ctrl with another key. So the margin must still be 0.
    editor.OnKeyUp({0, 0x71});
    editor.OnKeyUp({kHotKeyCtrl, 0x72});
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 0);
    // Shift held as well does not matter: it is enough that the bound modifier is among those
    // held.
    editor.OnKeyUp({kHotKeyCtrl | kHotKeyShift, 0x71});
    EXPECT_EQ(control.GetProperty(CodeEditorProperty::LeftMargin), 1);
}

TEST_F(QXCodeEditorTest, ContextMenuItemsPopupsAndShortcuts) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("t.xml"), R"(<QXCodeTemplates>
  <Template><Name>If block</Name><Type>wrap</Type><Top>if x then</Top><Bottom>end</Bottom></Template>
  <Template PropertyTable="yes"><Name>Table</Name><Top>t = {}</Top></Template>
  <Template><Name>Comment</Name><Top>-- note</Top></Template>
</QXCodeTemplates>)"));
    // Tells the code where the template file is. The path is filled in below, before the templates
    // are loaded, since Load takes no argument and has to find the file through the current
    // project context.
    struct Context : IProjectContext {
        std::string GetCodeTemplatesFile() const override { return file; }
        std::string file;
    } context;
    context.file = dir.winPath("t.xml");
    ScopedProjectContext scopedContext(&context);
    CCodeTemplateList templates;
    templates.Load();
    ASSERT_EQ(templates.GetCount(), 3);
    services.templates = &templates;

    // The keys must be bound before the menu is built: shortcut texts are fixed at that moment,
    // which the second build below shows.
    InstallDefaultHotKeys(control);
    ScriptEditorMenuItem menu = editor.BuildContextMenu();
    EXPECT_EQ(MenuTextWithoutMarks(menu.Text), "R-Click");
    EXPECT_EQ(Texts(menu),
              "&Action Wizard...|&Edit Action...|&Insert|&Quick Scripts|-|Cu&t|&Copy|&Paste|&Delete|-|Select &All|-|"
              "&Undo|Re&do|-|&Find...|Re&place...|-|Bookmarks|Macros|Ad&vanced|-|&Editor Settings...|");
    EXPECT_EQ(FindPopup(menu, "Property Tables"), nullptr);
    ASSERT_TRUE(FindPopup(menu, "Insert"));
    EXPECT_EQ(Texts(*FindPopup(menu, "Insert")), "Variable...|File Path...|Folder Path...|File Reference...|");
    EXPECT_EQ(Texts(*FindPopup(menu, "Bookmarks")), "&Toggle Bookmark|&Clear All|-|&Previous|&Next|&First|&Last|");
    ASSERT_TRUE(FindPopup(menu, "Macros"));
    EXPECT_EQ(FindPopup(menu, "Macros")->Items.size(), 12u);
    EXPECT_EQ(FindPopup(menu, "Macros")->Items.back().Text, "Play Macro &10");
    EXPECT_EQ(Texts(*FindPopup(menu, "Advanced")),
              "Synta&x Check|&Double-click Edit|Show &Whitespace|-|Import &Registry Values...|I&mport .REG File...|-|"
              "&Import...|&Export...|&Print...|-|Global &Functions...|Editor &Settings...|");
    const ScriptEditorMenuItem* quick = FindPopup(menu, "Quick Scripts");
    ASSERT_TRUE(quick);
    // Two of the three templates: the property table is left out. The ids count only the quick
    // scripts, so "Comment", third in the file, gets 20001 and not 20002.
    ASSERT_EQ(quick->Items.size(), 2u);
    EXPECT_EQ(quick->Items[0].Text, "If block");
    EXPECT_EQ(quick->Items[0].Command, 20000);
    EXPECT_EQ(quick->Items[1].Text, "Comment");
    EXPECT_EQ(quick->Items[1].Command, 20001);

    // Shortcut texts with the default keys; none for a command without keys.
    struct Shortcut {
        // The text begins with a tab, the sign that sets a shortcut apart from the label in a
        // Windows menu. An empty text means that no key is bound to the command.
        int32_t command;
        const char* text;
    } shortcuts[] = {{kMenuInsertVariable, "\tCtrl+B"}, {kMenuSyntaxCheck, "\tF12"},     {kMenuCut, "\tCtrl+X"},
                     {kMenuEditAction, "\tCtrl+E"},     {kMenuActionWizard, "\tCtrl+W"}, {kMenuReplace, "\tCtrl+H"},
                     {kMenuSelectAll, "\tCtrl+A"},      {kMenuImportRegistry, ""},     {kMenuGlobalFunctions, ""},
                     {20000, ""}};
    for (const Shortcut& s : shortcuts) {
        const ScriptEditorMenuItem* item = FindCommand(menu, s.command);
        ASSERT_TRUE(item) << s.command;
        EXPECT_EQ(item->Shortcut, s.text) << s.command;
    }
    EXPECT_FALSE(FindCommand(menu, kMenuEditAction)->Enabled);  // no call at the caret

    // With no key bound, no item has a shortcut.
    const std::vector<CodeEditorBinding> all = CCodeEditorKeyboard::Get().Bindings();
    // Walks a copy of the bindings, since each call removes an entry from the table they came
    // from.
    for (const CodeEditorBinding& b : all) control.UnbindHotKey(b.HotKey);
    menu = editor.BuildContextMenu();
    // Calls itself for each popup, which needs a named std::function: a lambda held in auto cannot
    // refer to itself in its own initialiser.
    std::function<void(const ScriptEditorMenuItem&)> none = [&](const ScriptEditorMenuItem& m) {
        for (const ScriptEditorMenuItem& item : m.Items) {
            EXPECT_EQ(item.Shortcut, "") << item.Text;
            none(item);
        }
    };
    none(menu);

    // A right click on an empty script shows the menu and runs the choice:
    // the second quick script, not the property table sharing its file id.
    Text("", 0, 0);
    // Makes the menu return this id as if the user had picked it; the editor then has to run it
    // and give the focus back.
    services.menuAnswer = 20001;
    EXPECT_TRUE(editor.OnRightClick(12, 34));
    EXPECT_EQ(services.log, (std::vector<std::string>{"menu 12,34", "focus"}));
    EXPECT_EQ(control.GetText(), "-- note\r\n");
    // The second template in the file is the property table, numbered in a range of its own from
    // 30000. Taking 20001 as an index into the file would have inserted it instead of the comment.
    EXPECT_EQ(templates.GetTemplates()[1]->CommandId, 30000);
}

TEST_F(QXCodeEditorTest, QuickHelp) {
    Text("local n = Dialog.Input(\"T\")\r\nx = Secret.Hidden()\r\ny = 2", 0, 12);
    EXPECT_EQ(editor.GetQuickHelpText(), "");  // nothing while there is no window
    std::vector<std::string> shown;
    // Setting the window shows a text at once, for the caret at column 12 inside Dialog.Input.
    // That is why three texts are expected although the selection changes only twice; the hidden
    // action and the plain line both give the general tip.
    editor.SetQuickHelpWindow([&](const std::string& text) { shown.push_back(text); });
    control.CaretAt(1, 6);
    editor.OnSelectionChanged();
    control.CaretAt(2, 1);
    editor.OnSelectionChanged();
    EXPECT_EQ(shown, (std::vector<std::string>{"string Dialog.Input(string Title)", CQXCodeEditor::kQuickHelpTip,
                                               CQXCodeEditor::kQuickHelpTip}));
}

TEST_F(QXCodeEditorTest, EditActionReplacesTheCallOnOkOnly) {
    // Made to trip a simple split at commas and brackets: the first argument is a string holding a
    // comma and brackets, and the second is a call with brackets of its own. Two arguments must
    // come out, each as it was written.
    const std::string script = "  x, y = Dialog.Message(\"a, (b)\", Dialog.Input(\"q\"))\r\nnext";
    ActionContext context{{"Button", "OK"}};
    editor.ActionContextRef = &context;

    // Cancel: the text stays, the caret comes back.
    Text(script, 0, 18);
    editor.OnEditAction();
    // The redraw follows the sheet after a cancel as well, not only when the text has changed.
    EXPECT_EQ(services.log, (std::vector<std::string>{"edit Dialog.Message context", "redraw"}));
    EXPECT_EQ(services.edited.ReturnVariables, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(services.edited.Arguments, (std::vector<std::string>{"\"a, (b)\"", "Dialog.Input(\"q\")"}));
    EXPECT_EQ(control.GetText(), script);
    EXPECT_EQ(control.GetSelection(), (CodeEditorRange{0, 18, 0, 18}));

    // OK: the whole call with its variables is replaced.
    services.log.clear();
    services.editAnswer = true;
    services.edit = [](CKLNAction& call) {
        // Two variables become one and the last argument becomes empty, so the result shows that
        // the call is written afresh from the object: an empty argument comes out as a pair of
        // quotes.
        call.ReturnVariables = {"r"};
        call.Arguments = {"\"T\"", ""};
    };
    editor.OnEditAction();
    // The two leading blanks survive, so the replaced part begins at "x", the first return
    // variable, and ends at the closing bracket. The following line is untouched.
    EXPECT_EQ(control.GetText(), "  r = Dialog.Message(\"T\", \"\")\r\nnext");
    EXPECT_EQ(Caret(), (CodeEditorPosition{0, 18}));

    // The innermost known call wins; a hidden action and plain text give nothing.
    services.log.clear();
    // Column 35 lies within the string "q". Both calls surround it, the inner one reaching from
    // column 20 to its bracket at 36, and the inner one must be chosen.
    Text("Dialog.Message(\"t\", Dialog.Input(\"q\"))", 0, 35);
    services.editAnswer = false;
    editor.OnEditAction();
    EXPECT_EQ(services.log.at(0), "edit Dialog.Input context");
    services.log.clear();
    // Each line is tried with the command and with a Ctrl double click. An empty log proves that
    // not even the redraw happens when there is no call to edit.
    for (const char* line : {"Secret.Hidden(1)", "local a = 1", ""}) {
        Text(line, 0, 3);
        editor.OnEditAction();
        editor.OnDoubleClick(true);
    }
    EXPECT_TRUE(services.log.empty());

    // A double click edits with Ctrl or with double-click edit on.
    Text("Dialog.Input(\"q\")", 0, 3);
    // The argument tells whether Ctrl is held. With neither Ctrl nor the setting, a double click
    // must leave the call alone.
    editor.OnDoubleClick(false);
    EXPECT_TRUE(services.log.empty());
    editor.OnDoubleClick(true);
    editor.SetDoubleClickEdit(true);
    editor.OnDoubleClick(false);
    EXPECT_EQ(services.log,
              (std::vector<std::string>{"edit Dialog.Input context", "redraw", "edit Dialog.Input context", "redraw"}));
}

TEST_F(QXCodeEditorTest, ActionWizardInsertsTheCall) {
    auto choose = [](CKLNAction& call) {
        call.Name = "Dialog.Input";
        call.Arguments = {"\"Name\""};
        call.ReturnVariables = {"s"};
    };
    editor.SetWizardImagePath("Z:\\data\\wiz.jpi");
    struct Case {
        const char* text;
        // The selection, given as start and end. The last case has its end before its start, so
        // "old" must be replaced whichever way it was selected. Column 28 is 3 for "if " plus the
        // 25 characters of the inserted call.
        CodeEditorRange selection;
        const char* result;
        CodeEditorPosition caret;
    } cases[] = {
        // At a line's end a line break follows.
        {"a = 1\r\n", {1, 0, 1, 0}, "a = 1\r\ns = Dialog.Input(\"Name\");\r\n", {2, 0}},
        {"x", {0, 1, 0, 1}, "xs = Dialog.Input(\"Name\");\r\n", {1, 0}},
        // Inside a line the caret stays after the text; a selection is replaced.
        {"if  then", {0, 3, 0, 3}, "if s = Dialog.Input(\"Name\"); then", {0, 28}},
        {"if old then", {0, 6, 0, 3}, "if s = Dialog.Input(\"Name\"); then", {0, 28}},
    };
    services.wizardAnswer = true;
    services.wizard = choose;
    // One control serves all the cases, so the text and then the selection are set anew before
    // each run.
    for (const Case& c : cases) {
        control.SetText(c.text);
        control.SetSelection(c.selection);
        editor.OnActionWizard();
        EXPECT_EQ(control.GetText(), c.result) << c.text;
        EXPECT_EQ(Caret(), c.caret) << c.text;
    }
    EXPECT_EQ(services.wizardPicture, "Z:\\data\\wiz.jpi");
    // The focus goes to the editor before the wizard opens. The count of 4 shows that the wizard
    // receives the full catalogue, with the hidden action in it.
    EXPECT_EQ(services.log.front(), "focus");
    EXPECT_EQ(services.log.at(1), "wizard 4");

    services.wizardAnswer = false;
    Text("keep", 0, 2);
    editor.OnActionWizard();
    EXPECT_EQ(control.GetText(), "keep");
}

TEST_F(QXCodeEditorTest, SyntaxCheck) {
    std::string script;
    // Eleven valid lines come first, so the faulty one has index 11 from zero, while the message
    // counts from one and says 12. The valid line after it makes sure that the reported line is
    // not just the last one.
    for (int i = 0; i < 11; ++i) script += "local v" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    script += "if then end\r\nlast = 1";
    Text(script, 0, 0);
    // The argument asks for the box on success; this script fails, so the box shown is the error.
    EXPECT_FALSE(editor.CheckScriptSyntax(true));
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].caption, "Syntax Error");
    EXPECT_EQ(prompts.prompts[0].icon, PromptIcon::Error);
    // rfind with position 0 tests for a beginning. The wording of the Lua message is left open;
    // the next check asks only that something follows the nine characters of "Line=12: ".
    EXPECT_EQ(prompts.prompts[0].text.rfind("Line=12: ", 0), 0u) << prompts.prompts[0].text;
    EXPECT_GT(prompts.prompts[0].text.size(), 9u);
    EXPECT_EQ(Caret().Line, 11);

    // An empty script compiles; the success box only with the flag.
    Text("", 0, 0);
    EXPECT_TRUE(editor.CheckScriptSyntax(false));
    EXPECT_EQ(prompts.prompts.size(), 1u);
    // The registered command behaves like a call with true: the same empty script that passed
    // silently above now brings up the success box.
    EXPECT_TRUE(editor.OnRegisteredCommand(kRegSyntaxCheck));
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[1].text, "Script OK - No syntax errors were found.");
    EXPECT_EQ(prompts.prompts[1].caption, "Status");
    EXPECT_EQ(prompts.prompts[1].icon, PromptIcon::Warning);

    // A precompiled chunk is refused as a line-1 error.
    Text("\x1bLua", 0, 2);
    // Lua marks a compiled chunk by a leading escape byte and would otherwise load it as binary.
    // The editor must treat it as bad script text, so the check fails with an ordinary error line.
    EXPECT_FALSE(editor.CheckScriptSyntax(true));
    EXPECT_EQ(prompts.prompts.back().text.rfind("Line=1: ", 0), 0u);
}

TEST_F(QXCodeEditorTest, MemberListAfterADot) {
    Text("", 0, 0);
    // Typing, unlike Text, goes through the listener, so it is the dot itself that opens the list.
    control.Type("Dialog.");
    EXPECT_TRUE(editor.MemberListMode());
    ASSERT_TRUE(control.listShown);
    // Sorted members, shown in reverse; the first is selected.
    ASSERT_EQ(control.listItems.size(), 2u);
    EXPECT_EQ(control.listItems[0].Text, "Message");
    EXPECT_EQ(control.listItems[1].Text, "Input");
    EXPECT_EQ(control.listItems[0].Image, 0);
    EXPECT_EQ(control.listSelected, 0);
    // The item holds only "Input", so the editor has to remember the "Dialog" before the dot to
    // find the prototype.
    EXPECT_EQ(editor.OnListHighlight(control.listItems[1]), "string Dialog.Input(string Title)");

    editor.OnListChoice("Input");
    EXPECT_EQ(control.GetText(), "Dialog.Input");
    EXPECT_EQ(Caret(), (CodeEditorPosition{0, 12}));
    EXPECT_FALSE(editor.MemberListMode());
    // A Tab that picks an item also arrives as a character. The flag makes the editor drop that
    // one, so that no tab lands behind the name.
    EXPECT_TRUE(editor.SwallowNextChar());
    EXPECT_EQ(services.log.back(), "focus");
    // A Tab after the choice is dropped; any other character goes in.
    control.Type("\t ");
    // The Tab is swallowed and the blank goes in, so the flag covers one character and not
    // whatever comes next.
    EXPECT_EQ(control.GetText(), "Dialog.Input ");

    // A name without members opens nothing; Backspace closes an open list.
    Text("", 0, 0);
    // Put back by hand, so that the check after it sees only what the typing did.
    control.listShown = false;
    control.Type("Nothing.");
    EXPECT_FALSE(control.listShown);
    // This goes on after "Nothing.", making "Nothing.x = File.". The list opens all the same, as
    // only the name right before the last dot counts.
    control.Type("x = File.");
    EXPECT_TRUE(control.listShown);
    // False lets the key go on, so that the control can still delete a character; the editor only
    // closes its list on the way.
    EXPECT_FALSE(control.Key(kVkBack));
    EXPECT_FALSE(control.listShown);
    EXPECT_FALSE(editor.MemberListMode());

    // In a string or comment no list opens.
    Text("s = \"File", 0, 9);
    // The string state comes from tokenKind and not from the quote in the text. Without it "File."
    // would open a list, as it did above.
    control.listShown = false;
    control.tokenKind = kTokenString;
    control.Type(".");
    EXPECT_FALSE(control.listShown);
}

TEST_F(QXCodeEditorTest, ListOfEverything) {
    Text("x = di", 0, 6);
    editor.OnListWanted();
    ASSERT_TRUE(control.listShown);
    std::string items;
    for (const CodeEditorListItem& i : control.listItems) items += i.Text + "/" + std::to_string(i.Image) + " ";
    // Actions come first with image 0, then the constant with 1 and the variable with 2.
    // Secret.Hidden is in this list, although the completion names leave it out.
    EXPECT_EQ(items, "Dialog.Message/0 Dialog.Input/0 File.Copy/0 Secret.Hidden/0 MB_OK/1 _SourceFolder/2 ");
    EXPECT_EQ(control.listSelected, 0);  // the first beginning with "di", case folded

    Text("x = mb", 0, 6);
    editor.OnListWanted();
    EXPECT_EQ(control.listSelected, 4);
    // For a constant the whole text is shown. For a variable, in the next line, only the part
    // after the "=" is.
    EXPECT_EQ(editor.OnListHighlight(control.listItems[4]), "MB_OK=0");
    EXPECT_EQ(editor.OnListHighlight(control.listItems[5]), "the folder of the setup");
    editor.OnListChoice("MB_OK");
    // The choice takes the place of the typed "mb" instead of following it.
    EXPECT_EQ(control.GetText(), "x = MB_OK");

    Text("x = ", 0, 4);
    editor.OnListWanted();
    // With no word begun before the caret nothing can match, so the list opens without a
    // selection.
    EXPECT_EQ(control.listSelected, -1);
    control.tokenKind = kTokenLineComment;
    control.listShown = false;
    editor.OnListWanted();
    EXPECT_FALSE(control.listShown);
}

TEST_F(QXCodeEditorTest, UniqueCompletionTip) {
    Text("", 0, 0);
    // Only File.Copy begins with "fi" when case is ignored. One single candidate is the condition
    // for the tip.
    control.Type("fi");
    EXPECT_TRUE(editor.SuggestionShown());
    ASSERT_TRUE(control.tipShown);
    EXPECT_EQ(control.tipKind, kTipCompletion);
    EXPECT_EQ(control.tipText, "File.Copy");
    EXPECT_EQ(control.tipColors, (std::pair<uint32_t, uint32_t>{0x000000, 0xFFFFFF}));
    // Tab completes; the key goes no further and no tab is typed.
    EXPECT_TRUE(control.Key(kVkTab));
    // Windows sends the character after the key press, so the test types it by hand. The editor
    // must drop it, or the text would end in a tab.
    control.Type("\t");
    EXPECT_EQ(control.GetText(), "File.Copy");
    EXPECT_EQ(Caret(), (CodeEditorPosition{0, 9}));
    EXPECT_FALSE(control.tipShown);

    // Ctrl+Space completes too; Escape only closes the tip.
    Text("x = _s", 0, 6);
    // Text does not reach the editor, so one more letter has to be typed to make it look at the
    // word, now "_so".
    control.Type("o");
    EXPECT_EQ(control.tipText, "_SourceFolder");
    EXPECT_TRUE(control.Key(kVkSpace, kHotKeyCtrl));
    EXPECT_EQ(control.GetText(), "x = _SourceFolder");
    Text("", 0, 0);
    control.Type("mb");
    EXPECT_TRUE(control.tipShown);
    // Escape is not kept from the control. The Tab after it returns false as well, because the
    // suggestion went away with the tip.
    EXPECT_FALSE(control.Key(0x1B));
    EXPECT_FALSE(control.tipShown);
    EXPECT_FALSE(control.Key(kVkTab));
    // A letter that leaves no single name closes the tip; Tab then goes on.
    Text("", 0, 0);
    control.Type("fi");
    ASSERT_TRUE(control.tipShown);
    // The word is now "fix", which no known name begins with.
    control.Type("x");
    EXPECT_FALSE(control.tipShown);
    EXPECT_FALSE(editor.SuggestionShown());
    EXPECT_FALSE(control.Key(kVkTab));

    // Two candidates, a finished word, a string or a comment: no tip.
    struct Case {
        const char* typed;
        int token;
    } none[] = {{"Dialog.", kTokenNone}, {"Dialog", kTokenNone}, {"MB_OK", kTokenNone}, {"fi", kTokenString},
                {"fi", kTokenBlockComment}};
    // "Dialog" and "Dialog." each fit two actions, and "MB_OK" is already complete. In the last
    // two cases "fi" would fit, but the token kind forbids a tip.
    for (const Case& c : none) {
        Text("", 0, 0);
        control.tipShown = false;
        control.tokenKind = c.token;
        control.Type(c.typed);
        EXPECT_FALSE(control.tipShown && control.tipKind == kTipCompletion) << c.typed;
    }
}

TEST_F(QXCodeEditorTest, CallTipFollowsTheArguments) {
    Text("", 0, 0);
    control.Type("Dialog.Message(");
    ASSERT_TRUE(control.tipShown);
    EXPECT_EQ(control.tipKind, kTipCall);
    EXPECT_EQ(control.tipText, "number Dialog.Message(string Title, string Text)");
    // The editor keeps the bare name of the call, while the control shows the whole prototype.
    EXPECT_EQ(editor.TipText(), "Dialog.Message");
    EXPECT_EQ(control.Highlighted(), "string Title");
    // The comma inside the string must not move on to the next argument. tokenKind stays
    // kTokenNone here, so the editor has to find out from the text itself that the comma is
    // quoted.
    control.Type("\"a, b\"");
    EXPECT_EQ(control.Highlighted(), "string Title");
    control.Type(", x");
    EXPECT_EQ(control.Highlighted(), "string Text");
    // Counted from zero: the one comma outside the string makes Text the current argument, with
    // index 1.
    EXPECT_EQ(editor.TipArgument(), 1);
    control.Type(")");
    EXPECT_FALSE(control.tipShown);

    // Moving before the call's start closes the tip; a tip of another kind goes.
    Text("x = Dialog.Input(", 0, 17);
    editor.OnTipWanted();
    ASSERT_TRUE(control.tipShown);
    control.CaretAt(0, 3);
    // The call begins at column 4 and the caret now stands at 3, so the update finds the caret
    // outside the call.
    editor.OnTipUpdate(kTipCall);
    EXPECT_FALSE(control.tipShown);
    // Opened by hand, since the check above closed it. The caret is the same; here the kind alone
    // is what is asked about.
    control.tipShown = true;
    editor.OnTipUpdate(kTipCompletion);
    EXPECT_FALSE(control.tipShown);
    // No tip for a hidden action or inside a string.
    Text("Secret.Hidden(", 0, 14);
    editor.OnTipWanted();
    EXPECT_FALSE(control.tipShown);
    Text("Dialog.Input(", 0, 13);
    control.tokenKind = kTokenString;
    editor.OnTipWanted();
    EXPECT_FALSE(control.tipShown);
}

// F1 is kept only once a callback is set. On a known action the callback gets its name; on plain
// text the general topic is opened through the services instead, so each press takes exactly one
// of the two ways.
TEST_F(QXCodeEditorTest, HelpKey) {
    Text("Dialog.Input(\"x\")\r\nplain", 0, 2);
    EXPECT_FALSE(control.Key(kVkF1));  // no callback: nothing
    EXPECT_TRUE(services.log.empty());
    std::vector<std::string> asked;
    editor.SetHelpCallback([&](const std::string& name) { asked.push_back(name); });
    EXPECT_TRUE(control.Key(kVkF1));
    control.CaretAt(1, 2);
    EXPECT_TRUE(control.Key(kVkF1));
    EXPECT_EQ(asked, std::vector<std::string>{"Dialog.Input"});
    EXPECT_EQ(services.log, std::vector<std::string>{"topic ACTION_EDITOR_GENERAL"});
}

TEST_F(QXCodeEditorTest, ImportExportAndPrint) {
    qvtest::TempDir dir;
    // The byte E9 alone is not valid UTF-8. It has to be read as the single-byte letter and come
    // out as the two bytes C3 A9.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("in.lua"), "-- caf\xE9\r\nx = 1\r\n"));
    Text("old", 0, 0);
    // One answer is used up by each dialog. With two queued here, the third import further down
    // finds none and counts as cancelled.
    prompts.pickerAnswers = {{false, dir.winPath("in.lua")}, {false, dir.winPath("missing.lua")}};
    editor.OnCommand(kMenuImportScript);
    ASSERT_EQ(prompts.pickers.size(), 1u);
    EXPECT_EQ(prompts.pickers[0].kind, PickerKind::Open);
    EXPECT_EQ(prompts.pickers[0].filter, "Lua Files (*.lua)|*.lua|All files (*.*)|*.*||");
    EXPECT_EQ(prompts.pickers[0].initialName, "*.lua");
    EXPECT_EQ(prompts.pickers[0].defaultExtension, "lua");
    EXPECT_TRUE(prompts.pickers[0].mustExist);
    // The file's bytes made valid UTF-8, CR LF kept.
    EXPECT_EQ(control.GetText(), "-- caf\xC3\xA9\r\nx = 1\r\n");
    EXPECT_TRUE(prompts.prompts.empty());

    editor.OnImportScript();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, "Failed to load text file:\n\n" + dir.winPath("missing.lua"));
    EXPECT_EQ(prompts.prompts[0].caption, "Export Error");
    EXPECT_EQ(control.GetText(), "-- caf\xC3\xA9\r\nx = 1\r\n");
    editor.OnImportScript();  // cancelled: nothing
    EXPECT_EQ(prompts.prompts.size(), 1u);

    // A file past the text-file limit is refused like an unreadable one.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("huge.lua"), std::string(10 * 1024 * 1024 + 1, 'x')));
    prompts.pickerAnswers.push_back({false, dir.winPath("huge.lua")});
    // The file is one byte longer than 10 MiB, the smallest size that must be refused.
    editor.OnImportScript();
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[1].text, "Failed to load text file:\n\n" + dir.winPath("huge.lua"));
    // Dropping the same file meets the same limit, so the script stays as it was.
    editor.OnFilesDropped({dir.winPath("huge.lua")});
    EXPECT_EQ(control.GetText(), "-- caf\xC3\xA9\r\nx = 1\r\n");
    prompts.prompts.clear();
    // Leaves one blank entry in the list, so the counts below begin at 1 and the failed save is
    // found at index 1.
    prompts.prompts.push_back({});

    prompts.pickerAnswers.push_back({false, "Z:\\out\\s.lua"});
    prompts.pickerAnswers.push_back({false, "Z:\\out\\t.lua"});
    editor.OnExportScript();
    // The editor does not write the file itself: it hands the chosen path to the control, which
    // only records it. A successful save shows no box.
    EXPECT_EQ(control.savedPath, "Z:\\out\\s.lua");
    EXPECT_EQ(prompts.pickers.back().kind, PickerKind::Save);
    EXPECT_TRUE(prompts.pickers.back().confirmOverwrite);
    EXPECT_EQ(prompts.prompts.size(), 1u);
    control.saveAnswer = false;
    editor.OnExportScript();
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[1].text, "Failed to save text file:\n\nZ:\\out\\t.lua");
    EXPECT_EQ(prompts.prompts[1].caption, "Export Error");

    services.log.clear();
    editor.OnCommand(kMenuPrintScript);
    EXPECT_EQ(services.log, (std::vector<std::string>{"print", "redraw"}));
}

TEST_F(QXCodeEditorTest, DroppedLuaFilesAreAppended) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a.lua"), "a = 1"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("B.LUA"), "b = 2\r\nc = 3"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("notes.txt"), "text"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("lua"), "no extension"));
    Text("", 0, 0);
    // Only two of the five qualify. The others have another extension, do not exist, or are named
    // "lua" with no dot before it; B.LUA shows that case does not matter.
    editor.OnFilesDropped({dir.winPath("a.lua"), dir.winPath("notes.txt"), dir.winPath("gone.lua"),
                           dir.winPath("lua"), dir.winPath("B.LUA")});
    // A line break separates the files, but none comes before the first in an empty script or
    // after the last.
    EXPECT_EQ(control.GetText(), "a = 1\r\nb = 2\r\nc = 3");
    EXPECT_TRUE(control.IsModified());
    EXPECT_EQ(Caret(), (CodeEditorPosition{2, 5}));
    // One scroll for each file appended, none for those passed over.
    EXPECT_EQ(control.commands, (std::vector<int32_t>{kCmdScrollToCaret, kCmdScrollToCaret}));
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(QXCodeEditorTest, Inserts) {
    Text("f(, )", 0, 2);
    prompts.pickerAnswers = {{false, "C:\\Data\\it's.txt"}, {false, "Z:\\tmp\\a \"b\""}};
    editor.OnCommand(kMenuInsertFilePath);
    // The path is escaped for use inside a Lua string: each backslash is doubled and the quote
    // gets one in front, but no quotes are put around it. The 19 characters from column 2 leave
    // the caret at 21.
    EXPECT_EQ(control.GetText(), "f(C:\\\\Data\\\\it\\'s.txt, )");
    EXPECT_EQ(Caret(), (CodeEditorPosition{0, 21}));
    EXPECT_EQ(prompts.pickers[0].filter, "All Files (*.*)|*.*||");
    EXPECT_EQ(prompts.pickers[0].initialName, "*.*");

    control.CaretAt(0, 23);
    editor.OnCommand(kMenuInsertFolderPath);
    EXPECT_EQ(prompts.pickers[1].kind, PickerKind::Folder);
    EXPECT_EQ(prompts.pickers[1].title, "Select Folder");
    EXPECT_EQ(control.GetText(), "f(C:\\\\Data\\\\it\\'s.txt, Z:\\\\tmp\\\\a \\\"b\\\")");

    // The variable goes in as it is; the list comes from the project.
    Text("x = ", 0, 4);
    services.variables = {"%AppFolder%", "_Global"};
    services.valueAnswer = true;
    // The backslash is there to show the difference from the paths above: a variable is not
    // escaped, so it stays single.
    services.value = "%App\\Folder%";
    editor.OnCommand(kMenuInsertVariable);
    EXPECT_EQ(services.valueTitle, "Insert Variable");
    EXPECT_EQ(services.valuesSeen, services.variables);
    EXPECT_EQ(control.GetText(), "x = %App\\Folder%");

    // A file reference is a SessionVar.Expand call; a selection is replaced.
    Text("p = old", 0, 4);
    // Selected from the end back to column 4, so "old" must be replaced although the caret is at
    // its front.
    control.SetSelection({0, 7, 0, 4});
    services.referenceAnswer = true;
    services.reference = "%AppFolder%\\it's.exe";
    editor.OnCommand(kMenuInsertFileReference);
    EXPECT_EQ(control.GetText(), "p = SessionVar.Expand(\"%AppFolder%\\\\it\\'s.exe\")");
    EXPECT_EQ(Caret(), (CodeEditorPosition{0, 47}));

    // Cancelled dialogs change nothing.
    services.valueAnswer = services.referenceAnswer = false;
    const std::string before = control.GetText();
    // Both answers for the file pickers were used up above, so those two dialogs count as
    // cancelled as well.
    editor.OnInsertVariable();
    editor.OnInsertFileReference();
    editor.OnInsertFilePath();
    editor.OnInsertFolderPath();
    EXPECT_EQ(control.GetText(), before);
}

TEST_F(QXCodeEditorTest, CodeTemplates) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("t.xml"), R"(<QXCodeTemplates>
  <Template><Name>Note</Name><Top>-- note</Top></Template>
  <Template><Name>If</Name><Type>wrap</Type><Top>if x then</Top><Bottom>end</Bottom></Template>
</QXCodeTemplates>)"));
    struct Context : IProjectContext {
        std::string GetCodeTemplatesFile() const override { return file; }
        std::string file;
    } context;
    context.file = dir.winPath("t.xml");
    ScopedProjectContext scopedContext(&context);
    CCodeTemplateList templates;
    templates.Load();
    services.templates = &templates;

    struct Case {
        int32_t id;
        // Only the lines of the selection matter, not its columns: templates go in as whole lines.
        // The fourth case is a selection made backwards, and the last has an id with no template
        // behind it, which must change nothing.
        CodeEditorRange selection;
        const char* result;
    } cases[] = {
        {20000, {1, 2, 1, 2}, "a\r\n-- note\r\nbb\r\nc"},
        // A wrap without a selection puts both parts above the caret line.
        {20001, {1, 1, 1, 1}, "a\r\nif x then\r\nend\r\nbb\r\nc"},
        // Over a selection the bottom follows its last line.
        {20001, {0, 0, 1, 1}, "if x then\r\na\r\nbb\r\nend\r\nc"},
        {20001, {1, 2, 0, 1}, "if x then\r\na\r\nbb\r\nend\r\nc"},
        // Ending at the start of a later line leaves that line out.
        {20001, {0, 0, 2, 0}, "if x then\r\na\r\nbb\r\nend\r\nc"},
        {20001, {2, 0, 2, 1}, "a\r\nbb\r\nif x then\r\nc\r\nend"},
        {20999, {1, 0, 1, 0}, "a\r\nbb\r\nc"},
    };
    for (const Case& c : cases) {
        // Three lines, the last without a line break. In the case of a selection on "c" the editor
        // therefore has to add a break before "end", but none after it.
        control.SetText("a\r\nbb\r\nc");
        control.SetSelection(c.selection);
        editor.OnCommand(c.id);
        EXPECT_EQ(control.GetText(), c.result) << c.id << " " << c.selection.StartLine << c.selection.EndLine;
    }
    services.templates = nullptr;
    // Nothing is checked afterwards; the call only has to return with no template list to look in.
    editor.OnCodeTemplate(20000);  // no project: nothing
}

TEST_F(QXCodeEditorTest, InsertTextAtCaret) {
    struct Case {
        const char* text;
        // Where the caret must end up, counted from column 2 of "12345". Without a line break the
        // length is added, so "abc" gives 5; after a break the column starts anew, so "line" gives
        // 4 on the next line.
        CodeEditorPosition caret;
    } cases[] = {{"abc", {0, 5}}, {"\r\nline", {1, 4}}, {"x\r\n", {1, 0}}, {"", {0, 2}}, {"a\r\nb\r\ncd", {2, 2}}};
    for (const Case& c : cases) {
        Text("12345", 0, 2);
        editor.InsertTextAtCaret(c.text);
        // The digits on both sides show that the text went in between them and replaced nothing.
        EXPECT_EQ(control.GetText(), "12" + std::string(c.text) + "345");
        EXPECT_EQ(Caret(), c.caret) << c.text;
    }
}

namespace {

// Kept outside the window, which is destroyed when the import ends, so a test can still read what
// it showed and whether it was closed.
struct WorkingLog {
    std::vector<std::string> texts;
    int pumps = 0;
    std::pair<int32_t, int32_t> size;
    // The importer's own cancel flag, borrowed. Setting it to 1 is how a press of Cancel reaches
    // the importer.
    int32_t* flag = nullptr;
    bool open = false;
    // Pumps are counted from 1, so the default of -1 is never reached and nothing is cancelled.
    int cancelAtPump = -1;  // the window's own pumps
};

class FakeWorking : public IWorkingWindow {
public:
    // Together with the destructor this makes log.open tell whether the window is still alive. The
    // log must outlive the window.
    explicit FakeWorking(WorkingLog& log) : m_log(log) { m_log.open = true; }
    ~FakeWorking() override { m_log.open = false; }
    void SetText(const std::string& text) override { m_log.texts.push_back(text); }
    void PumpMessages() override {
        // Counts first and compares after, so 1 means the first pump. With no flag set yet the
        // press is lost.
        if (++m_log.pumps == m_log.cancelAtPump && m_log.flag) *m_log.flag = 1;
    }
    void SetCancelFlag(int32_t* f) override { m_log.flag = f; }
    bool IsCancelled() const override { return m_log.flag && *m_log.flag; }
    void ResizeTo(int32_t w, int32_t h) override { m_log.size = {w, h}; }

private:
    WorkingLog& m_log;
};

// Working windows into one log; Cancel is pressed at a pump of the window,
// or at a pump of the services once the window shows a text beginning with
// cancelOnText.
class WorkingServices : public RecordingServices {
public:
    std::unique_ptr<IWorkingWindow> OpenWorkingWindow(const WorkingRequest& request) override {
        requests.push_back(request.text);
        return std::make_unique<FakeWorking>(log);
    }
    void Pump(PumpMode mode) override {
        RecordingServices::Pump(mode);
        // Looks at the latest text only, so the press comes while that very text is on show,
        // however many pumps went before.
        if (!cancelOnText.empty() && !log.texts.empty() && log.texts.back().rfind(cancelOnText, 0) == 0 && log.flag)
            *log.flag = 1;
    }
    std::vector<std::string> requests;
    WorkingLog log;
    std::string cancelOnText;
};

} // namespace

TEST_F(QXCodeEditorTest, ImportRegistryValues) {
    MemoryRegistry reg;
    RegKey k = 0;
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "Software\\Vendor", KEY_ALL_ACCESS, k), kRegOk);
    reg.SetValue(k, "Name", REG_SZ, RegStringData("x\"y"));
    // The largest DWORD, chosen because it has to come out as "-1": the script gets the value as a
    // signed number.
    reg.SetValue(k, "Count", REG_DWORD, RegDwordData(0xFFFFFFFFu));
    reg.CloseKey(k);
    ScopedRegistry scopedReg(&reg);
    WorkingServices working;
    // Takes the place of the fixture's services until the test ends, so boxes and pickers are
    // recorded in working and not in prompts.
    ScopedServices scopedWorking(&working);

    Text("-- start", 0, 3);
    services.registryAnswer = false;
    editor.OnCommand(kMenuImportRegistry);
    // The dialog was cancelled, yet it shows what the editor proposes by default: 2 for what to
    // import, without the keys below.
    EXPECT_EQ(services.registrySeen.ImportWhat, 2);
    EXPECT_FALSE(services.registrySeen.Recurse);
    EXPECT_EQ(control.GetText(), "-- start");

    services.registryAnswer = true;
    services.registryChoice.RootIndex = 2;
    services.registryChoice.KeyPath = "Software\\Vendor";
    services.registryChoice.ImportWhat = 2;
    EXPECT_TRUE(editor.OnRegisteredCommand(kRegImportRegistry));
    // The caret stood in the middle of "-- start", but the import begins on a line of its own
    // after it and does not split the line.
    const std::string header = "-- start\r\n-- Values imported from the Registry:\r\n";
    // The backslash in the key and the quote in the value are both escaped, so the written line is
    // valid Lua.
    const std::string name = "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"Name\", \"x\\\"y\", REG_SZ);\r\n";
    const std::string text = control.GetText();
    EXPECT_EQ(text.rfind(header, 0), 0u) << text;
    EXPECT_NE(text.find(name), std::string::npos) << text;
    EXPECT_NE(text.find("\"Count\", \"-1\", REG_DWORD);\r\n"), std::string::npos) << text;
    EXPECT_FALSE(working.log.open);

    // Cancel after the first item keeps that item's line only.
    Text("", 0, 0);
    // Also resets the pump count and the old flag pointer. Without that the count would go on from
    // the first import and never be equal to 1.
    working.log = {};
    working.log.cancelAtPump = 1;
    editor.ImportRegistryToScript();
    const std::string cut = control.GetText();
    size_t lines = 0;
    // The header names "the Registry:" with a colon, so it does not match, and only the written
    // calls are counted.
    for (size_t at = cut.find("Registry."); at != std::string::npos; at = cut.find("Registry.", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << cut;
}

TEST_F(QXCodeEditorTest, ImportRegFile) {
    qvtest::TempDir dir;
    // Holds a text value, a number in hexadecimal and a key without values. The number must come
    // out in decimal, 10 hex as "16", and the empty key as a CreateKey call.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("v.reg"),
                                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vendor]\r\n\"Name\"=\"v\"\r\n"
                                      "\"Size\"=dword:00000010\r\n\r\n[HKEY_CURRENT_USER\\Software\\Empty]\r\n"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("bad.reg"), "not a\r\nreg file\r\n"));
    WorkingServices working;
    ScopedServices scopedWorking(&working);
    // Used in this order, one for each of the three imports below.
    working.pickerAnswers = {{false, dir.winPath("v.reg")}, {false, dir.winPath("bad.reg")},
                             {false, dir.winPath("v.reg")}};

    Text("a\r\nb", 0, 1);
    editor.OnCommand(kMenuImportRegFile);
    ASSERT_EQ(working.pickers.size(), 1u);
    EXPECT_EQ(working.pickers[0].filter, "Registration Entries (*.reg)|*.reg|All files (*.*)|*.*||");
    EXPECT_EQ(working.pickers[0].defaultExtension, "reg");
    EXPECT_EQ(working.requests, std::vector<std::string>{"Importing REG values..."});
    EXPECT_EQ(working.log.size, (std::pair<int32_t, int32_t>{500, 150}));
    EXPECT_EQ(working.log.texts.at(0), "Importing REG values...");
    EXPECT_FALSE(working.log.open);
    // The lines go between "a" and "b" with an empty line after them. They have no blanks after
    // the commas, unlike those of the import from the registry itself.
    const std::string expected = "a\r\n--Imported from REG file: " + dir.winPath("v.reg") +
                                 "\r\nRegistry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Vendor\",\"Name\",\"v\",REG_SZ);"
                                 "\r\nRegistry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Vendor\",\"Size\",\"16\",REG_DWORD);"
                                 "\r\nRegistry.CreateKey(HKEY_CURRENT_USER,\"Software\\\\Empty\");\r\n\r\nb";
    EXPECT_EQ(control.GetText(), expected);
    EXPECT_TRUE(working.prompts.empty());

    // A file that is no REG file: the importer's reason, the script unchanged.
    editor.OnImportRegFile();
    ASSERT_EQ(working.prompts.size(), 1u);
    // The importer's reason follows a fixed first line. The script equals the one before, so not
    // even the header line was written.
    EXPECT_EQ(working.prompts[0].text, "Failed to import REG file:\r\nCould not identify .REG file format.");
    EXPECT_EQ(working.prompts[0].caption, "Error");
    EXPECT_EQ(control.GetText(), expected);

    // Cancel once the first value is under way: that value is still written.
    Text("", 0, 0);
    working.log = {};
    // The colon matters: the window opens with "Importing REG values...", which does not begin
    // like this, so Cancel waits for the first value's text.
    working.cancelOnText = "Importing: ";
    editor.OnImportRegFile();
    ASSERT_EQ(working.prompts.size(), 2u);
    // A cancel is reported in the same way as a failure, yet what was written up to then stays in
    // the script. The CreateKey line would have come last and is therefore absent.
    EXPECT_EQ(working.prompts[1].text, "Failed to import REG file:\r\nOperation cancelled by user");
    const std::string cut = control.GetText();
    EXPECT_NE(cut.find("\"Name\",\"v\""), std::string::npos) << cut;
    EXPECT_EQ(cut.find("CreateKey"), std::string::npos) << cut;
}
