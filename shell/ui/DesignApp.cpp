#include "shell/ui/DesignApp.h"

#include "builder/ui/PublishWizard.h"
#include "controls/FileIconCache.h"
#include "controls/ui/WxFileIconSource.h"
#include "document/DesignDoc.h"
#include "shell/CommandTable.h"
#include "shell/FrameCommands.h"
#include "shell/ui/DesignDialogServices.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/OutputLogEdit.h"
#include "controls/ui/WxServices.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/ScreenPreviewSession.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SheetCommands.h"
#include "settings/ui/ProjectWizard.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <csignal>
#include <set>
#include <vector>

namespace {

volatile std::sig_atomic_t g_endSession = 0;
// Set by the first signal and never cleared: the session is ending.
volatile std::sig_atomic_t g_sessionEnding = 0;

void OnEndSignal(int) {
    g_endSession = 1;
    g_sessionEnding = 1;
}

} // namespace

// While the session ends nobody is there to answer: what would be asked
// takes its unattended answer and is written to standard error (as on the
// unattended road), and a picker is cancelled. A question already shown
// when the session ended is taken away and answered so too. Everything else
// goes to the program's own services.
class CSessionEndServices : public qv::platform::ForwardingServices {
public:
    explicit CSessionEndServices(qv::platform::Services& inner) : ForwardingServices(inner) {}

    int Ask(const qv::platform::PromptRequest& request) override {
        if (g_sessionEnding) return m_console.Ask(request);
        const int answer = Inner().Ask(request);
        return g_sessionEnding ? m_console.Ask(request) : answer;
    }
    qv::platform::PickerAnswer Pick(const qv::platform::PickerRequest& request) override {
        if (g_sessionEnding) return {};
        qv::platform::PickerAnswer answer = Inner().Pick(request);
        if (g_sessionEnding) return {};
        return answer;
    }
    bool ShowHelp(const qv::platform::HelpRequest& request) override {
        return !g_sessionEnding && Inner().ShowHelp(request);
    }

private:
    qv::platform::ConsoleServices m_console;
};

namespace {

// The toolkit runs some modal windows itself (message boxes): they are no
// windows of ours and are found and answered through GTK, whose functions
// the windows library has loaded.
struct GtkModalCalls {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    List* (*listToplevels)() = nullptr;
    void (*freeList)(List*) = nullptr;
    int (*isModal)(void*) = nullptr;
    int (*isVisible)(void*) = nullptr;
    size_t (*dialogType)() = nullptr;
    int (*isA)(void*, size_t) = nullptr;
    void (*respond)(void*, int) = nullptr;
    void* (*ref)(void*) = nullptr;
    void (*unref)(void*) = nullptr;

