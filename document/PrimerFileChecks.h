#pragma once
// The OK check of the primer file properties dialog: the file name is
// validated by the document (constants and session variables accepted, path
// form checked, the file must exist), then a file of the same file name in
// the list is offered for replacement.

#include "project/PrimerFile.h"
#include "settings/SettingsDialogChecks.h"

#include <string>

class CDesignDoc;

namespace primer_checks {
inline constexpr int kFileNameEdit = 1080;
} // namespace primer_checks

// list may be null (no duplicate check); editing is the entry the dialog
// edits (never offered for replacement). On Accept, replace is the entry
// the user chose to overwrite, or nullptr.
DialogCheckResult CheckPrimerFileProps(CDesignDoc& doc, const std::string& fileName, const CPrimerFileList* list,
                                       const CPrimerFile* editing, CPrimerFile** replace);
