#pragma once
// The front-end of the design environment's Build command: every line goes
// to the Output pane, and window messages run between steps so Stop Build
// can clear the document's building flag.

#include "builder/PatchBuilder.h"

class IOutputLineSink;

class COutputPaneBuilder : public CPatchBuilder {
public:
    // pane: the host's Output pane; nullptr when there is none (lines then
    // go only into the log).
    COutputPaneBuilder(IBuildDocument* document, IOutputLineSink* pane)
        : CPatchBuilder(document), m_pane(pane) {}

    void Log(const std::string& text, int level) override;
    bool IsCancelled() override;
    // Lets the output handler's messages run (services facade).
    void PumpMessages() override;

private:
    IOutputLineSink* m_pane;
};
