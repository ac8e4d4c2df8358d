#pragma once
// Long operations on the user-interface thread let pending window messages
// run between their steps. The GUI installs the pump; without one (tests,
// the unattended build) pumping does nothing.

#include <functional>

namespace qv::platform {

enum class PumpMode {
    AllPending,  // every waiting message, then idle processing
    OneMessage,  // at most one message (input, paint and commands only)
};

using MessagePumpHook = std::function<void(PumpMode)>;

// Installs a pump and returns the one it replaces; empty removes it.
MessagePumpHook SetMessagePumpHook(MessagePumpHook hook);

void PumpPendingMessages();
void PumpOneMessage();

} // namespace qv::platform
