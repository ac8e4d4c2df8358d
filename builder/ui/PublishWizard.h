#pragma once
// The Publish Wizard: the output folder and file name, the versions of the
// build configuration, the build with a live log and two bars, and the
// finished page with the log, the errors and warnings, the build log and
// the output folder. The wizard edits the chosen configuration in place.

#include "builder/PublishRequest.h"
#include "builder/WizardBuilder.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/QVWizardPage.h"
#include "core/WindowSinks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBuildConfig;
class CDesignDoc;
class CImageButton;
class COutputLogEdit;
class IBuildDocument;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

struct PublishWizardOptions {
    // Whether the patch at that path could be replaced (the old one stays
    // until the build replaces it whole); unset: it can.
    std::function<bool(const std::string& path)> canReplace;
    // The builder of page 3; unset: the wizard front-end over the document.
    std::function<std::unique_ptr<CWizardBuilder>(IBuildDocument*)> makeBuilder;
};

class CPublishWizard;

// What every page shares.
struct PublishWizardContext {
    CDesignDoc* doc = nullptr;
    IBuildDocument* buildDoc = nullptr;
    CPublishRequest* request = nullptr;
    PublishWizardOptions options;
};

class CPublishWizardPage : public CQVWizardPage {
public:
    static constexpr int kPictureId = 1594;
    CPublishWizardPage(CPublishWizard* wizard, const std::string& name, const std::string& helpTopic,
                       const std::string& caption);
    const std::string& GetCaption() const { return m_caption; }

protected:
    // The side picture at the left and the column beside it.
    wxSizer* MakeLayout(wxSizer* column);
    CPublishWizard& Wizard() const { return *m_wizard; }
    const PublishWizardContext& Context() const;
    CPublishRequest& Request() const { return *Context().request; }
    CBuildConfig* Config() const { return Request().BuildConfig; }

private:
    CPublishWizard* m_wizard;
    std::string m_caption;
    bool m_hasHelp;
};

class CPublishWizardOutputLocation : public CPublishWizardPage {
public:
    static constexpr int IDD = 1412;
    static constexpr int IDC_FOLDER = 1725;
    static constexpr int IDC_FILE = 1726;
    static constexpr int IDC_BROWSE = 1047;
    explicit CPublishWizardOutputLocation(CPublishWizard* wizard);

    void OnFillPage() override;
    bool OnValidatePage(wxWindow** field) override;
    void OnBrowse();

    wxTextCtrl* GetFolderField() const { return m_folder; }
    wxTextCtrl* GetFileField() const { return m_file; }

private:
    wxTextCtrl* m_folder = nullptr;
    wxTextCtrl* m_file = nullptr;
    CImageButton* m_browse = nullptr;
    CContextMenuEdit m_folderEdit;
};

class CPublishWizardBuildOptions : public CPublishWizardPage {
public:
    static constexpr int IDD = 1437;
    static constexpr int IDC_VERSIONS = 1028;
    explicit CPublishWizardBuildOptions(CPublishWizard* wizard);

    void OnFillPage() override;
    bool OnValidatePage(wxWindow** field) override;

    wxCheckListBox* GetVersionList() const { return m_versions; }

private:
    wxCheckListBox* m_versions = nullptr;
};

class CPublishWizardBuildingStatus : public CPublishWizardPage, public IPublishBuildPage {
public:
    static constexpr int IDD = 1413;
    static constexpr int IDC_STATUS = 1956;
    static constexpr int IDC_MAIN_BAR = 1902;
    static constexpr int IDC_SECOND_BAR = 1903;
    static constexpr int IDC_LOG = 1004;
    // The private message that starts the build once the page shows.
    static constexpr uint32_t kMsgStartBuild = 0x0400 + 5;
    // How far the log's top edge moves down while the second bar shows.
    static constexpr int kSecondBarRoom = 20;
    explicit CPublishWizardBuildingStatus(CPublishWizard* wizard);
    ~CPublishWizardBuildingStatus() override;

