/*
 * Keeps the installed context in one atomic pointer and answers requests for the program folder
 * through it, or from the executable's location when none is installed.
 */
#include "core/ProjectContext.h"

#include "platform/WinPath.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace {
std::atomic<IProjectContext*> g_context{nullptr};

std::string ExecutableFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* over = getenv("QUORVANE_PROGRAM_FOLDER"); over && *over)
        return qv::platform::HostToWinPath(over);
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return qv::platform::HostToWinPath(".");
    // readlink writes no terminating zero, so the length comes from n.
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    // A slash at index 0 is kept, so "/prog" gives "/" and not an empty path; "/opt/bin/prog"
    // gives "/opt/bin".
    return qv::platform::HostToWinPath(slash == std::string::npos ? "." : exe.substr(0, slash ? slash : 1));
}
} // namespace

std::string IProjectContext::GetProgramFolder() const { return ExecutableFolder(); }

IProjectContext* GetProjectContext() { return g_context.load(std::memory_order_acquire); }
// The release here pairs with the acquire above: a thread that sees the pointer also sees the
// object as it was built before the install.
void SetProjectContext(IProjectContext* context) { g_context.store(context, std::memory_order_release); }

std::string GetProgramFolderPath() {
    IProjectContext* context = GetProjectContext();
    return context ? context->GetProgramFolder() : ExecutableFolder();
}
