// The windows at a product's size: starts the design environment as the
// program does and times each step of a user's work through the main
// window's own commands. A step ends when its effect is on the screen and
// the event loop is idle: the windows are painted, the X server has drawn
// what they sent, and no event or idle work is left.
//
//   qv-uibench files PROJECT     opens the project through File > Open (its
//                                files are made first where missing, so
//                                every row names a real file) and works on
//                                its first version: version tabs, sorting,
//                                Select All, the filter, Refresh, Remove of
//                                all and Undo, Copy and Paste of up to
//                                10,000 rows, Remove of those and Undo, the
//                                property sheet of one entry and of all
//                                (open and OK), the Columns sheet (open and
//                                OK) and Save
//   qv-uibench open PROJECT      the open alone, its files made as for files
//                                (to set beside qv-project's open and save)
//   qv-uibench screens PROJECT   open, then the Screens sheet until its
//                                list is filled, and closing it
//   qv-uibench add MODE FOLDER [SAVEAS]
//                                a new project; Add Files with the dialog's
//                                choice MODE: 0 every file of FOLDER picked,
//                                1 all files in the folder, 2 the folder and
//                                its subfolders (from FOLDER's first file);
//                                then Refresh; SAVEAS keeps the project
//   qv-uibench reference FOLDER [SAVEAS]
//                                a new project; Add Folder Reference of
//                                FOLDER, then Refresh (untimed, so that
//                                the project builds: every version gets
//                                the same reference and a key file made
//                                in FOLDER.key); SAVEAS as above
//
// One line per step on standard output: "STEP SECONDS ROWS CPU", ROWS the
// rows the step's list shows, CPU the processor seconds the program took
// (user and system, all threads). Any prompt the steps raise is answered with
// Cancel and reported on standard error; the exit status is then 1.
//
// With QV_UIBENCH_MARKS set, standard error also gets "qv-uibench: mark STEP
// START END cpu SECONDS" per step: its start and end on the monotonic clock
// (to cut a profile of the run to the step) and the processor seconds the
// program took in it.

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

#include "project/SetupFileData.h"
#include "platform/FileFind.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <cstring>
#include <ctime>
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
    // The answers queued for the next pickers; File > Open's otherwise.
    qv::platform::PickerAnswer Pick(const qv::platform::PickerRequest&) override {
        if (answers.empty()) return {false, m_project};
        qv::platform::PickerAnswer a = std::move(answers.front());
        answers.pop_front();
        return a;
    }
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
    std::deque<qv::platform::PickerAnswer> answers;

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

// Paints every shown window now and waits for the X server to have drawn
// it, then pumps until no event and no idle work is left (a window that
// keeps asking for idle time is given up on after a few seconds).
void Settle() {
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        for (wxWindow* w : wxTopLevelWindows)
            if (w->IsShown()) w->Update();
        if (Display* display = wxGetX11Display()) XSync(display, False);
        bool more = false;
        while (wxTheApp->Pending()) {
            wxTheApp->Dispatch();
            more = true;
        }
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->ProcessIdle()) more = true;
        if (!more || Clock::now() > end) break;
    }
}

// Pumps until the condition holds (at most ten minutes), then settles.
// False when it never held.
bool PumpUntil(const std::function<bool()>& condition) {
    const auto end = Clock::now() + std::chrono::minutes(10);
    while (!condition()) {
        if (Clock::now() > end) return false;
        Pump();
    }
    Settle();
    return true;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// With QV_UIBENCH_MARKS set, each step's start and end also go to standard
// error in seconds of the monotonic clock (the clock of perf record -k
// CLOCK_MONOTONIC), so that a profile of a whole run can be cut to one step,
// with the processor seconds (user and system, all threads) the program took.
struct Mark {
    Clock::time_point wall = Clock::now();
    std::clock_t cpu = std::clock();
};

void MarkStep(const std::string& name, const Mark& start, const Mark& end = {}) {
    static const bool marks = std::getenv("QV_UIBENCH_MARKS") != nullptr;
    if (!marks) return;
    auto at = [](Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); };
    std::fprintf(stderr, "qv-uibench: mark %s %.6f %.6f cpu %.3f\n", name.c_str(), at(start.wall), at(end.wall),
                 static_cast<double>(end.cpu - start.cpu) / CLOCKS_PER_SEC);
}

