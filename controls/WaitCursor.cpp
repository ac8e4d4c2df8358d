#include "controls/WaitCursor.h"

#include <utility>

namespace {
WaitCursorHook g_hook;
int g_depth = 0;
} // namespace

WaitCursorHook SetWaitCursorHook(WaitCursorHook hook) {
    WaitCursorHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

CWaitCursor::CWaitCursor() {
    if (g_depth++ == 0 && g_hook) g_hook(true);
}

CWaitCursor::~CWaitCursor() {
    if (--g_depth == 0 && g_hook) g_hook(false);
}
