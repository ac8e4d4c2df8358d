/*
 * Brings a screen's language files in step with a project list in two stages. The first walks the
 * list, updates the files already there, adds the lacking ones and collects a pointer to each file
 * to keep; the second erases the files whose pointer was not collected. Texts of files already
 * present are left alone, and only a newly added file is filled, from a template file on disk
 * where one matches.
 */
#include "screens/ScreenLanguages.h"

#include "core/ProjectContext.h"
#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/WinPathString.h"
#include "screens/KLNScreenBase.h"

#include <algorithm>
#include <set>

namespace {

using qv::platform::StripTrailingBackslashes;

// The "*.xml" files of a folder in listing order, as full paths.
void ListXmlFiles(const std::string& folder, std::vector<std::string>& out) {
    // A folder that is not there adds nothing, so the caller can gather several folders into one
    // list without checking them first.
    if (!qv::platform::IsDirectory(folder)) return;
    std::vector<qv::platform::FindData> found;
    if (!qv::platform::FindFiles(folder, "*.xml", found)) return;
    for (const auto& f : found)
        if (!(f.attributes & qv::platform::kFileAttributeDirectory)) out.push_back(folder + f.name);
}

} // namespace

std::string FindTemplateMessagesFile(const CKLNScreenBase& screen, const CKLNLanguageMap* language,
                                     const std::string& userScreensFolder) {
    if (!language || screen.TemplateName.empty()) return {};
    std::vector<std::string> files;
    // ListXmlFiles joins folder and file name directly, so the folder has to end in a backslash;
    // stripping first keeps the join from doubling it.
    ListXmlFiles(StripTrailingBackslashes(GetProgramFolderPath()) + "\\Screens\\" + screen.TemplateName + "\\",
                 files);
    // These come after the program's files and the first match wins, so a user template counts
    // only for a language the program's template lacks.
    if (!userScreensFolder.empty())
        ListXmlFiles(StripTrailingBackslashes(userScreensFolder) + "\\" + screen.TemplateName + "\\", files);
    for (const auto& path : files) {
        // A fresh object per path, so nothing read from a rejected file carries over to the next.
        CKLNLanguageFile file;
        if (ReadMessagesFile(path, &file) && IsSameLanguage(&file.Language, language)) return path;
    }
    return {};
}

void SyncScreenLanguages(CKLNScreenBase& screen, const CKLNLanguageMapPtrList* languages,
                         const std::string& userScreensFolder) {
    if (!languages) return;
    // The files this sync keeps: those it matched and those it added.
    std::set<const CKLNLanguageFile*> keep;
    for (const auto& lang : *languages) {
        if (!lang) continue;
        if (CKLNLanguageFile* found = screen.MsgStore.FindLanguage(lang->Primary, lang->Secondary)) {
            found->Language.Default = lang->Default;
            keep.insert(found);
            continue;
        }
        auto added = std::make_unique<CKLNLanguageFile>();
        const std::string templateFile = FindTemplateMessagesFile(screen, lang.get(), userScreensFolder);
        if (!templateFile.empty()) {
            ReadMessagesFile(templateFile, added.get());
        } else {
            // Files the project no longer has are erased only after the loop, so a default
            // language about to be dropped can still supply its texts here.
            const CKLNLanguageFile* def = screen.MsgStore.FindDefaultLanguage();
            CopyLanguageMap(lang.get(), &added->Language);
            if (def) {
                for (const auto& m : def->Messages)
                    if (m) added->Messages.push_back(std::make_unique<CKLNMessageID>(m->ID, m->Text));
            } else {
                CKLNMessageList defaults;
                screen.AddDefaultMessages(&defaults);
                for (auto& m : defaults) added->Messages.push_back(std::move(m));
            }
        }
        // Set after the filling, so the project's flag replaces whatever the template file brought
        // along.
        added->Language.Default = lang->Default;
        // The set holds the object's address, which stays the same when the owning pointer is
        // moved into the vector below.
        keep.insert(added.get());
        screen.Languages.push_back(std::move(added));
    }
    auto& files = screen.Languages;
    files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& f) { return !keep.count(f.get()); }),
                files.end());
    if (screen.Type == kScreenLicenseAgreement) screen.AddMessageToAllLanguages("IDS_CTRL_SCROLLTEXT_FILE", "");
}