double CpuSince(const Mark& start) { return static_cast<double>(std::clock() - start.cpu) / CLOCKS_PER_SEC; }

void PrintStep(const char* name, double seconds, long rows, double cpu) {
    std::printf("%s %.6f %ld %.6f\n", name, seconds, rows, cpu);
    std::fflush(stdout);
}

// The modal dialog shown now, or null.
wxDialog* ShownModal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->IsModal()) return d;
    return nullptr;
}

// Every file a project's entry names, made empty where missing, so that the
// rows name a real product.
bool MakeProjectFiles(const std::string& host) {
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices scope(&console);
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    if (!doc.OnOpenDocument(qv::platform::HostToWinPath(host))) return false;
    const std::string projectFolder = std::filesystem::path(host).parent_path().string();
    for (const auto& version : doc.Versions)
        for (const auto& entry : version->Files) {
            if (!entry || entry->FldRef) continue;
            std::string path = entry->FullName;
            auto replace = [&path](const std::string& from, const std::string& to) {
                for (size_t at; (at = path.find(from)) != std::string::npos;) path.replace(at, from.size(), to);
            };
            replace("#PROJECTFILEDIR#", qv::platform::HostToWinPath(projectFolder));
            replace("#VERSIONTABNAME#", version->VersionName);
            std::string file;
            if (!qv::platform::WinToHostPath(path, file)) return false;
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) continue;
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
            std::ofstream(file, std::ios::binary) << "x";
            if (!std::filesystem::exists(file, ec)) return false;
        }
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

    // Runs the step and pumps until done() holds and the windows settled;
    // prints its time.
    bool Step(const char* name, const std::function<void()>& run, const std::function<bool()>& done) {
        const Mark mark;
        const auto start = mark.wall;
        run();
        const bool ok = PumpUntil(done);
        const double seconds = Since(start);
        const double cpu = CpuSince(mark);
        MarkStep(name, mark);
        if (!ok) {
            std::fprintf(stderr, "qv-uibench: %s did not finish (list %ld of %ld rows)\n", name, ShownRows(), ModelRows());
            return false;
        }
        PrintStep(name, seconds, ShownRows(), cpu);
        return true;
    }
    bool Command(const char* name, int32_t id, const std::function<bool()>& done) {
        return Step(name, [this, id] { m_frame.RunCommand(id); }, done);
    }

    // Selects rows [first, first + count) alone, as a drag over them would.
    void SelectRange(long first, long count) {
        CDesignViewModel* model = View()->GetModel();
        model->DeselectAll();
        for (long i = first; i < first + count && i < model->GetRowCount(); ++i) model->Select(static_cast<int>(i), true);
        if (count > 0) model->SetFocus(static_cast<int>(first));
        View()->PushRows();
        Settle();
    }

    // A command that shows a modal sheet: NAME-open until the sheet is
    // shown and settled, then its OK button is pressed and NAME-ok runs
    // until the sheet is gone and the main window settled.
    bool Sheet(const std::string& name, int32_t id) {
        bool pressed = false;
        Clock::time_point start, okAt;
        Mark startMark, okMark;
        double openSeconds = 0, openCpu = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (pressed) return;
            wxDialog* sheet = ShownModal();
            if (!sheet) return;
            timer.Stop();
            Settle();
            openSeconds = Since(start);
            openCpu = CpuSince(startMark);
            MarkStep(name + "-open", startMark);
            pressed = true;
            okMark = Mark();
            okAt = okMark.wall;
            wxWindow* ok = sheet->FindWindow(wxID_OK);
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            press.SetEventObject(ok);
            if (ok) ok->ProcessWindowEvent(press);
            else sheet->EndModal(wxID_OK);
        });
        timer.Start(1);
        // A sheet that never shows or never closes is ended after ten minutes.
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (wxDialog* d = ShownModal()) d->EndModal(wxID_CANCEL);
        });
        guard.StartOnce(600000);
        startMark = Mark();
        start = startMark.wall;
        m_frame.RunCommand(id);
        const bool closed = PumpUntil([] { return ShownModal() == nullptr; });
        timer.Stop();
        guard.Stop();
        if (!pressed || !closed) {
            std::fprintf(stderr, "qv-uibench: the sheet of %s never showed or never closed\n", name.c_str());
            return false;
        }
        const double okSeconds = Since(okAt), okCpu = CpuSince(okMark);
        PrintStep((name + "-open").c_str(), openSeconds, ShownRows(), openCpu);
        MarkStep(name + "-ok", okMark);
        PrintStep((name + "-ok").c_str(), okSeconds, ShownRows(), okCpu);
        return true;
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

        // Copy and Paste of up to 10,000 rows, then Remove of the pasted rows
        // and Undo.
        const long part = std::min(rows, 10000L);
        SelectRange(0, part);
        if (!Command("copy", cmd::Copy, [] { return true; })) return false;
        if (!Command("paste", cmd::Paste, [this, rows, part] { return ListComplete() && ShownRows() == rows + part; }))
            return false;
        SelectRange(rows, part);
        if (!Command("remove-part", cmd::Delete, [this, rows] { return ListComplete() && ShownRows() == rows; }))
            return false;
        if (!Command("undo-part", cmd::Undo, [this, rows, part] { return ListComplete() && ShownRows() == rows + part; }))
            return false;

        // The property sheets of one entry and of all, the Columns sheet.
        SelectRange(0, 1);
        if (!Sheet("properties-one", cmd::FileProperties)) return false;
        SelectRange(0, ModelRows());
        if (!Sheet("properties-all", cmd::FileProperties)) return false;
        if (!Sheet("columns", cmd::Columns)) return false;

        m_frame.GetDocument()->SetModifiedFlag(true);
        return Command("save", cmd::FileSave, [this] { return !m_frame.GetDocument()->IsModified(); });
    }

    // A new project's first version: Add Files with the dialog's choice, or
    // Add Folder Reference; then Refresh.
    bool AddSteps(BenchServices& services, int mode, const std::string& folder, size_t files) {
        std::vector<qv::platform::FindData> items;
        if (!qv::platform::FindFiles(folder, "*.*", items)) return false;
        std::vector<std::string> picked;
        for (const auto& item : items)
            if (!(item.attributes & qv::platform::kFileAttributeDirectory)) picked.push_back(folder + "\\" + item.name);
        // The other choices take the dialog's folder from any path in it.
        if (mode != 0) picked = {folder + "\\*.*"};
        const long want = static_cast<long>(files);
        auto done = [this, want] { return ListComplete() && ShownRows() == want; };
        if (mode < 0) {
            auto one = [this] { return ListComplete() && ShownRows() == 1; };
            services.answers.push_back({false, folder});
            if (!Command("add-reference", cmd::AddReference, one)) return false;
            if (!Command("refresh", cmd::Refresh, one)) return false;
            // Untimed, so that the project builds: every version gets a key
            // file (made beside the folder) and the same reference.
            CMainTabbedView* tabs = m_frame.GetTabbedView();
            std::string keyHost;
            if (!tabs || !qv::platform::WinToHostPath(folder, keyHost)) return false;
            keyHost += ".key";
            std::error_code ec;
            std::filesystem::create_directories(keyHost, ec);
            std::ofstream(keyHost + "/setup.exe", std::ios::binary) << "key";
            const std::string key = qv::platform::HostToWinPath(keyHost + "/setup.exe");
            for (int tab = 0; tab < tabs->GetTabCount(); ++tab) {
                if (tab > 0) {
                    m_frame.RunCommand(cmd::NextTab);
                    if (!PumpUntil([this, tabs, tab] { return tabs->GetCurSel() == tab && ListComplete(); })) return false;
                    services.answers.push_back({false, folder});
                    m_frame.RunCommand(cmd::AddReference);
                    if (!PumpUntil(one)) return false;
                }
                services.answers.push_back({false, key, {key}, 0});
                m_frame.RunCommand(cmd::AddFiles);
                if (!PumpUntil([this] { return ListComplete() && ShownRows() == 2; })) return false;
                SelectRange(1, 1);
                m_frame.RunCommand(cmd::SetKeyfile);
                Settle();
            }
            return true;
        }
        services.answers.push_back({false, picked.back(), picked, mode});
        const std::string name = "add-files-" + std::to_string(mode);
        if (!Command(name.c_str(), cmd::AddFiles, done)) return false;
        return Command("refresh", cmd::Refresh, done);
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
    std::fputs("usage: qv-uibench files|screens|open PROJECT\n"
               "       qv-uibench add 0|1|2 FOLDER [SAVEAS]\n"
               "       qv-uibench reference FOLDER [SAVEAS]\n",
               stderr);
    return 64;
}

