// The build copy of the project and the steps that bend it to the build
// configuration: unattended constants, design-time constants, files and
// global scripts excluded by the configuration, folder references, the
// global scripts with the built-in constant definitions, install order.

#include "builder/BuildDocument.h"
#include "builder/BuildTimeFolderRefExpander.h"
#include "builder/OrderedBatches.h"
#include "builder/PatchBuilder.h"
#include "core/Archive.h"
#include "core/IniFile.h"
#include "core/MemFile.h"
#include "core/ProjectContext.h"
#include "core/TextFile.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/WinPathString.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Entries whose texts a worker expands in one go.
constexpr size_t kExpandBatch = 256;

// A copy of the configuration through its binary form.
std::unique_ptr<CBuildConfig> CopyConfig(CBuildConfig& source) {
    CMemFile file(4096);
    {
        CArchive ar(file, CArchive::store);
        source.Serialize(ar);
        if (!ar.Close()) return nullptr;
    }
    file.SeekToBegin();
    auto copy = std::make_unique<CBuildConfig>();
    CArchive ar(file, CArchive::load);
    copy->Serialize(ar);
    if (!ar.Close()) return nullptr;
    return copy;
}

// Appends "name=value;" lines for every Constant of a constants file; false
// when the file cannot be loaded or has no Constants root.
bool AppendConstantDefinitions(const std::string& path, std::string& script) {
    CXmlDocument xml;
    if (!xml.LoadFile(path) || !xml.FindElement("Constants")) return false;
    while (xml.FindChildElement("Constant")) {
        if (!xml.EnterElement()) continue;
        std::string name, value;
        if (XmlReadString(xml, "Name", &name) && XmlReadString(xml, "Value", &value))
            script += name + "=" + value + ";\r\n";
        xml.LeaveElement();
    }
    return true;
}

// The whole text of a global script; a file over 10 MB, one that is not a
// plain file, or one holding a zero byte (not a script) is unreadable.
bool ReadScriptFile(const std::string& path, std::string& text) {
    std::string read;
    if (ReadTextFileLimited(path, read) != kTextFileRead) return false;
    if (read.find('\0') != std::string::npos) return false;
    text = std::move(read);
    return true;
}

} // namespace

// ---- Build copy -----------------------------------------------------------------

int32_t CPatchBuilder::SnapshotDocument(CMemFile& memFile) {
    memFile.SeekToBegin();
    CArchive ar(memFile, CArchive::store, 4096);
    if (Document) Document->SerializeSnapshot(ar);
    ar.Flush();
    ar.Close();
    if (Document) Document->ReleaseFileEntries();
    return 0;
}

int32_t CPatchBuilder::LoadBuildCopy(CMemFile& memFile) {
    memFile.SeekToBegin();
    {
        CArchive ar(memFile, CArchive::load, 4096);
        uint32_t format = 0, subVersion = 0;
        std::string product;
        ar.Dword(format);
        ar.Dword(subVersion);
        ar.Text(product);
        // The items in the order the document writes them; the tail block
        // behind them is the document's own.
        ar.ObjectList(Versions);
        ar.ObjectList(BeforeScreens);
        DuringScreens.Serialize(ar);
        ar.ObjectList(AfterScreens);
        SessionVariables.Serialize(ar);
        BuildConfigurations.Serialize(ar);
        ProjectData->Serialize(ar);
        GlobalIncludeScripts.Serialize(ar);
        ar.ObjectList(Languages);
        ar.Close();
    }
    // Read once: the snapshot, as large as the entries, goes before the
    // build needs its memory.
    memFile.Detach();
    // A screen language's messages-file path belongs to the project only
    // when the project's own text gave it (HasMsgFile); a path the session
    // took from the program's language folder is never saved, so a build
    // from the saved project has none. The build copy keeps what the
    // project keeps, so the patch is the same however the project was
    // reached.
    for (std::vector<std::unique_ptr<CKLNScreenBase>>* list : {&BeforeScreens, &DuringScreens.Screens, &AfterScreens})
        for (const auto& screen : *list)
            if (screen)
                for (const auto& file : screen->Languages)
                    if (file && !file->Language.HasMsgFile) file->Language.MsgFile.clear();
    if (Document) ProjectData->UserPrivilegeLevel = Document->GetUserPrivilegeLevel();
    // The build works on its own copy of the configuration, so the
    // document's keeps its constants and texts.
    if (Request && Request->BuildConfig) BuildConfigCopy = CopyConfig(*Request->BuildConfig);
    return 0;
}

