// qv-project: opens, makes and saves project files through the document, as
// the unattended build does.
//
//   qv-project new OUT                          a new project, saved as OUT
//   qv-project open IN [--save OUT]             opens IN; saves it as OUT when asked
//   qv-project snapshot IN OUT                  the undo snapshot of IN, into OUT
//   qv-project constants IN [--config NAME]     the design-time constants, NAME=VALUE lines
//   qv-project autosave IN                      one autosave of IN: the result, then the
//                                               copy's path when one was written
//   qv-project add-version IN NAME --save OUT
//   qv-project remove-version IN NAME --save OUT
//   qv-project rename-version IN OLD NEW --save OUT
//   qv-project duplicate-version IN NAME --save OUT
//   qv-project rename-config IN OLD NEW --save OUT
//   qv-project delete-config IN NAME --save OUT
//   qv-project import-qv1 IN.qv1 OUT.qv2        imports a 1.0 project, prints the importer's
//                                               result (0 done, 1 cannot be opened, 2 cannot
//                                               be read, 3 cancelled), exits with it and saves
//                                               OUT only on success
//
// Option --unattended (anywhere): the document runs as in an unattended
// build (no read-only question, no plugin notice). Paths are host paths.
// Prompts take their default answers and are logged on standard error.
//
// Exit status: 0 done, 1 failure (the reason on standard error), 64 bad usage.

#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

int Usage() {
    std::fputs("usage: qv-project [--unattended] new OUT\n"
               "       qv-project [--unattended] open IN [--save OUT]\n"
               "       qv-project [--unattended] snapshot IN OUT\n"
               "       qv-project [--unattended] constants IN [--config NAME]\n"
               "       qv-project [--unattended] autosave IN\n"
               "       qv-project [--unattended] add-version IN NAME --save OUT\n"
               "       qv-project [--unattended] remove-version IN NAME --save OUT\n"
               "       qv-project [--unattended] rename-version IN OLD NEW --save OUT\n"
               "       qv-project [--unattended] duplicate-version IN NAME --save OUT\n"
               "       qv-project [--unattended] rename-config IN OLD NEW --save OUT\n"
               "       qv-project [--unattended] delete-config IN NAME --save OUT\n"
               "       qv-project [--unattended] import-qv1 IN.qv1 OUT.qv2\n",
               stderr);
    return kExitUsage;
}

int Failed(const std::string& text) {
    std::fprintf(stderr, "qv-project: %s\n", text.c_str());
    return kExitFailure;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string Win(const std::string& host) { return qv::platform::HostToWinPath(host); }

// The positional arguments and the value of one option (--save or
// --config); false when an option is unknown, repeated or lacks its value.
bool Split(const std::vector<std::string>& args, const char* option, std::vector<std::string>& positional,
           std::string& value, bool& given) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (option && a == option) {
            if (given || i + 1 >= args.size()) return false;
            value = args[++i];
            given = true;
        } else if (a.size() > 1 && a.compare(0, 2, "--") == 0) {
            return false;
        } else {
            positional.push_back(a);
        }
    }
    return true;
}

bool Open(CDesignDoc& doc, const std::string& host) {
    if (doc.OnOpenDocument(Win(host))) return true;
    Failed("cannot open " + host);
    return false;
}

int Save(CDesignDoc& doc, const std::string& host) {
    return doc.DoSave(Win(host), true) ? 0 : Failed("cannot save " + host);
}

int New(CDesignDoc& doc, const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    std::string unused;
    bool given = false;
    if (!Split(args, nullptr, pos, unused, given) || pos.size() != 1) return Usage();
    doc.OnNewDocument();
    return Save(doc, pos[0]);
}

int OpenCommand(CDesignDoc& doc, const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    std::string out;
    bool save = false;
    if (!Split(args, "--save", pos, out, save) || pos.size() != 1) return Usage();
    if (!Open(doc, pos[0])) return kExitFailure;
    return save ? Save(doc, out) : 0;
}

int Snapshot(CDesignDoc& doc, const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    std::string unused;
    bool given = false;
    if (!Split(args, nullptr, pos, unused, given) || pos.size() != 2) return Usage();
    if (!Open(doc, pos[0])) return kExitFailure;
    CMemFile file;
    CArchive ar(file, CArchive::store);
    doc.Serialize(ar);
    if (!ar.Close()) return Failed("cannot write the snapshot: " + ar.GetErrorText());
    if (!qv::platform::WriteFileAtomic(Win(pos[1]), file.GetData())) return Failed("cannot write " + pos[1]);
    return 0;
}

