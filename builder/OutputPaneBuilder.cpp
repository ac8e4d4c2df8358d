#include "builder/OutputPaneBuilder.h"

#include "builder/BuildDocument.h"
#include "core/OutputLineSink.h"
#include "platform/Services.h"

void COutputPaneBuilder::Log(const std::string& text, int level) {
    CPatchBuilder::Log(text, level);
    if (m_pane) m_pane->AppendLine(text);
}

bool COutputPaneBuilder::IsCancelled() { return Document && Document->BuildingFlag().load() == 0; }

void COutputPaneBuilder::PumpMessages() { qv::platform::GetServices().Pump(qv::platform::PumpMode::OutputIdle); }
