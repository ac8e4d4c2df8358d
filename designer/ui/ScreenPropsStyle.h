#pragma once
// The style page: a property grid over one CStyleData with a live
// thumbnail. In screen mode it edits the screen's own style under
// "&Override project theme"; in theme mode a theme's style, previewed on a
// sample screen whose banner the radio buttons choose.

#include "controls/ui/QVPage.h"
#include "designer/StylePageModel.h"

#include <map>
#include <memory>
#include <string>

class CDesignDoc;
class CKLNScreenBase;
class CStyleData;
class ScreenPreviewCtrl;
class wxCheckBox;
class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxRadioButton;
class wxStaticText;

class CScreenPropsStyle : public CQVPage {
public:
    enum : int {
        IDC_OVERRIDE = 1012,
        IDC_THEME_LABEL = 1522,
        IDC_GRID = 9999,
        IDC_PREVIEW = 1864,
        IDC_BANNER_LABEL = 1865,
        IDC_TOP = 1888,
        IDC_SIDE = 1889,
        IDC_NONE = 1890,
        ID_SAVE_AS_THEME = 33090,
    };

    explicit CScreenPropsStyle(wxWindow* parent, CDesignDoc* doc = nullptr);
    ~CScreenPropsStyle() override;

    // Set by the host before the page is shown.
    int m_bThemeMode = 0;
    std::string m_strThemeName;
    std::string m_strThemeFolder;
    CStyleData* m_pStyleData = nullptr;
    CKLNScreenBase* m_pScreen = nullptr;

    // A sample screen the page keeps for its own life (theme mode).
    void AdoptSampleScreen(std::unique_ptr<CKLNScreenBase> screen);

    void OnFillPage() override;
    void OnSetActive() override;
    bool OnValidatePage(wxWindow** field) override;
    bool ShowPageHelp() override;

    wxPropertyGrid* GetGrid() const { return m_grid; }
    ScreenPreviewCtrl* GetPreview() const { return m_preview; }
    wxPGProperty* GetItem(int32_t id) const;
    wxCheckBox* GetOverrideBox() const { return m_override; }
    CStylePageModel* Model() const { return m_model.get(); }

    void BuildGrid();
    void ApplyOverrideState();
    void UpdatePreview();
    // Asks for an image file; the value to store, or empty.
    std::string SelectImageFile();
    void OnSaveAsTheme();
    // A value changed in the grid (also what the grid's event runs).
    void OnItemChanged(int32_t id);

private:
    void Init();
    void SaveControls();
    void LoadControls();
    void ApplyItemStates();
    void OnGridChanged(wxPropertyGridEvent& event);
    void OnImageButton(int32_t id);

    CDesignDoc* m_doc;
    std::unique_ptr<CStylePageModel> m_model;
    bool m_initialised = false;
    bool m_activated = false;
    int32_t m_banner = -1;
    wxCheckBox* m_override = nullptr;
    wxStaticText* m_themeLabel = nullptr;
    wxPropertyGrid* m_grid = nullptr;
    int m_labelWidth = 0;  // the splitter's place: every caption whole
    ScreenPreviewCtrl* m_preview = nullptr;
    wxStaticText* m_bannerLabel = nullptr;
    wxRadioButton* m_radios[3] = {};
    std::map<int32_t, wxPGProperty*> m_items;
    std::unique_ptr<CKLNScreenBase> m_sample;  // the grid's items by id
};

// The "Theme Properties" sheet: the page alone in theme mode on a copy of
// the style, previewed on a sample screen; the style takes the copy only
// on OK. True on OK.
bool RunThemeStyleSheet(wxWindow* parent, CStyleData& style, const std::string& themeFolder,
                        const std::string& themeName = {}, CDesignDoc* doc = nullptr);
