#pragma once
// The one way the model layers reach the user interface: prompts and
// pickers, the progress and working windows, the wait cursor, message
// pumping, shell open and print, help, warnings, and the drawing, font and
// preview groups of the layers above. The program installs one set at start
// (console or GUI); tests replace it with a scoped override that restores
// the previous set.
//
// Console services never block: a prompt takes its default answer (and is
// logged), pickers answer "cancelled", there is no progress or working
// window, and help shows nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Groups whose types live in higher layers; each layer declares its own.
class IImageDrawServices;  // core/DrawServices.h
class IFontServices;       // core/QXFont.h
class IPreviewHost;        // screens/PreviewHost.h

namespace qv::platform {

// ---- prompts -------------------------------------------------------------

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class PromptIcon { None, Information, Warning, Error, Question };

// Answers, with the values of the Windows dialog results.
enum PromptAnswer { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

struct PromptRequest {
    std::string text;
    std::string caption;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    int defaultAnswer = kIdOk;  // taken when nobody is asked
    // The prompt belongs to the main window (or the active one) rather
    // than to no window.
    bool ownedByMainWindow = false;
};

// ---- pickers -------------------------------------------------------------

enum class PickerKind { Open, Save, Folder };

struct PickerRequest {
    PickerKind kind = PickerKind::Open;
    std::string title;
    // Windows filter text: "Text files (*.txt)|*.txt|All files (*.*)|*.*||".
    std::string filter;
    std::string initialFolder;  // Windows form
    std::string initialName;
    std::string defaultExtension;  // without the dot
    bool mustExist = false;
    bool confirmOverwrite = false;
    // Open: several files may be chosen (the answer's paths).
    bool multiSelect = false;
    // The accept button's text; empty: the dialog's own.
    std::string okText;
    // Radio buttons below the dialog, one chosen (choiceIndex, -1 none);
    // the answer's choice. A choice above 0 asks for the dialog's folder
    // rather than files: the answer is a path inside that folder, whatever
    // name was typed or picked.
    std::vector<std::string> choices;
    int choiceIndex = -1;
};

struct PickerAnswer {
    // Answers are written as {cancelled, path}, the rest when needed.
    PickerAnswer(bool cancelled_ = true, std::string path_ = {}, std::vector<std::string> paths_ = {},
                 int choice_ = -1)
        : cancelled(cancelled_), path(std::move(path_)), paths(std::move(paths_)), choice(choice_) {}
    bool cancelled;
    std::string path;                // Windows form, when not cancelled; the last of paths
    std::vector<std::string> paths;  // every chosen path, in the dialog's order
    int choice;                      // the radio button chosen
};

// ---- progress window (modeless, with a status and a detail line) ----------

class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetDetail(const std::string& text) = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetRange(int32_t lower, int32_t upper) = 0;
    virtual void SetStep(int32_t step) = 0;
    // Pump pending messages first, then move the bar.
    virtual void SetPos(int32_t pos) = 0;
    virtual void StepIt() = 0;
    // Cancel writes 1 through the pointer when it is set; the window stays.
    virtual void SetCancelFlag(int32_t* flag) = 0;
};

// ---- working window ("Working..." with Cancel) ----------------------------

class IWorkingWindow {
public:
    virtual ~IWorkingWindow() = default;
    // Shows the text, then pumps.
    virtual void SetText(const std::string& text) = 0;
    virtual void PumpMessages() = 0;
    // A confirmed Cancel writes 1 through the pointer when it is set.
    virtual void SetCancelFlag(int32_t* flag) = 0;
    virtual bool IsCancelled() const = 0;
    virtual void ResizeTo(int32_t width, int32_t height) = 0;
};

struct WorkingRequest {
    std::string text;
    bool cancelAllowed = true;
};

// ---- message pumping -------------------------------------------------------

enum class PumpMode {
    AllPending,    // every waiting message, then idle processing
    OneMessage,    // at most one message (input, paint and commands only)
    OutputIdle,    // what the build's output handler lets through
    LauncherIdle,  // what the shell opener lets through while it waits
    PaintOnly,     // paint and mouse move while a program runs
};

// ---- help --------------------------------------------------------------------

struct HelpRequest {
    std::string displayText;  // "file::page>window"
    std::string syncText;     // "file::page"; empty: no sync
};

// ---- the services --------------------------------------------------------------

class Services {
public:
    virtual ~Services() = default;

