#pragma once
// The models of the progress pages: the progress type with its settings
// sheet (which runs over an archived copy, so that its Cancel takes back
// every change made in it), and the page that edits the progress screen
// (the first screen of the during-patching data): its type text, Change
// from a gallery template (the old screen back when the template does not
// load), Add to Gallery, and the export and import of one language.

#include "designer/ScreenGallery.h"
#include "designer/ScreenLanguageExport.h"
#include "document/SheetTransaction.h"

#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class CDuringInstallingScreenData;
class CKLNScreenBase;

class CScreenProgressPageModel {
public:
    explicit CScreenProgressPageModel(CDuringInstallingScreenData* data) : m_data(data) {}

    // First display: the radio value is the data's progress type.
    void Initialize();
    int32_t GetRadioValue() const { return m_radio; }
    // A radio click: the progress type follows at once (0 none, 1 minimal,
    // 2 progress screen; other values are ignored).
    void SetRadioValue(int32_t value);
    // "Settings..." is enabled only for the progress screen.
    bool CanEditSettings() const { return m_data && m_radio == 2; }

private:
    CDuringInstallingScreenData* m_data;
    int32_t m_radio = -1;
};

// One showing of the "Progress Screens Properties" sheet: the data is
// archived before it runs; any end but OK reads it back.
class CProgressScreensSheetSession {
public:
    explicit CProgressScreensSheetSession(CDuringInstallingScreenData& data);
    // False when the data could not be archived.
    bool Begin();
    // OK keeps the changes; anything else restores the data. False when a
    // restore was needed and failed.
    bool End(bool ok);

private:
    CSheetCancelSnapshot m_snapshot;
};

class CScreensWhileInstallingModel {
public:
    static constexpr const char* kNoScreenText = "No screen has been configured";

    CScreensWhileInstallingModel(CDuringInstallingScreenData* data, CDesignDoc* doc) : m_data(data), m_doc(doc) {}

    // The first screen of the list, or null.
    CKLNScreenBase* GetScreen() const;
    // The "Type:" field: the screen's Name or kNoScreenText.
    std::string GetTypeText() const;

    // After the gallery closed with OK with the chosen template files. With
    // exactly one, the overwrite question is asked (OK goes on), every
    // screen but the first is deleted, and the template replaces the first;
    // when it does not load, "Failed to add screen." is shown and the old
    // screen is the only screen again. The project theme is applied.
    // True when the thumbnail must show the screen afresh (every time but
    // a declined question).
    bool Change(const std::vector<std::string>& paths);

    // Add to Gallery: the dialog in progress-only mode, seeded from the
    // screen; on OK both the screen's Name and its TemplateName become the
    // chosen name and the template is written. False when nothing was
    // written whole.
    bool SaveToGallery(const AddToGalleryDialog& dialog);

    // The export commands' language names, in the screen's order.
    std::vector<std::string> GetExportLanguageNames() const;
    LanguageExportResult ExportLanguage(size_t languageIndex);
    LanguageImportResult ImportLanguage(const ConfirmOtherScreenType& confirm = ConfirmOtherScreenType());
    // After an import the thumbnail shows the screen afresh, except when
    // the other-type question was answered No.
    static bool ImportNeedsRefresh(LanguageImportResult result) { return result != LanguageImportResult::Declined; }

private:
    CDuringInstallingScreenData* m_data;
    CDesignDoc* m_doc;
};
