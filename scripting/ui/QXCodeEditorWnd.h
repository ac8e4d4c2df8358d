#pragma once
// The Lua script editor window: the editor control on its widget, the
// editor's model over it, and the window events the control leaves to its
// owner (double click, key release, focus). The host gives the catalogue,
// constants, globals and preferences through Editor().
//
// The object owns its control, whose widget is a child of the parent given;
// when the parent goes first, the object stays safe to call.

#include "scripting/QXCodeEditor.h"

#include <memory>

class wxWindow;
class wxStyledTextCtrl;
class CDesignDoc;
class CStcCodeEditorControl;
class CWxScriptEditorServices;

class CQXCodeEditorWnd {
public:
    // With services given (tests), they answer in place of the program's.
    CQXCodeEditorWnd(wxWindow* parent, int id = -1, CDesignDoc* document = nullptr,
                     IScriptEditorServices* services = nullptr);
    ~CQXCodeEditorWnd();
    CQXCodeEditorWnd(const CQXCodeEditorWnd&) = delete;
    CQXCodeEditorWnd& operator=(const CQXCodeEditorWnd&) = delete;

    CQXCodeEditor& Editor() { return *m_editor; }
    CStcCodeEditorControl& Control() { return *m_control; }
    // Null once the widget is gone.
    wxStyledTextCtrl* GetWindow() const;

    // The model's set-up and the document behind the services.
    void SetUpLua() { m_editor->SetUpLua(); }
    void SetDocument(CDesignDoc* document);

private:
    void BindWindowEvents();

    std::unique_ptr<CStcCodeEditorControl> m_control;
    std::unique_ptr<CWxScriptEditorServices> m_ownServices;
    std::unique_ptr<CQXCodeEditor> m_editor;
};
