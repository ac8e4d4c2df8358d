/*
 * Supplies the default, console and recording behaviour behind the Services interface, plus the
 * process-wide choice of which object answers. g_services holds the installed object, with null
 * standing for g_console, and GetServices resolves it on each call, so ShowPrompt and Warn follow
 * a later install. Warnings first pass a per-thread chain of ScopedWarningSink objects and reach
 * the services only when no sink takes them. Installed services and sinks are held by raw pointer,
 * so the owner must keep them alive while they are in place.
 */
#include "platform/Services.h"

#include "platform/HostFile.h"
#include "platform/ShellOpen.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <cstdlib>
#include "platform/Trash.h"

#include <cstdio>

namespace qv::platform {

namespace {
ConsoleServices g_console;
std::atomic<Services*> g_services{nullptr};
} // namespace

int Services::Ask(const PromptRequest& request) { return request.defaultAnswer; }

// A default-built PickerAnswer has cancelled set, so callers see a dismissed dialog.
PickerAnswer Services::Pick(const PickerRequest&) { return {}; }

std::unique_ptr<IProgressWindow> Services::OpenProgressWindow(const std::string&) { return nullptr; }

std::unique_ptr<IWorkingWindow> Services::OpenWorkingWindow(const WorkingRequest&) { return nullptr; }

void Services::ShowWaitCursor(bool) {}

void Services::Pump(PumpMode) {}

// The idle callback goes through the virtual Pump, so a derived class that overrides only Pump
// still keeps its windows alive during the wait.
uint32_t Services::ShellOpen(const std::string& target, const std::string& verb) {
    return platform::ShellOpen(target, verb, [this] { Pump(PumpMode::LauncherIdle); });
}

bool Services::PrintHtml(const std::string&) { return false; }

bool Services::MoveToRecycleBin(const std::string& winPath) { return MoveToTrash(winPath); }

bool Services::ShowHelp(const HelpRequest& request) {
    // "file::page>window": the page is a file below Docs\QVHelp in the
    // program folder.
    const std::string& text = request.displayText;
    // Traced example: "qv.chm::/html/intro.htm>main" is cut to "/html/intro.htm", turned into
    // "\html\intro.htm" and stripped to "html\intro.htm". Without "::" there is no page to show;
    // without ">" the page runs to the end of the text.
    size_t start = text.find("::");
    if (start == std::string::npos) return false;
    start += 2;
    size_t end = text.find('>', start);
    std::string page = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::replace(page.begin(), page.end(), '/', '\\');
    while (!page.empty() && page.front() == '\\') page.erase(0, 1);
    // The page is joined to the folder as plain text, so ".." is refused wherever it occurs, even
    // within a name such as "a..b.htm".
    if (page.empty() || page.find("..") != std::string::npos) return false;
    std::string folder;
    // The override is a host path and is converted; set but empty, it counts as unset and the
    // folder of the running module is used.
    if (const char* over = std::getenv("QUORVANE_PROGRAM_FOLDER"); over && *over) folder = HostToWinPath(over);
    else folder = WinPathFolder(GetModuleFilePath());
    const std::string file = StripTrailingBackslashes(folder) + "\\Docs\\QVHelp\\" + page;
    if (!PathExists(file)) return false;
    // Follows the ShellExecute convention, where results up to 32 are errors.
    return ShellOpen(file, "open") > 32;
}

void Services::Warn(const std::string& text) { std::fprintf(stderr, "warning: %s\n", text.c_str()); }

bool ConsoleServices::ShowHelp(const HelpRequest&) { return false; }

int ConsoleServices::Ask(const PromptRequest& r) {
    std::string line = r.caption.empty() ? r.text : r.caption + ": " + r.text;
    if (m_promptLog) m_promptLog(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
    return r.defaultAnswer;
}

int RecordingServices::Ask(const PromptRequest& r) {
    prompts.push_back(r);
    // Answers are consumed by index and stay in the vector, so a test can append more between
    // prompts; once they run out, the request's own default applies.
    if (m_nextAnswer < answers.size()) return answers[m_nextAnswer++];
    return r.defaultAnswer;
}

PickerAnswer RecordingServices::Pick(const PickerRequest& r) {
    pickers.push_back(r);
    if (m_nextPicker < pickerAnswers.size()) return pickerAnswers[m_nextPicker++];
    return {};
}

void RecordingServices::ShowWaitCursor(bool show) { waitCursor.push_back(show); }

void RecordingServices::Pump(PumpMode mode) {
    pumps.push_back(mode);
    if (onPump) onPump(mode);
}

uint32_t RecordingServices::ShellOpen(const std::string& target, const std::string& verb) {
    // Stored verb first, the reverse of the parameter order.
    shellOpens.emplace_back(verb, target);
    return shellOpenResult;
}

bool RecordingServices::PrintHtml(const std::string& winPath) {
    printed.push_back(winPath);
    return printResult;
}

bool RecordingServices::MoveToRecycleBin(const std::string& winPath) {
    recycled.push_back(winPath);
    // An unset recycleAnswer short-circuits to true and is not called.
    return !recycleAnswer || recycleAnswer(winPath);
}

bool RecordingServices::ShowHelp(const HelpRequest& request) {
    helpRequests.push_back(request);
    return helpShown;
}

void RecordingServices::Warn(const std::string& text) { warnings.push_back(text); }

Services& GetServices() {
    // The acquire load pairs with the release store in InstallServices, so a thread that sees the
    // pointer also sees the object as it was before installation.
    Services* s = g_services.load(std::memory_order_acquire);
    return s ? *s : g_console;
}

void InstallServices(Services* services) {
    // Storing null for g_console keeps a single representation of the console state.
    g_services.store(services == &g_console ? nullptr : services, std::memory_order_release);
}

// m_old may be null, meaning the console services. Nested scopes must end in reverse order, or an
// outer object's pointer is put back too early.
ScopedServices::ScopedServices(Services* services) : m_old(g_services.load(std::memory_order_acquire)) {
    InstallServices(services);
}

ScopedServices::~ScopedServices() { g_services.store(m_old, std::memory_order_release); }

// ownedByMainWindow stays false here; a prompt that needs an owner has to build its own
// PromptRequest.
int ShowPrompt(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon icon,
               int defaultAnswer) {
    PromptRequest r;
    r.text = text;
    r.caption = caption;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultAnswer = defaultAnswer;
    return GetServices().Ask(r);
}

namespace {
// Head of this thread's sink chain, linked through m_outer.
thread_local ScopedWarningSink* t_warningSink = nullptr;
} // namespace

// m_outer must capture the old head before the body replaces it. Destroy the sink on the thread
// that created it, innermost first, since the head is per thread.
ScopedWarningSink::ScopedWarningSink(Sink sink) : m_sink(std::move(sink)), m_outer(t_warningSink) {
    t_warningSink = this;
}

ScopedWarningSink::~ScopedWarningSink() { t_warningSink = m_outer; }

void Warn(const std::string& text) {
    ScopedWarningSink* sink = t_warningSink;
    if (!sink || !sink->m_sink) {
        GetServices().Warn(text);
        return;
    }
    // While the sink runs, what it warns of goes further out.
    t_warningSink = sink->m_outer;
    // Restoring in a destructor puts the sink back even when m_sink throws.
    struct Restore {
        ScopedWarningSink* sink;
        ~Restore() { t_warningSink = sink; }
    } restore{sink};
    sink->m_sink(text);
}

} // namespace qv::platform
