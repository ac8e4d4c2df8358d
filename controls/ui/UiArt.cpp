/*
 * Loads cursors and icons by number from the ui folder beside the program, or under
 * QUORVANE_PROGRAM_FOLDER when that variable is set and not empty. A missing or unreadable file
 * gives an invalid object, which callers can detect with IsOk.
 */
#include "controls/ui/UiArt.h"

#include "controls/ui/UiHelpers.h"
#include "platform/HostFile.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>

namespace {

// The host path of ui/<id><ext>, or empty when there is no such file.
std::string UiArtPath(int id, const char* ext) {
    std::string folder;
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

wxCursor LoadUiCursor(int id) {
    const std::string host = UiArtPath(id, ".cur");
    if (host.empty()) return wxCursor();
    wxImage image;
    // Loading through wxImage keeps the hot spot, which the wxCursor constructor takes from the
    // image's options. The image handlers must be registered first.
    if (!image.LoadFile(wxString::FromUTF8(host), wxBITMAP_TYPE_CUR)) return wxCursor();
    return wxCursor(image);
}

wxIcon LoadUiIcon(int id) {
    const wxBitmap bitmap = LoadUiBitmap(id);
    wxIcon icon;
    if (bitmap.IsOk()) icon.CopyFromBitmap(bitmap);
    return icon;
}
