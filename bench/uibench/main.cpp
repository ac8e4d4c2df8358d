// The windows' lists at a large size: starts the design environment as the
// program does, opens a project through File > Open and times each step of
// a user's work on its lists through the main window's own commands,
// pumping the event loop until the step's effect shows.
//
//   qv-uibench files PROJECT     the file list: open, version tabs, sorting,
//                                Select All, the filter, Refresh, Remove
//                                and Undo
//   qv-uibench screens PROJECT   open, then the Screens sheet until its
//                                list is filled, and closing it
//
// One line per step on standard output: "STEP SECONDS ROWS", ROWS the rows
// the step's list shows. Any prompt the steps raise is answered with
// Cancel and reported on standard error; the exit status is then 1.

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "designer/ui/ScreensManagerPage.h"
#include "controls/ui/DragReorderListCtrl.h"
#include "controls/ui/QXResizePropSheet.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignDialogServices.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"

#include <wx/bookctrl.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The running program's services, with File > Open's picker answered by
// the project and every prompt counted and cancelled.
class BenchServices : public qv::platform::Services {
public:
    BenchServices(qv::platform::Services& inner, std::string project) : m_inner(inner), m_project(std::move(project)) {}
    int Ask(const qv::platform::PromptRequest& request) override {
        ++prompts;
        std::fprintf(stderr, "qv-uibench: unexpected prompt: %s\n", request.text.c_str());
        return qv::platform::kIdCancel;
    }
    qv::platform::PickerAnswer Pick(const qv::platform::PickerRequest&) override { return {false, m_project}; }
    std::unique_ptr<qv::platform::IProgressWindow> OpenProgressWindow(const std::string& caption) override {
        return m_inner.OpenProgressWindow(caption);
    }
    std::unique_ptr<qv::platform::IWorkingWindow> OpenWorkingWindow(const qv::platform::WorkingRequest& request) override {
        return m_inner.OpenWorkingWindow(request);
    }
    void ShowWaitCursor(bool show) override { m_inner.ShowWaitCursor(show); }
    void Pump(qv::platform::PumpMode mode) override { m_inner.Pump(mode); }
    uint32_t ShellOpen(const std::string&, const std::string&) override { return 0; }
    bool PrintHtml(const std::string&) override { return false; }
    bool MoveToRecycleBin(const std::string&) override { return false; }
    bool ShowHelp(const qv::platform::HelpRequest&) override { return false; }
    void Warn(const std::string& text) override { m_inner.Warn(text); }
    IImageDrawServices* ImageDrawing() override { return m_inner.ImageDrawing(); }
    IFontServices* Fonts() override { return m_inner.Fonts(); }
    IPreviewHost* PreviewHost() override { return m_inner.PreviewHost(); }

    int prompts = 0;

private:
    qv::platform::Services& m_inner;
    std::string m_project;
};

