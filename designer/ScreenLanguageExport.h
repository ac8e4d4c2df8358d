#pragma once
// Export of one language of a screen to its own file, and import of such a
// file back into the same language of a screen.
//
// File form (no byte-order mark):
//   <ExportedScreenData>
//   <ScreenType>120</ScreenType>
//   <KLN70Messages><Language>...</Language><Messages>...</Messages></KLN70Messages>
//   </ExportedScreenData>
// An import reads ScreenType (optional) and the KLN70Messages element only.
// Paths are in Windows form. Messages go through the services' prompts.

#include <cstddef>
#include <functional>
#include <string>

class CKLNScreenBase;

// The screen's Name, "_", the language's name and ".xml", with the
// characters a file name cannot hold turned into "_".
std::string SuggestedLanguageFileName(const CKLNScreenBase& screen, size_t languageIndex);
// The projects folder (trailing backslashes removed) and
// "\Exported Screen Strings".
std::string DefaultExportFolder(const std::string& projectsFolder);

enum class LanguageExportResult { NoLanguage, Exported, SaveFailed, Cancelled };

// Writes the language file at the index into the chosen file, replacing it
// whole (a read-only file is made writable first; the old file stays when
// the new one cannot be written). Reports the outcome with the status or
// error message when report is set.
LanguageExportResult ExportScreenLanguage(CKLNScreenBase& screen, size_t languageIndex, const std::string& path,
                                          bool report = true);

enum class LanguageImportResult { NotOpened, NotExportedFile, Declined, InvalidFile, MissingLanguage, Imported, Cancelled };

// Asked when the file comes from another screen type; true goes on. Without
// one the services ask, and No is the answer when nobody is asked.
using ConfirmOtherScreenType = std::function<bool()>;

// Gives the screen's matching language the file's texts of the messages it
// already has; other messages and languages stay. Every refusal leaves the
// screen unchanged and shows its message.
LanguageImportResult ImportScreenLanguage(CKLNScreenBase& screen, const std::string& path,
                                          const ConfirmOtherScreenType& confirm = ConfirmOtherScreenType());

// The preference that remembers where languages were last exported
// (section "Preferences").
constexpr const char* kLastExportedLanguageFolderKey = "LastExportedLanguageFolder";

// Export with the save picker: it starts in the remembered folder (by
// default the projects folder's "Exported Screen Strings", created when
// missing) with the suggested name; the chosen file's folder is remembered.
// Cancelled when the picker was closed without a file.
LanguageExportResult ExportScreenLanguageWithPicker(CKLNScreenBase& screen, size_t languageIndex,
                                                    const std::string& projectsFolder);

// Import with the open picker (an existing *.xml file). Cancelled when the
// picker was closed without a file.
LanguageImportResult ImportScreenLanguageWithPicker(CKLNScreenBase& screen,
                                                    const ConfirmOtherScreenType& confirm = ConfirmOtherScreenType());
