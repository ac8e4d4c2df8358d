#include "builder/BuildTimeFolderRefExpander.h"

#include "builder/BuildErrors.h"
#include "builder/PatchBuilder.h"
#include "core/FileInfoList.h"
#include "core/FileInfoRecord.h"
#include "core/FileMaskList.h"
#include "core/FileStatus.h"
#include "core/StringMatch.h"
#include "platform/MappedFileView.h"
#include "platform/PeImage.h"
#include "platform/PeVersionInfo.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/SetupFileData.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pf = qv::platform;

namespace {

// folder followed by the subfolder part ("sub\deeper\"): one backslash
// between them, none at the end; the folder unchanged when there is no
// subfolder.
std::string AppendSubfolder(const std::string& folder, const std::string& sub) {
    const std::string tail = pf::StripTrailingBackslashes(sub);
    if (tail.empty()) return folder;
    if (folder.empty()) return tail;
    return pf::StripTrailingBackslashes(folder) + "\\" + tail;
}

}  // namespace

std::unique_ptr<CSetupFileData> CBuildTimeFolderRefExpander::GetNewFileEntry(const CFileInfoRecord& file,
                                                                             const CSetupFileData& reference) {
    std::unique_ptr<CSetupFileData> entry;
    try {
        entry = std::make_unique<CSetupFileData>();
        entry->FullName = file.GetPathRef();
        entry->FileName = file.GetFileName();
        entry->Source = file.GetDriveAndDirectory();
        entry->Ext = file.GetExtension();

        const std::string base = pf::WithSingleTrailingBackslash(reference.Source);
        std::string sub;
        if (entry->Source.size() > base.size() && qv::platform::EqualsNoCase(entry->Source.substr(0, base.size()), base))
            sub = entry->Source.substr(base.size());
        entry->RTSource = AppendSubfolder(reference.RTSource, sub);
        entry->Dest = AppendSubfolder(reference.Dest, sub);

        entry->Desc = reference.Desc;
        entry->InstallOrder = reference.InstallOrder;
        entry->OSCond = reference.OSCond;
        entry->RTCond = reference.RTCond;
        entry->BuildConfigs = reference.BuildConfigs;
        entry->Notes = reference.Notes;

        CFileStatus status;
        const bool found = GetFileStatus(entry->FullName, status);
        if (found) entry->TakeFileStatus(status);
        // A file shorter than the 64-byte header every executable starts
        // with holds no version resource: it is not opened to find that out.
        if (!found || status.m_size >= 64) entry->TakeFileVersion(entry->FullName);
    } catch (const std::bad_alloc&) {
        pf::ShowPrompt("Out of memory creating new CSetupFileData", "CBuildTimeFolderRefExpander::GetNewFileEntry",
                       pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        return nullptr;
    }
    return entry;
}

int32_t CBuildTimeFolderRefExpander::Expand(CPatchVersion::FileList* files, CPatchBuilder* builder) {
    if (!files || !builder) return 1010;
    m_builder = builder;
    int32_t error = 0;
    auto cancelled = [&] {
        builder->PumpMessages();
        if (!builder->IsCancelled()) return false;
        error = builder->Report(BuildMessage::Cancelled);
        return true;
    };

    // How many entries of the list hold each full name, folded; the
    // reference being expanded leaves it, the entries made for it join it.
    // A list without references stays as it is and needs none.
    std::unordered_map<std::string, size_t> listed;
    const bool references =
        std::any_of(files->begin(), files->end(), [](const auto& entry) { return entry && entry->FldRef; });
    if (references) {
        listed.reserve(files->size());
        for (const auto& entry : *files)
            if (entry) ++listed[pf::ToUpperAscii(entry->FullName)];
    }
    auto unlist = [&](const std::string& fullName) {
        auto it = listed.find(pf::ToUpperAscii(fullName));
        if (it != listed.end() && --it->second == 0) listed.erase(it);
    };

    // The list is rebuilt once: each entry moves over in order, a reference
    // gives way to the entries made for it. What is left after an error
    // moves over unvisited.
    CPatchVersion::FileList expanded;
    expanded.reserve(files->size());
    std::unordered_set<std::string> said;  // what the scans left out, reported
    size_t i = 0;
    for (; i < files->size() && !error; ++i) {
        builder->StepProgress();
        std::unique_ptr<CSetupFileData>& slot = (*files)[i];
        if (!slot || !slot->FldRef) {
            expanded.push_back(std::move(slot));
            continue;
        }
        builder->Log("> Expanding folder reference: " + pf::StripTrailingBackslashes(slot->Source) + "\\" +
                         slot->FileName,
                     CPatchBuilder::kLogDetail);

        CFileInfoList scanned;
        std::vector<char> excluded;  // by the masks, in the exclusion mode
        CFileMaskList masks(slot->FileName);
        // A name the scan leaves out (no Windows path can hold it, its path
        // is too long, a link leads back) is a warning of the build, naming
        // the file, rather than a line on standard error; once, though the
        // scan lists a folder for its subfolders and again for each mask.
        {
            pf::ScopedWarningSink leftOut([builder, &said](const std::string& text) {
                if (said.insert(text).second) builder->Report(BuildMessage::FolderRefFileLeftOut, text);
            });
            if (slot->MatchMode == 0) {
                for (const std::string& mask : masks.GetTokens())
                    scanned.AddDirectory(slot->Source, mask, slot->Recurse != 0);
            } else {
                scanned.AddDirectory(slot->Source, "*.*", slot->Recurse != 0);
                excluded.assign(static_cast<size_t>(scanned.GetSize()), 0);
                for (int k = 0; k < scanned.GetSize(); ++k) {
                    const std::string name = scanned.GetAt(k)->GetFileName();
                    for (const std::string& mask : masks.GetTokens()) {
                        if (WildcardMatch(name, mask)) {
                            excluded[static_cast<size_t>(k)] = 1;
                            break;
                        }
                    }
                }
            }
        }

        std::unique_ptr<CSetupFileData> reference = std::move(slot);
        unlist(reference->FullName);
        for (int k = 0; k < scanned.GetSize() && !error; ++k) {
            if (!excluded.empty() && excluded[static_cast<size_t>(k)]) continue;
            const CFileInfoRecord& file = *scanned.GetAt(k);
            std::string key = pf::ToUpperAscii(file.GetPathRef());
            if (listed.count(key)) {
                builder->Report(BuildMessage::FolderRefFileSkipped, file.GetDriveAndDirectory(), file.GetFileName());
            } else if (std::unique_ptr<CSetupFileData> entry = GetNewFileEntry(file, *reference)) {
                builder->Log(">> File added: " + pf::StripTrailingBackslashes(entry->Source) + "\\" + entry->FileName,
                             CPatchBuilder::kLogDetail);
                ++listed[std::move(key)];
                expanded.push_back(std::move(entry));
            }
            cancelled();
        }
        reference.reset();
        if (!error) cancelled();
    }
    for (; i < files->size(); ++i) expanded.push_back(std::move((*files)[i]));
    *files = std::move(expanded);
    return error;
}
