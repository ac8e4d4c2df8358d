// qv-script-edit: one script file in a sheet with one script page, over a
// new project's document, for trying the script page by hand or from a
// test that drives the window.
//
//   qv-script-edit FILE [--event NAME] [--args TEXT]
//
// OK writes the edited text back, byte for byte, through a temporary file
// renamed over FILE, and exits 0; Cancel (after the change question) exits
// 1; bad usage 64; no display: the application base's message and 1.
//
// A driving test sets QV_SCRIPT_EDIT_BUTTONS to a file: once the sheet is
// on screen the tool writes there the screen centres of its buttons and of
// the editor, one "NAME X Y" a line.

#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "core/QXEvent.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "scripting/ScriptChangeList.h"
#include "scripting/ui/ScriptEditorEmbedded.h"
#include "scripting/ui/ScriptPage.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: qv-script-edit FILE [--event NAME] [--args TEXT]\n");
    return 64;
}

// Writes the centres once the window shows.
class CPositionReport : public wxTimer {
public:
    CPositionReport(wxWindow* sheet, wxWindow* editor, std::string path)
        : m_sheet(sheet), m_editor(editor), m_path(std::move(path)) {}
    void Notify() override {
        if (!m_sheet->IsShownOnScreen() || !m_editor || !m_editor->IsShownOnScreen()) return;
        Stop();
        std::ofstream out(m_path + ".part");
        const std::pair<const char*, wxWindow*> items[] = {
            {"ok", m_sheet->FindWindow(wxID_OK)}, {"cancel", m_sheet->FindWindow(wxID_CANCEL)}, {"editor", m_editor}};
        for (const auto& [name, w] : items) {
            if (!w) continue;
            const wxRect r = w->GetScreenRect();
            out << name << ' ' << r.x + r.width / 2 << ' ' << r.y + r.height / 2 << '\n';
        }
        out.close();
        std::rename((m_path + ".part").c_str(), m_path.c_str());
    }

private:
    wxWindow* m_sheet;
    wxWindow* m_editor;
    std::string m_path;
};

} // namespace

int main(int argc, char** argv) {
    std::string file, eventName = "On Startup", eventArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--event" || a == "--args") && i + 1 < argc) {
            (a == "--event" ? eventName : eventArgs) = argv[++i];
        } else if (a.rfind("--", 0) == 0 || !file.empty()) {
            return Usage();
        } else {
            file = a;
        }
    }
    if (file.empty()) return Usage();
    std::error_code ec;
    const std::string winPath = qv::platform::HostToWinPath(std::filesystem::absolute(file, ec).string());
    std::string text;
    if (!qv::platform::ReadWholeFile(winPath, text)) {
        std::fprintf(stderr, "qv-script-edit: cannot read %s\n", file.c_str());
        return 1;
    }
    char* args[] = {argv[0], nullptr};
    return CUiApplication::Run(1, args, new CUiApplication, [&] {
        CDesignDoc doc;
        doc.InitNewProject();
        CQXEvent event(eventName, eventArgs, text);
        ScriptChangeList changes;
        int result = 1;
        {
            CQXResizePropSheet sheet("Script: " + eventName, nullptr);
            auto* page = new CScriptPage(sheet.GetBookCtrl(), 0, 0, &doc);
            page->ScriptText = text;
            page->ChangeList = &changes;
            page->EmbeddedEditor().Event = &event;
            sheet.AddSheetPage(page, eventName);
            sheet.LayoutSheet(false);
            std::unique_ptr<CPositionReport> report;
            if (const char* path = std::getenv("QV_SCRIPT_EDIT_BUTTONS")) {
                page->InitPage();
                report = std::make_unique<CPositionReport>(&sheet, page->EmbeddedEditor().GetEditorWindow(), path);
                report->Start(100);
            }
            if (sheet.ShowModal() == wxID_OK) {
                if (qv::platform::WriteFileAtomic(winPath, page->ScriptText)) {
                    result = 0;
                } else {
                    std::fprintf(stderr, "qv-script-edit: cannot write %s\n", file.c_str());
                }
            }
        }
        return result;
    });
}
