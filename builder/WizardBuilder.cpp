/*
 * Passes a build's log lines, stage texts and progress on to the wizard page, and reads
 * cancellation from a flag the page shares. Page and flag may both be null; the build then runs
 * without display or cancelling.
 */
#include "builder/WizardBuilder.h"

#include "builder/PublishRequest.h"
#include "platform/Services.h"

void CWizardBuilder::Log(const std::string& text, int level) {
    CPatchBuilder::Log(text, level);
    if (Page) Page->AppendLogLine(text);
    if (level == kLogStatus) WizardStatus = text;
}

bool CWizardBuilder::IsCancelled() { return PageAbortFlag && *PageAbortFlag != 0; }

// Every waiting message, then idle processing: the Cancel button, the log
// and the bars stay alive between steps.
void CWizardBuilder::PumpMessages() { qv::platform::GetServices().Pump(qv::platform::PumpMode::AllPending); }

void CWizardBuilder::SetProgressRange(int32_t steps) {
    if (Page) Page->SetMainRange(steps);
}

void CWizardBuilder::StepProgress() {
    if (Page) Page->StepMain();
}

void CWizardBuilder::LogDetail(const std::string& text) {
    CPatchBuilder::LogDetail(text);
    SummaryText += text + "\r\n";
}

// The match is case-sensitive and finds the word anywhere in the text.
bool StageShowsSecondBar(const std::string& stageText) {
    return stageText.find("Diff") != std::string::npos || stageText.find("Compressing") != std::string::npos;
}

void CWizardBuilder::SetStageText(const std::string& text) {
    if (!Page) return;
    Page->SetStatusText(text);
    Page->ShowSecondBar(StageShowsSecondBar(text));
}

void CPublishWizardProgress::OnTotal() {
    SetStepPercent(1.0);
    // The range of 100 fits the percentages OnProgress sends.
    if (m_page && m_page->SetSecondRange(100)) m_page->SetSecondPos(0);
}

bool CPublishWizardProgress::OnProgress() {
    if (!m_page || !m_page->SetSecondPos(PublishProgressPercent(position, total))) return true;
    qv::platform::GetServices().Pump(qv::platform::PumpMode::AllPending);
    // Read after the pump, so a flag set by a message handled there stops the work in this same
    // report.
    return !(m_abort && *m_abort);
}
