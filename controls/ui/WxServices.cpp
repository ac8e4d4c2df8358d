/*
 * Answers the program's requests for prompts, pickers, progress windows, cursors, pumping and
 * printing with wx dialogs and calls. Ask maps a request to a message dialog's style and maps the
 * pressed button back through PromptShape. Pick converts the starting folder to a host path, runs
 * a dialog, and leaves the result to PickedPathAnswer or OpenedPathsAnswer, static functions that
 * need no window and return Windows paths. Dialogs take their parent from PromptOwner.
 */
#include "controls/ui/WxServices.h"

#include "controls/ControlText.h"
#include "controls/ui/ProgressWindow.h"
#include "controls/ui/UiPump.h"
#include "controls/ui/WorkingDialog.h"
#include "controls/ui/WxDrawing.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/html/htmprint.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <dlfcn.h>

using namespace qv::platform;

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s); }

// The message dialog's style and the answers of its buttons.
struct PromptShape {
    // The message dialog knows only OK, Cancel, Yes and No, so Retry, Abort and Ignore ride on
    // those buttons. These fields say what each button means for the request at hand.
    long style = wxOK;
    int okAnswer = kIdOk, cancelAnswer = kIdCancel, yesAnswer = kIdYes, noAnswer = kIdNo;
};

PromptShape ShapeOf(const PromptRequest& r) {
    PromptShape s;
    switch (r.buttons) {
    case PromptButtons::Ok: s.style = wxOK; break;
    case PromptButtons::OkCancel: s.style = wxOK | wxCANCEL; break;
    case PromptButtons::YesNo: s.style = wxYES_NO; break;
    case PromptButtons::YesNoCancel: s.style = wxYES_NO | wxCANCEL; break;
    case PromptButtons::RetryCancel:
        s.style = wxOK | wxCANCEL;
        s.okAnswer = kIdRetry;
        break;
    // Three buttons are needed, so Yes, No and Cancel stand for Abort, Retry and Ignore. Ask
    // labels them in the same order; change both together.
    case PromptButtons::AbortRetryIgnore:
        s.style = wxYES_NO | wxCANCEL;
        s.yesAnswer = kIdAbort;
        s.noAnswer = kIdRetry;
        s.cancelAnswer = kIdIgnore;
        break;
    }
    switch (r.icon) {
    case PromptIcon::None: s.style |= wxICON_NONE; break;
    case PromptIcon::Information: s.style |= wxICON_INFORMATION; break;
    case PromptIcon::Warning: s.style |= wxICON_WARNING; break;
    case PromptIcon::Error: s.style |= wxICON_ERROR; break;
    case PromptIcon::Question: s.style |= wxICON_QUESTION; break;
    }
    // The default button: the one whose answer is the request's default.
    const int d = r.defaultAnswer;
    // Answers are compared after the remapping above, so a default of kIdRetry in an Abort, Retry,
    // Ignore prompt matches noAnswer and gives wxNO_DEFAULT. A default that fits no button falls
    // back to the first one, Yes or OK.
    if ((s.style & wxCANCEL) && d == s.cancelAnswer) s.style |= wxCANCEL_DEFAULT;
    else if ((s.style & wxYES_NO) && d == s.noAnswer) s.style |= wxNO_DEFAULT;
    else if ((s.style & wxYES_NO) && d == s.yesAnswer) s.style |= wxYES_DEFAULT;
    else s.style |= (s.style & wxYES_NO) ? wxYES_DEFAULT : wxOK_DEFAULT;
    return s;
}

// The radio buttons of a request below the file dialog, and the one chosen.
class ChoiceHook : public wxFileDialogCustomizeHook {
public:
    // The request's index is the starting choice and stays the result if no radio button reports
    // itself set.
    ChoiceHook(const std::vector<std::string>& texts, int index) : m_texts(texts), m_chosen(index) {}
    void AddCustomControls(wxFileDialogCustomize& customize) override {
        // The dialog owns the radio buttons; the pointers kept here are used only while it is up.
        for (const std::string& text : m_texts) m_radios.push_back(customize.AddRadioButton(W(text)));
        if (m_chosen >= 0 && static_cast<size_t>(m_chosen) < m_radios.size()) m_radios[m_chosen]->SetValue(true);
    }
    // wx calls this when the dialog is accepted, while the controls still exist; the choice is
    // copied out because Chosen is read after ShowModal.
    void TransferDataFromCustomControls() override {
        for (size_t i = 0; i < m_radios.size(); ++i)
            if (m_radios[i]->GetValue()) m_chosen = static_cast<int>(i);
    }
    int Chosen() const { return m_chosen; }

private:
    std::vector<std::string> m_texts;
    std::vector<wxFileDialogRadioButton*> m_radios;
    int m_chosen;
};

