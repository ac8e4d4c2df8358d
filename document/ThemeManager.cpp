/*
 * Themes are read from XML files into Themes, looked up by name, and their styles copied onto the
 * project's screens. New, copied and imported themes each get a folder under the all-users folder,
 * and are added to Themes only after their file has been written or read back. Themes owns the
 * objects, so pointers handed out by FindTheme end when the entry is erased or LoadThemes runs
 * again. SetAllUsersThemeFolder must therefore come before any call that creates, imports or
 * deletes a theme.
 */
#include "document/ThemeManager.h"

#include "core/CreateDirectoryPath.h"
#include "core/CreateUniqueFolder.h"
#include "core/FileCopyEngine.h"
#include "core/FileDeleteEngine.h"
#include "core/FileInfoList.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "screens/KLNScreenBase.h"

#include <cstdlib>

namespace {

using qv::platform::PromptIcon;

const char* const kThemeRoot = "KLN7ThemeData";

std::string FileNameOf(const std::string& path) {
    // Either slash counts as a separator, and a path with neither is returned whole.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The files of folder matching pattern, this folder only; every file is
// tried. True when all went.
bool CopyFolderFiles(const std::string& folder, const std::string& target) {
    CFileCopyEngine copy;
    copy.m_source = folder + "\\*.*";
    copy.m_destination = target;
    copy.m_recurse = false;
    copy.m_overwrite = true;
    copy.m_continueAfterFailure = true;
    return copy.Run() == CFileCopyEngine::kSuccess;
}

void DeleteFolderFiles(const std::string& folder, const std::string& pattern) {
    CFileDeleteEngine del;
    del.m_source = folder + "\\" + pattern;
    del.m_recurse = false;
    del.m_continueAfterFailure = true;
    // The folder itself is left standing even when emptied; CreateThemeCopy still needs it, and
    // DeleteThemeFolder removes it in a separate step.
    del.m_removeEmptiedFolders = false;
    del.Run(true);
}

// The *.xml files of a folder and its sub-folders, in scan order.
std::vector<std::string> ScanThemeFiles(const std::string& folder) {
    CFileInfoList list;
    list.AddDirectory(folder, "*.xml", true);
    std::vector<std::string> paths;
    for (int i = 0; i < list.GetSize(); ++i) paths.push_back(list.GetAt(i)->GetPathRef());
    return paths;
}

// True when folder lies somewhere below base (never base itself).
bool IsBelowFolder(const std::string& folder, const std::string& base) {
    if (folder.empty() || base.empty()) return false;
    const std::string f = qv::platform::NormalizeWinPath(folder);
    std::string b = qv::platform::NormalizeWinPath(base);
    // The closing backslash stops a mere prefix from matching: with base C:\Themes, C:\Themes\Blue
    // is below it but C:\Themes2 is not. The size test then rules out the base itself.
    if (!b.empty() && b.back() != '\\') b += '\\';
    return f.size() > b.size() && qv::platform::EqualsNoCase(f.substr(0, b.size()), b);
}

} // namespace

CThemeManager::~CThemeManager() = default;

void CThemeManager::SetAllUsersThemeFolder(const std::string& folder) {
    // Paths are built by appending a backslash and a name, so the stored folder must not end in
    // one.
    m_allUsersFolder = qv::platform::StripTrailingBackslashes(folder);
}

// The name becomes both a folder name and a file name, so characters Windows forbids in either are
// refused. A trailing space or dot is refused too, because Windows drops it and the folder would
// end up with a different name from the theme.
bool CThemeManager::IsValidThemeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// Returns null unless the root element matches and both the name and the style can be read; a
// missing IsDefault just means false. The flag goes out through isDefault instead of into the
// theme, because LoadThemes decides which theme may carry it.
std::unique_ptr<CKLNThemeData> CThemeManager::ReadThemeFile(const std::string& path, bool& isDefault) {
    isDefault = false;
    auto theme = std::make_unique<CKLNThemeData>();
    theme->FilePath = path;
    theme->Folder = qv::platform::WinPathFolder(path);
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement() || doc.GetNodeName() != kThemeRoot) return nullptr;
    if (!XmlReadString(doc, "Name", &theme->Name)) return nullptr;
    if (!theme->StyleData.ReadXml(doc)) return nullptr;
    std::string flag;
    if (XmlReadString(doc, "IsDefault", &flag)) isDefault = atoi(flag.c_str()) != 0;
    return theme;
}

