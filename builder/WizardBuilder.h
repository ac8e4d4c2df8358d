#pragma once
// The publish wizard's front-end: the building page's live log, status
// text and progress bars, and its abort flag. The page implements
// IPublishBuildPage; a page whose window is gone does nothing, and the
// line still goes into the log.

#include "builder/PatchBuilder.h"
#include "diff/DiffProgress.h"

#include <cstdint>
#include <string>

class IPublishBuildPage {
public:
    virtual ~IPublishBuildPage() = default;
    // The live log view.
    virtual void AppendLogLine(const std::string& line) = 0;
    // The status text window.
    virtual void SetStatusText(const std::string& text) = 0;
    // The main bar: range 0 to steps, position 0, step 1; then one step.
    virtual void SetMainRange(int32_t steps) = 0;
    virtual void StepMain() = 0;
    // The second bar shown or hidden (the log view makes room for it).
    virtual void ShowSecondBar(bool show) = 0;
    // The second bar for the engine's progress; false when it is gone.
    virtual bool SetSecondRange(int upper) = 0;
    virtual bool SetSecondPos(int pos) = 0;
};

class CWizardBuilder : public CPatchBuilder {
public:
    explicit CWizardBuilder(IBuildDocument* document = nullptr) : CPatchBuilder(document) {}

    // Then the line goes to the page's log; a status line is kept in
    // WizardStatus.
    void Log(const std::string& text, int level) override;
    // The page's abort flag.
    bool IsCancelled() override;
    void PumpMessages() override;
    void SetProgressRange(int32_t steps) override;
    void StepProgress() override;
    // Then the text and CR LF are added to SummaryText.
    void LogDetail(const std::string& text) override;
    // The page's status text; the second bar shows for the stages whose
    // text holds "Diff" or "Compressing".
    void SetStageText(const std::string& text) override;

    IPublishBuildPage* Page = nullptr;  // not owned
    int32_t* PageAbortFlag = nullptr;   // not owned
    std::string WizardStatus;
    std::string SummaryText;
};

// Whether a stage text asks for the second bar.
bool StageShowsSecondBar(const std::string& stageText);

// The engine's progress on the building page's second bar: a report at
// every hundredth of the work, window messages run between reports, and a
// refusal once the page's abort flag is set.
class CPublishWizardProgress : public CDiffProgress {
public:
    CPublishWizardProgress(IPublishBuildPage* page, int32_t* abortFlag) : m_page(page), m_abort(abortFlag) {}

    void OnTotal() override;
    bool OnProgress() override;

private:
    IPublishBuildPage* m_page;
    int32_t* m_abort;
};
