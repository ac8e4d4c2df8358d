#pragma once
// The progress pages: the Screens sheet's "Progress" page (the progress
// type, and "Settings..." that opens the "Progress Screens Properties"
// sheet over an archived copy, so that its Cancel takes back every change
// made in it) and that sheet's page, which edits the progress screen: its
// name and thumbnail, Change from the gallery, Edit, and the Advanced menu
// (Add to Gallery, export and import of one language).

#include "controls/ui/QVPage.h"
#include "designer/ScreenProgressPageModel.h"

#include <cstdint>
#include <memory>
#include <string>

class CDesignDoc;
class CDuringInstallingScreenData;
class CImageButton;
class ScreenPreviewCtrl;
class wxMenu;
class wxRadioButton;
class wxTextCtrl;

class CScreenProgressPage : public CQVPage {
public:
    enum : int { IDD = 1440, IDC_GROUP = 1948, IDC_NONE = 1949, IDC_MINIMAL = 1950, IDC_SCREEN = 1951, IDC_SETTINGS = 1018 };
    static constexpr int kNestedTabBitmap = 636;

    CScreenProgressPage(wxWindow* parent, CDuringInstallingScreenData* data, CDesignDoc* doc,
                        const std::string& helpTopic = "PROGRESS");

    CScreenProgressPageModel& Model() { return m_model; }
    wxRadioButton* GetRadio(int value) const;
    CImageButton* GetSettingsButton() const { return m_settings; }

    // "Settings...": the nested sheet; its result (wxID_OK or another).
    int EditProgressScreen();

private:
    void OnRadio(int32_t value);

    CScreenProgressPageModel m_model;
    CDuringInstallingScreenData* m_data;
    CDesignDoc* m_doc;
    wxRadioButton* m_radios[3] = {nullptr, nullptr, nullptr};
    CImageButton* m_settings = nullptr;
};

class CScreensWhileInstallingPage : public CQVPage {
public:
    enum : int {
        IDD = 1370,
        IDC_TYPE = 1360,
        IDC_CHANGE = 1018,
        IDC_EDIT = 1331,
        IDC_ADVANCED = 1338,
        IDC_PREVIEW = 1864,
        ID_ADD_TO_GALLERY = 32944,
        ID_IMPORT_LANGUAGE = 33066,
        ID_EXPORT_LANGUAGE = 33081,
        ID_EXPORT_FIRST = 8800,
        ID_EXPORT_LAST = 9000,
    };

    CScreensWhileInstallingPage(wxWindow* parent, CDuringInstallingScreenData* data, CDesignDoc* doc,
                                int32_t stage = kGalleryWhile, const std::string& helpTopic = "WHILE_PATCHING");

    CScreensWhileInstallingModel& Model() { return m_model; }
    wxTextCtrl* GetTypeField() const { return m_type; }
    ScreenPreviewCtrl* GetPreview() const { return m_preview; }
    CImageButton* GetButton(int id) const;

    // The Advanced menu (ids as the toolkit takes them); null without a
    // progress screen.
    std::unique_ptr<wxMenu> BuildAdvancedMenu();
    // A command by its id; false when it did nothing.
    bool RunCommand(int id);
    void SelectFromGallery();
    void EditScreen();
    void ShowScreen();

    void OnSetActive() override;

private:
    void ShowAdvancedMenu();
    void PostPreview();

    CScreensWhileInstallingModel m_model;
    CDesignDoc* m_doc;
    int32_t m_stage;
    wxTextCtrl* m_type = nullptr;
    ScreenPreviewCtrl* m_preview = nullptr;
    CImageButton* m_buttons[3] = {nullptr, nullptr, nullptr};
};
