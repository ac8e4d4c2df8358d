/*
 * Saves one language of a screen as a file of its own and brings such a file's texts back into a
 * screen. The picker variants choose a path and then hand over to the plain export and import,
 * which do the reading and writing. Export works on a pruned copy of the languages, so the
 * screen's own texts stay whole. Import makes its checks first and changes the screen in its last
 * loop, so a refused file leaves no half-finished change.
 */
#include "designer/ScreenLanguageExport.h"

#include "controls/PathUtils.h"
#include "core/CreateDirectoryPath.h"
#include "core/SettingsStore.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/FileAttributes.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"

namespace {

using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::PromptRequest;

void Show(const std::string& text, const std::string& caption, PromptIcon icon) {
    PromptRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    qv::platform::GetServices().Ask(request);
}

bool AskOtherScreenType() {
    PromptRequest request;
    request.text =
        "The strings that you are importing were originally exported from a different screen type.  Are you sure "
        "that you want to import these strings?";
    request.caption = "Wrong Screen Type";
    request.buttons = PromptButtons::YesNo;
    request.icon = PromptIcon::Question;
    request.defaultAnswer = qv::platform::kIdNo;
    // Whatever answer is not Yes, a closed prompt included, counts as No.
    return qv::platform::GetServices().Ask(request) == qv::platform::kIdYes;
}

constexpr const char kPreferencesSection[] = "Preferences";
constexpr const char kXmlFilter[] = "XML files (*.xml)|*.xml|All files (*.*)|*.*||";

std::string FileNamePart(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    return out;
}

} // namespace

std::string SuggestedLanguageFileName(const CKLNScreenBase& screen, size_t languageIndex) {
    if (languageIndex >= screen.Languages.size() || !screen.Languages[languageIndex]) return {};
    // The parts are joined before the characters are replaced, and the extension is added
    // afterwards: screen "A/B" with language "French" gives "A_B_French.xml".
    return FileNamePart(screen.Name + "_" + screen.Languages[languageIndex]->Language.Name) + ".xml";
}

std::string DefaultExportFolder(const std::string& projectsFolder) {
    // "C:\Work" and "C:\Work\\" give the same result, "C:\Work\Exported Screen Strings".
    std::string folder = projectsFolder;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + "\\Exported Screen Strings";
}

LanguageExportResult ExportScreenLanguage(CKLNScreenBase& screen, size_t languageIndex, const std::string& path,
                                          bool report) {
    if (languageIndex >= screen.Languages.size() || !screen.Languages[languageIndex])
        return LanguageExportResult::NoLanguage;
    // The invalid value is tested first, since a file that does not exist yet has no attributes to
    // change. Just the read-only bit is taken out; the other attributes are written back as they
    // were.
    const uint32_t attributes = qv::platform::GetFileAttributes(path);
    if (attributes != qv::platform::kInvalidFileAttributes && (attributes & qv::platform::kFileAttributeReadOnly))
        qv::platform::SetFileAttributes(path, attributes & ~qv::platform::kFileAttributeReadOnly);

    CXmlDocument doc;
    bool ok = doc.AddElement("ExportedScreenData");
    ok = ok && XmlWriteUInt(doc, "ScreenType", screen.Type);
    // The file carries the messages of the items the screen shows only.
    // They are pruned from a copy of the languages: the screen keeps the
    // texts of its hidden items.
    CKLNLanguageFileList copy;
    // A null language still gets an entry in the copy, so the positions match and
    // copy[languageIndex] is the language asked for. Null messages are dropped.
    for (const auto& f : screen.Languages) {
        auto c = std::make_unique<CKLNLanguageFile>();
        if (f) {
            c->Language = f->Language;
            for (const auto& m : f->Messages)
                if (m) c->Messages.push_back(std::make_unique<CKLNMessageID>(m->ID, m->Text));
        }
        copy.push_back(std::move(c));
    }
    // PruneItemMessages works on the screen's own list, so the copy is put in its place for that
    // one call. The second swap returns the originals and leaves the pruned languages in copy. A
    // return between the two swaps would leave the screen with the pruned texts.
    screen.Languages.swap(copy);
    screen.PruneItemMessages();
    screen.Languages.swap(copy);
    ok = ok && copy[languageIndex]->WriteXml(doc, false);
    // The file is replaced in one step, so a failed write keeps the old one.
    ok = ok && doc.SaveFile(path);
    if (!ok) {
        if (report) Show("Failed to save file: " + path, "Error", PromptIcon::Warning);
        return LanguageExportResult::SaveFailed;
    }
    if (report) Show("Messages exported successfully.", "Status", PromptIcon::Information);
    return LanguageExportResult::Exported;
}