// The files below a host folder: its own (recursive false) or all.
size_t CountFiles(const std::string& host, bool recursive) {
    size_t n = 0;
    std::error_code ec;
    if (recursive) {
        for (auto it = std::filesystem::recursive_directory_iterator(host, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) ++n;
    } else {
        for (auto it = std::filesystem::directory_iterator(host, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec)) ++n;
    }
    return n;
}

std::string Absolute(const char* path) {
    std::error_code ec;
    std::string host = std::filesystem::absolute(path, ec).string();
    return ec ? std::string() : host;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string what = argv[1];
    int addMode = -1;
    std::string host, saveAs;
    if (what == "files" || what == "screens" || what == "open") {
        if (argc != 3) return Usage();
        host = Absolute(argv[2]);
        if (host.empty() || !std::filesystem::is_regular_file(host)) {
            std::fprintf(stderr, "qv-uibench: no project %s\n", argv[2]);
            return 1;
        }
        if (what != "screens" && !MakeProjectFiles(host)) {
            std::fprintf(stderr, "qv-uibench: cannot make the files of %s\n", argv[2]);
            return 1;
        }
    } else if (what == "add" || what == "reference") {
        int at = 2;
        if (what == "add") {
            if (argc < 4 || std::strlen(argv[2]) != 1 || argv[2][0] < '0' || argv[2][0] > '2') return Usage();
            addMode = argv[2][0] - '0';
            at = 3;
        }
        if (argc != at + 1 && argc != at + 2) return Usage();
        host = Absolute(argv[at]);
        if (host.empty() || !std::filesystem::is_directory(host)) {
            std::fprintf(stderr, "qv-uibench: no folder %s\n", argv[at]);
            return 1;
        }
        if (argc == at + 2) saveAs = Absolute(argv[at + 1]);
    } else {
        return Usage();
    }
    const bool screens = what == "screens";
    const bool adding = what == "add" || what == "reference";
    const size_t files = what == "add" ? CountFiles(host, addMode == 2) : 0;
    int wxArgc = 1;
    return CUiApplication::Run(wxArgc, argv, new CUiApplication, [&]() -> int {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        CUiApplication* app = CUiApplication::Get();
        app->SetDialogServices(std::make_unique<CDesignDialogServices>());
        BenchServices services(app->GetUiServices(), qv::platform::HostToWinPath(adding ? saveAs : host));
        qv::platform::ScopedServices scope(&services);
        std::unique_ptr<CDesignSession> session = StartDesignEnvironment({});
        if (!session || !session->Frame()) {
            std::fputs("qv-uibench: the design environment did not start\n", stderr);
            return 1;
        }
        // No start dialog, update check or autosave: the bench opens the project.
        session->Document().FirstStartPending = 0;
        Settle();
        CMainFrame& frame = *session->Frame();
        Bench bench(frame);

        bool ok = true;
        if (adding) {
            PumpUntil([&] { return bench.View() && bench.View()->IsInitialized(); });
            ok = bench.AddSteps(services, addMode, qv::platform::HostToWinPath(host), files);
            if (ok && !saveAs.empty())
                ok = bench.Command("save-as", cmd::FileSaveAs,
                                   [&] { return !session->Document().IsModified(); });
        } else {
            // Open is done when the project's first version shows all its rows.
            ok = bench.Step("open", [&] { frame.RunCommand(cmd::FileOpen); }, [&] {
                return bench.ListComplete() && !session->Document().GetPathName().empty() &&
                       (screens || bench.ModelRows() > 0);
            });
            // "open" times the open alone.
            if (ok && what != "open")
                ok = screens ? bench.ScreensSteps(session->Document().BeforeScreens.size()) : bench.FileSteps();
        }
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
