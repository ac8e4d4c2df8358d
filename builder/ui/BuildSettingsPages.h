#pragma once
// The six pages of the Build Settings sheet. Five edit one build
// configuration at a time through the configuration selector at their top
// (CBuildConfigPage); Optimizations edits project settings.
//
// A configuration page's data exchange: storing moves the controls into
// the page's copies and then the copies into the selected configuration;
// loading goes the other way. Only the page on view stores anything: a page
// the user has left keeps its controls but writes nothing when the sheet
// ends.

#include "builder/BuildConfigSelector.h"
#include "builder/BuildSettingsPageData.h"
#include "controls/ui/QVPage.h"

#include <memory>
#include <string>

class CAutoCompleteEdit;
class CBuildSettingsRun;
class CImageButton;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxComboBox;
class wxFlexGridSizer;
class wxPropertyGrid;
class wxRadioButton;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

class CBuildConfigPage : public CQVPage {
public:
    enum {
        IDC_CONFIG_COMBO = 1048,
        IDC_ADD_CONFIG = 1018,
        IDC_REMOVE_CONFIG = 1019,
        IDC_RENAME_CONFIG = 1020,
    };
    static constexpr int kAddIcon = 554, kRemoveIcon = 547, kRenameIcon = 681;

    CBuildConfigPage(wxWindow* parent, int idd, const std::string& helpTopic, CBuildSettingsRun& run);
    ~CBuildConfigPage() override;

    // Refills the selector and loads the sheet's current configuration.
    void OnSetActive() override;
    // The sheet's current configuration becomes the selection, the
    // controls are stored into it, then the page's checks run.
    bool OnValidatePage(wxWindow** field) override;

    // The selector's handlers (the combo box's notifications and buttons).
    void OnConfigSelecting();        // the list drops down
    void OnConfigSelected(int index);  // the selection changed
    void OnAddConfig();
    void OnRemoveConfig();
    void OnRenameConfig();

    wxComboBox* GetConfigCombo() const { return m_combo; }
    CImageButton* GetSelectorButton(int id) const;
    CBuildConfigSelector& Selector() { return m_selector; }
    bool IsActivePage() const { return m_active; }

    // Controls into the selection / the selection into the controls.
    void StoreControls();
    void LoadControls();

protected:
    // The page's copies from and to its controls.
    virtual void DataFromControls() = 0;
    virtual void DataToControls() = 0;
    virtual void ExchangeConfigData(CBuildConfig* config, bool save) = 0;
    // After a configuration was loaded: the page's enabling rules.
    virtual void AfterLoad() {}
    // The page's own checks on leaving; the field to focus in *field.
    virtual bool CheckOnLeave(wxWindow** field) {
        (void)field;
        return true;
    }

    // The selector row, for the page's layout.
    wxSizer* SelectorRow() const { return m_selectorRow; }
    // A flat Browse button with the browse icon and a tooltip.
    CImageButton* MakeBrowseButton(int id, const char* caption, const char* tip);
    // A file-open dialog (path must exist); false when cancelled.
    bool PickFile(const char* filter, const std::string& current, std::string& path);

    CBuildSettingsRun& m_run;

private:
    void SyncCombo();

    CBuildConfigSelector m_selector;
    wxComboBox* m_combo = nullptr;
    CImageButton* m_add = nullptr;
    CImageButton* m_remove = nullptr;
    CImageButton* m_rename = nullptr;
    wxSizer* m_selectorRow = nullptr;
    bool m_active = false;
};

// ---- Output -----------------------------------------------------------------------

class CBldSettingsSetupFile : public CBuildConfigPage {
public:
    enum {
        IDD = 1371,
        IDC_LOCATION_GROUP = 1470,
        IDC_OUTPUT_FOLDER = 1725,
        IDC_BROWSE = 1047,
        IDC_FILENAME = 1726,
        IDC_ENCRYPT = 1012,
        IDC_VERSIONS_GROUP = 1931,
        IDC_VERSIONS = 1028,
    };
    CBldSettingsSetupFile(wxWindow* parent, CBuildSettingsRun& run);
    ~CBldSettingsSetupFile() override;
    void OnBrowse();
    CBuildOutputPageData& Data() { return m_data; }

protected:
    void DataFromControls() override;
    void DataToControls() override;
    void ExchangeConfigData(CBuildConfig* config, bool save) override { m_data.ExchangeConfigData(config, save); }
    bool CheckOnLeave(wxWindow** field) override;

private:
    CBuildOutputPageData m_data;
    wxTextCtrl* m_folder = nullptr;
    wxTextCtrl* m_filename = nullptr;
    wxCheckBox* m_encrypt = nullptr;
    wxCheckListBox* m_versions = nullptr;
    std::unique_ptr<CAutoCompleteEdit> m_folderCompletion;
};