void Pump() {
    for (int i = 0; i < 2; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Pumps until the condition holds (at most a minute); then the window is
// painted once more. False when it never held.
bool PumpUntil(const std::function<bool()>& condition) {
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (Clock::now() > end) return false;
        Pump();
    }
    Pump();
    return true;
}

class Bench {
public:
    explicit Bench(CMainFrame& frame) : m_frame(frame) {}

    CDesignView* View() const { return m_frame.GetActiveDesignView(); }
    wxListCtrl* List() const { return View() ? View()->GetListCtrl() : nullptr; }
    long ShownRows() const { return List() ? List()->GetItemCount() : -1; }
    long ModelRows() const { return View() && View()->GetModel() ? View()->GetModel()->GetRowCount() : -1; }
    // The active list shows every row of its version.
    bool ListComplete() const { return View() && View()->IsInitialized() && ShownRows() == ModelRows(); }

    // Runs the step and pumps until done() holds; prints its time.
    bool Step(const char* name, const std::function<void()>& run, const std::function<bool()>& done) {
        const auto start = Clock::now();
        run();
        const bool ok = PumpUntil(done);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) {
            std::fprintf(stderr, "qv-uibench: %s did not finish (list %ld of %ld rows)\n", name, ShownRows(), ModelRows());
            return false;
        }
        std::printf("%s %.6f %ld\n", name, seconds, ShownRows());
        std::fflush(stdout);
        return true;
    }
    bool Command(const char* name, int32_t id, const std::function<bool()>& done) {
        return Step(name, [this, id] { m_frame.RunCommand(id); }, done);
    }

    bool FileSteps() {
        CMainTabbedView* tabs = m_frame.GetTabbedView();
        const int count = tabs ? tabs->GetTabCount() : 0;
        // Every tab once to the right and back to the first.
        auto onTab = [this, tabs](int tab) { return [this, tabs, tab] { return tabs->GetCurSel() == tab && ListComplete(); }; };
        for (int tab = 1; tab < count; ++tab)
            if (!Command("next-tab", cmd::NextTab, onTab(tab))) return false;
        for (int tab = count - 2; tab >= 0; --tab)
            if (!Command("previous-tab", cmd::PreviousTab, onTab(tab))) return false;

        const long rows = ModelRows();
        // The Filename column's header, clicked twice: one order, then the other.
        auto clickHeader = [this] {
            wxListEvent click(wxEVT_LIST_COL_CLICK, List()->GetId());
            click.SetEventObject(List());
            click.m_col = 0;
            List()->GetEventHandler()->ProcessEvent(click);
        };
        auto firstName = [this] { return List()->GetItemText(0).utf8_string(); };
        if (!Step("sort", clickHeader, [this, rows] { return ShownRows() == rows; })) return false;
        const std::string sorted = firstName();
        if (!Step("sort-again", clickHeader, [&] { return ShownRows() == rows && firstName() != sorted; })) return false;

        auto allSelected = [this, rows] { return ShownRows() == rows && List()->GetSelectedItemCount() == rows; };
        if (!Command("select-all", cmd::SelectAll, allSelected)) return false;
        if (!Command("filter-on", cmd::ToggleFilter, [this] { return m_frame.GetDocument()->FilterOn && ListComplete(); }))
            return false;
        if (!Command("filter-off", cmd::ToggleFilter,
                     [this, rows] { return !m_frame.GetDocument()->FilterOn && ListComplete() && ShownRows() == rows; }))
            return false;
        if (!Command("refresh", cmd::Refresh, [this, rows] { return ListComplete() && ShownRows() == rows; })) return false;
        if (!Command("select-all-again", cmd::SelectAll, allSelected)) return false;
        if (!Command("remove", cmd::Delete, [this] { return ListComplete() && ShownRows() == 0; })) return false;
        if (!Command("undo", cmd::Undo, [this, rows] { return ListComplete() && ShownRows() == rows; })) return false;
        return true;
    }

    bool ScreensSteps(size_t screens) {
        // The sheet is modal: a timer inside its loop sees the list filled,
        // then presses Cancel.
        CQXResizePropSheet* sheet = nullptr;
        Clock::time_point start, shown, closing;
        bool filled = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (filled) return;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* s = dynamic_cast<CQXResizePropSheet*>(w); s && s->IsShown()) sheet = s;
            if (!sheet || sheet->GetBookCtrl()->GetPageCount() == 0) return;
            auto* page = dynamic_cast<CScreensManagerPage*>(sheet->GetBookCtrl()->GetPage(0));
            if (!page || !page->GetList()->IsShownOnScreen() ||
                static_cast<size_t>(page->GetList()->GetItemCount()) != screens)
                return;
            sheet->Update();
            shown = Clock::now();
            filled = true;
            timer.Stop();
            closing = Clock::now();
            wxWindow* cancel = sheet->FindWindow(wxID_CANCEL);
            wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
            press.SetEventObject(cancel);
            if (cancel) cancel->ProcessWindowEvent(press);
            else sheet->EndModal(wxID_CANCEL);
        });
        timer.Start(1);
        // A sheet that never fills is ended after a minute.
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (sheet && sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
        });
        guard.StartOnce(60000);
        start = Clock::now();
        m_frame.RunCommand(cmd::Screens);
        PumpUntil([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (w == sheet) return false;
            return true;
        });
        const auto end = Clock::now();
        timer.Stop();
        guard.Stop();
        if (!filled) {
            std::fprintf(stderr, "qv-uibench: the Screens sheet's list never showed %zu rows\n", screens);
            return false;
        }
        std::printf("screens-sheet %.6f %zu\n", std::chrono::duration<double>(shown - start).count(), screens);
        std::printf("screens-close %.6f %zu\n", std::chrono::duration<double>(end - closing).count(), screens);
        std::fflush(stdout);
        return true;
    }

private:
    CMainFrame& m_frame;
};

int Usage() {
    std::fputs("usage: qv-uibench files|screens PROJECT\n", stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "files") != 0 && std::strcmp(argv[1], "screens") != 0)) return Usage();
    const bool screens = std::strcmp(argv[1], "screens") == 0;
    std::error_code ec;
    const std::string host = std::filesystem::absolute(argv[2], ec).string();
    if (ec || !std::filesystem::is_regular_file(host)) {
        std::fprintf(stderr, "qv-uibench: no project %s\n", argv[2]);
        return 1;
    }
    int wxArgc = 1;
    return CUiApplication::Run(wxArgc, argv, new CUiApplication, [&]() -> int {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        CUiApplication* app = CUiApplication::Get();
        app->SetDialogServices(std::make_unique<CDesignDialogServices>());
        BenchServices services(app->GetUiServices(), qv::platform::HostToWinPath(host));
        qv::platform::ScopedServices scope(&services);
        std::unique_ptr<CDesignSession> session = StartDesignEnvironment({});
        if (!session || !session->Frame()) {
            std::fputs("qv-uibench: the design environment did not start\n", stderr);
            return 1;
        }
        // No start dialog, update check or autosave: the bench opens the project.
        session->Document().FirstStartPending = 0;
        Pump();
        CMainFrame& frame = *session->Frame();
        Bench bench(frame);

        // Open is done when the project's first version shows all its rows.
        bool ok = bench.Step("open", [&] { frame.RunCommand(cmd::FileOpen); }, [&] {
            return bench.ListComplete() && !session->Document().GetPathName().empty() &&
                   (screens || bench.ModelRows() > 0);
        });
        if (ok) ok = screens ? bench.ScreensSteps(session->Document().BeforeScreens.size()) : bench.FileSteps();
        if (session->Frame()) {
            session->Document().SetModifiedFlag(false);
            session->Frame()->Close();
            Pump();
        }
        session.reset();
        Pump();
        return ok && services.prompts == 0 ? 0 : 1;
    });
}
