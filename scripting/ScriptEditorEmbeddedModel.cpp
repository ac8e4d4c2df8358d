/*
 * Provides the logic behind embedded script editors: their buttons, the Add Code menu, pop-ups,
 * commands and the saving of tabs into events. BuildAddCodeMenu has to run before
 * FindCodeTemplate, since it assigns the command ids that the lookup compares. The template found
 * can then go to InsertCodeTemplate, which edits through the control interface.
 */
#include "scripting/ScriptEditorEmbeddedModel.h"

#include "scripting/CodeTemplate.h"
#include "scripting/ScriptEditorMenus.h"

#include <algorithm>

const std::vector<EmbeddedEditorButton>& EmbeddedEditorButtons() {
    static const std::vector<EmbeddedEditorButton> buttons = {
        {kIdActionHelpButton, "?", 362, "Action Help", true},
        {kIdAddActionButton, "&Add Action", 296, "Start the New Action Wizard", false},
        {kIdAddCodeButton, "Add &Code", 371, "Add code from a template", false},
        {kIdEditActionButton, "&Edit", 365, "Edit the current action", false},
        {kIdBookmarksButton, "BkMrks", 301, "Bookmarks", true},
        {kIdMacrosButton, "Macros", 302, "Macros", true},
        {kIdAdvancedButton, "A&dvanced", 300, "Advanced options", false},
    };
    return buttons;
}

std::string EventVariablesText(const CQXEvent* event) {
    if (!event) return {};
    return event->Args.empty() ? "None" : event->Args;
}

// ---- Add Code ----------------------------------------------------------------------

ScriptEditorMenuItem BuildAddCodeMenu(CCodeTemplateList& templates) {
    ScriptEditorMenuItem quick, tables, menu;
    quick.Text = "&Quick Scripts";
    quick.Popup = true;
    tables.Text = "&Property Tables";
    tables.Popup = true;
    // Ids run on across both submenus in list order: the third template gets kFirstAddCodeCommand
    // + 2 whichever submenu it lands in. Each build numbers the templates anew.
    int32_t id = kFirstAddCodeCommand;
    for (const auto& t : templates.GetTemplates()) {
        t->CommandId = id++;
        ScriptEditorMenuItem item;
        item.Text = t->Name;
        item.Command = t->CommandId;
        (t->PropertyTable ? tables : quick).Items.push_back(std::move(item));
    }
    menu.Popup = true;
    menu.Items = {std::move(quick), std::move(tables)};
    return menu;
}

const CCodeTemplate* FindCodeTemplate(const CCodeTemplateList& templates, int32_t commandId) {
    if (!commandId) return nullptr;
    for (const auto& t : templates.GetTemplates())
        if (t->CommandId == commandId) return t.get();
    return nullptr;
}

void InsertCodeTemplate(ICodeEditorControl& control, const CCodeTemplate& t) {
    const CodeEditorRange r = control.GetSelection();
    CodeEditorPosition start{r.StartLine, r.StartColumn}, end{r.EndLine, r.EndColumn};
    // Puts the two ends in document order, since the code below takes start as the upper one.
    if (end.Line < start.Line || (end.Line == start.Line && end.Column < start.Column)) std::swap(start, end);
    const bool selected = !(start == end);
    control.BeginInsertion();
    if (t.Wrap && selected) {
        int32_t last = end.Line;
        if (end.Column == 0 && last > start.Line) --last;
        // Bottom goes in first; inserting Top above it would shift the lines and make last point
        // too high.
        control.InsertText({last, control.GetLineLength(last)}, "\r\n" + t.Bottom);
        control.InsertText({start.Line, 0}, t.Top + "\r\n");
    } else if (t.Wrap) {
        // With nothing selected, Top and Bottom go in together above the caret's line.
        control.InsertText({start.Line, 0}, t.Top + "\r\n" + t.Bottom + "\r\n");
    } else {
        // A template that does not wrap leaves selected text in place and goes in above its first
        // line.
        control.InsertText({start.Line, 0}, t.Top + "\r\n");
    }
    control.EndInsertion();
    control.SetSelection({start.Line, 0, start.Line, 0});
}