// The text of the native file dialog's accept button, through GTK, whose
// functions the windows library has loaded.
void SetAcceptButtonText(wxFileDialog& dialog, const std::string& text) {
    using WidgetForResponse = void* (*)(void*, int);
    using SetLabel = void (*)(void*, const char*);
    // The GTK functions are looked up by name in the running process, so no GTK header is needed;
    // if either is absent the button keeps its usual text.
    static const auto widgetFor = reinterpret_cast<WidgetForResponse>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    static const auto setLabel = reinterpret_cast<SetLabel>(dlsym(RTLD_DEFAULT, "gtk_button_set_label"));
    constexpr int kGtkResponseAccept = -3;
    if (!widgetFor || !setLabel || !dialog.GetHandle()) return;
    if (void* button = widgetFor(dialog.GetHandle(), kGtkResponseAccept)) setLabel(button, text.c_str());
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // For " *.txt " the first kept index is 1 and the last 5, so 5 characters are taken.
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

} // namespace

CWxServices::CWxServices()
    : m_drawing(std::make_unique<CWxImageDrawServices>()), m_fonts(std::make_unique<CWxFontServices>()) {}

CWxServices::~CWxServices() = default;

// The active window may be a control inside a dialog, so its top-level parent is taken. The result
// is null when there is no application or it has no top window.
wxWindow* CWxServices::PromptOwner(bool mainWindow) {
    wxWindow* active = mainWindow ? nullptr : wxGetActiveWindow();
    if (active) return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int CWxServices::Ask(const PromptRequest& r) {
    const PromptShape shape = ShapeOf(r);
    wxMessageDialog dlg(PromptOwner(r.ownedByMainWindow), W(ToControlLineBreaks(r.text)), W(r.caption),
                        shape.style);
    // Custom labels change only the texts; ShowModal still returns the OK, Yes, No and Cancel ids
    // that the switch below translates.
    if (r.buttons == PromptButtons::RetryCancel) dlg.SetOKCancelLabels("&Retry", "Cancel");
    if (r.buttons == PromptButtons::AbortRetryIgnore) dlg.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    switch (dlg.ShowModal()) {
    case wxID_OK: return shape.okAnswer;
    case wxID_YES: return shape.yesAnswer;
    case wxID_NO: return shape.noAnswer;
    case wxID_CANCEL: return shape.cancelAnswer;
    default: return r.defaultAnswer;
    }
}

PickerAnswer CWxServices::Pick(const PickerRequest& r) {
    std::string folder;
    // A starting folder with no host form is dropped rather than refused, and the dialog opens
    // where it likes.
    if (!r.initialFolder.empty() && !WinToHostPath(r.initialFolder, folder)) folder.clear();
    wxWindow* owner = PromptOwner(false);
    // Returned untouched when the user cancels; the cancelled flag is cleared only in
    // PickedPathAnswer and OpenedPathsAnswer.
    PickerAnswer answer;
    std::string host;
    if (r.kind == PickerKind::Folder) {
        long style = wxDD_DEFAULT_STYLE;
        if (r.mustExist) style |= wxDD_DIR_MUST_EXIST;
        wxDirDialog dlg(owner, W(r.title.empty() ? std::string("Select Folder") : r.title), W(folder), style);
        if (dlg.ShowModal() != wxID_OK) return answer;
        host = dlg.GetPath().utf8_string();
    } else {
        long style = r.kind == PickerKind::Save ? wxFD_SAVE : wxFD_OPEN;
        if (r.kind == PickerKind::Open && r.mustExist) style |= wxFD_FILE_MUST_EXIST;
        if (r.kind == PickerKind::Save && r.confirmOverwrite) style |= wxFD_OVERWRITE_PROMPT;
        std::string name = r.initialName;
        if (name.find_first_of("*?") != std::string::npos) name.clear();  // a pattern is no name
        const std::string title = r.title.empty() ? std::string(r.kind == PickerKind::Save ? "Save As" : "Open")
                                                  : r.title;
        if (r.kind == PickerKind::Open && r.multiSelect) style |= wxFD_MULTIPLE;
        wxFileDialog dlg(owner, W(title), W(folder), W(name), W(DialogWildcard(r.filter)), style);
        // The dialog refers to the hook without copying it, so the hook must live until ShowModal
        // has returned.
        ChoiceHook hook(r.choices, r.choiceIndex);
        if (!r.choices.empty()) dlg.SetCustomizeHook(hook);
        if (!r.okText.empty()) SetAcceptButtonText(dlg, r.okText);
        if (dlg.ShowModal() != wxID_OK) return answer;
        // Several paths or a radio choice need the fuller answer; a plain open, like a save, goes
        // on to PickedPathAnswer with its one path.
        if (r.kind == PickerKind::Open && (r.multiSelect || !r.choices.empty())) {
            wxArrayString chosen;
            if (r.multiSelect) dlg.GetPaths(chosen);
            else chosen.Add(dlg.GetPath());
            std::vector<std::string> hostPaths;
            for (const wxString& p : chosen) hostPaths.push_back(p.utf8_string());
            return OpenedPathsAnswer(r, hostPaths, dlg.GetDirectory().utf8_string(), hook.Chosen());
        }
        host = dlg.GetPath().utf8_string();
    }
    return PickedPathAnswer(r, host);
}

PickerAnswer CWxServices::PickedPathAnswer(const PickerRequest& r, const std::string& host) {
    PickerAnswer answer;
    // An empty path leaves the answer cancelled.
    if (host.empty()) return answer;
    std::string path = host;
    if (r.kind == PickerKind::Save && !r.defaultExtension.empty()) {
        // Only the file name is searched for a dot, so with the default extension "txt" the path
        // "/home/a.b/report" still becomes "/home/a.b/report.txt".
        const size_t slash = path.find_last_of('/');
        if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
            path += "." + r.defaultExtension;
    }
    answer.cancelled = false;
    answer.path = HostToWinPath(path);
    answer.paths.push_back(answer.path);
    return answer;
}

PickerAnswer CWxServices::OpenedPathsAnswer(const PickerRequest& r, const std::vector<std::string>& hostPaths,
                                            const std::string& hostFolder, int choice) {
    PickerAnswer answer;
    // The choice is -1 for a request without radio buttons. Choice 0 and -1 both answer with
    // files; a choice above 0 answers with the folder.
    answer.choice = r.choices.empty() ? -1 : choice;
    if (answer.choice > 0) {
        // The folder is what is asked for; a name typed or picked in it is
        // no file of the answer.
        std::string folder = hostFolder;
        // When the dialog reports no folder, the part before the last slash of the last chosen
        // path is used: "/a/b.txt" gives "/a".
        if (folder.empty() && !hostPaths.empty()) {
            const size_t slash = hostPaths.back().find_last_of('/');
            if (slash != std::string::npos) folder = hostPaths.back().substr(0, slash);
        }
        if (folder.empty()) return answer;
        // Trailing backslashes are stripped before the pattern is added, so a folder that ends in
        // one does not give a doubled separator.
        std::string win = HostToWinPath(folder);
        while (!win.empty() && win.back() == '\\') win.pop_back();
        answer.path = win + "\\*.*";
        answer.paths.push_back(answer.path);
    } else {
        for (const std::string& host : hostPaths) {
            if (host.empty()) continue;
            // A refused file costs only itself; the answer stays cancelled only when no file is
            // left.
            if (const std::string problem = ChosenFileProblem(host); !problem.empty()) {
                // The qualified name is needed: inside the class a bare Warn finds the member,
                // which a static function cannot call without an object.
                qv::platform::Warn(problem);
                continue;
            }
            answer.paths.push_back(HostToWinPath(host));
        }
        if (answer.paths.empty()) return answer;
        // The single path repeats the last file accepted, not the last one chosen.
        answer.path = answer.paths.back();
    }
    answer.cancelled = false;
    return answer;
}

// Splits the filter at its bars and rebuilds it from name and pattern pairs. "Text | *.txt |Bad||"
// splits into five parts; the first pair is kept as "Text|*.txt|", the second has no pattern and
// is dropped, and the empty part after the last bar has no partner.
std::string CWxServices::DialogWildcard(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Without a bar there are no pairs to clean, so the text is converted as it stands.
    if (parts.size() < 2) return FilterToWildcard(filter);
    std::string kept;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string pattern = Trimmed(parts[i + 1]);
        if (pattern.empty()) continue;
        kept += Trimmed(parts[i]) + "|" + pattern + "|";
    }
    // If each entry was dropped, a filter for all files takes their place, so the dialog is not
    // left without one.
    return FilterToWildcard(kept.empty() ? std::string("All Files (*.*)|*.*|") : kept);
}