// ---- Constants -----------------------------------------------------------------------

class CBuildSettingsDTConstants : public CBuildConfigPage {
public:
    enum {
        IDD = 1374,
        IDC_PLACEHOLDER = 1524,
        IDC_GRID = 9999,
        IDC_ADD = 1328,
        IDC_REMOVE = 1329,
        IDC_RENAME = 1330,
    };
    CBuildSettingsDTConstants(wxWindow* parent, CBuildSettingsRun& run);
    bool OnValidatePage(wxWindow** field) override;
    void OnAddConstant();
    void OnRemoveConstant();
    void OnRenameConstant();
    wxPropertyGrid* GetGrid() const { return m_grid; }
    CImageButton* GetButton(int id) const;
    // Selects the row of a caption (the category too); false when none.
    bool SelectCaption(const std::string& caption);

protected:
    void DataFromControls() override;
    void DataToControls() override;
    void ExchangeConfigData(CBuildConfig* config, bool save) override { m_data.ExchangeConfigData(config, save); }

private:
    CBuildConstantsPageData m_data;
    wxStaticText* m_placeholder = nullptr;
    wxPropertyGrid* m_grid = nullptr;
    CImageButton* m_add = nullptr;
    CImageButton* m_remove = nullptr;
    CImageButton* m_rename = nullptr;
};

// ---- Code Signing -------------------------------------------------------------------

class CBuildSettingsCodeSigning : public CBuildConfigPage {
public:
    enum {
        IDD = 1449,
        IDC_SIGN = 1012,
        IDC_SETTINGS_GROUP = 1978,
        IDC_TOOL = 1046,
        IDC_TOOL_LABEL = 2006,
        IDC_LOCATION = 1004,
        IDC_LOCATION_LABEL = 2007,
        IDC_BROWSE_LOCATION = 1047,
        IDC_CERTIFICATE = 2009,
        IDC_CERTIFICATE_LABEL = 2008,
        IDC_BROWSE_CERTIFICATE = 1049,
        IDC_KEY = 1037,
        IDC_KEY_LABEL = 1981,
        IDC_BROWSE_KEY = 1051,
        IDC_TIMESTAMP = 1038,
        IDC_TIMESTAMP_LABEL = 1982,
        IDC_DESCRIPTION = 1003,
        IDC_DESCRIPTION_LABEL = 1484,
        IDC_DESCRIPTION_URL = 1043,
        IDC_DESCRIPTION_URL_LABEL = 1983,
        IDC_ARGUMENTS = 1036,
        IDC_ARGUMENTS_LABEL = 2011,
    };
    CBuildSettingsCodeSigning(wxWindow* parent, CBuildSettingsRun& run);
    ~CBuildSettingsCodeSigning() override;
    void UpdateSigningControls();
    void UpdateKeyFileControls();
    void OnBrowse(int id);
    CBuildCodeSigningPageData& Data() { return m_data; }

protected:
    void DataFromControls() override;
    void DataToControls() override;
    void ExchangeConfigData(CBuildConfig* config, bool save) override { m_data.ExchangeConfigData(config, save); }
    void AfterLoad() override;

private:
    CBuildCodeSigningPageData m_data;
    wxCheckBox* m_sign = nullptr;
    wxChoice* m_tool = nullptr;
    std::unique_ptr<CAutoCompleteEdit> m_completion[3];
};

// ---- Resources ----------------------------------------------------------------------

class CBuildSettingsResources : public CBuildConfigPage {
public:
    enum {
        IDD = 1451,
        IDC_ICON_GROUP = 1995,
        IDC_USE_ICON = 1012,
        IDC_ICON_FILE = 1004,
        IDC_ICON_LABEL = 1996,
        IDC_BROWSE = 1047,
        IDC_VERSION_GROUP = 1986,
        IDC_STAMP = 1985,
    };
    CBuildSettingsResources(wxWindow* parent, CBuildSettingsRun& run);
    ~CBuildSettingsResources() override;
    void UpdateVersionInfoControls();
    void UpdateIconControls();
    void OnBrowse();
    CBuildResourcesPageData& Data() { return m_data; }

