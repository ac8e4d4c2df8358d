#pragma once
// A sheet page with one embedded script editor for one script. The owner
// sets ScriptText, HelpTopic, the change list and the editor's members,
// adds the page to its sheet and reads ScriptText and the caret back once
// the sheet is closed (the page stores them on OK, on Cancel and when its
// window goes).
//
// With the preference AutoSyntaxCheck on, a script that does not compile
// keeps the user on the page. Cancelling the sheet asks through the change
// list, once for every page that shares it.

#include "controls/ui/QVPage.h"
#include "scripting/ScriptChangeList.h"

#include <wx/weakref.h>

#include <cstdint>
#include <string>

class CDesignDoc;
class CScriptEditorEmbedded;
class wxWindow;
class IScriptEditorServices;
class ScriptChangeList;

class CScriptPage : public CQVPage {
public:
    static constexpr const char* kCreateFailed = "Failed to create embedded dialog";

    // The document (GetDesignDoc() when null) and, for tests, the editor's
    // services.
    CScriptPage(wxWindow* parent, int32_t caretLine = 0, int32_t caretColumn = 0, CDesignDoc* document = nullptr,
                IScriptEditorServices* services = nullptr);
    ~CScriptPage() override;

    std::string ScriptText;
    std::string HelpTopic;
    ScriptChangeList* ChangeList = nullptr;
    CScriptEditorEmbedded& EmbeddedEditor() { return *m_editor; }

    int32_t GetCaretLine() const { return CaretLine; }
    int32_t GetCaretColumn() const { return CaretColumn; }
    int32_t CaretLine;
    int32_t CaretColumn;

    // Builds the editor (the first time the page is shown); false when the
    // editor could not be made, after the message.
    bool InitPage();
    bool IsInitialised() const { return m_initialised; }

    void OnFillPage() override;
    bool OnValidatePage(wxWindow** field) override;
    bool OnQueryCancel() override;
    const void* GetCancelQueryGroup() const override { return ChangeList; }
    void OnPageOK() override { StoreResults(); }
    void OnPageCancel() override { StoreResults(); }
    bool ShowPageHelp() override;

    // Test seam: the editor's window fails to be made.
    bool FailEditorCreation = false;

private:
    // Text and caret of a living editor into the members.
    void StoreResults();

    CDesignDoc* m_document;
    CScriptEditorEmbedded* m_editor;  // a child window once created
    bool m_created = false;
    wxWeakRef<wxWindow> m_alive;  // the editor once created
    bool m_initialised = false;
};