    GtkModalCalls() {
        Find(listToplevels, "gtk_window_list_toplevels");
        Find(freeList, "g_list_free");
        Find(isModal, "gtk_window_get_modal");
        Find(isVisible, "gtk_widget_get_visible");
        Find(dialogType, "gtk_dialog_get_type");
        Find(isA, "g_type_check_instance_is_a");
        Find(respond, "gtk_dialog_response");
        Find(ref, "g_object_ref");
        Find(unref, "g_object_unref");
    }
    bool Usable() const {
        return listToplevels && freeList && isModal && isVisible && dialogType && isA && respond && ref && unref;
    }
    template <typename F>
    static void Find(F& call, const char* name) {
        call = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

constexpr int kGtkResponseDeleteEvent = -4;

// Ends the windows that run a loop of their own and can be ended whatever
// code runs under them, as their close boxes would: the toolkit's own
// dialogs with their delete answer, else the innermost screen preview. True
// when one was open.
bool EndToolkitDialogsOrPreview() {
    std::set<void*> ours;
    for (wxWindow* window : wxTopLevelWindows) ours.insert(window->GetHandle());
    static const GtkModalCalls gtk;
    if (gtk.Usable()) {
        std::vector<void*> native;
        GtkModalCalls::List* all = gtk.listToplevels();
        for (GtkModalCalls::List* at = all; at; at = at->next)
            if (at->data && !ours.count(at->data) && gtk.isVisible(at->data) && gtk.isModal(at->data) &&
                gtk.isA(at->data, gtk.dialogType()))
                native.push_back(gtk.ref(at->data));
        gtk.freeList(all);
        for (void* dialog : native) {
            gtk.respond(dialog, kGtkResponseDeleteEvent);
            gtk.unref(dialog);
        }
        if (!native.empty()) return true;
    }
    return CScreenPreviewSession::EndInnermostSession();
}

// Ends the newest of our modal dialogs with Cancel; true when one was open.
bool EndNewestModalDialog() {
    for (auto at = wxTopLevelWindows.rbegin(); at != wxTopLevelWindows.rend(); ++at) {
        auto* dialog = dynamic_cast<wxDialog*>(*at);
        if (dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            return true;
        }
    }
    return false;
}

// A build that runs stops at its next poll, as Stop Build (or the publish
// wizard's Cancel) stops it once the user has said Yes: no new patch, the
// old one kept, the temporary folder removed.
void StopRunningBuilds(CDesignSession* session) {
    if (session && session->HasDocument()) session->Document().IsBuilding.store(0);
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<CPublishWizard*>(window); wizard && wizard->BuildingPage())
            wizard->BuildingPage()->StopBuild();
}

} // namespace

CDesignSession::CDesignSession() : m_icons(std::make_unique<CWxFileIconSource>()) {
    m_iconCache = std::make_unique<CFileIconCache>(*m_icons);
}

CDesignSession::~CDesignSession() {
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp)) app->GetUiServices().SetWarningLog({});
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
    // The document's help topics go with it.
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp)) {
        app->GetHelpTopics().Topics.clear();
        app->GetHelpTopics().HelpFileName.clear();
        app->GetHelpTopics().HelpFilePath.clear();
    }
}

CMainFrame* CDesignSession::Frame() const { return m_frame.get(); }

std::unique_ptr<CDesignSession> StartDesignEnvironment(const CDesignAppOptions& options) {
    auto session = std::make_unique<CDesignSession>();
    session->m_doc = std::make_unique<CDesignDoc>();
    CDesignDoc& doc = *session->m_doc;
    doc.FileIcons = session->m_iconCache.get();
    doc.FolderIconIndex = session->m_iconCache->GetIconIndex(doc.Paths.ProgramFolder, "*", false);

    auto* frame = new CMainFrame(&doc, session->m_icons->GetSmallImageList());
    session->m_frame = frame;
    // The screen preview's live host, and the main window's question
    // whether a preview runs.
    static CLivePreviewHost previewHost;
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp); app && !app->GetUiServices().PreviewHost())
        app->GetUiServices().SetPreviewHost(&previewHost);
    frame->Hooks().isPreviewSessionRunning = [] { return previewHost.IsSessionRunning(); };
    // Warnings of the model (a file a listing left out, a project read in
    // part) are lines of the Output pane, which shows.
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp)) {
        app->GetUiServices().SetWarningLog([window = wxWeakRef<CMainFrame>(frame)](const std::string& text) {
            CMainFrame* shown = window.get();
            if (!shown || !shown->GetOutputLog() || shown->IsBeingDeleted()) return;
            shown->GetOutputLog()->AppendLine(text, false);
            shown->ShowPane(cmd::OutputPane);
        });
    }
    CSheetCommands::Standard().Install(*frame);
    // Pages and dialogs show their help through the application's topic
    // map: it gets the document's topics.
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp)) {
        HelpTopicMap& topics = app->GetHelpTopics();
        topics.Topics.clear();
        for (const auto& topic : doc.HelpMap.Topics) {
            if (!topic) continue;
            auto copy = std::make_unique<CHelpTopic>();
            copy->ID = topic->ID;
            copy->Path = topic->Path;
            topics.Topics.push_back(std::move(copy));
        }
        topics.HelpFileName = doc.HelpMap.HelpFileName;
        topics.HelpFilePath = doc.HelpMap.HelpFilePath;
    }
    frame->Hooks().runPublishWizard = [frame, &doc](IBuildDocument& buildDoc, CBuildConfig& config) {
        PublishWizardOptions options;
        options.canReplace = CanReplaceOutputFile;
        return RunPublishWizard(frame, doc, buildDoc, config, options);
    };
    // File > New and the start-up handler run the project wizard.
    frame->Hooks().runProjectWizard = [frame, &doc] { RunProjectWizard(frame, doc); };
    if (!options.ProjectPath.empty()) {
        if (!frame->OpenProjectFile(options.ProjectPath)) return nullptr;
    } else {
        frame->NewProject(false);
    }
    frame->RestoreWindowPlacement();
    frame->RefreshViews(true, options.OpenedFromCommandLine != 0);
    frame->Update();
    // The view's start-up runs once the window is up: the autosave timer,
    // the update check and the start dialog.
    if (CDesignView* view = frame->GetActiveDesignView()) {
        auto* startup = new wxCommandEvent(EVT_DESIGN_VIEW_STARTUP);
        startup->SetInt(options.OpenedFromCommandLine || !options.ProjectPath.empty() ? 1 : 0);
        wxQueueEvent(view, startup);
    }
    return session;
}

