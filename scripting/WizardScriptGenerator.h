#pragma once
// The "On Startup" script of a new project: finds the installed version,
// optionally checks administrator rights and closes the running program,
// logs the result and chooses how the patch goes on. Every line ends with
// CR LF.

#include <cstdint>
#include <string>
#include <vector>

// The project wizard's answers.
struct StartupScriptOptions {
    int32_t UseRegistry = 0;
    std::string RegistryMainKey;   // a root key name, written as a bare Lua name
    std::string RegistrySubKey;    // session variables allowed
    std::string RegistryValueName;
    int32_t UseCurrentFolder = 0;
    int32_t UseFileSearch = 0;
    std::string SearchFileName;
    std::vector<std::string> SearchFolders;
    int32_t SearchFixedDrives = 0;
    int32_t SearchNetworkDrives = 0;
    int32_t CheckAdminRights = 0;
    int32_t EnsureProgramClosed = 0;
    std::string ProgramFileName;
    std::string ProgramDisplayName;
    int32_t InterfaceType = 0;  // 0 screens, 1 "Minimal", 2 silent
};

class WizardScriptGenerator {
public:
    virtual ~WizardScriptGenerator() = default;

    // The script of a project made without the wizard.
    std::string BuildDefaultStartupScript() const;
    // The script for the wizard's answers; null gives the default script.
    std::string BuildStartupScript(const StartupScriptOptions* options) const;
    // The "On Shutdown" part of the "Minimal" user interface.
    std::string GetMinimalUIScript() const;

    // Fragments. A commented fragment keeps its header lines outside a Lua
    // block comment. Arguments of the registry, file-search and
    // program-closing fragments are put in as given (Lua expressions, or
    // already escaped texts).
    std::string BuildAdminCheck(bool commented) const;
    std::string BuildLocateHeader() const;
    std::string BuildCurrentFolderMethod(bool commented) const;
    std::string BuildRegistryMethod(const std::string& mainKey, const std::string& subKey,
                                    const std::string& valueName, bool commented) const;
    std::string BuildFileSearchMethod(const std::string& targetFile, const std::vector<std::string>& folders,
                                      bool fixedDrives, bool networkDrives, bool commented) const;
    std::string BuildEnsureProgramClosed(const std::string& programFile, const std::string& displayName,
                                         bool commented) const;
    std::string BuildSetSessionVariables() const;
    std::string BuildLogResult() const;
    std::string BuildSelectStartScreen() const;
    std::string BuildMinimalInterface() const;
    std::string BuildSilentPatch() const;

private:
    std::string DefaultRegistryMethod(bool commented) const;
    std::string DefaultFileSearchMethod(bool commented) const;
};
