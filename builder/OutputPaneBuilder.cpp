#include "builder/OutputPaneBuilder.h"

#include "builder/BuildDocument.h"
#include "core/OutputLineSink.h"
#include "platform/Services.h"

void COutputPaneBuilder::Log(const std::string& text, int level) {
    CPatchBuilder::Log(text, level);
    if (m_pane) m_pane->AppendLine(text);
}

bool COutputPaneBuilder::IsCancelled() { return Document && Document->BuildingFlag().load() == 0; }

// Every waiting message, then idle processing: the menus (Stop Build), the
// keys and the main window stay alive between steps.
void COutputPaneBuilder::PumpMessages() { qv::platform::GetServices().Pump(qv::platform::PumpMode::AllPending); }

void COutputPaneBuilder::CEngineProgress::OnTotal() { SetStepPercent(1.0); }

bool COutputPaneBuilder::CEngineProgress::OnProgress() {
    m_builder.PumpMessages();
    return !m_builder.IsCancelled();
}
