#include "platform/SettingsFolder.h"

#include "platform/ShellFolders.h"

namespace qv::platform {

std::string GetSettingsFolder() {
    std::string appData;
    GetSpecialFolder(CSIDL_APPDATA, appData);
    while (!appData.empty() && appData.back() == '\\') appData.pop_back();
    return appData + "\\Zendrow\\Quorvane\\3.0";
}

} // namespace qv::platform
