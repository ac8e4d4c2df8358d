#pragma once
// The preview host of the preview window: real child windows. Buttons,
// check boxes, radio buttons, group boxes, check lists and progress bars
// are our own painted windows (the routines the drawn surfaces use); edit
// fields, plain lists, combo boxes and plain scrolling texts are native
// controls in the screen's colours, and an HTML scrolling text is an HTML
// window that reads only local files. User actions reach the owning
// control as control messages.

#include "screens/PreviewHost.h"

#include <functional>
#include <string>

class wxWindow;

class CLivePreviewHost : public IPreviewHost {
public:
    // Event scripts of the preview: none runs; the hook, when set, hears
    // them (display name, argument prefix, script).
    using ScriptHook = std::function<void(const std::string&, const std::string&, const std::string&)>;
    void SetScriptHook(ScriptHook hook) { m_scriptHook = std::move(hook); }
    // A preview session is running.
    bool IsSessionRunning() const { return m_sessions > 0; }

    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase& control, CKLNScreenBase& screen, void* parent,
                                                        QVPoint scrollOffset) override;
    // Window close (0x10) closes the window's top-level window; others are
    // ignored.
    void PostWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void InvalidateRect(void* window, const QVRect& rect, bool erase) override;
    void DrawControl(CKLNCtrlBase& control, void* window, IScreenCanvas* dc, QVPoint offset) override;
    void RunEventScript(const std::string& displayName, const std::string& argPrefix,
                        const std::string& script) override;
    void RunPreviewSession(const std::vector<CKLNScreenBase*>& screens, void* parent,
                           const std::string& startScreen) override;

    bool IsWindow(void* window) override;
    QVRect GetClientRect(void* window) override;
    bool IsWindowVisible(void* window) override;
    bool IsWindowEnabled(void* window) override;
    void* GetFocusWindow() override;
    void SetFocusWindow(void* window) override;
    void* GetNextTabItem(void* parent, void* current, bool previous) override;
    void* GetDialogItem(void* parent, int32_t id) override;
    int32_t GetCheckedRadioButton(void* parent, int32_t first, int32_t last) override;
    bool IsPreviewRadioButton(void* window) override;
    void SetDefaultButtonStyle(void* window, bool isDefault) override;

    // The live window a handle names, or nullptr.
    static wxWindow* LiveWindow(void* handle);

private:
    ScriptHook m_scriptHook;
    int m_sessions = 0;
};
