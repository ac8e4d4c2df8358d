#pragma once
// One run of each of the main window's project sheets over the document,
// without their windows: what the pages are given before the sheet opens,
// what OK writes back (then the commit rule: an undo snapshot unless
// snapshots are suspended, and the project marked modified) and what
// Cancel puts back.
//
//   Project Settings  session variables archived, theme name kept; the
//                     Background page's copy of the main-window settings
//                     and the Advanced page's record.
//   Actions           the four project event scripts, one change list.
//   Resources         the Global Functions script; primer files, plugin
//                     names and include scripts archived, the plugin names
//                     kept to tell whether the plugin actions need loading.
//   Globals           the Global Functions script alone.

#include "document/SheetTransaction.h"
#include "project/MainWindowSettingsData.h"
#include "scripting/AdvancedOptionsModel.h"
#include "scripting/ScriptChangeList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class CProjectData;
class CQXEvent;
class CSessionVarManager;

// What one script page of these sheets shows: its tab text and help topic,
// the project event it edits (null when the project has no event of that
// name), the script and where the caret starts. The window reads ScriptText
// and the caret back from its page after the sheet closes.
struct CProjectScriptPageData {
    std::string Title;
    std::string HelpTopic;
    std::string EventName;
    CQXEvent* Event = nullptr;
    std::string ScriptText;
    int32_t CaretLine = 0;
    int32_t CaretColumn = 0;

    // Finds the event by name (ignoring case) and takes its script and
    // caret; without the event the script is empty and the caret 0, 0.
    void LoadFrom(const CProjectData& data);
    // The script and caret into the event; nothing without one.
    void StoreBack() const;
};

class CProjectSettingsRun {
public:
    static constexpr const char* kCaption = "Project Settings";

    // Archives the session variables, keeps the theme name and fills the
    // copies the pages edit.
    explicit CProjectSettingsRun(CDesignDoc& doc);

    // The project's list, which the Session Variables page edits in place.
    CSessionVarManager& Variables();

    // The theme name stored, the project theme applied (the project's own
    // name), the main-window settings and the Advanced record copied back,
    // then the commit rule.
    void Ok();
    // The session variables read back and the theme name restored. False
    // when the archive did not read back whole.
    bool Cancel();

    // The Advanced page's record of the project settings, and back. A write
    // mode or detail level of -1 (none chosen) leaves the project's value.
    static CAdvancedOptions OptionsOf(const CProjectData& data);
    static void StoreOptions(const CAdvancedOptions& options, CProjectData& data);

    std::string ThemeName;
    CMainWindowSettingsData MainWindow;
    CAdvancedOptions Options;

    const std::string& KeptThemeName() const { return m_keptTheme; }
    const CSheetCancelSnapshot& Snapshot() const { return m_snapshot; }

private:
    CDesignDoc& m_doc;
    std::string m_keptTheme;
    CSheetCancelSnapshot m_snapshot;
};

class CActionsRun {
public:
    static constexpr const char* kCaption = "Actions";
    static constexpr const char* kEventNames[4] = {"On Startup", "On Pre Patch", "On Post Patch", "On Shutdown"};
    static constexpr const char* kHelpTopics[4] = {"PROJECT_ON_STARTUP", "PROJECT_ON_PRE_PATCH",
                                                   "PROJECT_ON_POST_PATCH", "PROJECT_ON_SHUTDOWN"};

    // The four pages from the project's events.
    explicit CActionsRun(CDesignDoc& doc);

    // The four scripts (and carets) back into their events, then the
    // commit rule.
    void Ok();

    std::array<CProjectScriptPageData, 4> Pages;
    // Shared by the four pages: Cancel asks once when any script changed.
    ScriptChangeList ChangeList;

private:
    CDesignDoc& m_doc;
};

class CResourcesRun {
public:
    static constexpr const char* kCaption = "Resources";
    static constexpr const char* kEventName = "Global Functions";
    static constexpr const char* kHelpTopic = "GLOBAL_FUNCTIONS";
    static constexpr const char* kVariablesLabel = "Global functions:";

    // The Global Functions page from its event; the primer files, the
    // plugin names and the include scripts archived in that order; the
    // plugin names kept.
    explicit CResourcesRun(CDesignDoc& doc);

    // The script back, the plugin actions loaded again when the plugin
    // names changed, then the commit rule. True when they were loaded.
    bool Ok();
    // The three lists emptied and read back. False when the archive did
    // not read back whole.
    bool Cancel();

    // Whether the plugin actions need loading again: true unless now holds
    // the same names as kept, as many times each, in any order.
    static bool PluginListChanged(const std::vector<std::string>& kept, const std::vector<std::string>& now);

    CProjectScriptPageData GlobalFunctions;
    ScriptChangeList ChangeList;

    const std::vector<std::string>& KeptPlugins() const { return m_keptPlugins; }
    const CSheetCancelSnapshot& Snapshot() const { return m_snapshot; }

private:
    CDesignDoc& m_doc;
    std::vector<std::string> m_keptPlugins;
    CSheetCancelSnapshot m_snapshot;
};

class CGlobalsRun {
public:
    static constexpr const char* kCaption = "Globals";

    // The Global Functions page from its event (no change list).
    explicit CGlobalsRun(CDesignDoc& doc);

    // The script back, then the commit rule.
    void Ok();

    CProjectScriptPageData GlobalFunctions;

private:
    CDesignDoc& m_doc;
};