    // Prompts and pickers.
    virtual int Ask(const PromptRequest& request);
    virtual PickerAnswer Pick(const PickerRequest& request);

    // Windows of long operations; nullptr when there are none.
    virtual std::unique_ptr<IProgressWindow> OpenProgressWindow(const std::string& caption);
    virtual std::unique_ptr<IWorkingWindow> OpenWorkingWindow(const WorkingRequest& request);

    // Called with true when a wait starts and false when the last one ends.
    virtual void ShowWaitCursor(bool show);

    virtual void Pump(PumpMode mode);

    // Shell open of a document or URL (Windows form); the platform's opener
    // unless replaced. Print an HTML file; false when it cannot.
    virtual uint32_t ShellOpen(const std::string& target, const std::string& verb);
    virtual bool PrintHtml(const std::string& winPath);
    // Moves one file to the recycle bin without asking; true on success. The
    // platform's trash unless replaced.
    virtual bool MoveToRecycleBin(const std::string& winPath);

    // Shows a help topic; true when a help window came up. The default
    // shell-opens the page from Docs\QVHelp under the program folder when
    // that file exists.
    virtual bool ShowHelp(const HelpRequest& request);

    // Warnings of the platform layer; one line on standard error by default.
    virtual void Warn(const std::string& text);

    // Groups of higher layers; nullptr when the program has none.
    virtual IImageDrawServices* ImageDrawing() { return nullptr; }
    virtual IFontServices* Fonts() { return nullptr; }
    virtual IPreviewHost* PreviewHost() { return nullptr; }
};

// Services that hand every request on to other services; a wrapper
// overrides only what it changes.
class ForwardingServices : public Services {
public:
    explicit ForwardingServices(Services& inner) : m_inner(inner) {}

    int Ask(const PromptRequest& request) override { return m_inner.Ask(request); }
    PickerAnswer Pick(const PickerRequest& request) override { return m_inner.Pick(request); }
    std::unique_ptr<IProgressWindow> OpenProgressWindow(const std::string& caption) override {
        return m_inner.OpenProgressWindow(caption);
    }
    std::unique_ptr<IWorkingWindow> OpenWorkingWindow(const WorkingRequest& request) override {
        return m_inner.OpenWorkingWindow(request);
    }
    void ShowWaitCursor(bool show) override { m_inner.ShowWaitCursor(show); }
    void Pump(PumpMode mode) override { m_inner.Pump(mode); }
    uint32_t ShellOpen(const std::string& target, const std::string& verb) override {
        return m_inner.ShellOpen(target, verb);
    }
    bool PrintHtml(const std::string& winPath) override { return m_inner.PrintHtml(winPath); }
    bool MoveToRecycleBin(const std::string& winPath) override { return m_inner.MoveToRecycleBin(winPath); }
    bool ShowHelp(const HelpRequest& request) override { return m_inner.ShowHelp(request); }
    void Warn(const std::string& text) override { m_inner.Warn(text); }
    IImageDrawServices* ImageDrawing() override { return m_inner.ImageDrawing(); }
    IFontServices* Fonts() override { return m_inner.Fonts(); }
    IPreviewHost* PreviewHost() override { return m_inner.PreviewHost(); }

protected:
    Services& Inner() { return m_inner; }

private:
    Services& m_inner;
};

// The console services: defaults as described at the top. The log sink of
// prompts is standard error unless set.
class ConsoleServices : public Services {
public:
    using Sink = std::function<void(const std::string&)>;
    explicit ConsoleServices(Sink promptLog = {}) : m_promptLog(std::move(promptLog)) {}
    int Ask(const PromptRequest& request) override;
    bool ShowHelp(const HelpRequest& request) override;  // shows nothing
    void SetPromptLog(Sink sink) { m_promptLog = std::move(sink); }

private:
    Sink m_promptLog;
};

// Records every request, for tests. Prompts are answered from a queue of
// given answers, then by their default; pickers from a queue of answers,
// then "cancelled"; help answers `helpShown`. Warnings are recorded and
// not printed; shell opens are recorded and answer `shellOpenResult`, files
// for the recycle bin are recorded (and stay) and answer `recycleAnswer`. The
// groups of higher layers are the ones set here (none unless set).
class RecordingServices : public ConsoleServices {
public:
    int Ask(const PromptRequest& request) override;
    PickerAnswer Pick(const PickerRequest& request) override;
    void ShowWaitCursor(bool show) override;
    void Pump(PumpMode mode) override;
    uint32_t ShellOpen(const std::string& target, const std::string& verb) override;
    bool PrintHtml(const std::string& winPath) override;
    bool MoveToRecycleBin(const std::string& winPath) override;
    bool ShowHelp(const HelpRequest& request) override;
    void Warn(const std::string& text) override;
    IImageDrawServices* ImageDrawing() override { return imageDrawing; }
    IFontServices* Fonts() override { return fonts; }
    IPreviewHost* PreviewHost() override { return previewHost; }

