#pragma once
// The two look pages of the Project Settings sheet: Background (the
// patch's background window) and Theme (the project theme with a preview).

#include "controls/ui/QVPage.h"
#include "designer/ScreenGallery.h"
#include "project/MainWindowSettingsData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CDesignDoc;
class CImagePreviewFileDlg;
class CKLNThemeData;
class CQXFontDialog;
class CSampleColorButton;
class ScreenPreviewCtrl;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

class CAppearanceBGWindowPage : public CQVPage {
public:
    explicit CAppearanceBGWindowPage(wxWindow* parent);
    ~CAppearanceBGWindowPage() override;

    // The copy the page edits: set before the sheet shows, read after OK.
    CMainWindowSettingsData m_settings;

    // The first showing fills the controls; every showing runs the
    // enabling rules.
    void OnFillPage() override;
    void OnSetActive() override;
    // Leaving (and OK) takes the controls into the copy, once they were
    // filled; the page never refuses.
    bool OnValidatePage(wxWindow** field) override;

    // The controls into the copy, then each control enabled by the rules.
    void UpdateEnabling();
    // The font dialog over the description of a Font button's id; true on
    // OK (the description then changed).
    bool ChooseFont(int fontButtonId);
    // The image chooser; true when a file was chosen (the copy's image file
    // then is that file, and the controls show the copy).
    bool BrowseForImage();
    void LoadControls();
    void SaveControls();
    bool IsFilled() const { return m_filled; }

    // How the font and image dialogs are run (tests answer them); each
    // answers true for OK.
    std::function<bool(CQXFontDialog&)> RunFontDialog;
    std::function<bool(CImagePreviewFileDlg&, std::string& path)> RunImageDialog;

private:
    CQXFont* FontOf(int fontButtonId);

    bool m_filled = false;
    wxCheckBox* m_show = nullptr;
    wxRadioButton* m_style[3] = {};
    wxRadioButton* m_fill[3] = {};
    wxTextCtrl* m_image = nullptr;
    std::map<int, CSampleColorButton*> m_colours;
    std::map<int, wxWindow*> m_labels;  // a label's control id -> the label
};

class CAppearanceThemePage : public CQVPage {
public:
    CAppearanceThemePage(wxWindow* parent, CDesignDoc& doc);
    // Keeps the page's placement in the settings store.
    ~CAppearanceThemePage() override;

    // The chosen theme's name: set before the sheet shows, read after OK.
    std::string m_strThemeName;
    // 0 Top, 1 Side, 2 None.
    int32_t m_nPreviewStyle = 1;
    // The sample screen, when it loaded (at most one entry).
    std::vector<GalleryEntry> m_entries;

    void OnFillPage() override;
    // Leaving applies the chosen theme to every screen of the project.
    bool OnValidatePage(wxWindow** field) override;
    // The sheet's Cancel: the screens take the theme the sheet started
    // with again (the sheet restores only the name).
    void OnPageCancel() override;

    void RefreshPreview();
    void OnEdit();
    void OnSaveAs();
    void OnRemove();
    // The selected combo item's theme; nullptr when none.
    CKLNThemeData* GetSelectedTheme() const;
    bool IsInitialised() const { return m_initialised; }

    wxComboBox* GetThemeCombo() const { return m_combo; }
    ScreenPreviewCtrl* GetPreview() const { return m_preview; }
    CKLNScreenBase* GetSampleScreen() const;
    wxRadioButton* GetStyleRadio(int index) const { return m_radios[index]; }

protected:
    CDesignDoc& m_doc;

private:
    void Init();
    void LoadSampleScreen();
    void FillCombo();
    void LoadControls();
    void SaveControls();

    bool m_initialised = false;
    std::string m_startTheme;  // the project theme when the sheet opened
    wxComboBox* m_combo = nullptr;
    ScreenPreviewCtrl* m_preview = nullptr;
    wxRadioButton* m_radios[3] = {};
};
