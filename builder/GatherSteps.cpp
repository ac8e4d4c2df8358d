// The files a patch carries besides diffs: primer files, the texts of
// scrolling-text controls and the action plugins with their support files.
// Each goes into the first archive stage under its bare name and is listed
// as a primer file of the build copy.

#include "builder/PatchBuilder.h"

#include "builder/BuildDocument.h"
#include "builder/ZipArchive.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/PrimerFile.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenBase.h"
#include "scripting/ActionPluginInfo.h"
#include "scripting/ActionPluginList.h"

namespace {

// Hands the extra files to the archive writer and keeps the project's primer list in step with
// them. GatherPrimerFiles takes the listed entries first, then the scrolling texts of the before
// and after screens; IncludeActionPlugins takes each named plugin, then its support files.
// AddGatheredFile is the one way in and refuses two different files of the same name. Entries end
// up holding bare names, while GatherPrimerFiles tests SourcePath on disk, so it has to run before
// the plugin step adds its entries.
bool ShowsScrollingText(uint32_t type) {
    return type == kScreenScrollingText || type == kScreenLicenseAgreement || type == kScreenCustom;
}

} // namespace

// Returns 0 both for a file just added and for one already in the writer. The writer is used
// unchecked, so callers test it for null first.
int32_t CPatchBuilder::AddGatheredFile(CZipArchiveWriter* writer, const std::string& path) {
    const std::string name = qv::platform::WinPathName(path);
    for (const std::string& listed : writer->Files()) {
        // Only the bare name counts in the archive, and case is ignored: C:\a\Read.txt and
        // D:\b\read.TXT collide although their folders differ.
        if (!qv::platform::EqualsNoCase(qv::platform::WinPathName(listed), name)) continue;
        // Comparing the path texts settles the plain case; IsSameFile catches one file reached by
        // two different paths.
        if (qv::platform::NormalizeWinPath(listed) == qv::platform::NormalizeWinPath(path) ||
            qv::platform::IsSameFile(listed, path))
            return 0;
        return Report(BuildMessage::GatheredNameClash, listed, path);
    }
    writer->AddFile(path);
    return 0;
}

void CPatchBuilder::AddPrimerFileEntry(const std::string& path) {
    auto entry = std::make_unique<CPrimerFile>();
    entry->SourcePath = qv::platform::WinPathName(path);
    entry->DeleteOnExit = 1;
    ProjectData->PrimerFiles.push_back(std::move(entry));
}

