/*
 * Walks the user through a patch build on four chained pages that share one request, one design
 * document and one build configuration through the wizard's context. A page sets up its buttons in
 * OnFillPage, and OnValidatePage takes its input over or refuses to go on. The third page builds
 * in answer to a message it posts to itself, copies the outcome into the request and presses Next,
 * so the last page reads finished results. RunPublishWizard owns the request while the wizard
 * lives and puts the old version list back when no build ran.
 */
#include "builder/ui/PublishWizard.h"

#include "builder/BuildDocument.h"
#include "builder/BuildRequest.h"
#include "controls/AutoCompleteModel.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/OutputLogEdit.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "project/BuildConfig.h"
#include "scripting/ui/ActionPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>

namespace pf = qv::platform;

namespace {

// The first two pages rename the forward button while they show; this is the label put back when
// they are left.
constexpr const char* kNextText = "&Next >";

// The configuration's archive form kept around the build: what the build
// changes in its texts is undone, what the wizard set stays.
class CConfigSnapshot {
public:
    // The configuration is written out at once, so whatever is to survive the build has to be in
    // it before this object is made.
    explicit CConfigSnapshot(CBuildConfig& config) : m_config(config), m_file(32768) {
        CArchive ar(m_file, CArchive::store, 4096);
        ar.SerializeObject(m_config);
        ar.Close();
    }
    // Loads the saved form back over the same object when the scope ends. The configuration
    // therefore has to outlive the snapshot.
    ~CConfigSnapshot() {
        m_file.Seek(0, CFile::begin);
        CArchive ar(m_file, CArchive::load, 4096);
        ar.SerializeObject(m_config);
        ar.Close();
    }
    // A copy would load the same saved state a second time, over changes made after the first
    // restore.
    CConfigSnapshot(const CConfigSnapshot&) = delete;
    CConfigSnapshot& operator=(const CConfigSnapshot&) = delete;

private:
    CBuildConfig& m_config;
    CMemFile m_file;
};

// Seven horizontal dialog units in pixels, so the spacing follows the window's font.
int Gap(wxWindow* window) { return window->ConvertDialogToPixels(wxSize(7, 0)).x; }

} // namespace

// ---- the pages' frame

CPublishWizardPage::CPublishWizardPage(CPublishWizard* wizard, const std::string& name, const std::string& helpTopic,
                                       const std::string& caption)
    : CQVWizardPage(wizard, name, helpTopic), m_wizard(wizard), m_caption(caption), m_hasHelp(!helpTopic.empty()) {
    // Title and Help button belong to the wizard, not to the page, so they are set again at each
    // showing. A page made with an empty help topic, such as the building page, greys Help out.
    // Skip lets other handlers of the event run too.
    Bind(wxEVT_WIZARD_PAGE_SHOWN, [this](wxWizardEvent& e) {
        m_wizard->SetTitle(ToWx(m_caption));
        m_wizard->EnableButton(wxID_HELP, m_hasHelp);
        e.Skip();
    });
}

const PublishWizardContext& CPublishWizardPage::Context() const { return m_wizard->Context(); }

// Called by each page's constructor with its finished column. It asks the wizard for the picture
// path, so the wizard's context has to be set before a page is made.
wxSizer* CPublishWizardPage::MakeLayout(wxSizer* column) {
    auto* picture = new CWizardSidePicture(this, m_wizard->GetPicturePath());
    picture->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(80, 0)).x, ConvertDialogToPixels(wxSize(0, 160)).y));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(picture, 0, wxEXPAND);
    // Proportion 1 gives the column all extra width; the picture keeps its minimum width and
    // stretches in height.
    row->Add(column, 1, wxEXPAND | wxLEFT, Gap(this));
    SetSizer(row);
    return row;
}

// ---- page 1: output