int CThemeManager::LoadThemes(const std::vector<std::string>& folders) {
    // Reloading destroys every theme held so far, so no pointer from an earlier FindTheme may be
    // kept across this call.
    Themes.clear();
    bool defaultFound = false;
    for (const std::string& folder : folders) {
        if (folder.empty() || !qv::platform::IsDirectory(folder)) continue;
        for (const std::string& path : ScanThemeFiles(qv::platform::StripTrailingBackslashes(folder))) {
            bool isDefault = false;
            std::unique_ptr<CKLNThemeData> theme = ReadThemeFile(path, isDefault);
            if (!theme) continue;
            // Later files that also claim to be the default are loaded with the flag left off.
            if (isDefault && !defaultFound) {
                theme->IsDefault = 1;
                defaultFound = true;
            }
            for (auto it = Themes.begin(); it != Themes.end(); ++it) {
                // The later file wins: if two folders each hold a theme named Blue, the one from
                // the second folder stays and moves to the end of the list. Names are compared
                // with case. One erase is enough because the list never holds a name twice during
                // loading, and the break is needed because the iterator is no longer valid.
                if ((*it)->Name == theme->Name) {
                    Themes.erase(it);
                    break;
                }
            }
            Themes.push_back(std::move(theme));
        }
    }
    return 1;
}

CKLNThemeData* CThemeManager::FindTheme(const std::string& name) const {
    for (const auto& t : Themes)
        if (t && t->Name == name) return t.get();
    return nullptr;
}

void CThemeManager::ShowPrompt(const std::string& text, const std::string& caption, int icon) const {
    qv::platform::PromptRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = static_cast<PromptIcon>(icon);
    r.ownedByMainWindow = true;
    qv::platform::GetServices().Ask(r);
}

// Tries the given name, or the project's own when that is empty, then an import by the user if ask
// is set, then the default theme. A name that cannot be resolved is replaced in the project by the
// default name, so the project stops asking for the missing theme.
void CThemeManager::ApplyProjectTheme(bool ask, const std::string& nameIn) {
    std::string name = nameIn;
    if (name.empty() && m_project) name = m_project->GetProjectTheme();
    const CKLNThemeData* theme = FindTheme(name);
    if (!theme && ask) theme = ImportMissingTheme(name);
    if (!theme) {
        if (m_project) m_project->SetProjectTheme(kDefaultThemeName);
        theme = FindTheme(kDefaultThemeName);
    }
    if (!theme) {
        // Reached when even the default theme is not loaded; the screens keep the look they have.
        ShowPrompt("Error: Could not locate project theme or Default theme. You should re-install the program and try "
                   "again.",
                   "Error", static_cast<int>(PromptIcon::Error));
        return;
    }
    if (!m_project) return;
    for (CKLNScreenBase* screen : m_project->GetThemedScreens()) ApplyThemeToScreen(screen, theme);
}

void CThemeManager::ApplyThemeToScreen(CKLNScreenBase* screen, const CKLNThemeData* theme) const {
    if (!screen) return;
    // A null theme means the project's current one, so a caller can refresh a single screen
    // without looking the theme up. Screens that override the project theme are left untouched.
    if (!theme) theme = m_project ? FindTheme(m_project->GetProjectTheme()) : nullptr;
    if (!theme || screen->OverrideProjTheme) return;
    CopyStyleData(theme->StyleData, screen->StyleData);
    // The pictures prepared for the old look go; the preview makes new ones.
    screen->FreePreviewImages();
}