    void OnFillPage() override;
    // The build, from the posted message.
    void StartBuild();
    bool IsBuilding() const { return m_building; }
    bool HasBuilt() const { return m_built; }
    // The question of Cancel and the close box; the wizard stays open.
    void OnQueryCancel();
    // Cancel's Yes without the question (the session ends): the build stops
    // at its next poll, or at its first when it has not started yet.
    void StopBuild();

    // The builder's links.
    void AppendLogLine(const std::string& line) override;
    void SetStatusText(const std::string& text) override;
    void SetMainRange(int32_t steps) override;
    void StepMain() override;
    void ShowSecondBar(bool show) override;
    bool SetSecondRange(int upper) override;
    bool SetSecondPos(int pos) override;

    COutputLogEdit* GetLog() const { return m_log; }
    wxGauge* GetMainBar() const { return m_mainBar; }
    wxGauge* GetSecondBar() const { return m_secondBar; }
    wxStaticText* GetStatus() const { return m_status; }
    int32_t m_abortFlag = 0;

private:
    class CGaugeSink;
    wxStaticText* m_status = nullptr;
    wxGauge* m_mainBar = nullptr;
    wxGauge* m_secondBar = nullptr;
    COutputLogEdit* m_log = nullptr;
    bool m_secondShown = true;
    bool m_building = false;
    bool m_built = false;
    bool m_started = false;
    bool m_stopped = false;
    std::unique_ptr<CGaugeSink> m_mainSink, m_secondSink;
};

class CPublishWizardFinishedPage : public CPublishWizardPage {
public:
    static constexpr int IDD = 1414;
    static constexpr int IDC_LOG = 1004;
    static constexpr int IDC_BUILD_LOG = 1018;
    static constexpr int IDC_OPEN_FOLDER = 1012;
    explicit CPublishWizardFinishedPage(CPublishWizard* wizard);

    void OnFillPage() override;
    // Finish.
    bool OnValidatePage(wxWindow** field) override;
    void OnBuildLog();

    COutputLogEdit* GetLog() const { return m_log; }
    wxButton* GetBuildLogButton() const { return m_buildLog; }
    wxCheckBox* GetOpenFolderBox() const { return m_openFolder; }

private:
    COutputLogEdit* m_log = nullptr;
    wxButton* m_buildLog = nullptr;
    wxCheckBox* m_openFolder = nullptr;
};

class CPublishWizard : public CQVWizard {
public:
    CPublishWizard(wxWindow* owner, PublishWizardContext context);

    const PublishWizardContext& Context() const { return m_context; }
    std::string GetPicturePath() const;
    // The wizard's own buttons.
    wxButton* GetButton(int id) const;
    void SetButtonText(int id, const std::string& text);
    void EnableButton(int id, bool enable);
    // Presses Next as the user would.
    void PressNext();

    CPublishWizardOutputLocation* OutputPage() const { return m_output; }
    CPublishWizardBuildOptions* VersionsPage() const { return m_versions; }
    CPublishWizardBuildingStatus* BuildingPage() const { return m_building; }
    CPublishWizardFinishedPage* FinishedPage() const { return m_finished; }

private:
    PublishWizardContext m_context;
    CPublishWizardOutputLocation* m_output;
    CPublishWizardBuildOptions* m_versions;
    CPublishWizardBuildingStatus* m_building;
    CPublishWizardFinishedPage* m_finished;
};

// The main window's publish road: the request made from the configuration,
// the wizard run modally. True when the project is to be marked modified:
// the build ran and the folder, the file name or the set of versions was
// changed, however the wizard ended. A wizard left before the build gives
// the configuration its versions back.
bool RunPublishWizard(wxWindow* owner, CDesignDoc& doc, IBuildDocument& buildDoc, CBuildConfig& config,
                      const PublishWizardOptions& options = {});
