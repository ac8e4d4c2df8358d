#pragma once
// The application base of the windows. It installs the wx services for as
// long as it runs and restores the services that were installed before, and
// holds what every window reaches through the application: the help topic
// map and the dialog services.

#include "platform/Services.h"
#include "scripting/HelpTopicMap.h"

#include <wx/app.h>

#include <functional>
#include <memory>

class CWxServices;
class IDialogServices;

class CUiApplication : public wxApp {
public:
    CUiApplication();
    ~CUiApplication() override;

    bool OnInit() override;
    int OnExit() override;
    bool ProcessIdle() override;

    // The running application base, or nullptr.
    static CUiApplication* Get();

    HelpTopicMap& GetHelpTopics() { return m_helpTopics; }
    IDialogServices& GetDialogServices() { return *m_dialogs; }
    // Replaces the dialog services (the subsystems that build a dialog put
    // theirs here); nullptr restores the stand-ins.
    void SetDialogServices(std::unique_ptr<IDialogServices> dialogs);
    CWxServices& GetUiServices() { return *m_services; }

    // Starts the toolkit with the application (which it then owns), runs
    // body, and shuts down. Without a display: a message on standard error
    // and 1, body not run. Otherwise body's result.
    static int Run(int argc, char** argv, CUiApplication* app, const std::function<int()>& body);

private:
    std::unique_ptr<CWxServices> m_services;
    qv::platform::Services* m_previous = nullptr;
    bool m_installed = false;
    HelpTopicMap m_helpTopics;
    std::unique_ptr<IDialogServices> m_dialogs;
};
