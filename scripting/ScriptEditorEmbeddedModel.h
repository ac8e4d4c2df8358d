#pragma once
// The rules of the embedded script editor and its pages, apart from their
// windows: the control ids and buttons, the variables line, the Add Code
// menu and its insertion, the bookmark and macro commands, the pop-ups of
// the editor's menu that the buttons open, the tab limit and the write-back
// of the editors' texts, carets and bookmarks into their events, and the
// watch that saves a Double-click Edit toggle at once.

#include "core/QXEvent.h"
#include "scripting/CodeEditorControl.h"
#include "scripting/ScriptChangeList.h"
#include "scripting/ScriptEditorServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCodeTemplate;
class CCodeTemplateList;

// Control ids of the embedded editor.
enum EmbeddedEditorControlId : int {
    kIdEventVariablesLabel = 1393,
    kIdEventVariables = 1394,
    kIdScriptEditor = 1061,
    kIdQuickHelpLabel = 1586,
    kIdQuickHelp = 1480,
    kIdActionHelpButton = 1482,
    kIdAddActionButton = 1349,
    kIdAddCodeButton = 1350,
    kIdEditActionButton = 1315,
    kIdBookmarksButton = 1051,
    kIdMacrosButton = 1052,
    kIdAdvancedButton = 1338,
};

struct EmbeddedEditorButton {
    int Id;
    const char* Caption;  // the template's text
    int Icon;             // 16 x 16 picture
    const char* Tooltip;
    bool IconOnly;        // the caption is dropped
};
// The seven buttons, in the template's order.
const std::vector<EmbeddedEditorButton>& EmbeddedEditorButtons();

// The variables line: the event's arguments, or "None" when it has none;
// empty for no event.
std::string EventVariablesText(const CQXEvent* event);

// ---- Add Code

inline constexpr int32_t kFirstAddCodeCommand = 666;
// A pop-up with "&Quick Scripts" and "&Property Tables": numbers the
// templates 666, 667, ... in list order (setting each CommandId) and puts
// each under its group.
ScriptEditorMenuItem BuildAddCodeMenu(CCodeTemplateList& templates);
// The template of a command id; null for none (0 included).
const CCodeTemplate* FindCodeTemplate(const CCodeTemplateList& templates, int32_t commandId);
// Inserts the template at column 0 of the selection's start line, as the
// editor window does: Top and CR LF; a wrap template adds Bottom and CR LF
// right after it without a selection, or CR LF and Bottom after the last
// selected line with one (a selection ending at column 0 of a later line
// leaves that line out). One undo step; the caret goes to the start line.
void InsertCodeTemplate(ICodeEditorControl& control, const CCodeTemplate& tmpl);

// ---- the buttons' pop-ups

// The sub-menu of the editor's menu named name ("Bookmarks", "Macros",
// "Advanced", marks ignored); for an event named "Globals" the Advanced
// menu has no "Global &Functions...". An empty item when there is none.
ScriptEditorMenuItem EmbeddedEditorPopup(const ScriptEditorMenuItem& editorMenu, const std::string& name,
                                         const std::string& eventName);
// Runs a bookmark or macro command of the pop-ups on the control (the
// control's command, then the bookmark margin for Toggle and Clear All);
// false for any other id.
bool RunEmbeddedEditorCommand(ICodeEditorControl& control, int32_t menuCommand);

// ---- the multi-tab page

inline constexpr int kMaxScriptTabs = 30;
// The number of tabs for an event list.
int ScriptTabCount(const CQXEventList* events);
// Writes each living editor's text, selection start and bookmarks into the
// event of its slot, for at most kMaxScriptTabs events; a slot without an
// editor or with one that is gone leaves its event as it was.
void WriteBackScriptTabs(CQXEventList& events,
                         const std::vector<std::shared_ptr<const IScriptEditorState>>& editors);

// ---- Double-click Edit

// Stands between the control and the editor: passes every report on and,
// after each, calls changed when the watched setting took another value.
class CDoubleClickEditWatch : public ICodeEditorListener {
public:
    CDoubleClickEditWatch(ICodeEditorListener& inner, const int32_t* setting, std::function<void()> changed)
        : m_inner(inner), m_setting(setting), m_last(setting ? *setting : 0), m_changed(std::move(changed)) {}

    // Takes the setting's value as seen (after a change made elsewhere).
    void Resync() { m_last = m_setting ? *m_setting : 0; }

    bool OnKeyDown(const CodeEditorChord& chord) override { return After(m_inner.OnKeyDown(chord)); }
    bool OnCharBefore(uint32_t ch) override { return After(m_inner.OnCharBefore(ch)); }
    void OnCharAfter(uint32_t ch) override { m_inner.OnCharAfter(ch); After(); }
    void OnListWanted() override { m_inner.OnListWanted(); After(); }
    void OnListChoice(const std::string& text) override { m_inner.OnListChoice(text); After(); }
    void OnListClosed() override { m_inner.OnListClosed(); }
    std::string OnListHighlight(const CodeEditorListItem& item) override { return m_inner.OnListHighlight(item); }
    void OnTipWanted() override { m_inner.OnTipWanted(); }
    void OnTipUpdate(int kind) override { m_inner.OnTipUpdate(kind); }
    void OnSelectionChanged() override { m_inner.OnSelectionChanged(); }
    void OnSettingsChanged() override { m_inner.OnSettingsChanged(); }
    bool OnRegisteredCommand(int32_t id) override { return After(m_inner.OnRegisteredCommand(id)); }
    bool OnRightClick(int x, int y) override { return After(m_inner.OnRightClick(x, y)); }
    void OnFilesDropped(const std::vector<std::string>& winPaths) override { m_inner.OnFilesDropped(winPaths); }

    // Checks the setting now (after a command run outside the control).
    void Check() { After(); }

private:
    bool After(bool result = false);

    ICodeEditorListener& m_inner;
    const int32_t* m_setting;
    int32_t m_last;
    std::function<void()> m_changed;
};
