// qv-script: the Lua syntax check, the action catalogue and the plugin list
// from the command line.
//
//   qv-script check FILE                      the checker's text; exit 0 clean, 1 not
//   qv-script actions [--html] [--folder DIR] the catalogue report (default: Data\Actions
//                                             under the program folder)
//   qv-script plugins [--folder DIR]          the plugins below DIR (default:
//                                             Includes\Plugins under the program folder)
//
// Exit status: 0 done, 1 failure, 64 bad usage.

#include "core/ProjectContext.h"
#include "core/TextFile.h"
#include "platform/WinPath.h"
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/LuaSyntaxCheck.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

int Usage() {
    std::fputs("usage: qv-script check FILE\n"
               "       qv-script actions [--html] [--folder DIR]\n"
               "       qv-script plugins [--folder DIR]\n",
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
    if (ReadTextFileLimited(path, script) != kTextFileRead) {
        std::fprintf(stderr, "qv-script: cannot read %s\n", args[0].c_str());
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "check") return Check(args);
    if (command == "actions") return Actions(args);
    if (command == "plugins") return Plugins(args);
    return Usage();
}
