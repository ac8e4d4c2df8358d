/*
 * Turns termination signals into a cleared flag for the lifetime of one guard object, reaching the
 * flag through a global pointer because a handler takes no context.
 */
#include "builder/BuildSignals.h"

namespace {

// A signal handler may only use atomics that are lock-free; a lock could already be held by the
// interrupted thread.
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<std::atomic<int32_t>*>::is_always_lock_free);

std::atomic<std::atomic<int32_t>*> g_flag{nullptr};

extern "C" void ClearBuildingFlag(int) {
    if (std::atomic<int32_t>* flag = g_flag.load()) flag->store(0);
}

} // namespace

CScopedBuildSignals::CScopedBuildSignals(std::atomic<int32_t>& buildingFlag) {
    // Set before the handlers are installed, so an early signal finds the flag.
    g_flag.store(&buildingFlag);
    struct sigaction sa {};
    sa.sa_handler = ClearBuildingFlag;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &m_oldInt);
    sigaction(SIGTERM, &sa, &m_oldTerm);
    if (sigaction(SIGHUP, nullptr, &m_oldHup) == 0 && m_oldHup.sa_handler != SIG_IGN)
        m_hupInstalled = sigaction(SIGHUP, &sa, nullptr) == 0;
}

CScopedBuildSignals::~CScopedBuildSignals() {
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    if (m_hupInstalled) sigaction(SIGHUP, &m_oldHup, nullptr);
    g_flag.store(nullptr);
}
