#include "platform/MessagePump.h"

namespace qv::platform {

namespace {
// Set and used on the user-interface thread only.
MessagePumpHook g_pump;

void Pump(PumpMode mode) {
    if (!g_pump) return;
    // A handler may replace the pump while it runs.
    MessagePumpHook pump = g_pump;
    pump(mode);
}
} // namespace

MessagePumpHook SetMessagePumpHook(MessagePumpHook hook) {
    MessagePumpHook old = std::move(g_pump);
    g_pump = std::move(hook);
    return old;
}

void PumpPendingMessages() { Pump(PumpMode::AllPending); }
void PumpOneMessage() { Pump(PumpMode::OneMessage); }

} // namespace qv::platform
