#include "shell/ui/DesignApp.h"

#include "controls/FileIconCache.h"
#include "controls/ui/WxFileIconSource.h"
#include "document/DesignDoc.h"
#include "shell/ui/MainFrame.h"

#include <csignal>

namespace {

CDesignSession* g_session = nullptr;
volatile std::sig_atomic_t g_endSession = 0;

void OnEndSignal(int) { g_endSession = 1; }

} // namespace

CDesignSession::CDesignSession() : m_icons(std::make_unique<CWxFileIconSource>()) {
    m_iconCache = std::make_unique<CFileIconCache>(*m_icons);
    g_session = this;
}

CDesignSession::~CDesignSession() {
    if (CMainFrame* frame = m_frame.get()) {
        frame->DetachDocument();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    if (m_doc) {
        m_doc->FileIcons = nullptr;
        m_doc->SetHost(nullptr);
    }
    m_doc.reset();
    if (g_session == this) g_session = nullptr;
}

CMainFrame* CDesignSession::Frame() const { return m_frame.get(); }

CDesignSession* GetDesignSession() { return g_session; }

wxImageList* GetSmallFileImageList() {
    return g_session && g_session->HasDocument() ? g_session->Icons().GetSmallImageList() : nullptr;
}

std::unique_ptr<CDesignSession> StartDesignEnvironment(const CDesignAppOptions& options) {
    auto session = std::make_unique<CDesignSession>();
    session->m_doc = std::make_unique<CDesignDoc>();
    CDesignDoc& doc = *session->m_doc;
    doc.FileIcons = session->m_iconCache.get();
    doc.FolderIconIndex = session->m_iconCache->GetIconIndex(doc.Paths.ProgramFolder, "*", false);

    auto* frame = new CMainFrame(&doc);
    session->m_frame = frame;
    if (!options.ProjectPath.empty()) {
        if (!doc.OnOpenDocument(options.ProjectPath)) return nullptr;
    } else {
        frame->NewProject(false);
    }
    frame->RestoreWindowPlacement();
    frame->RefreshViews(true, options.OpenedFromCommandLine != 0);
    frame->Update();
    if (frame->GetActiveDesignView() && doc.Preferences.AutoSaveEnabled)
        frame->SetAutoSaveTimer(doc.Preferences.AutoSaveInterval);
    return session;
}

bool CDesignApp::OnInit() {
    if (!CUiApplication::OnInit()) return false;
    m_session = StartDesignEnvironment(m_options);
    if (!m_session) return false;
    m_signalPoll.SetOwner(this);
    Bind(wxEVT_TIMER, &CDesignApp::OnSignalPoll, this);
    m_signalPoll.Start(100);
    return true;
}

void CDesignApp::OnSignalPoll(wxTimerEvent&) {
    if (!g_endSession) return;
    g_endSession = 0;
    if (CMainFrame* frame = m_session ? m_session->Frame() : nullptr) frame->EndSession();
    ExitMainLoop();
}

int CDesignApp::OnExit() {
    m_signalPoll.Stop();
    m_session.reset();
    return CUiApplication::OnExit();
}

int RunDesignEnvironment(const std::vector<std::string>& args, CDesignAppOptions& options) {
    // From here on SIGTERM and SIGINT end the session; the window closes
    // once it exists.
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The toolkit sees the program name only; the project path is ours.
    std::string program = args.empty() ? std::string("quorvane") : args[0];
    char* argv[] = {program.data(), nullptr};
    return CUiApplication::Run(1, argv, new CDesignApp(options), [] {
        // A signal before the loop ran still ends the session.
        wxTheApp->MainLoop();
        return 0;
    });
}
