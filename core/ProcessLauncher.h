#pragma once
// Starting a program without redirection, optionally waiting for it.

#include <cstdint>
#include <functional>
#include <string>

// Starts `program` with the argument text `arguments` (split by the Windows
// rules) in `workingFolder` when one is given. With `wait`, waits for it to
// end, calling `onIdle` (when given) about every 100 ms, and exitCode (when
// given) receives its exit code. showWindow is accepted for the callers'
// sake; programs here have no window to show. Returns 0 or the system error
// of the start.
uint32_t RunProcessAndWait(const std::string& program, const std::string& arguments,
                           const std::string& workingFolder, bool wait, int showWindow, uint32_t* exitCode,
                           uint32_t* processId, const std::function<void()>& onIdle = {});

class CProcessLauncher {
public:
    // Show modes: 0 normal, 1 minimized, 2 maximized, 3 hidden; others are
    // window-show values. Keeps the new process's id. Returns 0 or the
    // system error of the start.
    uint32_t Run(const std::string& program, const std::string& arguments, const std::string& workingFolder,
                 bool wait, int showMode, uint32_t* exitCode, const std::function<void()>& onIdle = {});

    uint32_t GetProcessId() const { return m_processId; }

private:
    uint32_t m_processId = 0;  // 0 before a start
};