CKLNThemeData* CThemeManager::ImportMissingTheme(const std::string& name) {
    using namespace qv::platform;
    // Without a main window there is nobody to ask, so the caller goes straight on to the default
    // theme.
    if (!m_project || !m_project->HasMainWindow()) return nullptr;

    PromptRequest ask;
    ask.text = "The following theme could not be found: " + Quoted(name) +
               "\r\nPlease select the folder that contains this theme. When\r\nthe theme is found it will be copied "
               "into your Kilnsmith's\r\nall user theme directory:\r\n\r\n" +
               Quoted(m_allUsersFolder) + "\r\n\r\nIf the theme cannot be found the default theme will be used.";
    ask.caption = "Missing Theme";
    ask.buttons = PromptButtons::OkCancel;
    ask.icon = PromptIcon::Warning;
    // Cancel is the preset answer, so nothing is copied unless the user picks OK.
    ask.defaultAnswer = kIdCancel;
    ask.ownedByMainWindow = true;
    if (GetServices().Ask(ask) != kIdOk) return nullptr;

    PickerRequest pick;
    pick.kind = PickerKind::Folder;
    pick.title = "Select Theme Folder";
    pick.initialFolder = m_allUsersFolder;
    pick.mustExist = true;
    PickerAnswer chosen = GetServices().Pick(pick);

    CKLNThemeData* added = nullptr;
    if (!chosen.cancelled && !chosen.path.empty()) {
        // The chosen folder is scanned by a separate manager, since LoadThemes on this one would
        // clear its own list. The source theme belongs to that manager and is gone at the end of
        // this block.
        CThemeManager found;
        found.LoadThemes({chosen.path});
        std::string copied;
        if (const CKLNThemeData* source = found.FindTheme(name);
            source && CopyThemeFolder(source, m_allUsersFolder, copied)) {
            // The theme is read again from the copied folder, so that its Folder and FilePath
            // point at the copy and not at the folder the user chose.
            for (const std::string& path : ScanThemeFiles(copied)) {
                bool isDefault = false;
                std::unique_ptr<CKLNThemeData> theme = ReadThemeFile(path, isDefault);
                // The folder may hold other themes as well; just the one asked for is taken.
                if (!theme || theme->Name != name) continue;
                // The raw pointer is taken before the move; it stays valid afterwards because
                // moving a unique_ptr does not move the object.
                added = theme.get();
                Themes.push_back(std::move(theme));
                break;
            }
        }
    }

    if (added) {
        ShowPrompt("The following theme was successfully copied: " + Quoted(name) +
                       "\r\nYou can find this theme in Kilnsmith's all user theme directory:\r\n\r\n" +
                       Quoted(m_allUsersFolder),
                   "Success", static_cast<int>(PromptIcon::Information));
    } else {
        ShowPrompt("The following theme could not be copied: " + Quoted(name) +
                       "\r\nYou can attempt to copy this file into your Kilnsmith's\r\nall user theme directory:\r\n" +
                       Quoted(m_allUsersFolder) + " manually.\r\n",
                   "Missing Theme", static_cast<int>(PromptIcon::Error));
    }
    return added;
}

bool CThemeManager::CopyThemeFolder(const CKLNThemeData* theme, const std::string& targetParent,
                                    std::string& outFolder) {
    if (!theme) return false;
    const std::string folder = qv::platform::StripTrailingBackslashes(theme->Folder);
    size_t slash = folder.rfind('\\');
    // A folder without a backslash has no parent part to split from the leaf name, so it is
    // refused.
    if (slash == std::string::npos) return false;
    const std::string leaf = folder.substr(slash + 1);
    const std::string parent = qv::platform::StripTrailingBackslashes(targetParent);
    // The copy keeps the folder's own name: C:\Get\Blue copied to D:\Themes goes to
    // D:\Themes\Blue. If that already exists, a unique folder is created instead, so the files of
    // another theme are not overwritten. Files in sub-folders are not copied.
    std::string target = parent + "\\" + leaf;
    if (!qv::platform::PathExists(target)) {
        if (!CreateDirectoryPath(target)) return false;
    } else {
        target = CreateUniqueFolder(parent, leaf);
        if (target.empty()) return false;
    }
    if (!CopyFolderFiles(folder, target)) return false;
    // Set on success alone, so a caller must check the result before using outFolder.
    outFolder = target;
    return true;
}

// Turns a bare picture name, as SaveThemeAs stores it, into a full path in the project theme's
// folder. The name comes back unchanged when keep is set, when there is no project or theme, or
// when the theme's folder has no such file.
std::string CThemeManager::ResolveThemeFile(const std::string& name, bool keep) const {
    if (keep || name.empty() || !m_project) return name;
    const CKLNThemeData* theme = FindTheme(m_project->GetProjectTheme());
    if (!theme) return name;
    std::string candidate = qv::platform::StripTrailingBackslashes(theme->Folder) + "\\" + name;
    return qv::platform::PathExists(candidate) ? candidate : name;
}

int CThemeManager::SaveThemeFile(CKLNThemeData* theme) {
    LastError.clear();
    if (!theme) return 0;
    // The folder is expected to exist already, and MakeNewThemeFolder creates it for new themes.
    // Callers must go by the return value, as LastError is filled here for a missing folder but
    // not for a failed write.
    if (!qv::platform::IsDirectory(theme->Folder)) {
        LastError = "Could not locate theme folder: " + Quoted(theme->Folder);
        return 0;
    }
    CXmlDocument doc;
    if (!doc.AddElement(kThemeRoot)) return 0;
    theme->WriteXml(doc);
    // The file is replaced whole: a failed write leaves the old one.
    return doc.SaveFile(theme->FilePath) ? 1 : 0;
}