LanguageImportResult ImportScreenLanguage(CKLNScreenBase& screen, const std::string& path,
                                          const ConfirmOtherScreenType& confirm) {
    CXmlDocument doc;
    // This return shows no prompt, so the result value is the caller's sign that the file could
    // not be loaded.
    if (!doc.LoadFile(path)) return LanguageImportResult::NotOpened;
    if (!doc.FindElement("ExportedScreenData")) {
        Show("Failed to load language file: " + path, "Error", PromptIcon::Warning);
        return LanguageImportResult::NotExportedFile;
    }
    uint32_t type = 0;
    // A file with no ScreenType, or with 0, goes on without a question. The caller's confirm takes
    // the place of the built-in prompt when it is set.
    if (XmlReadUInt(doc, "ScreenType", &type) && type != 0 && type != screen.Type) {
        const bool yes = confirm ? confirm() : AskOtherScreenType();
        if (!yes) return LanguageImportResult::Declined;
    }
    // Reading ScreenType may have moved the child position; 0 makes the search for KLN70Messages
    // start again from the first child.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    CKLNLanguageFile imported;
    if (!doc.FindChildElement("KLN70Messages") || !imported.ReadXml(doc)) {
        Show("Invalid language file: " + path, "Error", PromptIcon::Warning);
        return LanguageImportResult::InvalidFile;
    }
    // A local store does the lookup, so the language selected in the screen's own MsgStore stays
    // as it is. Languages match by primary and secondary number, not by name, and target points
    // into the screen's list.
    MessageStore store;
    store.SetLanguageList(&screen.Languages);
    CKLNLanguageFile* target = store.FindLanguage(imported.Language.Primary, imported.Language.Secondary);
    if (!target) {
        Show("Cannot import messages. Your project does not include support for: " + imported.Language.Name, "Error",
             PromptIcon::Warning);
        return LanguageImportResult::MissingLanguage;
    }
    // Nothing below can refuse the file. A message the screen does not have is passed over, not
    // added.
    for (const auto& message : imported.Messages) {
        if (!message) continue;
        if (CKLNMessageID* own = FindMessageById(target->Messages, message->ID)) own->Text = message->Text;
    }
    Show("Messages imported successfully.", "Status", PromptIcon::Information);
    return LanguageImportResult::Imported;
}

LanguageExportResult ExportScreenLanguageWithPicker(CKLNScreenBase& screen, size_t languageIndex,
                                                    const std::string& projectsFolder) {
    // Tested before the picker opens, because its title is built from this language's name.
    if (languageIndex >= screen.Languages.size() || !screen.Languages[languageIndex])
        return LanguageExportResult::NoLanguage;
    const std::string folder = GetSettingsStore().GetProfileString(kPreferencesSection, kLastExportedLanguageFolderKey,
                                                                    DefaultExportFolder(projectsFolder));
    // A folder that cannot be made is not reported: the picker still opens.
    CreateDirectoryPath(folder);
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Save;
    request.title = "Export " + screen.Languages[languageIndex]->Language.Name + " Strings";
    request.filter = kXmlFilter;
    request.initialFolder = folder;
    request.initialName = SuggestedLanguageFileName(screen, languageIndex);
    request.defaultExtension = "xml";
    request.confirmOverwrite = true;
    const qv::platform::PickerAnswer answer = qv::platform::GetServices().Pick(request);
    if (answer.cancelled || answer.path.empty()) return LanguageExportResult::Cancelled;
    // The folder is remembered before the export runs, so it is kept even if the save then fails.
    GetSettingsStore().WriteProfileString(kPreferencesSection, kLastExportedLanguageFolderKey,
                                          GetFolderPart(answer.path));
    return ExportScreenLanguage(screen, languageIndex, answer.path);
}

LanguageImportResult ImportScreenLanguageWithPicker(CKLNScreenBase& screen, const ConfirmOtherScreenType& confirm) {
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Open;
    request.filter = kXmlFilter;
    request.initialName = "*.xml";
    request.defaultExtension = "xml";
    request.mustExist = true;
    const qv::platform::PickerAnswer answer = qv::platform::GetServices().Pick(request);
    // An answer with an empty path is treated like a cancelled one, so the import is not tried
    // without a file.
    if (answer.cancelled || answer.path.empty()) return LanguageImportResult::Cancelled;
    return ImportScreenLanguage(screen, answer.path, confirm);
}