CPublishWizardOutputLocation::CPublishWizardOutputLocation(CPublishWizard* wizard)
    : CPublishWizardPage(wizard, "output", "PUB_WIZ_OUTPUT", "Publish Wizard - Output") {
    const int gap = Gap(this);
    auto* welcome = new wxStaticText(this, wxID_STATIC,
                                     "Welcome to the Quorvane Publish Wizard! This wizard will guide you through the "
                                     "steps of generating a patch executable.");
    welcome->Wrap(ConvertDialogToPixels(wxSize(200, 0)).x);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Output Settings");
    wxWindow* area = box->GetStaticBox();
    auto* folderLabel = new wxStaticText(area, wxID_STATIC, "&Build patch to folder:");
    m_folder = new wxTextCtrl(area, IDC_FOLDER, wxEmptyString, wxDefaultPosition,
                              ConvertDialogToPixels(wxSize(150, 14)));
    m_browse = new CImageButton(area, IDC_BROWSE, "Browse...", kKitButtonStyle);
    m_browse->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    auto* fileLabel = new wxStaticText(area, wxID_STATIC, "&Patch filename:");
    m_file = new wxTextCtrl(area, IDC_FILE, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(150, 14)));
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(m_folder, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap / 2);
    folderRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(folderLabel, 0, wxALL, gap / 2);
    box->Add(folderRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap / 2);
    box->Add(fileLabel, 0, wxALL, gap / 2);
    box->Add(m_file, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap / 2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(welcome, 0, wxEXPAND | wxBOTTOM, gap * 2);
    column->Add(box, 0, wxEXPAND);
    MakeLayout(column);

    m_folderEdit.m_bSpellChecking = 0;
    m_folderEdit.Attach(m_folder);
    // With these two flags the completion model offers folders and passes files over, which suits
    // a field that names a folder.
    m_folderEdit.SetMode(kAcPath | kAcSkipFiles);
    m_browse->SetIcon(kBrowseIcon);
    m_browse->SetTooltipText("Browse for file");
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });

    // The dialog's first show: the request's texts.
    m_folder->SetValue(ToWx(Request().OutputFolder));
    m_file->SetValue(ToWx(Request().PatchFileName));
}

// Nothing comes before this page, so Back is off. The forward label has E as its access key here,
// until OnValidatePage puts the plain text back.
void CPublishWizardOutputLocation::OnFillPage() {
    Wizard().EnableButton(wxID_BACKWARD, false);
    Wizard().EnableButton(wxID_FORWARD, true);
    Wizard().SetButtonText(wxID_FORWARD, "N&ext >");
}

// The picker starts at the folder typed so far, and a cancelled picker leaves the field as it was.
// The choice goes into the field alone; the request sees it when the page is validated.
void CPublishWizardOutputLocation::OnBrowse() {
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Folder;
    request.title = "Select Folder";
    request.initialFolder = FromWx(m_folder->GetValue());
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (!answer.cancelled) m_folder->SetValue(ToWx(answer.path));
}