CDesignApp::CDesignApp(CDesignAppOptions options) : m_options(std::move(options)) {}

CDesignApp::~CDesignApp() = default;

bool CDesignApp::OnInit() {
    if (!CUiApplication::OnInit()) return false;
    SetDialogServices(std::make_unique<CDesignDialogServices>());
    m_previousServices = &qv::platform::GetServices();
    m_sessionServices = std::make_unique<CSessionEndServices>(*m_previousServices);
    qv::platform::InstallServices(m_sessionServices.get());
    // The signal is heard from the start: the start-up's own boxes (a
    // project that cannot be read, a read-only project) are ended too.
    m_signalPoll.SetOwner(this);
    Bind(wxEVT_TIMER, &CDesignApp::OnSignalPoll, this);
    m_signalPoll.Start(100);
    m_session = StartDesignEnvironment(m_options);
    if (!m_session) {
        // A session that ended during the start-up ends the program as any
        // other end does.
        if (g_sessionEnding) {
            m_endedAtStartUp = true;
            return true;
        }
        // The project named could not be opened, and the user has been told
        // why: the program ends with a failure, and nothing else is said.
        m_projectRefused = true;
        return true;
    }
    m_started = true;
    return true;
}

void CDesignApp::OnSignalPoll(wxTimerEvent&) {
    if (!g_endSession) return;
    StopRunningBuilds(m_session.get());
    // A window with a loop of its own runs inside the main window's code:
    // the loops are ended from the innermost out, one at a time (a loop can
    // end only while it is the one running, so the others wait for the next
    // poll, once the inner loop has returned), and the session ends at a
    // later poll, once the start-up has returned and only the main loop
    // runs (so no window is destroyed under a loop that still uses it).
    if (EndToolkitDialogsOrPreview()) return;
    // A pump of the running loop (a build between its steps) has this poll
    // under the code that pumps: nothing more ends until that code has
    // returned, the build once it has stopped.
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active->IsYielding()) return;
    if (EndNewestModalDialog()) return;
    if (!m_started) return;
    if (active != GetMainLoop()) return;
    g_endSession = 0;
    if (CMainFrame* frame = m_session ? m_session->Frame() : nullptr) frame->EndSession();
    ExitMainLoop();
}

int CDesignApp::OnExit() {
    m_signalPoll.Stop();
    m_session.reset();
    if (m_sessionServices) {
        qv::platform::InstallServices(m_previousServices);
        m_sessionServices.reset();
    }
    return CUiApplication::OnExit();
}

int RunDesignEnvironment(const std::vector<std::string>& args, CDesignAppOptions& options) {
    // From here on SIGTERM, SIGINT and SIGHUP (the terminal the program was
    // started from closed) end the session; the window closes once it
    // exists. A SIGHUP ignored from the start (nohup) stays ignored.
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction hangUp = {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
    // The toolkit sees the program name only; the project path is ours.
    std::string program = args.empty() ? std::string("quorvane") : args[0];
    char* argv[] = {program.data(), nullptr};
    return CUiApplication::Run(1, argv, new CDesignApp(options), [] {
        // The toolkit's own run: it ends the loop when the main window goes
        // (Exit, the close box). A signal before the loop ran still ends
        // the session.
        auto* app = dynamic_cast<CDesignApp*>(wxTheApp);
        if (app && app->EndedAtStartUp()) return 0;
        if (app && app->ProjectRefused()) return 1;
        wxTheApp->OnRun();
        return 0;
    });
}
