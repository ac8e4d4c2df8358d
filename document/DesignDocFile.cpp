// New, open, save and autosave of the document's project.
#include "document/DesignDoc.h"

#include "core/CreateDirectoryPath.h"
#include "core/FileInfoList.h"
#include "core/SettingsStore.h"
#include "core/XmlDocument.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/WinPathString.h"
#include "document/ProjectXmlSerializer.h"
#include "scripting/WizardScriptGenerator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using qv::platform::PromptIcon;

const char kInitWarning[] = "Project Initialization Warning";
const char kLoadCaption[] = "Error Loading Document";
const char kSaveCaption[] = "Error Saving Document";
const char kIdleText[] = "Press F1 for Help";
const char kDefaultsSection[] = "Defaults";
const char kLastFileOpenDir[] = "LastFileOpenDir";

// The serializer's error, or the section that failed without one.
std::string SerializerError(const CProjectXmlSerializer& serializer, const char* pattern) {
    // The serializer's own text wins. Otherwise the section name replaces the "%s" in the pattern,
    // which must therefore contain one: without it find returns npos and replace throws.
    std::string error = serializer.GetLastError();
    if (!error.empty()) return error;
    std::string section = serializer.GetFailedSection();
    if (section.empty()) section = "DocumentData";
    std::string text = pattern;
    text.replace(text.find("%s"), 2, section);
    return text;
}

