#pragma once
// The program's per-user settings folder.

#include <string>

namespace qv::platform {

// "Zendrow\Quorvane\3.0" under the user's application-data folder
// ($XDG_CONFIG_HOME, default ~/.config), in Windows form without a trailing
// backslash. The folder is not created here.
std::string GetSettingsFolder();

// The program's folder below an application-data folder, with its leading
// backslash.
inline constexpr char kProductFolder[] = "\\Zendrow\\Quorvane\\3.0";

} // namespace qv::platform