// Creates the folder on disk and returns the path of a file that is not yet written. LastError is
// set on failure but not cleared here; the public callers do that first.
bool CThemeManager::MakeNewThemeFolder(const std::string& name, std::string& folder, std::string& file) {
    if (!IsValidThemeName(name)) {
        LastError = "Invalid theme name: " + name;
        return false;
    }
    folder = m_allUsersFolder + "\\" + name;
    if (qv::platform::PathExists(folder)) {
        // Another theme's files may live there: take a folder of its own.
        std::string unique = CreateUniqueFolder(m_allUsersFolder, name);
        if (unique.empty()) {
            LastError = "Failed to create folder: " + folder;
            return false;
        }
        folder = unique;
    } else if (!CreateDirectoryPath(folder)) {
        LastError = "Failed to create folder: " + folder;
        return false;
    }
    // The file takes the theme's name even when the folder had to be given another one, so a
    // second Blue still has its theme in Blue.xml.
    file = folder + "\\" + name + ".xml";
    return true;
}

bool CThemeManager::CreateThemeCopy(const CKLNThemeData* source, const std::string& newName) {
    LastError.clear();
    if (!source) return false;
    std::string folder, file;
    // The folder comes first because the pictures are copied into it before the theme file is
    // saved.
    if (!MakeNewThemeFolder(newName, folder, file)) return false;
    std::unique_ptr<CKLNThemeData> theme = source->Clone();
    if (!theme) return false;
    // Only the pictures come along.
    CopyFolderFiles(qv::platform::StripTrailingBackslashes(source->Folder), folder);
    // This must run before SaveThemeFile, or the new theme's own file would be deleted along with
    // the copied ones. Without it, the source's XML would sit in the new folder and be loaded
    // again as a theme at the next LoadThemes.
    DeleteFolderFiles(folder, "*.xml");
    // The clone brings along the source's flag, which must not end up on two themes.
    theme->IsDefault = 0;
    theme->Folder = folder;
    theme->FilePath = file;
    theme->Name = newName;
    if (!SaveThemeFile(theme.get())) return false;
    Themes.push_back(std::move(theme));
    return true;
}

int CThemeManager::SaveThemeAs(const CStyleData* style, const std::string& name) {
    LastError.clear();
    if (!style) return 0;
    std::string folder, file;
    if (!MakeNewThemeFolder(name, folder, file)) return 0;
    auto theme = std::make_unique<CKLNThemeData>();
    // The style is copied before the loop below rewrites its picture names, so the caller's style
    // keeps its full paths.
    if (!CopyStyleData(*style, theme->StyleData)) return 0;
    theme->IsDefault = 0;
    theme->Folder = folder;
    theme->FilePath = file;
    theme->Name = name;
    // Each picture is copied into the theme's folder and the style keeps the file name alone:
    // C:\Pics\top.bmp is stored as top.bmp. The original path is saved first because the string it
    // comes from is overwritten, and ResolveThemeFile later finds the picture by that short name.
    for (std::string* image : {&theme->StyleData.TBIMG, &theme->StyleData.SBIMG, &theme->StyleData.BDIMG}) {
        if (image->empty()) continue;
        const std::string sourcePath = *image;
        const std::string fileName = FileNameOf(sourcePath);
        const std::string target = folder + "\\" + fileName;
        *image = fileName;
        CFileCopyEngine copy;
        copy.m_source = sourcePath;
        copy.m_destination = target;
        copy.m_overwrite = true;
        if (copy.Run() != CFileCopyEngine::kSuccess) {
            LastError = "Failed to copy file: " + sourcePath + " > " + target;
            // Leaving here means that no theme file is written and the theme is not listed.
            return 0;
        }
    }
    if (!SaveThemeFile(theme.get())) return 0;
    // Listed last, so Themes never gains a theme whose file could not be saved.
    Themes.push_back(std::move(theme));
    return 1;
}

void CThemeManager::DeleteThemeFolder(CKLNThemeData* theme) {
    if (!theme) return;
    // Folder and file path are copied out first, because erasing the entry below destroys the
    // theme they belong to. The caller's pointer is invalid from then on.
    const std::string folder = qv::platform::StripTrailingBackslashes(theme->Folder);
    const std::string file = theme->FilePath;
    for (auto it = Themes.begin(); it != Themes.end(); ++it) {
        if (it->get() == theme) {
            Themes.erase(it);
            break;
        }
    }
    // Only a theme folder of our own is emptied; a theme elsewhere (such as
    // a user's own folder) loses just its file.
    if (IsBelowFolder(folder, m_allUsersFolder)) {
        // A theme file lying directly in the all-users folder does not come this way, since
        // IsBelowFolder refuses the base itself; otherwise deleting that theme would take the
        // other files there with it.
        DeleteFolderFiles(folder, "*.*");
        qv::platform::RemoveEmptyDirectory(folder);
    } else if (!file.empty()) {
        qv::platform::RemoveFile(file);
    }
}
