/*
 * The classes here hold a pointer or reference to CDuringInstallingScreenData and write edits
 * straight into it, not into a working copy. That is why a settings sheet runs between Begin and
 * End of a session: the archived state is the only way back. The screen model keeps no screen
 * pointer of its own but asks GetScreen each time, so the call after a Change already works on the
 * new front screen.
 */
#include "designer/ScreenProgressPageModel.h"

#include "core/Archive.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "settings/DuringInstallingScreenData.h"

void CScreenProgressPageModel::Initialize() {
    // Without data the radio value stays as it was, -1 at first, which is outside the range
    // SetRadioValue accepts.
    if (m_data) m_radio = m_data->Progresstype;
}

void CScreenProgressPageModel::SetRadioValue(int32_t value) {
    if (value < CDuringInstallingScreenData::kNone || value > CDuringInstallingScreenData::kProgressScreen) return;
    m_radio = value;
    if (m_data) m_data->Progresstype = value;
}

CProgressScreensSheetSession::CProgressScreensSheetSession(CDuringInstallingScreenData& data) {
    // The data's archive reader replaces the screens itself.
    m_snapshot.AddPart([&data](CArchive& ar) { data.Serialize(ar); }, [&data] { data.Reset(); });
}

bool CProgressScreensSheetSession::Begin() { return m_snapshot.Take(); }

// The short circuit matters: after OK, Restore must not run, because it would overwrite the
// changes just accepted.
bool CProgressScreensSheetSession::End(bool ok) { return ok || m_snapshot.Restore(); }

CKLNScreenBase* CScreensWhileInstallingModel::GetScreen() const {
    if (!m_data || m_data->Screens.empty()) return nullptr;
    return m_data->Screens.front().get();
}

std::string CScreensWhileInstallingModel::GetTypeText() const {
    const CKLNScreenBase* screen = GetScreen();
    return screen ? screen->Name : std::string(kNoScreenText);
}

bool CScreensWhileInstallingModel::Change(const std::vector<std::string>& paths) {
    using namespace qv::platform;
    if (!m_data || !m_doc) return false;
    // With no path or several, nothing is asked or changed, yet the result is true, so the caller
    // refreshes the thumbnail.
    if (paths.size() != 1) return true;
    PromptRequest ask;
    ask.text = "Warning: Selecting a different screen from the gallery will overwrite your current screen with its "
               "settings.";
    ask.caption = "Confirm";
    ask.buttons = PromptButtons::OkCancel;
    ask.icon = PromptIcon::Warning;
    ask.defaultAnswer = kIdCancel;
    if (GetServices().Ask(ask) != kIdOk) return false;

    CKLNScreenList& list = m_data->Screens;
    DeleteAllButFirst(&list);
    // The old screen is moved out instead of destroyed, so it can come back if the load fails. The
    // move leaves a null entry, which clear() removes; the list is then empty and the loaded
    // screen becomes the front one that GetScreen returns.
    std::unique_ptr<CKLNScreenBase> old;
    if (!list.empty()) {
        old = std::move(list.front());
        list.clear();
    }
    if (!m_doc->LoadScreenFile(&list, paths.front())) {
        // Clearing first makes the old screen the only entry again, whatever the failed load left
        // in the list.
        list.clear();
        if (old) list.push_back(std::move(old));
        PromptRequest error;
        error.text = "Failed to add screen.";
        error.caption = "Error";
        error.icon = PromptIcon::Error;
        GetServices().Ask(error);
    }
    m_doc->Themes.ApplyProjectTheme(false, std::string());
    return true;
}

bool CScreensWhileInstallingModel::SaveToGallery(const AddToGalleryDialog& dialog) {
    CKLNScreenBase* screen = GetScreen();
    if (!screen || !m_doc || !dialog) return false;
    GalleryTemplateRequest request = GalleryRequestFor(*screen, true);
    if (!dialog(request)) return false;
    // Set after the dialog, so it holds whatever the dialog did to the request.
    request.ProgressOnly = true;
    screen->Name = request.Name;
    return WriteGalleryTemplate(*screen, m_doc->Paths.SharedScreensFolder, request) == GalleryWriteResult::Written;
}

std::vector<std::string> CScreensWhileInstallingModel::GetExportLanguageNames() const {
    // A null language still adds an entry, an empty string, so that a position in this vector
    // equals the languageIndex that ExportLanguage takes.
    std::vector<std::string> names;
    if (const CKLNScreenBase* screen = GetScreen())
        for (const auto& language : screen->Languages) names.push_back(language ? language->Language.Name : std::string());
    return names;
}

LanguageExportResult CScreensWhileInstallingModel::ExportLanguage(size_t languageIndex) {
    CKLNScreenBase* screen = GetScreen();
    if (!screen) return LanguageExportResult::NoLanguage;
    return ExportScreenLanguageWithPicker(*screen, languageIndex, m_doc ? m_doc->Preferences.ProjectsFolder : "");
}

LanguageImportResult CScreensWhileInstallingModel::ImportLanguage(const ConfirmOtherScreenType& confirm) {
    CKLNScreenBase* screen = GetScreen();
    if (!screen) return LanguageImportResult::NotOpened;
    return ImportScreenLanguageWithPicker(*screen, confirm);
}
