/*
 * Decides when a progress report is due and moves the next report position one step ahead after
 * each accepted one.
 */
#include "diff/DiffProgress.h"

void CDiffProgress::Begin() {
    next = step;
    position = 0;
    total = 0;
    aborted = false;
    OnBegin();
}

void CDiffProgress::SetStep(uint64_t s) {
    step = s;
    next = position + step;
}

// Needs total to be set first, since Begin clears it: a total of 5000 at 1 percent gives a step of
// 50.
void CDiffProgress::SetStepPercent(double percent) {
    int64_t t = total > uint64_t(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(total);
    uint64_t s = static_cast<uint64_t>(static_cast<double>(t) * percent * 0.01);
    if (s == 0) s = 1;
    step = s;
    next = position + step;
}

bool CDiffProgress::Report(uint64_t pos) {
    position = pos;
    if (!(pos >= next || pos == total)) return true;
    if (OnProgress()) {
        next = position + step;
        return true;
    }
    aborted = true;
    OnAbort();
    return false;
}
