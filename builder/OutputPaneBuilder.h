#pragma once
// The front-end of the design environment's Build command: every line goes
// to the Output pane, and window messages run between steps so Stop Build
// can clear the document's building flag.

#include "builder/PatchBuilder.h"
#include "diff/DiffProgress.h"

class IOutputLineSink;

class COutputPaneBuilder : public CPatchBuilder {
public:
    // pane: the host's Output pane; nullptr when there is none (lines then
    // go only into the log).
    COutputPaneBuilder(IBuildDocument* document, IOutputLineSink* pane)
        : CPatchBuilder(document), m_pane(pane), m_engineProgress(*this) {
        DiffProgress = &m_engineProgress;
    }

    void Log(const std::string& text, int level) override;
    bool IsCancelled() override;
    // Lets every waiting window message run, then idle processing
    // (services facade).
    void PumpMessages() override;

private:
    // A diff the engine makes on this thread pumps at every hundredth of
    // its work and stops once the build is cancelled.
    class CEngineProgress : public CDiffProgress {
    public:
        explicit CEngineProgress(COutputPaneBuilder& builder) : m_builder(builder) {}
        void OnTotal() override;
        bool OnProgress() override;

    private:
        COutputPaneBuilder& m_builder;
    };

    IOutputLineSink* m_pane;
    CEngineProgress m_engineProgress;
};
