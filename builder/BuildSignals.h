#pragma once
// While an unattended build runs, SIGINT, SIGTERM and SIGHUP (the terminal
// it was started from closed) clear the building flag and do nothing else;
// the build stops at its next poll with 1000, cleans up and writes its log.
// A SIGHUP that was ignored when the guard came (the build started under
// nohup) stays ignored.

#include <atomic>
#include <csignal>
#include <cstdint>

class CScopedBuildSignals {
public:
    // Installs the handlers; the previous ones come back when the object
    // goes. One object at a time.
    explicit CScopedBuildSignals(std::atomic<int32_t>& buildingFlag);
    ~CScopedBuildSignals();
    CScopedBuildSignals(const CScopedBuildSignals&) = delete;
    CScopedBuildSignals& operator=(const CScopedBuildSignals&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    struct sigaction m_oldHup {};
    bool m_hupInstalled = false;
};