// Any answer but Ok keeps the page open and hands back the control to correct: the folder field
// for EmptyFolder, the file name field for the other answers.
bool CPublishWizardOutputLocation::OnValidatePage(wxWindow** field) {
    const PublishOutputCheck check = ApplyOutputTexts(Request(), FromWx(m_folder->GetValue()), FromWx(m_file->GetValue()));
    if (check != PublishOutputCheck::Ok) {
        pf::ShowPrompt(OutputCheckNotice(check), "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        *field = check == PublishOutputCheck::EmptyFolder ? m_folder : m_file;
        return false;
    }
    Wizard().SetButtonText(wxID_FORWARD, kNextText);
    return true;
}

// ---- page 2: versions

CPublishWizardBuildOptions::CPublishWizardBuildOptions(CPublishWizard* wizard)
    : CPublishWizardPage(wizard, "versions", "PUB_WIZ_VERSIONS", "Publish Wizard - Versions") {
    const int gap = Gap(this);
    auto* text = new wxStaticText(this, wxID_STATIC,
                                  "Select which versions of your software that you would like to include in this "
                                  "patch.");
    text->Wrap(ConvertDialogToPixels(wxSize(200, 0)).x);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Select Versions");
    m_versions = new wxCheckListBox(box->GetStaticBox(), IDC_VERSIONS, wxDefaultPosition,
                                    ConvertDialogToPixels(wxSize(150, 100)));
    m_versions->SetToolTip("Select version to include in patch.");
    box->Add(m_versions, 1, wxEXPAND | wxALL, gap / 2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 0, wxEXPAND | wxBOTTOM, gap * 2);
    column->Add(box, 1, wxEXPAND);
    MakeLayout(column);

    // One item per version, newest last unless the preference turns the
    // order round; checked when the configuration names it exactly.
    const CDesignDoc* doc = Context().doc;
    // Without a document the list stays empty, and OnValidatePage then stops at its count check,
    // before it uses the document.
    if (!doc) return;
    std::vector<std::string> names;
    for (const auto& version : doc->Versions) names.push_back(version->VersionName);
    // A VersionOrder of 1 turns 1.0, 1.1, 2.0 into 2.0, 1.1, 1.0. The local names are reversed, so
    // the document keeps its own order.
    if (doc->Preferences.VersionOrder == 1) std::reverse(names.begin(), names.end());
    const CBuildConfig* config = Config();
    for (const std::string& name : names) {
        const int item = m_versions->Append(ToWx(name));
        if (config && std::find(config->VersionsInBuild.begin(), config->VersionsInBuild.end(), name) !=
                          config->VersionsInBuild.end())
            m_versions->Check(static_cast<unsigned>(item));
    }
}

// The forward button is named Build because the next page starts building without a further
// question.
void CPublishWizardBuildOptions::OnFillPage() {
    Wizard().EnableButton(wxID_BACKWARD, true);
    Wizard().EnableButton(wxID_FORWARD, true);
    Wizard().SetButtonText(wxID_FORWARD, "B&uild");
}

// Takes the checked versions into the configuration after three hurdles: at least two versions,
// consent to overwrite, and a replaceable old patch. Refusing at the first leaves the
// configuration untouched; refusing at the later two puts the old list back.
bool CPublishWizardBuildOptions::OnValidatePage(wxWindow** field) {
    (void)field;
    CBuildConfig* config = Config();
    if (!config) return true;
    std::vector<std::string> checked;
    // Names are collected in row order, so the list follows the order shown on the page.
    for (unsigned i = 0; i < m_versions->GetCount(); ++i)
        if (m_versions->IsChecked(i)) checked.push_back(FromWx(m_versions->GetString(i)));
    // With one box checked the page refuses; with two it goes on.
    if (checked.size() < 2) {
        pf::ShowPrompt("You must build at least two versions.", "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Error);
        return false;
    }
    // The configuration takes the new list only once the checks pass; the
    // constants of the output path are those of the new list.
    std::vector<std::string> old = config->VersionsInBuild;
    // The new list has to be in place before BuildDesignTimeConstants reads the configuration,
    // since the folder and file name may hold constants that depend on it. That is why the exits
    // below must undo the assignment.
    config->VersionsInBuild = checked;
    CDesignDoc* doc = Context().doc;
    doc->BuildDesignTimeConstants(config);
    const std::string path = PublishOutputPath(Request().OutputFolder, Request().PatchFileName, doc->DesignTimeConstants);
    if (pf::IsExistingFile(path)) {
        const std::string text = "The file:\n\n" + path + "\n\nalready exists.  Do you want to overwrite it?";
        // Anything but an explicit Yes counts as No.
        if (pf::ShowPrompt(text, "Output File Exists", pf::PromptButtons::YesNo, pf::PromptIcon::Question,
                           pf::kIdNo) != pf::kIdYes) {
            config->VersionsInBuild = old;
            return false;
        }
        // The old patch stays until the build replaces it whole.
        const auto& canReplace = Context().options.canReplace;
        // An unset canReplace skips this check. It is asked after the overwrite question, so the
        // user has agreed before the old patch is probed.
        if (canReplace && !canReplace(path)) {
            pf::ShowPrompt("The file \"" + path +
                               "\" could not be deleted. Usually this happens when the setup is already running. "
                               "Close the setup and try re-building.",
                           "Error", pf::PromptButtons::Ok, pf::PromptIcon::Error);
            config->VersionsInBuild = old;
            return false;
        }
    }
    // The flag is raised here and not cleared, so a change noted earlier on the same request is
    // kept.
    if (VersionSetChanged(old, checked)) Request().SettingsChanged = 1;
    Wizard().SetButtonText(wxID_FORWARD, kNextText);
    return true;
}

// ---- page 3: building

class CPublishWizardBuildingStatus::CGaugeSink : public CProgressBarSink {
public:
    // The weak reference turns null when the gauge is destroyed, so a call through the sink after
    // that does nothing to the window.
    explicit CGaugeSink(wxGauge* gauge) : m_gauge(gauge) {}
    bool IsLive() const override { return m_gauge; }
    // The gauge counts from 0, so the range is stored as a width and the lower end is remembered
    // for SetPos. For 100 to 300 the gauge gets 200; an empty range such as 5 to 5 still gets 1.
    void SetRange(int lower, int upper) override {
        if (m_gauge) m_gauge->SetRange(std::max(1, upper - lower));
        m_lower = lower;
    }
    // Shifts by the lower end and clamps: after a range of 100 to 300, position 150 shows as 50,
    // while 90 shows as 0 and 350 as 200.
    void SetPos(int pos) override {
        if (m_gauge) m_gauge->SetValue(std::clamp(pos - m_lower, 0, m_gauge->GetRange()));
    }

private:
    wxWeakRef<wxGauge> m_gauge;
    int m_lower = 0;
};

CPublishWizardBuildingStatus::CPublishWizardBuildingStatus(CPublishWizard* wizard)
    : CPublishWizardPage(wizard, "building", "", "Publish Wizard - Building Patch") {
    const int gap = Gap(this);
    m_status = new wxStaticText(this, IDC_STATUS, "Building patch...", wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    m_mainBar = new wxGauge(this, IDC_MAIN_BAR, 100, wxDefaultPosition, wxSize(-1, 14));
    m_secondBar = new wxGauge(this, IDC_SECOND_BAR, 100, wxDefaultPosition, wxSize(-1, 14));
    m_log = new COutputLogEdit(this, IDC_LOG);
    m_log->m_bAllowFocus = 0;
    m_log->SetMinSize(ConvertDialogToPixels(wxSize(200, 110)));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_status, 0, wxEXPAND | wxBOTTOM, gap / 2);
    column->Add(m_mainBar, 0, wxEXPAND);
    // The second bar and its gap take the room the log gives up.
    m_secondBar->SetMinSize(wxSize(-1, kSecondBarRoom - 6));
    column->Add(m_secondBar, 0, wxEXPAND | wxTOP, 6);
    column->Add(m_log, 1, wxEXPAND | wxTOP, gap / 2);
    MakeLayout(column);
    m_mainSink = std::make_unique<CGaugeSink>(m_mainBar);
    m_secondSink = std::make_unique<CGaugeSink>(m_secondBar);
    // m_secondShown starts out true to match the newly made bar. If it started false, this call
    // would return early and the bar would stay visible.
    ShowSecondBar(false);

    // The build runs inside this handler, on the window's own thread of messages, and not inside
    // the page change that posted it.
    BindWindowMessage(this, kMsgStartBuild, [this](CWindowMessageEvent&) { StartBuild(); });
    // The veto is unconditional, so this page cannot be cancelled away. A Yes in OnQueryCancel
    // just raises the abort flag, and the wizard moves on when Build returns.
    Bind(wxEVT_WIZARD_CANCEL, [this](wxWizardEvent& e) {
        OnQueryCancel();
        e.Veto();
    });
}

// Defined here because destroying the unique_ptr members needs the full CGaugeSink, which the
// header merely declares.
CPublishWizardBuildingStatus::~CPublishWizardBuildingStatus() = default;

// Both buttons are off, since the page is left by StartBuild's own PressNext.
void CPublishWizardBuildingStatus::OnFillPage() {
    Wizard().EnableButton(wxID_BACKWARD, false);
    Wizard().EnableButton(wxID_FORWARD, false);
    if (CBuildConfig* config = Config()) {
        // Folder and file name go into the configuration before StartBuild takes its snapshot, so
        // the restore after the build keeps them.
        config->OutputFolder = Request().OutputFolder;
        config->Filename = Request().PatchFileName;
    }
    // Posting instead of calling lets the page change finish first, so that the page is up before
    // the long build begins.
    if (!m_started) PostWindowMessage(this, kMsgStartBuild);
}

// Runs the one build of this wizard from start to finish: wires the builder to the page, calls
// Build, stores the outcome in the request and moves to the last page.
void CPublishWizardBuildingStatus::StartBuild() {
    // A second message, or a second showing of the page, must not build again.
    if (m_started) return;
    m_started = true;
    const PublishWizardContext& context = Context();
    CBuildRequest buildRequest;
    buildRequest.BuildConfig = Config();
    // StopBuild may have come before the posted message. Starting from m_stopped rather than plain
    // 0 keeps that request alive, and the build sees the flag at its first poll.
    m_abortFlag = m_stopped ? 1 : 0;
    // Declared before the builder, which holds its address through DiffProgress, and so destroyed
    // after it.
    CPublishWizardProgress progress(this, &m_abortFlag);
    std::unique_ptr<CWizardBuilder> builder = context.options.makeBuilder
                                                  ? context.options.makeBuilder(context.buildDoc)
                                                  : std::make_unique<CWizardBuilder>(context.buildDoc);
    builder->Page = this;
    // The builder and the progress object share this one flag, so a single write in OnQueryCancel
    // or StopBuild reaches both.
    builder->PageAbortFlag = &m_abortFlag;
    builder->MainProgressBar = m_mainSink.get();
    builder->SecondProgressBar = m_secondSink.get();
    builder->DiffProgress = &progress;
    builder->AbortFlag = &m_abortFlag;

    // Opens the window in which OnQueryCancel asks its question; outside it, Cancel on this page
    // is ignored.
    m_building = true;
    int32_t result;
    if (CBuildConfig* config = Config()) {
        // The inner scope makes the restore happen right after Build returns, before the results
        // are stored and before the finished page reads the output folder.
        CConfigSnapshot snapshot(*config);
        result = builder->Build(&buildRequest);
    } else {
        result = builder->Build(&buildRequest);
    }
    m_building = false;
    // Says that Build has returned, not that it succeeded: a failed or aborted build counts as
    // well.
    m_built = true;

    CPublishRequest& request = Request();
    // All results are copied out while the builder still exists; the finished page works from the
    // request alone.
    request.BuildResult = result;
    request.ErrorCount = builder->ErrorCount;
    request.WarningCount = builder->WarningCount;
    request.WarningsText = builder->GetWarningsText();
    request.ErrorsText = builder->GetErrorsText();
    request.LogFilePath = builder->GetLogFilePath();
    request.LogViewText = GetControlText(m_log);
    builder.reset();
    // Comes last because it leads to the finished page, whose OnFillPage reads the request filled
    // above.
    Wizard().PressNext();
}

// The answer takes effect when the build next looks at the flag, not at once.
void CPublishWizardBuildingStatus::OnQueryCancel() {
    if (!m_building) return;
    if (pf::ShowPrompt("Are you sure you want to abort the build?", "Confirm", pf::PromptButtons::YesNo,
                       pf::PromptIcon::Question, pf::kIdNo) == pf::kIdYes)
        m_abortFlag = 1;
}

void CPublishWizardBuildingStatus::StopBuild() {
    // Both are needed: StartBuild overwrites m_abortFlag as it begins, and m_stopped carries the
    // stop across that.
    m_stopped = true;
    m_abortFlag = 1;
}

void CPublishWizardBuildingStatus::AppendLogLine(const std::string& line) { m_log->AppendLine(line, false); }

void CPublishWizardBuildingStatus::SetStatusText(const std::string& text) { m_status->SetLabel(ToWx(text)); }

// A build of zero steps still gets a range of 1. The position is reset, so a new range starts an
// empty bar.
void CPublishWizardBuildingStatus::SetMainRange(int32_t steps) {
    m_mainBar->SetRange(std::max(1, steps));
    m_mainBar->SetValue(0);
}

// Extra steps stop at the end: with a range of 3, a fourth step leaves the bar at 3.
void CPublishWizardBuildingStatus::StepMain() {
    m_mainBar->SetValue(std::min(m_mainBar->GetValue() + 1, m_mainBar->GetRange()));
}

// The early return spares a layout pass when nothing changes. Otherwise Layout hands the bar's
// room to the log or takes it back.
void CPublishWizardBuildingStatus::ShowSecondBar(bool show) {
    if (show == m_secondShown) return;
    m_secondShown = show;
    m_secondBar->Show(show);
    Layout();
}

// False tells the caller that the gauge is gone and that nothing was set.
bool CPublishWizardBuildingStatus::SetSecondRange(int upper) {
    if (!m_secondSink->IsLive()) return false;
    m_secondSink->SetRange(0, upper);
    return true;
}

bool CPublishWizardBuildingStatus::SetSecondPos(int pos) {
    if (!m_secondSink->IsLive()) return false;
    m_secondSink->SetPos(pos);
    return true;
}

// ---- page 4: finished

CPublishWizardFinishedPage::CPublishWizardFinishedPage(CPublishWizard* wizard)
    : CPublishWizardPage(wizard, "finished", "PUB_WIZ_FINISHED", "Publish Wizard - Finished") {
    const int gap = Gap(this);
    m_log = new COutputLogEdit(this, IDC_LOG);
    m_log->m_bAllowFocus = 0;
    m_log->SetMinSize(ConvertDialogToPixels(wxSize(200, 130)));
    m_buildLog = new wxButton(this, IDC_BUILD_LOG, "&Build Log...");
    m_openFolder = new wxCheckBox(this, IDC_OPEN_FOLDER, "&Open output folder");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_buildLog, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(m_openFolder, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_log, 1, wxEXPAND | wxBOTTOM, gap / 2);
    column->Add(row, 0, wxEXPAND);
    MakeLayout(column);
    m_buildLog->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBuildLog(); });
}

