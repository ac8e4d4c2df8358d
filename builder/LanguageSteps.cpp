// The language step and the progress-screen step of stage 5.

#include "builder/PatchBuilder.h"

#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

// Fills LanguageFiles, with the default language at the front, and cuts the progress screens down
// to what is shown. The default has to be read first, because its texts stand in for a language
// whose own messages file is not named or cannot be read. CheckUnusedProgressScreens edits
// DuringScreens.Screens in place, so later steps see the shortened list.
int32_t CPatchBuilder::ProcessLanguages(const std::string&) {
    LanguageFiles.clear();
    Log("\r\nProcessing language modules...", kLogStatus);

    const CKLNLanguageMap* defaultLanguage = nullptr;
    int32_t result = 0;
    for (const auto& language : Languages) {
        if (language && language->Default)
            defaultLanguage = language.get();
        if ((result = PollCancel(0)))
            return result;
        if (defaultLanguage)
            break;
    }
    if (!defaultLanguage)
        return Report(BuildMessage::NoDefaultLanguage);
    if (defaultLanguage->MsgFile.empty())
        return Report(BuildMessage::DefaultLanguageNoMessages, defaultLanguage->Name);

    auto defaultFile = std::make_unique<CKLNLanguageFile>();
    if (!ReadMessagesFile(defaultLanguage->MsgFile, defaultFile.get()))
        return Report(BuildMessage::DefaultMessagesUnreadable, defaultLanguage->MsgFile);
    defaultFile->Language.Default = 1;
    // Stays valid after the move and while LanguageFiles grows, since the vector moves pointers
    // and not the object.
    const CKLNLanguageFile& defaults = *defaultFile;
    LanguageFiles.push_back(std::move(defaultFile));
    Log(FormatBuildText("> Default language added: %s (%s)", defaultLanguage->Name.c_str(),
                        defaultLanguage->MsgFile.c_str()),
        kLogDetail);

    for (const auto& language : Languages) {
        // Skips each language marked default, so only the first of them, added above, is in the
        // list.
        if (!language || language->Default)
            continue;
        auto file = std::make_unique<CKLNLanguageFile>();
        // An empty name skips the read. A failed read may leave file partly filled, so a new
        // object replaces it below.
        if (!language->MsgFile.empty() && ReadMessagesFile(language->MsgFile, file.get())) {
            file->Language.Default = 0;
            LanguageFiles.push_back(std::move(file));
            Log(FormatBuildText("> Language added: %s (%s)", language->Name.c_str(), language->MsgFile.c_str()),
                kLogDetail);
            continue;
        }
        // No readable messages file: this language's description over the
        // default language's texts.
        file = std::make_unique<CKLNLanguageFile>();
        CopyLanguageMap(language.get(), &file->Language);
        file->Language.Default = 0;
        // The texts are copied, so each language owns its messages.
        for (const auto& message : defaults.Messages)
            if (message)
                file->Messages.push_back(std::make_unique<CKLNMessageID>(message->ID, message->Text));
        LanguageFiles.push_back(std::move(file));
        Log(FormatBuildText("> Language added: %s (Using default language strings)", language->Name.c_str()),
            kLogDetail);
    }
    return 0;
}

int32_t CPatchBuilder::CheckUnusedProgressScreens() {
    Log("Checking for unused progress screens...", kLogStatus);
    auto& screens = DuringScreens.Screens;
    if (DuringScreens.Progresstype != CDuringInstallingScreenData::kProgressScreen) {
        screens.clear();
        return 0;
    }
    // Only the first progress screen is shown.
    while (screens.size() > 1) {
        // Removing from the back keeps the first screen: four screens take three rounds, and an
        // empty list takes none.
        screens.pop_back();
        if (int32_t result = PollCancel(0))
            return result;
    }
    return 0;
}