std::unique_ptr<IProgressWindow> CWxServices::OpenProgressWindow(const std::string& caption) {
    return std::make_unique<CWxProgressWindow>(PromptOwner(false), caption);
}

std::unique_ptr<IWorkingWindow> CWxServices::OpenWorkingWindow(const WorkingRequest& request) {
    return std::make_unique<CWxWorkingWindow>(PromptOwner(false), request);
}

void CWxServices::ShowWaitCursor(bool show) {
    if (show) wxBeginBusyCursor();
    else if (wxIsBusy()) wxEndBusyCursor();
}

void CWxServices::Pump(PumpMode mode) { RunUiPump(mode); }

bool CWxServices::PrintHtml(const std::string& winPath) {
    std::string host;
    // A path without a host form or without a file fails here, before any printing starts.
    if (!WinToHostPath(winPath, host) || !PathExists(winPath)) return false;
    wxHtmlEasyPrinting printer("Print", PromptOwner(false));
    return printer.PrintFile(W(host));
}

void CWxServices::Warn(const std::string& text) {
    Services::Warn(text);
    // The base class has reported the text already, on whichever thread; only the callback, which
    // may touch windows, is held to the main thread.
    if (m_warningLog && wxIsMainThread()) m_warningLog(text);
}

IImageDrawServices* CWxServices::ImageDrawing() { return m_drawing.get(); }

IFontServices* CWxServices::Fonts() { return m_fonts.get(); }