int Constants(CDesignDoc& doc, const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    std::string config;
    bool named = false;
    if (!Split(args, "--config", pos, config, named) || pos.size() != 1) return Usage();
    if (!Open(doc, pos[0])) return kExitFailure;
    const CBuildConfig* chosen = nullptr;
    if (named && !(chosen = doc.BuildConfigs.FindByName(config)))
        return Failed("no build configuration named " + config);
    doc.BuildDesignTimeConstants(chosen);
    for (size_t i = 0; i < doc.DesignTimeConstants.GetCount(); ++i)
        if (const CSessionVar* c = doc.DesignTimeConstants.GetAt(i)) Print(c->Name + "=" + c->Value + "\n");
    return 0;
}

int Autosave(CDesignDoc& doc, const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    std::string unused;
    bool given = false;
    if (!Split(args, nullptr, pos, unused, given) || pos.size() != 1) return Usage();
    if (!Open(doc, pos[0])) return kExitFailure;
    const int result = doc.AutoSaveProject();
    Print(std::to_string(result) + "\n");
    if (result) Print(doc.GetLastAutosavePath() + "\n");
    return 0;
}

// IN, the operation's names (count of them), --save OUT. The operation
// answers an empty text or why it failed.
int EditCommand(CDesignDoc& doc, const std::vector<std::string>& args, size_t names,
                const std::function<std::string(const std::vector<std::string>&)>& operation) {
    std::vector<std::string> pos;
    std::string out;
    bool save = false;
    if (!Split(args, "--save", pos, out, save) || pos.size() != names + 1 || !save) return Usage();
    if (!Open(doc, pos[0])) return kExitFailure;
    const std::string error = operation(std::vector<std::string>(pos.begin() + 1, pos.end()));
    if (!error.empty()) return Failed(error);
    return Save(doc, out);
}

std::string VersionResult(bool done) { return done ? std::string() : "the version operation failed"; }

int ImportQv1(CDesignDoc& doc, const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    std::string unused;
    bool given = false;
    if (!Split(args, nullptr, pos, unused, given) || pos.size() != 2) return Usage();
    const int result = doc.ImportLegacyProject(Win(pos[0]));
    Print(std::to_string(result) + "\n");
    if (result != 0) return result;
    return Save(doc, pos[1]);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    bool unattended = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--unattended")
            unattended = true;
        else
            args.emplace_back(argv[i]);
    }
    if (args.empty()) return Usage();
    const std::string command = args.front();
    args.erase(args.begin());
    static const char* const kCommands[] = {"new",           "open",           "snapshot",
                                            "constants",     "autosave",       "add-version",
                                            "remove-version", "rename-version", "duplicate-version",
                                            "rename-config", "delete-config", "import-qv1"};
    if (std::find(std::begin(kCommands), std::end(kCommands), command) == std::end(kCommands)) return Usage();

    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    CDesignDoc doc;
    doc.SetUnattendedBuild(unattended);

    if (command == "new") return New(doc, args);
    if (command == "open") return OpenCommand(doc, args);
    if (command == "snapshot") return Snapshot(doc, args);
    if (command == "constants") return Constants(doc, args);
    if (command == "autosave") return Autosave(doc, args);
    if (command == "add-version")
        return EditCommand(doc, args, 1, [&doc](const auto& n) { return VersionResult(doc.AddVersion(n[0])); });
    if (command == "remove-version")
        return EditCommand(doc, args, 1, [&doc](const auto& n) { return VersionResult(doc.RemoveVersion(n[0])); });
    if (command == "rename-version")
        return EditCommand(doc, args, 2,
                           [&doc](const auto& n) { return VersionResult(doc.RenameVersion(n[0], n[1])); });
    if (command == "duplicate-version")
        return EditCommand(doc, args, 1, [&doc](const auto& n) { return VersionResult(doc.DuplicateVersion(n[0])); });
    if (command == "rename-config")
        return EditCommand(doc, args, 2, [&doc](const auto& n) {
            std::string error;
            return doc.RenameBuildConfiguration(n[0], n[1], &error) ? std::string() : error;
        });
    if (command == "delete-config")
        return EditCommand(doc, args, 1, [&doc](const auto& n) {
            std::string error;
            return doc.DeleteBuildConfiguration(n[0], &error) ? std::string() : error;
        });
    if (command == "import-qv1") return ImportQv1(doc, args);
    return Usage();
}