// Everything shown comes from the request, so the build must have stored its results first. The
// build is over, hence no way back and a Cancel button that reads Close.
void CPublishWizardFinishedPage::OnFillPage() {
    Wizard().EnableButton(wxID_BACKWARD, false);
    Wizard().EnableButton(wxID_FORWARD, true);
    Wizard().SetButtonText(wxID_CANCEL, "Close");
    const CPublishRequest& request = Request();
    m_buildLog->Enable(!request.LogFilePath.empty() && pf::IsExistingFile(request.LogFilePath));
    SetControlText(m_log, FinishedPageText(request));
    // Scrolls to the end of the text, where the last lines are.
    m_log->ShowPosition(m_log->GetLastPosition());
    if (const CDesignDoc* doc = Context().doc) m_openFolder->SetValue(doc->Preferences.OpenFolderAfterBuild != 0);
}

void CPublishWizardFinishedPage::OnBuildLog() {
    const std::string& path = Request().LogFilePath;
    // Gone since the page was filled, or no program to show it: said so.
    if (path.empty() || !pf::IsExistingFile(path) || pf::GetServices().ShellOpen(path, "open") <= 32)
        pf::ShowPrompt("Could not open the build log:\n" + path, "Open Error", pf::PromptButtons::Ok,
                       pf::PromptIcon::Warning);
}