int32_t CPatchBuilder::GatherPrimerFiles(CZipArchiveWriter* writer) {
    if (!writer) return 1010;
    Log("Gathering primer files...", kLogStatus);
    CBuildConfig* config = Config();
    const std::string configName = config ? config->Name : std::string();

    // Only the entries of the project are judged by the configuration; the
    // ones the later loops add are not.
    CPrimerFileList& primers = ProjectData->PrimerFiles;
    int32_t result = 0;
    // There is no step in the loop header because an erase moves the next entry to index i. With
    // A, B, C and B excluded, the erase at i = 1 leaves A, C, and C is looked at next with i still
    // 1.
    for (size_t i = 0; i < primers.size() && result == 0;) {
        CPrimerFile& primer = *primers[i];
        // Existence is tested before the configuration, so a missing file is reported even if the
        // configuration leaves it out.
        if (!qv::platform::IsExistingFile(primer.SourcePath)) {
            result = Report(BuildMessage::PrimerFileMissing, primer.SourcePath);
        } else if (BuildConfigurations.IsInConfigSet(configName, primer.BuildConfigs)) {
            Log("> Including primer file: " + primer.SourcePath, kLogDetail);
            if (!(result = AddGatheredFile(writer, primer.SourcePath))) {
                // Shortened only after the file was added, since the writer needs the full path.
                primer.SourcePath = qv::platform::WinPathName(primer.SourcePath);
                ++i;
            }
        } else {
            // Logged before the erase, which destroys the entry that primer refers to.
            Log("> Primer file excluded by build configuration: " + primer.SourcePath, kLogDetail);
            primers.erase(primers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        result = PollCancel(result);
    }
    if (result) return result;

    for (auto* screens : {&BeforeScreens, &AfterScreens}) {
        for (auto& screen : *screens) {
            if (screen && ShowsScrollingText(screen->Type)) result = CollectScrollingTextFiles(screen.get(), writer);
            if ((result = PollCancel(result))) return result;
        }
    }
    return 0;
}

int32_t CPatchBuilder::CollectScrollingTextFiles(CKLNScreenBase* screen, CZipArchiveWriter* writer) {
    if (!screen || !writer) return 0;
    const uint32_t type = screen->Type;
    if (type == kScreenScrollingText || type == kScreenLicenseAgreement || type == kScreenScrollingTextProgress) {
        // The text comes from the messages themselves, not from a file.
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(screen->FindControlById(400));
        if (text && text->SpecifyType == 1) return 0;
    }
    for (auto& language : screen->Languages) {
        if (!language) continue;
        for (auto& message : language->Messages) {
            // The ID only has to contain this text, so IDs with something before or after it match
            // too.
            if (!message || message->ID.find("IDS_CTRL_SCROLLTEXT_FILE") == std::string::npos) continue;
            // A message whose text is not an existing file keeps its text, and nothing is
            // reported.
            if (qv::platform::IsExistingFile(message->Text)) {
                if (int32_t result = AddGatheredFile(writer, message->Text)) return result;
                AddPrimerFileEntry(message->Text);
                // C:\Docs\eula.txt becomes %TempLaunchFolder%\eula.txt, whose last part equals the
                // bare name in the primer entry. A path without a backslash is left unchanged.
                const size_t slash = message->Text.find_last_of('\\');
                if (slash != std::string::npos)
                    message->Text = "%TempLaunchFolder%\\" + message->Text.substr(slash + 1);
            }
            // A custom screen may hold several scrolling-text controls.
            if (type != kScreenCustom) break;
        }
    }
    return 0;
}

int32_t CPatchBuilder::IncludeActionPlugins(CZipArchiveWriter* writer) {
    const std::vector<std::string>& names = ProjectData->ActionPlugins;
    // Tested before the writer, so a project without plugins succeeds even with a null writer.
    if (names.empty()) return 0;
    if (!writer) return 1010;
    Log("Including Action Plugins...", kLogStatus);
    const CActionPluginList* plugins = Document ? Document->GetActionPlugins() : nullptr;
    int32_t result = 0;
    for (size_t i = 0; i < names.size() && result == 0; ++i) {
        const std::string& name = names[i];
        // Without a document or a plugin list, each name counts as not available.
        const CActionPluginInfo* plugin = plugins ? plugins->FindByName(name) : nullptr;
        if (!plugin) {
            result = Report(BuildMessage::PluginNotAvailable, name);
        } else {
            const std::string path = plugin->FullPath;
            if (!(result = AddGatheredFile(writer, path))) {
                AddPrimerFileEntry(path);
                Log("> Adding plugin: " + path, kLogDetail);
                // The support files follow only once the plugin itself was accepted; their result
                // becomes the plugin's and ends the loop if it is not 0.
                result = AddPluginSupportFiles(path, writer);
            }
        }
        result = PollCancel(result);
    }
    return result;
}

int32_t CPatchBuilder::AddPluginSupportFiles(const std::string& libraryPath, CZipArchiveWriter* writer) {
    if (!qv::platform::IsExistingFile(libraryPath)) return 3051;
    if (!writer) return 1010;
    // Asked through the plugin interface: a native library is loaded for the
    // call, a Windows one answers from its descriptor.
    CActionPluginInfo library(-1, qv::platform::WinPathFolder(libraryPath));
    library.FullPath = libraryPath;
    const std::string list = library.GetDependencies();
    if (list.empty()) return 0;

    // Stripped so that the join below gives exactly one backslash between folder and item.
    const std::string folder = qv::platform::StripTrailingBackslashes(qv::platform::WinPathFolder(libraryPath));
    size_t start = 0;
    // The last item has no bar after it, so bar is set to the list's size and start to one past
    // it, which ends the loop. For "a.dll|b.dll" (size 11), start goes 0, 6, 12. Empty items are
    // skipped.
    while (start <= list.size()) {
        size_t bar = list.find('|', start);
        if (bar == std::string::npos) bar = list.size();
        const std::string item = list.substr(start, bar - start);
        start = bar + 1;
        if (item.empty()) continue;
        const std::string path = folder + "\\" + item;
        // The first missing support file ends the search; those added before it stay in the
        // writer.
        if (!qv::platform::IsExistingFile(path)) return Report(BuildMessage::PluginSupportFileMissing, path);
        Log("> Adding plugin support file: " + path, kLogDetail);
        if (int32_t result = AddGatheredFile(writer, path)) return result;
        AddPrimerFileEntry(path);
    }
    return 0;
}
