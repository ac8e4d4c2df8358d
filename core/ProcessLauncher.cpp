/*
 * Both entries leave the start and the wait to the platform's RunAndWait and return its result
 * unchanged. The free function passes the caller's id pointer straight on, while the class keeps
 * the id itself.
 */
#include "core/ProcessLauncher.h"

#include "platform/Process.h"

uint32_t RunProcessAndWait(const std::string& program, const std::string& arguments,
                           const std::string& workingFolder, bool wait, int /*showWindow*/, uint32_t* exitCode,
                           uint32_t* processId, const std::function<void()>& onIdle) {
    return qv::platform::RunAndWait(program, arguments, workingFolder, wait, onIdle, exitCode, processId);
}

uint32_t CProcessLauncher::Run(const std::string& program, const std::string& arguments,
                               const std::string& workingFolder, bool wait, int /*showMode*/, uint32_t* exitCode,
                               const std::function<void()>& onIdle) {
    // Cleared before the start and set only on success, so a failed run does not leave the
    // previous program's id behind.
    m_processId = 0;
    uint32_t pid = 0;
    uint32_t r = qv::platform::RunAndWait(program, arguments, workingFolder, wait, onIdle, exitCode, &pid);
    if (r == 0) m_processId = pid;
    return r;
}