bool CPublishWizardFinishedPage::OnValidatePage(wxWindow** field) {
    (void)field;
    CDesignDoc* doc = Context().doc;
    // A result other than 0 ends the page without saving the preference or opening a folder.
    if (Request().BuildResult != 0 || !doc) return true;
    const bool open = m_openFolder->GetValue();
    // The box is remembered whether it is on or off, and preselects itself through OnFillPage next
    // time.
    doc->Preferences.OpenFolderAfterBuild = open ? 1 : 0;
    doc->Preferences.Save();
    if (open && Config()) {
        // The configured folder may hold constants, so it is expanded to a real path before it is
        // opened.
        OpenOutputFolder(doc->DesignTimeConstants.Expand(Config()->OutputFolder));
    }
    return true;
}

// ---- the wizard

CPublishWizard::CPublishWizard(wxWindow* owner, PublishWizardContext context)
    : CQVWizard(owner, wxID_ANY, "Publish Wizard"), m_context(std::move(context)) {
    // m_context is already set by the initializer list, which the page constructors rely on: they
    // read the request, the document and the picture path through it.
    m_output = new CPublishWizardOutputLocation(this);
    m_versions = new CPublishWizardBuildOptions(this);
    m_building = new CPublishWizardBuildingStatus(this);
    m_finished = new CPublishWizardFinishedPage(this);
    // The wizard's buttons are made before a help button can be asked for:
    // Help joins them after Cancel; the wizard sends it to the page.
    if (wxButton* cancel = GetButton(wxID_CANCEL); cancel && cancel->GetContainingSizer())
        cancel->GetContainingSizer()->Add(new wxButton(this, wxID_HELP, "&Help"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    // The chain goes by the names the pages gave their base class; a renamed page has to be
    // renamed here too.
    m_output->SetNextPageName("versions");
    m_versions->SetNextPageName("building");
    m_building->SetNextPageName("finished");
    // Back leaves the versions page with the plain Next text.
    m_versions->Bind(wxEVT_WIZARD_PAGE_CHANGING, [this](wxWizardEvent& e) {
        // A false direction means Back. Going forward, the page's own OnValidatePage resets the
        // label.
        if (!e.GetDirection()) SetButtonText(wxID_FORWARD, kNextText);
        e.Skip();
    });
}

// Trailing backslashes are stripped first so that one separator results whether or not the folder
// ended with one. Without a document the path is empty.
std::string CPublishWizard::GetPicturePath() const {
    if (!m_context.doc) return {};
    return pf::StripTrailingBackslashes(m_context.doc->Paths.ProgramFolder) + "\\Data\\wiz.jpi";
}

// Gives null for an unknown id and for a window that is not a button; SetButtonText, EnableButton
// and PressNext do nothing then.
wxButton* CPublishWizard::GetButton(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

void CPublishWizard::SetButtonText(int id, const std::string& text) {
    if (wxButton* button = GetButton(id)) button->SetLabel(ToWx(text));
}

void CPublishWizard::EnableButton(int id, bool enable) {
    if (wxButton* button = GetButton(id)) button->Enable(enable);
}

// The click is handed straight to the button's event handler. This works while the button is
// disabled, as it is at the end of the build.
void CPublishWizard::PressNext() {
    wxButton* next = GetButton(wxID_FORWARD);
    if (!next) return;
    wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
    click.SetEventObject(next);
    next->GetEventHandler()->ProcessEvent(click);
}

bool RunPublishWizard(wxWindow* owner, CDesignDoc& doc, IBuildDocument& buildDoc, CBuildConfig& config,
                      const PublishWizardOptions& options) {
    // The request has to outlive the wizard, whose context keeps a pointer to it.
    CPublishRequest request;
    request.BuildConfig = &config;
    request.OutputFolder = config.OutputFolder;
    request.PatchFileName = config.Filename;
    // Kept because the versions page writes its choice into the configuration before anything is
    // built.
    const std::vector<std::string> versions = config.VersionsInBuild;
    bool built;
    {
        // The inner scope destroys the wizard and its pages before the configuration is settled,
        // so HasBuilt has to be read inside it.
        CPublishWizard wizard(owner, {&doc, &buildDoc, &request, options});
        wizard.RunWizard();
        built = wizard.BuildingPage()->HasBuilt();
    }
    if (!built) {
        // No build ran, so the choice made on the versions page is taken back and nothing is
        // reported as changed.
        config.VersionsInBuild = versions;
        return false;
    }
    return request.SettingsChanged != 0;
}
