#pragma once
// Opening a document or URL with the program the desktop has for it.

#include <cstdint>
#include <functional>
#include <string>

namespace qv::platform {

// Shell-execute results below 33 (failures).
enum ShellOpenResult : uint32_t {
    kShellOutOfResources = 0,
    kShellUnknownError = 1,
    kShellFileNotFound = 2,
    kShellAccessDenied = 5,
    kShellNoAssociation = 31,
    kShellOpened = 42,  // any value above 32 means success
};

inline constexpr int kShellOpenWaitMs = 10000;

// Runs xdg-open (or the program that QUORVANE_XDG_OPEN names) on the target,
// a Windows-form path or a URL, directly and without a shell, and waits for
// it, calling onIdle about every 100 ms. Only the verb "open" and the
// default verb (empty) exist here. Returns above 32 on success, else:
// xdg-open's "file not found" gives 2, "no tool for it" 31; an opener that
// cannot be started gives 31, 5 or 0 by the start error; other failures 1.
// An opener still running after waitMs has handed the document to its
// program (some run the viewer in the foreground): the result is success,
// and the opener is reaped in the background when it ends.
uint32_t ShellOpen(const std::string& target, const std::string& verb = "open",
                   const std::function<void()>& onIdle = {}, int waitMs = kShellOpenWaitMs);

} // namespace qv::platform