    // The ten version fields: edit id, label id, label.
    struct VersionField {
        int id, labelId;
        const char* label;
        std::string CBuildResourcesPageData::*value;
    };
    static const VersionField kVersionFields[10];

protected:
    void DataFromControls() override;
    void DataToControls() override;
    void ExchangeConfigData(CBuildConfig* config, bool save) override { m_data.ExchangeConfigData(config, save); }
    void AfterLoad() override;
    bool CheckOnLeave(wxWindow** field) override;

private:
    CBuildResourcesPageData m_data;
    std::unique_ptr<CAutoCompleteEdit> m_iconCompletion;
};

// ---- Pre/Post Build ------------------------------------------------------------------

class CBuildSettingsPrePostBuild : public CBuildConfigPage {
public:
    enum {
        IDD = 1375,
        IDC_BEFORE_GROUP = 1747,
        IDC_PRE_PROGRAM = 1748,
        IDC_PRE_BROWSE = 1749,
        IDC_PRE_ARGS = 1750,
        IDC_PRE_WAIT = 1012,
        IDC_AFTER_GROUP = 1751,
        IDC_POST_PROGRAM = 1752,
        IDC_POST_BROWSE = 1753,
        IDC_POST_ARGS = 1754,
        IDC_POST_WAIT = 1013,
    };
    CBuildSettingsPrePostBuild(wxWindow* parent, CBuildSettingsRun& run);
    ~CBuildSettingsPrePostBuild() override;
    void OnBrowse(int id);
    CBuildPrePostPageData& Data() { return m_data; }

protected:
    void DataFromControls() override;
    void DataToControls() override;
    void ExchangeConfigData(CBuildConfig* config, bool save) override { m_data.ExchangeConfigData(config, save); }

private:
    CBuildPrePostPageData m_data;
    std::unique_ptr<CAutoCompleteEdit> m_completion[2];
};

// ---- Optimizations -------------------------------------------------------------------

class CBldSettingsOptimizations : public CQVPage {
public:
    enum {
        IDD = 1446,
        IDC_CACHE_GROUP = 1954,
        IDC_CACHE_DIFFS = 1013,
        IDC_CACHE_SIZES = 1200,
        IDC_CACHE_FOLDER = 1036,
        IDC_CACHE_FOLDER_LABEL = 1953,
        IDC_BROWSE = 1945,
        IDC_CLEAR_CACHE = 1946,
        IDC_MULTIPASS = 1012,
        IDC_THRESHOLD = 1004,
        IDC_THRESHOLD_LABEL = 1960,
        IDC_THRESHOLD_SPIN = 1485,
        IDC_SECONDS_LABEL = 1961,
        IDC_PASSES = 1005,
        IDC_PASSES_LABEL = 1962,
        IDC_PASSES_SPIN = 1486,
        IDC_LOW_MEMORY_GROUP = 1957,
        IDC_MINIMIZE_SIZE = 1958,
        IDC_MAXIMIZE_SPEED = 1959,
    };
    // The page edits the values (the sheet's copies of the project
    // settings).
    CBldSettingsOptimizations(wxWindow* parent, CBuildOptimizationsPageData& values);
    ~CBldSettingsOptimizations() override;

    void OnSetActive() override;
    bool OnValidatePage(wxWindow** field) override;
    void UpdateCacheControls();
    void UpdateMultipassControls();
    void OnBrowse();
    void OnClearCache();
    // Asks the question, then empties the cache folder typed last.
    void ClearCache(const char* question, const char* caption);

    // Controls into the values; false (with the message, the field in
    // *field) when a number is refused.
    bool StoreControls(wxWindow** field = nullptr);
    void LoadControls();

private:
    CBuildOptimizationsPageData& m_v;
    wxCheckBox* m_diffs = nullptr;
    wxCheckBox* m_sizes = nullptr;
    wxTextCtrl* m_folder = nullptr;
    wxCheckBox* m_multipass = nullptr;
    wxTextCtrl* m_threshold = nullptr;
    wxTextCtrl* m_passes = nullptr;
    wxSpinButton* m_thresholdSpin = nullptr;
    wxSpinButton* m_passesSpin = nullptr;
    wxRadioButton* m_minimize = nullptr;
    wxRadioButton* m_maximize = nullptr;
    std::unique_ptr<CAutoCompleteEdit> m_folderCompletion;
    bool m_opening = false;
    bool m_active = false;
};
