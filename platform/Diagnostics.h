#pragma once
// Warnings of the platform layer (names left out of listings and the like).
// They go to standard error unless a sink is set; the build log or a test
// may take them instead.

#include <functional>
#include <string>

namespace qv::platform {

using WarningSink = std::function<void(const std::string&)>;

// Installs a sink and returns the one it replaces; an empty sink restores
// the default (one line on standard error).
WarningSink SetWarningSink(WarningSink sink);

void Warn(const std::string& text);

} // namespace qv::platform