int32_t CPatchBuilder::ReadUnattendedConstants() {
    if (!Unattended.BuildMode || Unattended.ConstantsPath.empty()) return 0;
    const std::string& path = Unattended.ConstantsPath;
    Log("Reading in unattended build constants file...", kLogDetail);
    if (!qv::platform::PathExists(path)) return Report(BuildMessage::UnattendedConstantsMissing, path);

    CIniFile ini;
    bool usable = !qv::platform::IsDirectory(path) && ini.SetFile(path, true) == 0;
    if (usable) {
        int fd = qv::platform::OpenFd(path, O_RDONLY);
        usable = fd >= 0;
        if (fd >= 0) close(fd);
    }
    std::vector<std::string> keys;
    if (!usable || !ini.GetSectionKeys("Constants", &keys))
        return Report(BuildMessage::UnattendedConstantsUnreadable, path);

    CBuildConfig* config = Config();
    int32_t result = 0;
    for (const std::string& key : keys) {
        const std::string value = ini.GetString("Constants", key, "__NONE__");
        if (config) config->SetConstant(key, value, false);
        Log("> Constant set: " + key + " = " + value, kLogDetail);
        if ((result = PollCancel(result))) break;
    }
    return result;
}

int32_t CPatchBuilder::LocateBuildConfiguration() {
    Log("Locating build configuration", kLogStatus);
    CBuildConfig* config = Config();
    if (!config) {
        Log("> Build configuration not specified", kLogDetail);
        return 0;
    }
    Log("> Using build configuration: " + config->Name, kLogDetail);
    Log("Expanding design time constants", kLogStatus);
    // Its result is not used; a cancellation it recorded stands.
    if (ExpandDesignTimeConstants(config) == 1000) return 1000;
    return PollCancel(0);
}

int32_t CPatchBuilder::ExpandDesignTimeConstants(CBuildConfig* config) {
    if (!config) return 1010;
    if (Document) Document->BuildDesignTimeConstants(*config, DesignTimeConstants);

    std::string* const texts[] = {
        &config->OutputFolder,           &config->Filename,
        &config->CodeSignLocation,       &config->CodeSignSPCFile,
        &config->CodeSignPVKFile,        &config->CodeSignTimeStampURL,
        &config->CodeSignDescription,    &config->CodeSignDescriptionURL,
        &config->Arguments,              &config->CustomIconFile,
        &config->ResourceFileVersion,    &config->ResourceProductVersion,
        &config->ResourceCompanyName,    &config->ResourceProductName,
        &config->ResourceInternalName,   &config->ResourceFileDescription,
        &config->ResourceCopyright,      &config->ResourceTrademarks,
        &config->ResourcePrivateBuild,   &config->ResourceSpecialBuild,
        &config->PreBuildProg,           &config->PreBuildCmdLine,
        &config->PostBuildProg,          &config->PostBuildCmdLine,
    };
    for (std::string* text : texts) *text = DesignTimeConstants.Expand(*text);

    // The entries' texts are expanded on the build's workers, a batch of
    // entries a task, while this thread waits (expanding twice gives what
    // expanding once gives).
    const CBatchRanges batches(BuildThreads, kExpandBatch);
    const CPatchVersion::ForEachRange& inRanges = batches.Ranges();
    int32_t result = 0;
    for (auto& version : Versions) {
        if (version) version->ExpandVariables(DesignTimeConstants, inRanges);
        if ((result = PollCancel(result))) return result;
    }
    for (auto* screens : {&BeforeScreens, &DuringScreens.Screens, &AfterScreens}) {
        for (auto& screen : *screens) {
            if (screen) screen->ExpandSessionVariables(DesignTimeConstants);
            if ((result = PollCancel(result))) return result;
        }
    }
    for (auto& event : ProjectData->Events) {
        if (event) event->Script = DesignTimeConstants.Expand(event->Script);
        if ((result = PollCancel(result))) return result;
    }
    ProjectData->ExpandVariables(DesignTimeConstants);
    SessionVariables.ExpandValues(DesignTimeConstants);
    for (auto& script : GlobalIncludeScripts.Files) {
        if (script) script->ExpandFilename(DesignTimeConstants);
        if ((result = PollCancel(result))) return result;
    }
    return PollCancel(result);
}

bool CPatchBuilder::ContainsExpandedName(const std::string& name, const std::vector<std::string>& names) const {
    const std::string expanded = DesignTimeConstants.Expand(name);
    for (const std::string& other : names)
        if (DesignTimeConstants.Expand(other) == expanded) return true;
    return false;
}

// ---- Files and scripts of the configuration ---------------------------------------

