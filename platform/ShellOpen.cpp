/*
 * Opens a target by running xdg-open, or the program named by QUORVANE_XDG_OPEN, as a child
 * process. Start errors and exit codes are translated into the kShell results, and onIdle is
 * called between waits so the caller can keep its interface responsive.
 */
#include "platform/ShellOpen.h"

#include "platform/Process.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <chrono>

namespace qv::platform {

uint32_t ShellOpen(const std::string& target, const std::string& verb, const std::function<void()>& onIdle,
                   int waitMs) {
    // An empty verb means "open"; other verbs have no counterpart here.
    if (!verb.empty() && !EqualsNoCase(verb, "open")) return kShellNoAssociation;
    if (target.empty()) return kShellFileNotFound;

    ProcessStart start;
    if (!ReadPathSetting("QUORVANE_XDG_OPEN", start.program)) start.program = "xdg-open";
    // Never let the target pass for an option of the opener.
    start.args.push_back(target[0] == '-' ? "./" + target : target);

    ChildProcess child;
    uint32_t r = child.Start(start);
    switch (r) {
    case kProcessOk: break;
    case kProcessFileNotFound:
    case kProcessPathNotFound: return kShellNoAssociation;
    case kProcessAccessDenied: return kShellAccessDenied;
    case kProcessNotEnoughMemory:
    case kProcessTooManyOpenFiles: return kShellOutOfResources;
    default: return kShellUnknownError;
    }
    // The steady clock keeps the limit unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!child.HasExited()) {
        // An opener still running at the deadline counts as success and is let go, since some
        // openers stay alive as long as the viewer does.
        if (std::chrono::steady_clock::now() >= deadline) {
            child.Detach();
            return kShellOpened;
        }
        child.WaitForActivity(100);
        if (onIdle) onIdle();
    }
    // xdg-open: 0 success, 1 bad command line, 2 file not found, 3 a needed
    // tool is missing, 4 the action failed.
    switch (child.ExitCode()) {
    case 0: return kShellOpened;
    case 2: return kShellFileNotFound;
    case 3: return kShellNoAssociation;
    // Exit codes 1 and 4 end here, as does any unlisted one.
    default: return kShellUnknownError;
    }
}

} // namespace qv::platform
