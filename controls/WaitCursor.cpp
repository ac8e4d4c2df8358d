/*
 * Counts the live wait objects in one atomic, so that only the step from 0 to 1 shows the cursor
 * and only the step from 1 to 0 hides it.
 */
#include "controls/WaitCursor.h"

#include "platform/Services.h"

#include <atomic>

namespace {
std::atomic<int> g_depth{0};
} // namespace

CWaitCursor::CWaitCursor() {
    if (g_depth.fetch_add(1) == 0) qv::platform::GetServices().ShowWaitCursor(true);
}

CWaitCursor::~CWaitCursor() {
    if (g_depth.fetch_sub(1) == 1) qv::platform::GetServices().ShowWaitCursor(false);
}
