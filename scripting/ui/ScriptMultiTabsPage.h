#pragma once
// A sheet page with one tab per event of an event list (at most 30), each
// tab an embedded script editor over its event. The edited scripts, carets
// and bookmarks go straight back into the events, on OK and when the page
// goes; an event's saved bookmarks are put back into its new editor.
//
// With the preference AutoSyntaxCheck on, a script that does not compile
// keeps the user on its tab and on the page. Cancelling the sheet asks
// through the page's change list.

#include "controls/ui/QVPage.h"
#include "core/QXEvent.h"
#include "scripting/ActionContext.h"
#include "scripting/ScriptChangeList.h"
#include "scripting/ScriptEditorEmbeddedModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxNotebook;
class CDesignDoc;
class CScriptEditorEmbedded;
class IScriptEditorServices;

class CScriptMultiTabsPage : public CQVPage {
public:
    static constexpr int kTabControlId = 1465;

    CScriptMultiTabsPage(wxWindow* parent, CDesignDoc* document = nullptr, IScriptEditorServices* services = nullptr);
    ~CScriptMultiTabsPage() override;

    CQXEventList* EventList = nullptr;
    int32_t CurrentTab = 0;
    std::string HelpTopic;
    const ::ActionContext* ActionContextRef = nullptr;
    ScriptChangeList ChangeList;
    std::array<CScriptEditorEmbedded*, kMaxScriptTabs> Editors{};

    wxNotebook* GetTabControl() const { return m_tabs; }
    // Empties the tabs and makes one per event (the first time the page is
    // shown, or again when called).
    void BuildTabs();
    void ShowCurrentTab();
    // The scripts, carets and bookmarks of the living editors into their events.
    void WriteBack();

    void OnFillPage() override;
    void OnSetActive() override;
    bool OnValidatePage(wxWindow** field) override;
    bool OnQueryCancel() override;
    const void* GetCancelQueryGroup() const override { return &ChangeList; }
    void OnPageOK() override { WriteBack(); }
    bool ShowPageHelp() override;

private:
    // False when the current tab's script does not compile (AutoSyntaxCheck
    // on); the editor then has the focus.
    bool CheckCurrentTab();
    CScriptEditorEmbedded* CurrentEditor() const;

    CDesignDoc* m_document;
    IScriptEditorServices* m_services;
    wxNotebook* m_tabs = nullptr;
    std::array<std::shared_ptr<const IScriptEditorState>, kMaxScriptTabs> m_states{};
    bool m_built = false;
    bool m_building = false;  // the tabs' notifications are the build's
};
