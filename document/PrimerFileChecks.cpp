/*
 * Validates the file name entered for a primer file, then looks through the list for another entry
 * with the same bare file name and asks whether to replace it. The user is either kept on the file
 * name field or let through, with the entry to overwrite handed back through replace.
 */
#include "document/PrimerFileChecks.h"

#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "settings/PrimerFilesModel.h"

using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::ShowPrompt;

DialogCheckResult CheckPrimerFileProps(CDesignDoc& doc, const std::string& fileName, const CPrimerFileList* list,
                                       const CPrimerFile* editing, CPrimerFile** replace) {
    // Cleared before the first check, so no early return leaves the caller with a stale pointer.
    if (replace) *replace = nullptr;
    std::string message;
    if (doc.ValidateFileName(fileName, true, true, true, true, message) != 0) {
        ShowPrompt(message, "Invalid Filename", PromptButtons::Ok, PromptIcon::Warning);
        return DialogCheckResult::Stay(primer_checks::kFileNameEdit);
    }
    if (!list) return DialogCheckResult::Accept();
    const std::string name = CPrimerFilesModel::FileNamePart(fileName);
    for (const auto& entry : *list) {
        if (!entry || entry.get() == editing) continue;
        // Folders and letter case don't count: C:\a\Setup.exe clashes with D:\b\setup.EXE.
        if (!qv::platform::EqualsNoCase(CPrimerFilesModel::FileNamePart(entry->SourcePath), name)) continue;
        const int answer = ShowPrompt("A file with the name '" + name +
                                          "' already exists in the list of primer files.\r\nWould you like to "
                                          "replace the existing file?",
                                      "File Already Exists", PromptButtons::YesNo, PromptIcon::Question,
                                      qv::platform::kIdNo);
        if (answer != qv::platform::kIdYes) return DialogCheckResult::Stay(primer_checks::kFileNameEdit);
        // The list still owns this entry; nothing is removed here, so the pointer is good only
        // while the entry stays in the list.
        if (replace) *replace = entry.get();
        return DialogCheckResult::Accept();
    }
    return DialogCheckResult::Accept();
}