// The wait cursor for the life of the object.
class WaitCursor {
public:
    // Tying the cursor to a scope restores it on every way out, early returns included. Copying is
    // disabled because each copy's destructor would switch the cursor off once more.
    WaitCursor() { qv::platform::GetServices().ShowWaitCursor(true); }
    ~WaitCursor() { qv::platform::GetServices().ShowWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The save picker of the services; an empty path when cancelled.
std::string PickSaveFile(const qv::platform::PickerRequest& request) {
    qv::platform::PickerAnswer answer = qv::platform::GetServices().Pick(request);
    return answer.cancelled ? std::string() : answer.path;
}

} // namespace

time_t CDesignDoc::Now() const { return Clock ? Clock() : time(nullptr); }

// ---------------------------------------------------------------- new

bool CDesignDoc::OnNewDocument() {
    // InitNewProject adds to the lists it finds, so the old contents have to go first.
    DeleteContents();
    m_pathName.clear();
    InitNewProject();
    return true;
}

void CDesignDoc::InitNewProject() {
    SessionVars.ResetReported();
    // This step also loads Preferences, which the autosave timer setting near the end of this
    // method reads.
    InitProjectLanguages();
    BuildConfigs.AddConfig("Default");
    SessionVars.LoadDefaults();
    SessionVars.RefreshBuiltinValues();
    GlobalIncludes.AddDefaultScript();
    LoadDefaultScreens();
    ActionTemplates.LoadProjectPluginActions(ProjectData.ActionPlugins, ActionPlugins);

    AddVersion("1.0");
    // Each name is made after the previous version has been added, so the second call can take the
    // first one's result into account. A new project starts with three versions.
    AddVersion(MakeUniqueVersionName("1.0"));
    AddVersion(MakeUniqueVersionName("1.0"));
    if (m_host) m_host->RefreshViews(true, false);

    SetProjectInfoDefaults();
    if (CQXEvent* startup = ProjectData.FindEvent("On Startup"))
        startup->Script = WizardScriptGenerator().BuildDefaultStartupScript();

    // The undo history starts from the finished project, so undo cannot step back into a
    // half-filled one.
    ResetUndoHistory();
    if (Preferences.AutoSaveEnabled && m_host) m_host->SetAutosaveTimer(Preferences.AutoSaveInterval);
    std::fill(std::begin(SheetSelections), std::end(SheetSelections), -1);
    // Comes last, to clear whatever modified mark the steps above have left; an untouched new
    // project should not ask to be saved.
    SetModifiedFlag(false);
}

void CDesignDoc::InitProjectLanguages() {
    ProjectLanguages.clear();
    Preferences.Load();
    const auto& wanted = Preferences.DefaultLanguages;
    for (const auto& entry : LanguageMap.Entries) {
        // The project's languages follow the order of the language map, not that of the
        // preferences, and a preferred name the map does not have is passed over.
        if (!entry || std::find(wanted.begin(), wanted.end(), entry->Name) == wanted.end()) continue;
        // The project gets its own copies, so setting Default here leaves the shared map as it
        // was.
        auto copy = std::make_unique<CKLNLanguageMap>(*entry);
        copy->Default = entry->Name == Preferences.DefaultLang ? 1 : 0;
        ProjectLanguages.push_back(std::move(copy));
    }
}

void CDesignDoc::SetProjectInfoDefaults() {
    CSettingsStore& store = GetSettingsStore();
    const char section[] = "Preferences";
    CProjectData& p = ProjectData;
    p.ProjFileDesc = "New Project";
    p.ProjFileAuthor = store.GetProfileString(section, "LastAuthor", "");
    p.ProjFileCompany = store.GetProfileString(section, "LastCompany", "");
    p.ProjFileNotes.clear();
    const time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    p.ProjFileCopyright = "Copyright " + std::to_string(local.tm_year + 1900) + " " + p.ProjFileCompany;
    p.ProjFileURL = store.GetProfileString(section, "LastURL", "");
    p.ProjFileEmail = store.GetProfileString(section, "LastEmail", "");
    p.ProjFileCreatedVer = Paths.ProgramVersion;
    // Stays empty until the first save, when OnSaveDocument fills it in.
    p.ProjFileSavedVer.clear();
}

void CDesignDoc::LoadDefaultScreens() {
    const std::string& file = Paths.DefaultScreensFile;
    // Returns nothing, which lets each failed check warn and leave in one statement. A missing or
    // invalid file leaves the project without default screens but does not stop its creation.
    auto warn = [&](const char* text) { ShowMessage(text + file, kInitWarning, PromptIcon::Warning, false); };
    if (!qv::platform::PathExists(file)) return warn("Could not add default screens. File not found:\r\n");
    CXmlDocument doc;
    if (!doc.LoadFile(file) || !doc.HasRootElement())
        return warn("Could not add default screens. Invalid XML file:\r\n");
    doc.SetPosition(0, 0, 0);
    if (!doc.FindElement() || doc.GetNodeName() != "QV2DefaultScreens")
        return warn("Could not add default screens. Invalid default screens file:\r\n");
    // Remembers where the root element is, so that each group search can start again from its
    // first child and the groups may stand in any order in the file.
    const int parent = doc.GetParentIndex(), root = doc.GetCurrentIndex();

    auto loadGroup = [&](const char* group, CKLNScreenList* list) {
        doc.SetPosition(parent, root, 0);
        if (!doc.FindChildElement(group) || !doc.EnterElement()) return;
        while (doc.FindChildElement("ScreenName")) {
            const std::string name = doc.GetChildText();
            if (name.empty()) continue;
            // Each screen sits in a folder of its own name: "Welcome" is read from the screens
            // folder as "Welcome\Welcome.dat".
            LoadScreenFile(list, Paths.ScreensFolder + "\\" + name + "\\" + name + ".dat");
        }
    };
    loadGroup("BeforePatching", &BeforeScreens);
    loadGroup("WhilePatching", &DuringScreens.Screens);
    // The phase during patching keeps a single screen, so extra names listed in the file for that
    // group are dropped after loading.
    DeleteAllButFirst(&DuringScreens.Screens);
    loadGroup("AfterPatching", &AfterScreens);
}

// ---------------------------------------------------------------- open

bool CDesignDoc::OnOpenDocument(const std::string& path) {
    using namespace qv::platform;
    const uint32_t attributes = GetFileAttributes(path);
    // The failure value is ruled out before its bits are read as attributes. A path without
    // attributes goes on without a question, and so does an unattended build, where nobody could
    // answer.
    if (attributes != kInvalidFileAttributes && (attributes & kFileAttributeReadOnly) && !m_unattendedBuild) {
        PromptRequest request;
        request.text = "The file \"" + path +
                       "\" is read-only.\nYou will not be able to save changes made to this file.  Are you sure "
                       "that you want to open this file?";
        request.caption = "File is Read-Only";
        request.buttons = PromptButtons::YesNo;
        request.icon = PromptIcon::Question;
        request.defaultAnswer = kIdYes;
        request.ownedByMainWindow = m_host != nullptr;
        if (GetServices().Ask(request) != kIdYes) return false;
    }

    SessionVars.ResetReported();
    DeleteContents();  // the version tabs go with the contents
    if (m_host) m_host->SetStatusText("Loading project...");

    FileInfo info;
    const bool found = GetFileInfo(path, info) && !(info.attributes & kFileAttributeDirectory);
    // A missing or zero-length file is not an error: it opens as a new project that takes over the
    // path, so the next save writes there.
    if (found && info.size != 0) {
        if (!LoadProjectXml(path)) {
            if (m_host) m_host->SetStatusText("Ready");
            // Whatever was read stays nowhere: an untitled new project takes
            // its place, so neither Save nor autosave can reach the file.
            DeleteContents();
            m_pathName.clear();
            InitNewProject();
            return false;
        }
    } else {
        InitNewProject();
    }

    SessionVars.RefreshBuiltinValues();
    // Set only once loading has succeeded, so the document never points at a file whose contents
    // it does not hold.
    m_pathName = path;
    if (m_host) m_host->AddToRecentFiles(path);
    Themes.ApplyProjectTheme(true, std::string());
    ActionTemplates.LoadProjectPluginActions(ProjectData.ActionPlugins, ActionPlugins);
    CheckProjectLanguages();
    // Runs after the language check, which may add a language or refresh the existing ones, so the
    // screens are matched to the final list.
    SyncScreenLanguages();
    if (m_host) {
        m_host->RefreshViews(true, true);
        m_host->SetStatusText(kIdleText);
    }

    // Clears the mark again after the theme, plugin and language steps, which work on the document
    // after LoadProjectXml has cleared it.
    SetModifiedFlag(false);
    // An unattended build undoes nothing: its first state would be a copy
    // of every entry held for the whole build.
    if (m_unattendedBuild) ClearUndo();
    else ResetUndoHistory();
    std::fill(std::begin(SheetSelections), std::end(SheetSelections), -1);
    ShowUnusedPluginNotice();
    return true;
}

namespace {

// The parts of the document the project file holds.
CKLNDocSerializeData SerializeData(CDesignDoc& doc) {
    // Holds plain pointers into the document, so the bundle must not outlive it. Load and save
    // both build it here, which keeps them to the same parts; a new part of the project file has
    // to be added in this one place.
    CKLNDocSerializeData bundle;
    bundle.VersionList = &doc.Versions;
    bundle.DuringInstallScreens = &doc.DuringScreens;
    bundle.BeforeInstallScreens = &doc.BeforeScreens;
    bundle.AfterInstallScreens = &doc.AfterScreens;
    bundle.ProjectSettings = &doc.ProjectData;
    bundle.LanguageList = &doc.ProjectLanguages;
    bundle.ProjectSessionVars = &doc.SessionVars;
    bundle.BuildConfigurationList = &doc.BuildConfigs;
    bundle.IncludeScriptList = &doc.GlobalIncludes;
    return bundle;
}

} // namespace

bool CDesignDoc::LoadProjectXml(const std::string& path) {
    CKLNDocSerializeData bundle = SerializeData(*this);
    CProjectXmlSerializer serializer;
    serializer.Init(&bundle);
    // The loader is handed the document's own range runner, whereas SaveProjectXml takes its
    // runner from the caller.
    serializer.EntryRanges = m_entryRanges;
    const int result = serializer.Load(path);
    // Taken before the result is looked at, so the member is replaced even when the load fails.
    m_fileProductVersion = serializer.FileProductVersion;
    if (!result) {
        const std::string error = SerializerError(serializer, "Failed to read the %s section.");
        qv::platform::Warn("cannot open " + path + ": " + error);
        // With a host the caption names the error; without one it moves into the text and the
        // product name becomes the caption.
        if (m_host)
            ShowMessage(error, kLoadCaption, PromptIcon::Error, true);
        else
            ShowMessage(std::string(kLoadCaption) + ": " + error, kProductName, PromptIcon::Error, false);
    } else if (serializer.FileProductVersion == "7.0.0.0" && ProjectData.ActionDetailLevel == 0) {
        ProjectData.ActionDetailLevel = 1;
    }
    // Filling the lists and adjusting the detail level are not edits by the user, so neither
    // leaves the document marked as changed.
    SetModifiedFlag(false);
    return result != 0;
}

void CDesignDoc::CheckProjectLanguages() {
    if (ProjectLanguages.empty()) {
        // The map's lookup: an empty list of secondary IDs matches any entry
        // of the primary language.
        const CKLNLanguageMap* english = LanguageMap.FindLanguage(9, {});
        if (!english) {
            ShowMessage("There are no languages in your project and the English language map\r\ncould not be "
                        "found. Please re-install Quorvane and try again.",
                        "Error", PromptIcon::Warning, true);
            return;
        }
        // A copy again, because Default is set on it and the map's entry must stay unchanged.
        auto copy = std::make_unique<CKLNLanguageMap>(*english);
        copy->Default = 1;
        ProjectLanguages.push_back(std::move(copy));
    }
    const bool anyDefault = std::any_of(ProjectLanguages.begin(), ProjectLanguages.end(),
                                        [](const auto& l) { return l && l->Default; });
    // After this at least one language is the default, provided the first element is not null.
    // Several defaults in the file are left alone.
    if (!anyDefault && ProjectLanguages.front()) ProjectLanguages.front()->Default = 1;
    for (auto& language : ProjectLanguages) {
        if (!language) continue;
        const CKLNLanguageMap* entry = LanguageMap.FindLanguage(language->Primary, language->Secondary);
        if (!entry) continue;
        // The map's data replaces what the project file stored, but which language is the default
        // is the project's choice, so that value is saved across the copy. Languages the map does
        // not know keep their stored data.
        const int32_t isDefault = language->Default;
        CopyLanguageMap(entry, language.get());
        language->Default = isDefault;
    }
}

void CDesignDoc::ShowUnusedPluginNotice() {
    if (m_unattendedBuild) return;
    std::string lines;
    for (const std::string& listed : ProjectData.ActionPlugins) {
        // Goes from the name stored in the project to the loaded plugin and compares that plugin's
        // own name, ignoring case. A listed plugin that is not loaded adds no line to the notice.
        const CActionPluginInfo* plugin = ActionPlugins.FindByName(listed);
        if (!plugin) continue;
        const std::string name = plugin->GetPluginName();
        if (strcasecmp(name.c_str(), "XML") == 0)
            lines += "XML\r\n";
        else if (strcasecmp(name.c_str(), "Crypto") == 0)
            lines += "Crypto\r\n";
    }
    if (lines.empty()) return;
    ShowMessage("The following plugins are included in this project\r\nbut are no longer necessary because the "
                "actions they\r\ninclude are now built into this product:\r\n\r\n" +
                    lines +
                    "\r\nAlthough the plugins will still work with this project\r\nit is better to remove them in "
                    "order to save size in\r\nyour patch executable. You can remove them from\r\nProject > "
                    "Resources on the \"Plugins\" tab.",
                "Notice", PromptIcon::Information, true);
}

void CDesignDoc::ReleaseFileEntriesForBuild() {
    if (!m_unattendedBuild) return;
    // From here on SaveProjectXml refuses to write, since the file would come out without its
    // entries. Nothing in this method sets the flag back.
    m_fileEntriesReleased = true;
    // Undo states hold copies of entries, so emptying the versions alone would not give the memory
    // back.
    ClearUndo();
    ForgetRecordedEntries();
    for (const auto& version : Versions)
        if (version) CPatchVersion::FileList().swap(version->Files);
}

// ---------------------------------------------------------------- save

bool CDesignDoc::SaveProjectXml(const std::string& path, bool clearModified,
                                const CPatchVersion::ForEachRange& inRanges) {
    // Both normal saves and autosaves pass through here, so this one test protects the project
    // file after the entries have been released.
    if (m_fileEntriesReleased) return false;
    CKLNDocSerializeData bundle = SerializeData(*this);
    CProjectXmlSerializer serializer;
    serializer.ProductVersion = Paths.ProgramVersion;
    serializer.EntryRanges = inRanges;
    serializer.Init(&bundle);
    const int result = serializer.Save(path);
    if (!result)
        ShowMessage(SerializerError(serializer, "Failed to write the %s section."), kSaveCaption, PromptIcon::Error,
                    true);
    else if (clearModified)
        SetModifiedFlag(false);
    return result != 0;
}

bool CDesignDoc::OnSaveDocument(const std::string& path) {
    // The file's read-only mark goes with the write (the serializer replaces
    // the file only once the new one is whole).
    ProjectData.ProjFileSavedVer = Paths.ProgramVersion;
    return SaveProjectXml(path, true);
}

bool CDesignDoc::DoSave(const std::string& path, bool replace) {
    std::string target = path;
    // An empty path means the user has to choose one. Cancelling returns false with nothing
    // written, the same answer as a failed save.
    if (target.empty()) {
        CSettingsStore& store = GetSettingsStore();
        std::string folder = store.GetProfileString(kDefaultsSection, kLastFileOpenDir, "NONE");
        // "NONE" is the default handed to the store, so it means no folder has been remembered yet
        // and the projects folder is used instead.
        if (folder == "NONE") folder = Preferences.ProjectsFolder;
        if (!folder.empty() && !qv::platform::IsDirectory(folder)) CreateDirectoryPath(folder);
        qv::platform::PickerRequest request;
        request.kind = qv::platform::PickerKind::Save;
        request.filter = "Project Files (*.qv2)|*.qv2|All Files (*.*)|*.*||";
        request.initialFolder = qv::platform::IsDirectory(folder) ? folder : std::string();
        request.initialName = "Untitled.qv2";
        request.defaultExtension = "qv2";
        request.mustExist = false;
        request.confirmOverwrite = true;
        target = PickSaveFile(request);
        if (target.empty()) return false;
        // Keeps the folder part for the next picker: "C:\Work\a.qv2" stores "C:\Work".
        const size_t slash = target.rfind('\\');
        store.WriteProfileString(kDefaultsSection, kLastFileOpenDir,
                                 slash == std::string::npos ? std::string() : target.substr(0, slash));
    }
    // Created after the picker has closed, so the wait cursor covers the write and not the user's
    // choice.
    WaitCursor wait;
    if (!OnSaveDocument(target)) return false;
    // Without replace the file is written but the document keeps its former path, so later saves
    // still go to the old file.
    if (replace) {
        m_pathName = target;
        if (m_host) m_host->AddToRecentFiles(target);
    }
    return true;
}

// ---------------------------------------------------------------- autosave

int CDesignDoc::AutoSaveProject(const CPatchVersion::ForEachRange& inRanges) {
    // Cleared first, so after any failure the path is empty and cannot be taken for the result of
    // this run.
    m_lastAutosavePath.clear();
    const size_t slash = m_pathName.rfind('\\');
    // A project without a folder in its path, such as one not saved yet, has nowhere to put an
    // Autosave folder and is not autosaved.
    if (slash == std::string::npos) return 0;
    const std::string folder = qv::platform::StripTrailingBackslashes(m_pathName.substr(0, slash)) + "\\Autosave";

    if (!qv::platform::IsDirectory(folder)) {
        if (!CreateDirectoryPath(folder)) return 0;
    } else {
        CFileInfoList files;
        files.m_noPump = 1;
        files.AddDirectory(folder, "autosave_*.qv2");
        std::vector<std::string> paths;
        for (int i = 0; i < files.GetSize(); ++i) paths.push_back(files.GetAt(i)->GetPathRef());
        // The names hold year to second in fixed-width fields, so sorting them as text puts the
        // oldest first and the loop below removes from that end.
        std::sort(paths.begin(), paths.end());
        const int64_t n = static_cast<int64_t>(paths.size());
        const int64_t keep = Preferences.AutoSavePurgeLevel;
        // Leaves room for the file about to be written: with 7 files and a level of 5, 7 - 5 + 1 =
        // 3 go, 4 stay and the new one makes 5. A level below 1 removes all the old ones.
        const int64_t remove = keep < 1 ? n : (n >= keep ? n - keep + 1 : 0);
        for (int64_t i = 0; i < remove; ++i) {
            // The attributes are reset first because Windows refuses to delete a read-only file.
            qv::platform::SetFileAttributes(paths[static_cast<size_t>(i)], qv::platform::kFileAttributeNormal);
            qv::platform::RemoveFile(paths[static_cast<size_t>(i)]);
        }
    }

    const time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    // Keep this pattern in step with the "autosave_*.qv2" search above and with its fixed-width
    // order, or the purge will miss files or remove the wrong ones. The result is 32 characters,
    // well within the buffer.
    strftime(name, sizeof name, "autosave_%Y-%m-%d_%H-%M-%S.qv2", &local);
    const std::string target = folder + "\\" + name;
    if (!SaveProjectXml(target, false, inRanges)) return 0;
    m_lastAutosavePath = target;
    return 1;
}
