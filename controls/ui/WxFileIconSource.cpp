/*
 * Turns a Windows path into an index that is valid in both the small and the large image list.
 * GetIconIndex chooses a key from folder, program or extension, and AddArt and AddIcon turn a key
 * into an index, adding bitmaps only the first time. All of them share m_indexes, so an extension
 * is looked up in the MIME database once. Nothing here removes an image, so an index handed out
 * keeps its meaning.
 */
#include "controls/ui/WxFileIconSource.h"

#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <wx/artprov.h>
#include <wx/iconloc.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/mimetype.h>

namespace {

wxBitmap Scaled(const wxBitmap& bitmap, int size) {
    if (!bitmap.IsOk()) return bitmap;
    if (bitmap.GetWidth() == size && bitmap.GetHeight() == size) return bitmap;
    return wxBitmap(bitmap.ConvertToImage().Rescale(size, size, wxIMAGE_QUALITY_HIGH));
}

// The MIME database's icon of the extension, when it names one that loads.
bool MimeIcon(const std::string& extension, wxBitmap& small, wxBitmap& large) {
    if (extension.empty() || !wxTheMimeTypesManager) return false;
    // Silences wx's log until the function returns; a missing or unreadable icon is an ordinary
    // outcome here.
    wxLogNull quiet;
    // The manager hands over ownership of the file type, hence the unique_ptr.
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(wxString::FromUTF8(extension)));
    if (!type) return false;
    wxIconLocation location;
    if (!type->GetIcon(&location) || !location.IsOk() || !wxFileExists(location.GetFileName())) return false;
    wxImage image;
    if (!image.LoadFile(location.GetFileName()) || !image.IsOk()) return false;
    // Rescale changes the image in place, so the small icon is made from a copy and the large one
    // still starts from full resolution.
    small = wxBitmap(image.Copy().Rescale(16, 16, wxIMAGE_QUALITY_HIGH));
    large = wxBitmap(image.Rescale(32, 32, wxIMAGE_QUALITY_HIGH));
    return small.IsOk() && large.IsOk();
}

} // namespace

CWxFileIconSource::CWxFileIconSource()
    : m_small(std::make_unique<wxImageList>(16, 16, true, 8)), m_large(std::make_unique<wxImageList>(32, 32, true, 8)) {}

CWxFileIconSource::~CWxFileIconSource() = default;

int32_t CWxFileIconSource::AddIcon(const std::string& key, const wxBitmap& small, const wxBitmap& large) {
    auto found = m_indexes.find(key);
    if (found != m_indexes.end()) return found->second;
    // Only the small list's index is kept, so each addition must go to both lists together to keep
    // them in step.
    const int index = m_small->Add(Scaled(small, 16));
    m_large->Add(Scaled(large, 32));
    m_indexes[key] = index;
    return index;
}

int32_t CWxFileIconSource::AddArt(const std::string& key, const char* artId) {
    auto found = m_indexes.find(key);
    // Tested here as well as in AddIcon so that a known key does not fetch two bitmaps from the
    // art provider.
    if (found != m_indexes.end()) return found->second;
    return AddIcon(key, wxArtProvider::GetBitmap(artId, wxART_LIST, wxSize(16, 16)),
                   wxArtProvider::GetBitmap(artId, wxART_LIST, wxSize(32, 32)));
}

bool CWxFileIconSource::GetIconIndex(const std::string& winPath, bool folder, int32_t& index) {
    if (folder || qv::platform::IsDirectory(winPath)) {
        index = AddArt("art:folder", wxART_FOLDER);
        return true;
    }
    // Only the last path component is searched for a dot: "C:\a.b\README" has no extension, and
    // "C:\a\X.TXT" gives "txt".
    const size_t slash = winPath.rfind('\\');
    const std::string name = slash == std::string::npos ? winPath : winPath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : qv::platform::ToLowerAscii(name.substr(dot + 1));
    if (extension == "exe" || extension == "com" || extension == "bat") {
        index = AddArt("art:program", wxART_EXECUTABLE_FILE);
        return true;
    }
    auto found = m_indexes.find("ext:" + extension);
    if (found != m_indexes.end()) {
        index = found->second;
        return true;
    }
    wxBitmap small, large;
    // A failed lookup is remembered too: the extension is mapped to the plain file icon's index,
    // so the MIME database is not asked again.
    if (MimeIcon(extension, small, large)) index = AddIcon("ext:" + extension, small, large);
    else index = m_indexes["ext:" + extension] = GetGenericFileIconIndex();
    return true;
}

int32_t CWxFileIconSource::GetGenericFileIconIndex() { return AddArt("art:file", wxART_NORMAL_FILE); }
