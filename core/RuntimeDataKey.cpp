/*
 * Picks the key for the runtime data, letting a non-empty environment variable take precedence
 * over the compiled-in default.
 */
#include "core/RuntimeDataKey.h"

#include <cstdlib>

namespace {
constexpr char kDefaultRuntimeDataKey[] = "Qv3Rt-Zd8#kM2pW7xLq9vB4n";  // 24 characters
static_assert(sizeof kDefaultRuntimeDataKey == 25);
} // namespace

std::string GetRuntimeDataKey() {
    const char* value = std::getenv("QUORVANE_RUNTIME_KEY");
    if (value && *value) return value;
    return kDefaultRuntimeDataKey;
}