    std::vector<PromptRequest> prompts;
    std::vector<int> answers;
    std::vector<PickerRequest> pickers;
    std::vector<PickerAnswer> pickerAnswers;
    std::vector<bool> waitCursor;
    std::vector<PumpMode> pumps;
    std::function<void(PumpMode)> onPump;  // called after recording, when set
    std::vector<std::pair<std::string, std::string>> shellOpens;  // verb, target
    uint32_t shellOpenResult = 42;
    std::vector<std::string> printed;
    bool printResult = true;
    std::vector<std::string> recycled;
    std::function<bool(const std::string&)> recycleAnswer;  // true when unset
    std::vector<HelpRequest> helpRequests;
    bool helpShown = false;
    std::vector<std::string> warnings;
    IImageDrawServices* imageDrawing = nullptr;
    IFontServices* fonts = nullptr;
    IPreviewHost* previewHost = nullptr;

private:
    size_t m_nextAnswer = 0;
    size_t m_nextPicker = 0;
};

// The installed services (the console services unless another was set).
// Safe to call from any thread.
Services& GetServices();

// Installs services for the life of the object and restores the previous
// ones; the caller keeps ownership.
class ScopedServices {
public:
    explicit ScopedServices(Services* services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* m_old;
};

// The program's one installation at start (replaces whatever was set; the
// caller keeps ownership; nullptr restores the console services).
void InstallServices(Services* services);

// Warnings raised on this thread while a sink lives go to it instead of the
// installed services: an operation that lists folders deep down (a build's
// folder references, Add Files) names what its listings left out in its own
// report, once, rather than one word per file wherever the services put
// it. The innermost sink takes them; a warning raised inside a sink goes to
// the sink outside it (or the services).
class ScopedWarningSink {
public:
    using Sink = std::function<void(const std::string&)>;
    explicit ScopedWarningSink(Sink sink);
    ~ScopedWarningSink();
    ScopedWarningSink(const ScopedWarningSink&) = delete;
    ScopedWarningSink& operator=(const ScopedWarningSink&) = delete;

private:
    friend void Warn(const std::string& text);
    Sink m_sink;
    ScopedWarningSink* m_outer;
};

// Shorthands.
int ShowPrompt(const std::string& text, const std::string& caption,
               PromptButtons buttons = PromptButtons::Ok, PromptIcon icon = PromptIcon::None,
               int defaultAnswer = kIdOk);
// To this thread's innermost warning sink, else to the services.
void Warn(const std::string& text);
inline void PumpPendingMessages() { GetServices().Pump(PumpMode::AllPending); }
inline void PumpOneMessage() { GetServices().Pump(PumpMode::OneMessage); }

} // namespace qv::platform
