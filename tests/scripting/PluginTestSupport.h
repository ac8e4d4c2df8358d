#pragma once
// A program folder with a plugins folder for the plugin tests, filled with
// copies of the test plugins that the build makes.

#include "support/TestSupport.h"

#include <filesystem>
#include <string>

class PluginFolder {
public:
    PluginFolder() { std::filesystem::create_directories(PluginsHost()); }

    std::string PluginsHost(const std::string& rel = {}) const {
        return dir.hostPath("Includes/Plugins") + (rel.empty() ? "" : "/" + rel);
    }
    std::string PluginsWin() const { return dir.winPath("Includes\\Plugins"); }

    // Copies a test plugin (normal, retry, fail, marker, oldsdk, badxml) to
    // a host path.
    static void CopyPlugin(const std::string& variant, const std::string& hostTarget) {
        std::filesystem::create_directories(std::filesystem::path(hostTarget).parent_path());
        std::filesystem::copy_file(std::string(QV_TEST_PLUGIN_DIR) + "/" + variant + ".lmd", hostTarget,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void Add(const std::string& variant, const std::string& rel) const { CopyPlugin(variant, PluginsHost(rel)); }

    qvtest::TempDir dir;
};