int32_t CPatchBuilder::ExcludeFilesByConfiguration() {
    Log("Excluding files not in current build configuration...", kLogStatus);
    const CBuildConfig* config = Config();
    const std::string name = config ? config->Name : std::string();
    int32_t total = 0;
    for (const auto& version : Versions)
        if (version) total += static_cast<int32_t>(version->Files.size());
    SetProgressRange(total);

    int32_t result = 0;
    for (auto& version : Versions) {
        if (result) break;
        if (!version) continue;
        Log("> Scanning version: " + version->VersionName, kLogDetail);
        int32_t excluded = 0;
        auto& files = version->Files;
        // One pass: what stays moves down over what goes, in its order; the
        // entries after a cancellation stay as they are.
        size_t kept = 0, i = 0;
        for (; i < files.size() && !result; ++i) {
            StepProgress();
            if (files[i] && !BuildConfigurations.IsInConfigSet(name, files[i]->BuildConfigs)) {
                Log(">> File Excluded: " + files[i]->FullName, kLogDetail);
                files[i].reset();
                ++excluded;
            } else {
                if (kept != i) files[kept] = std::move(files[i]);
                ++kept;
            }
            result = PollCancel(result);
        }
        for (; i < files.size(); ++i, ++kept)
            if (kept != i) files[kept] = std::move(files[i]);
        files.resize(kept);
        Log(FormatBuildText(">> %d files excluded from build", excluded), kLogDetail);
        result = PollCancel(result);
    }
    return result;
}

int32_t CPatchBuilder::ExpandFolderReferences() {
    Log("Expanding folder references...", kLogStatus);
    int32_t total = 0;
    for (const auto& version : Versions)
        if (version) total += static_cast<int32_t>(version->Files.size());
    SetProgressRange(total);
    CBuildTimeFolderRefExpander expander;
    for (auto& version : Versions) {
        if (!version || !version->BuildEnabled) continue;
        if (int32_t result = expander.Expand(&version->Files, this)) return result;
    }
    return 0;
}

int32_t CPatchBuilder::ExcludeGlobalScripts() {
    Log("Excluding global script files for build configuration...", kLogDetail);
    const CBuildConfig* config = Config();
    const std::string name = config ? config->Name : std::string();
    auto& files = GlobalIncludeScripts.Files;
    for (size_t i = files.size(); i-- > 0;) {
        if (files[i] && BuildConfigurations.IsInConfigSet(name, files[i]->BuildConfigs)) continue;
        Log("> Script File Excluded: " + (files[i] ? files[i]->Filename : std::string()), kLogDetail);
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return 0;
}

int32_t CPatchBuilder::IncludeGlobalScripts() {
    Log("Including global script files...", kLogStatus);
    for (auto& script : GlobalIncludeScripts.Files) {
        if (!script) continue;
        std::string text;
        if (!ReadScriptFile(script->Filename, text) &&
            !ReadScriptFile(GlobalIncludeScripts.GetScriptsFolder() + "\\" + script->Filename, text))
            return Report(BuildMessage::GlobalIncludeLoadFailed, script->Filename);
        Log("> Script file included: " + script->Filename, kLogDetail);
        script->ScriptText = std::move(text);
    }

    auto definitions = std::make_unique<CGlobalIncludeLuaFile>();
    definitions->Filename = "Constant Definitions";
    definitions->ScriptText.clear();
    const std::string dataFolder = qv::platform::StripTrailingBackslashes(GetProgramFolderPath()) + "\\Data";
    const std::string constantsPath = dataFolder + "\\_constants.xml";
    if (!AppendConstantDefinitions(constantsPath, definitions->ScriptText))
        return Report(BuildMessage::ConstantsFileMissing, constantsPath);
    AppendConstantDefinitions(dataFolder + "\\_ctrl_IDs.xml", definitions->ScriptText);
    GlobalIncludeScripts.Files.insert(GlobalIncludeScripts.Files.begin(), std::move(definitions));
    return 0;
}

// ---- Install order ---------------------------------------------------------------

int32_t CPatchBuilder::OrderFileList(CPatchVersion::FileList& list) {
    if (list.empty()) return 0;
    Log("Ordering file list...", kLogDetail);
    CPatchVersion::FileList ordered;
    int32_t result = 0;
    size_t taken = 0;
    for (; taken < list.size() && !result; ++taken) {
        InsertOrdered(ordered, std::move(list[taken]));
        result = PollCancel(result);
    }
    // After a cancellation the entries not yet taken follow in their order,
    // so none is lost.
    for (; taken < list.size(); ++taken) ordered.push_back(std::move(list[taken]));
    list = std::move(ordered);
    return result;
}

void CPatchBuilder::InsertOrdered(CPatchVersion::FileList& list, std::unique_ptr<CSetupFileData> entry) {
    if (!entry) return;
    for (size_t i = list.size(); i-- > 0;) {
        const bool after = list[i] && list[i]->InstallOrder <= entry->InstallOrder;
        PumpMessages();
        if (after) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(entry));
            return;
        }
    }
    list.insert(list.begin(), std::move(entry));
}
