// qv-script: the Lua syntax check, the action catalogue and the plugin list
// from the command line.
//
//   qv-script check FILE                      the checker's text; exit 0 clean, 1 not
//   qv-script actions [--html] [--folder DIR] the catalogue report (default: Data\Actions
//                                             under the program folder)
//   qv-script plugins [--folder DIR]          the plugins below DIR (default:
//                                             Includes\Plugins under the program folder)
//   qv-script reg2lua FILE                    the Lua lines of a .reg file
//   qv-script startup-script [OPTIONS.ini]    the "On Startup" script of a new project:
//                                             the default one, or the one for the
//                                             wizard answers in section [StartupScript]
//
// Exit status: 0 done, 1 failure, 64 bad usage.

#include "core/IniFile.h"
#include "core/ProjectContext.h"
#include "core/TextFile.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/LuaSyntaxCheck.h"
#include "scripting/RegFileImporter.h"
#include "scripting/WizardScriptGenerator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

int Usage() {
    std::fputs("usage: qv-script check FILE\n"
               "       qv-script actions [--html] [--folder DIR]\n"
               "       qv-script plugins [--folder DIR]\n"
               "       qv-script reg2lua FILE\n"
               "       qv-script startup-script [OPTIONS.ini]\n",
               stderr);
    return kExitUsage;
}

std::string ProgramSubFolder(const char* sub) {
    std::string folder = GetProgramFolderPath();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + sub;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int Check(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    std::string path = qv::platform::HostToWinPath(args[0]);
    std::string script;
    const int read = ReadTextFileLimited(path, script);
    if (read != kTextFileRead) {
        const std::string kind = read == kTextFileCannotOpen ? qv::platform::NonRegularFileReason(path) : "";
        const std::string why = kind.empty() ? "" : ": " + kind;
        std::fprintf(stderr, "qv-script: cannot read %s%s\n", args[0].c_str(), why.c_str());
        return kExitFailure;
    }
    LuaSyntaxResult result = CheckLuaSyntax(script);
    Print(FormatSyntaxCheckText(result) + "\n");
    return result.ok ? 0 : kExitFailure;
}

// Reads [--html] and [--folder DIR]; false on anything else.
bool Options(const std::vector<std::string>& args, bool allowHtml, bool& html, std::string& folder) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (allowHtml && args[i] == "--html") {
            html = true;
        } else if (args[i] == "--folder" && i + 1 < args.size()) {
            folder = qv::platform::HostToWinPath(args[++i]);
        } else {
            return false;
        }
    }
    return true;
}

int Actions(const std::vector<std::string>& args) {
    bool html = false;
    std::string folder;
    if (!Options(args, true, html, folder)) return Usage();
    if (folder.empty()) folder = ProgramSubFolder("\\Data\\Actions");
    CActionTemplateList list;
    int ok = list.LoadFolder(folder);
    Print(html ? list.BuildHtmlReport() : list.BuildTextReport());
    if (!ok) {
        std::fputs("Failed to initialize action templates.\n", stderr);
        return kExitFailure;
    }
    return 0;
}

int Plugins(const std::vector<std::string>& args) {
    bool html = false;
    std::string folder;
    if (!Options(args, false, html, folder)) return Usage();
    CActionPluginList plugins(-1, folder);
    plugins.ScanPluginsFolder();
    for (const auto& p : plugins.GetPlugins()) {
        Print(p->RelativePath + "\t" + p->GetPluginName() + "\t" + p->GetPluginVersion() + "\tSDK " +
              std::to_string(p->GetSDKVersion()) + (p->HasDescriptor() ? "\tdescribed" : "") + "\n");
    }
    Print("TOTAL: " + std::to_string(plugins.GetCount()) + "\n");
    return 0;
}

int Reg2Lua(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    CRegFileImporter importer;
    if (!importer.Import(qv::platform::HostToWinPath(args[0]))) {
        std::fprintf(stderr, "qv-script: %s\n", importer.GetErrorText().c_str());
        return kExitFailure;
    }
    Print(importer.Output);
    return 0;
}

// The wizard's answers: one key per field of StartupScriptOptions, the
// folders as SearchFolder1, SearchFolder2, ... up to the first missing one.
// The root key goes into the script as a bare name, so only the five root
// names are taken.
bool ReadStartupOptions(const std::string& path, StartupScriptOptions& o, std::string& error) {
    const char* const section = "StartupScript";
    const qv::ini::Snapshot ini(path);  // read once, however many folders it lists
    if (!ini.HasSection(section)) {
        error = "no [StartupScript] section";
        return false;
    }
    auto text = [&](const char* key) { return ini.ReadString(section, key, ""); };
    auto flag = [&](const char* key) { return ini.ReadInt(section, key, 0); };
    o.UseRegistry = flag("UseRegistry");
    o.RegistryMainKey = text("RegistryMainKey");
    o.RegistrySubKey = text("RegistrySubKey");
    o.RegistryValueName = text("RegistryValueName");
    o.UseCurrentFolder = flag("UseCurrentFolder");
    o.UseFileSearch = flag("UseFileSearch");
    o.SearchFileName = text("SearchFileName");
    const std::string missing = "\x01";
    for (int i = 1;; ++i) {
        const std::string folder = ini.ReadString(section, "SearchFolder" + std::to_string(i), missing);
        if (folder == missing) break;
        o.SearchFolders.push_back(folder);
    }
    o.SearchFixedDrives = flag("SearchFixedDrives");
    o.SearchNetworkDrives = flag("SearchNetworkDrives");
    o.CheckAdminRights = flag("CheckAdminRights");
    o.EnsureProgramClosed = flag("EnsureProgramClosed");
    o.ProgramFileName = text("ProgramFileName");
    o.ProgramDisplayName = text("ProgramDisplayName");
    o.InterfaceType = flag("InterfaceType");

    if (o.UseRegistry) {
        static const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                                             "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
        std::string root;
        for (const char* r : kRoots)
            if (qv::platform::EqualsNoCase(o.RegistryMainKey, r)) root = r;
        if (root.empty()) {
            error = "RegistryMainKey must name one of the five HKEY_ roots";
            return false;
        }
        o.RegistryMainKey = root;
    }
    return true;
}

int StartupScript(const std::vector<std::string>& args) {
    if (args.size() > 1) return Usage();
    WizardScriptGenerator generator;
    if (args.empty()) {
        Print(generator.BuildDefaultStartupScript());
        return 0;
    }
    const std::string path = qv::platform::HostToWinPath(args[0]);
    const std::string why = qv::platform::NonRegularFileReason(path);
    if (!why.empty()) {
        std::fprintf(stderr, "qv-script: cannot read %s: %s\n", args[0].c_str(), why.c_str());
        return kExitFailure;
    }
    StartupScriptOptions options;
    std::string error;
    if (!ReadStartupOptions(path, options, error)) {
        std::fprintf(stderr, "qv-script: %s: %s\n", args[0].c_str(), error.c_str());
        return kExitFailure;
    }
    Print(generator.BuildStartupScript(&options));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "check") return Check(args);
    if (command == "actions") return Actions(args);
    if (command == "plugins") return Plugins(args);
    if (command == "reg2lua") return Reg2Lua(args);
    if (command == "startup-script") return StartupScript(args);
    return Usage();
}
