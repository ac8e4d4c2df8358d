#pragma once
// The design environment with windows: the application object, and the
// start-up that makes the document, its icon lists and the main window for
// a run (main() and the tests use the same start-up).

#include "controls/ui/UiApplication.h"
#include "shell/CommandLineSwitches.h"
#include "shell/ui/MainFrame.h"

#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

class CDesignDoc;
class CFileIconCache;
class CSessionEndServices;
class CMainFrame;
class CWxFileIconSource;

// One run of the design environment: the document, the icon lists it
// shows, and the main window (destroyed with the session when still open).
class CDesignSession {
public:
    CDesignSession();
    ~CDesignSession();
    CDesignSession(const CDesignSession&) = delete;
    CDesignSession& operator=(const CDesignSession&) = delete;

    CDesignDoc& Document() { return *m_doc; }
    bool HasDocument() const { return m_doc != nullptr; }
    // nullptr once the window has closed.
    CMainFrame* Frame() const;
    CWxFileIconSource& Icons() { return *m_icons; }
    CFileIconCache& IconCache() { return *m_iconCache; }

private:
    friend std::unique_ptr<CDesignSession> StartDesignEnvironment(const CDesignAppOptions& options);
    std::unique_ptr<CWxFileIconSource> m_icons;
    std::unique_ptr<CFileIconCache> m_iconCache;
    std::unique_ptr<CDesignDoc> m_doc;
    wxWeakRef<CMainFrame> m_frame;
};

// Makes the document (its icon lists and folder icon from the file icon
// cache), the main window and its tabs, opens the named project or makes a
// new one, places and shows the window. nullptr when the project could not
// be opened (the document has said why; no window stays).
std::unique_ptr<CDesignSession> StartDesignEnvironment(const CDesignAppOptions& options);

class CDesignApp : public CUiApplication {
public:
    explicit CDesignApp(CDesignAppOptions options);
    ~CDesignApp() override;
    bool OnInit() override;
    int OnExit() override;

    CDesignAppOptions& Options() { return m_options; }
    // The session ended while the start-up was opening the project, which
    // did not open: the program ends without running.
    bool EndedAtStartUp() const { return m_endedAtStartUp; }
    // The project of the command line could not be opened (the user was
    // told): the program ends with status 1.
    bool ProjectRefused() const { return m_projectRefused; }

private:
    void OnSignalPoll(wxTimerEvent& event);

    CDesignAppOptions m_options;
    std::unique_ptr<CDesignSession> m_session;
    wxTimer m_signalPoll;
    bool m_started = false;
    bool m_endedAtStartUp = false;
    bool m_projectRefused = false;
    qv::platform::Services* m_previousServices = nullptr;
    std::unique_ptr<CSessionEndServices> m_sessionServices;
};

// The interactive road of main(): the windows until the main window closes
// or SIGTERM ends the session, whatever is open then (start-up boxes
// included). 0 then; 1 without a display or when the project named could
// not be opened.
int RunDesignEnvironment(const std::vector<std::string>& args, CDesignAppOptions& options);
