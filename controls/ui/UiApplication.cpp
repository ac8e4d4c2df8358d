/*
 * Brings the toolkit up and down around a caller's function and swaps the platform services for
 * the wx ones in between. Run starts the toolkit, OnInit installs the services and remembers the
 * earlier ones, and OnExit puts those back before the toolkit is cleaned up.
 */
#include "controls/ui/UiApplication.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/UiPump.h"
#include "controls/ui/WxServices.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

CUiApplication::CUiApplication()
    : m_services(std::make_unique<CWxServices>()), m_dialogs(std::make_unique<CStandInDialogServices>()) {}

CUiApplication::~CUiApplication() {
    // Covers an application destroyed without OnExit; the installed pointer would otherwise
    // outlive m_services, which is freed with this object.
    if (m_installed) qv::platform::InstallServices(m_previous);
}

bool CUiApplication::OnInit() {
    wxInitAllImageHandlers();
    // The toolkit's own log messages go to standard error, never to a
    // message box of their own.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // Must be read before the install, as it would otherwise return the new services.
    m_previous = &qv::platform::GetServices();
    qv::platform::InstallServices(m_services.get());
    m_installed = true;
    return true;
}

int CUiApplication::OnExit() {
    if (m_installed) {
        qv::platform::InstallServices(m_previous);
        m_installed = false;
    }
    delete wxLog::SetActiveTarget(nullptr);
    return wxApp::OnExit();
}

bool CUiApplication::ProcessIdle() {
    BeforeUiIdle();
    return wxApp::ProcessIdle();
}

CUiApplication* CUiApplication::Get() { return dynamic_cast<CUiApplication*>(wxApp::GetInstance()); }

void CUiApplication::SetDialogServices(std::unique_ptr<IDialogServices> dialogs) {
    // m_dialogs is never left null, because GetDialogServices dereferences it unchecked.
    m_dialogs = dialogs ? std::move(dialogs) : std::make_unique<CStandInDialogServices>();
}

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

int CUiApplication::Run(int argc, char** argv, CUiApplication* app, const std::function<int()>& body) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "quorvane: no display to show the windows on (DISPLAY is not set)\n");
        // The toolkit does not own the application yet, so it is deleted here.
        delete app;
        return 1;
    }
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "quorvane: cannot open the display \"%s\"\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        // wxEntryStart has freed the application.
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = body();
        // Paired with a successful CallOnInit only, whereas wxEntryCleanup runs either way and
        // frees the application.
        wxTheApp->OnExit();
    } else {
        std::fprintf(stderr, "quorvane: the windows could not start\n");
    }
    wxEntryCleanup();
    return result;
}
