#include "shell/ui/DesignApp.h"

#include "builder/ui/PublishWizard.h"
#include "controls/FileIconCache.h"
#include "controls/ui/WxFileIconSource.h"
#include "document/DesignDoc.h"
#include "shell/FrameCommands.h"
#include "shell/ui/DesignDialogServices.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "screens/ui/LivePreviewHost.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SheetCommands.h"
#include "settings/ui/ProjectWizard.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <csignal>
#include <set>
#include <vector>

namespace {

CDesignSession* g_session = nullptr;
volatile std::sig_atomic_t g_endSession = 0;

void OnEndSignal(int) { g_endSession = 1; }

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

// Ends every modal window as its close box would: our dialogs with Cancel,
// the toolkit's own dialogs with their delete answer. True when one was
// open; their loops unwind once this returns.
bool EndModalWindows() {
    bool found = false;
    std::set<void*> ours;
    for (wxWindow* window : wxTopLevelWindows) {
        ours.insert(window->GetHandle());
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            found = true;
        }
    }
    static const GtkModalCalls gtk;
    if (!gtk.Usable()) return found;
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
        found = true;
    }
    return found;
}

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
    // The document's help topics go with it.
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp)) {
        app->GetHelpTopics().Topics.clear();
        app->GetHelpTopics().HelpFileName.clear();
        app->GetHelpTopics().HelpFilePath.clear();
    }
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
    // The screen preview's live host, and the main window's question
    // whether a preview runs.
    static CLivePreviewHost previewHost;
    if (auto* app = dynamic_cast<CUiApplication*>(wxTheApp); app && !app->GetUiServices().PreviewHost())
        app->GetUiServices().SetPreviewHost(&previewHost);
    frame->Hooks().isPreviewSessionRunning = [] { return previewHost.IsSessionRunning(); };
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

bool CDesignApp::OnInit() {
    if (!CUiApplication::OnInit()) return false;
    SetDialogServices(std::make_unique<CDesignDialogServices>());
    m_session = StartDesignEnvironment(m_options);
    if (!m_session) return false;
    m_signalPoll.SetOwner(this);
    Bind(wxEVT_TIMER, &CDesignApp::OnSignalPoll, this);
    m_signalPoll.Start(100);
    return true;
}

void CDesignApp::OnSignalPoll(wxTimerEvent&) {
    if (!g_endSession) return;
    // A modal window runs a loop of its own inside the main window's code:
    // it is ended first, and the session ends at a later poll, once every
    // such loop has returned (so no dialog outlives the window it is on).
    if (EndModalWindows()) return;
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
        // The toolkit's own run: it ends the loop when the main window goes
        // (Exit, the close box). A signal before the loop ran still ends
        // the session.
        wxTheApp->OnRun();
        return 0;
    });
}
