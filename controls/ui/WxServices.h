#pragma once
// The services of the windows: prompts on message dialogs, pickers on the
// file and folder dialogs, the progress and Working windows, the busy
// cursor, the pumps, HTML printing, warnings in the window's log, and the
// drawing and font groups. What it does not replace (shell open, help, the
// recycle bin) stays the platform's.

#include "platform/Services.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWxImageDrawServices;
class CWxFontServices;
class wxWindow;

class CWxServices : public qv::platform::Services {
public:
    CWxServices();
    ~CWxServices() override;

    int Ask(const qv::platform::PromptRequest& request) override;
    qv::platform::PickerAnswer Pick(const qv::platform::PickerRequest& request) override;
    std::unique_ptr<qv::platform::IProgressWindow> OpenProgressWindow(const std::string& caption) override;
    std::unique_ptr<qv::platform::IWorkingWindow> OpenWorkingWindow(
        const qv::platform::WorkingRequest& request) override;
    void ShowWaitCursor(bool show) override;
    void Pump(qv::platform::PumpMode mode) override;
    bool PrintHtml(const std::string& winPath) override;
    // A warning goes to standard error as the platform's do and, raised on
    // the windows' thread, to the warning log when one is set (the main
    // window's Output pane); other threads never touch a window.
    void Warn(const std::string& text) override;
    using WarningLog = std::function<void(const std::string&)>;
    void SetWarningLog(WarningLog log) { m_warningLog = std::move(log); }
    IImageDrawServices* ImageDrawing() override;
    IFontServices* Fonts() override;
    // The screen preview's host: the program's start installs the
    // designer's; tests install their own. None until set (the caller
    // keeps ownership).
    IPreviewHost* PreviewHost() override { return m_previewHost; }
    void SetPreviewHost(IPreviewHost* host) { m_previewHost = host; }

    // The window prompts and pickers belong to: the active window, or the
    // application's top window.
    static wxWindow* PromptOwner(bool mainWindow);
    // What a picker answers for the host path a dialog chose: Windows form,
    // the default extension added to a saved name without one.
    static qv::platform::PickerAnswer PickedPathAnswer(const qv::platform::PickerRequest& request,
                                                       const std::string& host);
    // What an open dialog answers: the chosen host paths in Windows form
    // (a file whose Windows form would name no file or another one is left
    // out with a warning), or for a choice above 0 the folder it showed (a
    // "*.*" inside it), and the choice.
    static qv::platform::PickerAnswer OpenedPathsAnswer(const qv::platform::PickerRequest& request,
                                                        const std::vector<std::string>& hostPaths,
                                                        const std::string& hostFolder, int choice);
    // The file dialog's wildcard of a Windows filter text: entries without
    // a pattern are dropped and the names lose their surrounding blanks.
    static std::string DialogWildcard(const std::string& filter);

private:
    std::unique_ptr<CWxImageDrawServices> m_drawing;
    std::unique_ptr<CWxFontServices> m_fonts;
    IPreviewHost* m_previewHost = nullptr;
    WarningLog m_warningLog;
};