// ---- pop-ups ----------------------------------------------------------------------

ScriptEditorMenuItem EmbeddedEditorPopup(const ScriptEditorMenuItem& editorMenu, const std::string& name,
                                         const std::string& eventName) {
    for (const ScriptEditorMenuItem& item : editorMenu.Items) {
        if (!item.Popup || MenuTextWithoutMarks(item.Text) != name) continue;
        // Works on a copy, so the removal below leaves the editor's own menu unchanged.
        ScriptEditorMenuItem out = item;
        if (name == "Advanced" && eventName == "Globals")
            std::erase_if(out.Items, [](const ScriptEditorMenuItem& i) { return i.Command == kMenuGlobalFunctions; });
        return out;
    }
    return {};
}

bool RunEmbeddedEditorCommand(ICodeEditorControl& control, int32_t id) {
    // Relies on both macro id ranges being consecutive and in the same order: kMenuPlayMacro1 + 2
    // runs kCmdPlayMacro1 + 2.
    if (id >= kMenuPlayMacro1 && id <= kMenuPlayMacro10) {
        control.RunCommand(kCmdPlayMacro1 + (id - kMenuPlayMacro1));
        return true;
    }
    switch (id) {
    case kMenuToggleBookmark:
        control.RunCommand(kCmdBookmarkToggle);
        // The count is read after the toggle, so removing the last bookmark also hides the margin.
        control.SetProperty(CodeEditorProperty::LeftMargin, control.GetBookmarkCount() > 0 ? 1 : 0);
        return true;
    case kMenuClearBookmarks:
        control.RunCommand(kCmdBookmarkClear);
        control.SetProperty(CodeEditorProperty::LeftMargin, 0);
        return true;
    case kMenuPreviousBookmark: control.RunCommand(kCmdBookmarkPrevious); return true;
    case kMenuNextBookmark: control.RunCommand(kCmdBookmarkNext); return true;
    case kMenuFirstBookmark: control.RunCommand(kCmdBookmarkFirst); return true;
    case kMenuLastBookmark: control.RunCommand(kCmdBookmarkLast); return true;
    case kMenuRecordMacro: control.RunCommand(kCmdRecordMacro); return true;
    default: return false;
    }
}

// ---- multi-tab page ----------------------------------------------------------------

int ScriptTabCount(const CQXEventList* events) {
    if (!events) return 0;
    return static_cast<int>(std::min<size_t>(events->size(), kMaxScriptTabs));
}

void WriteBackScriptTabs(CQXEventList& events,
                         const std::vector<std::shared_ptr<const IScriptEditorState>>& editors) {
    // Events and editors are paired by position; the smallest of the three sizes keeps the index
    // valid in both lists.
    const size_t count = std::min({events.size(), editors.size(), static_cast<size_t>(kMaxScriptTabs)});
    for (size_t i = 0; i < count; ++i) {
        const auto& editor = editors[i];
        CQXEvent* event = events[i].get();
        // An event whose editor is missing or gone keeps its stored script, caret and bookmarks.
        if (!editor || !event || !editor->IsAlive()) continue;
        event->Script = editor->GetWholeText();
        editor->GetSelectionStart(event->CaretLine, event->CaretColumn);
        event->BookMarks.clear();
        // Negative lines are skipped because the unsigned cast would turn -1 into 4294967295.
        for (int32_t line : editor->GetBookmarkLines())
            if (line >= 0) event->BookMarks.push_back(static_cast<uint32_t>(line));
    }
}

// ---- Double-click Edit -------------------------------------------------------------

bool CDoubleClickEditWatch::After(bool result) {
    // A missing setting counts as 0. The caller's result passes through unchanged, whether or not
    // the setting changed.
    const int32_t now = m_setting ? *m_setting : 0;
    if (now != m_last) {
        // Stored before the callback runs, so a nested call to After does not report the same
        // change again.
        m_last = now;
        if (m_changed) m_changed();
    }
    return result;
}
