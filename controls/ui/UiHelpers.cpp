/*
 * Finds and sets controls, converts text between UTF-8 strings and wxString, and loads pictures
 * from the ui folder. Text for a control gets its line breaks changed and then goes through ToWx;
 * GetControlText undoes both in reverse order. The picture loaders get their host path from
 * UiArtPath, and LoadUiIcon builds on LoadUiBitmap.
 */
#include "controls/ui/UiHelpers.h"

#include "controls/ControlText.h"
#include "controls/ui/UiApplication.h"

#include <wx/textctrl.h>
#include <wx/window.h>

int EnableDlgItem(wxWindow* parent, int id, bool enable) {
    wxWindow* item = parent ? parent->FindWindow(id) : nullptr;
    if (!item) return 0;
    // IsThisEnabled reads the control's own flag, so a disabled parent does not make the item
    // count as disabled.
    const int wasDisabled = item->IsThisEnabled() ? 0 : 1;
    item->Enable(enable);
    return wasDisabled;
}

wxString ToWx(const std::string& text) { return wxString::FromUTF8(text); }

std::string FromWx(const wxString& text) { return text.utf8_string(); }

void SetControlText(wxTextCtrl* control, const std::string& text) {
    // ChangeValue, unlike SetValue, sends no text event, so filling a control does not run its
    // change handlers.
    if (control) control->ChangeValue(ToWx(ToControlLineBreaks(text)));
}

std::string GetControlText(const wxTextCtrl* control) {
    return control ? FromControlLineBreaks(FromWx(control->GetValue())) : std::string();
}

bool ShowHelpTopic(const std::string& topic) {
    CUiApplication* app = CUiApplication::Get();
    return app && app->GetHelpTopics().ShowHelpTopic(topic);
}

#include "platform/HostFile.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdlib>

namespace {

// The host path of ui/<id><ext> in the program folder, or empty when there
// is no such file.
std::string UiArtPath(int id, const char* ext) {
    std::string folder;
    // A variable that is set but empty counts as unset.
    if (const char* over = std::getenv("QUORVANE_PROGRAM_FOLDER"); over && *over)
        folder = qv::platform::HostToWinPath(over);
    else
        folder = qv::platform::WinPathFolder(qv::platform::GetModuleFilePath());
    const std::string win = qv::platform::StripTrailingBackslashes(folder) + "\\ui\\" + std::to_string(id) + ext;
    std::string host;
    if (!qv::platform::PathExists(win) || !qv::platform::WinToHostPath(win, host)) return {};
    return host;
}

} // namespace

wxBitmap LoadUiBitmap(int id) {
    // A .png that is missing or fails to load falls through to the .bmp.
    for (const char* ext : {".png", ".bmp"}) {
        const std::string host = UiArtPath(id, ext);
        if (host.empty()) continue;
        wxImage image;
        if (image.LoadFile(wxString::FromUTF8(host))) return wxBitmap(image);
    }
    return wxBitmap();
}

wxCursor LoadUiCursor(int id) {
    const std::string host = UiArtPath(id, ".cur");
    if (host.empty()) return wxCursor();
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(host), wxBITMAP_TYPE_CUR)) return wxCursor();
    return wxCursor(image);
}

#include <wx/cursor.h>
#include <wx/icon.h>

wxIcon LoadUiIcon(int id) {
    wxBitmap bitmap = LoadUiBitmap(id);
    wxIcon icon;
    if (!bitmap.IsOk()) return icon;
    // A mask the picture already has is kept; a new one belongs to the bitmap.
    if (!bitmap.GetMask()) bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
    icon.CopyFromBitmap(bitmap);
    return icon;
}
