#pragma once
// Progress and abort callback of the differencing engine. The engine sets
// the position and calls OnProgress when a report is due; a false answer
// from OnProgress or OnCheckpoint asks the running operation to stop.

#include <cstdint>

class CDiffProgress {
public:
    virtual ~CDiffProgress() = default;
    virtual void OnBegin() {}
    virtual void OnTotal() {}
    virtual bool OnProgress() { return true; }
    virtual bool OnReserved() { return true; }
    virtual bool OnCheckpoint(int id) { (void)id; return true; }
    virtual void OnAbort() {}

    void Begin();
    void SetStep(uint64_t step);
    void SetStepPercent(double percent);

    // Sets the position and reports when due: at or past the next report
    // position, or at the total. False when the report was refused (aborted
    // is then set and OnAbort called).
    bool Report(uint64_t position);
    // True when setting this position would call OnProgress.
    bool IsDue(uint64_t pos) const { return pos >= next || pos == total; }

    uint64_t next = 0;  // next report position
    uint64_t step = 0;
    uint64_t position = 0;
    uint64_t total = 0;
    bool aborted = false;

    // The lowest position at which a report is due.
    uint64_t NextDue() const { return next < total ? next : total; }
};
