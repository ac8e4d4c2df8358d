/*
 * Joins the product's subfolder to the application-data folder, so an override of CSIDL_APPDATA
 * moves the settings too.
 */
#include "platform/SettingsFolder.h"

#include "platform/ShellFolders.h"
#include "platform/WinPathString.h"

namespace qv::platform {

std::string GetSettingsFolder() {
    std::string appData;
    GetSpecialFolder(CSIDL_APPDATA, appData);
    return JoinWinPath(appData, "Zendrow\\Quorvane\\3.0");
}

} // namespace qv::platform
