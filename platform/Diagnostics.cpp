/*
 * Sends warning text to one process-wide sink, or to standard error when none is set; a mutex
 * guards the sink.
 */
#include "platform/Diagnostics.h"

#include <cstdio>
#include <mutex>

namespace qv::platform {

namespace {
std::mutex g_sinkMutex;
WarningSink g_sink;
} // namespace

WarningSink SetWarningSink(WarningSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    WarningSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void Warn(const std::string& text) {
    WarningSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // Calling a copy after unlocking lets a sink itself use Warn or SetWarningSink without
        // deadlock.
        sink = g_sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    std::fprintf(stderr, "warning: %s\n", text.c_str());
}

} // namespace qv::platform
