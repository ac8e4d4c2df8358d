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
// The file list of one version, as its view works on it:
//   qv-project add-files IN VERSION --mode 0 PATH... --save OUT   the Add Files dialog's paths
//   qv-project add-files IN VERSION --mode 1|2 FOLDER --save OUT  its folder, or the tree below
//   qv-project add-ref IN VERSION FOLDER --save OUT               a folder reference
//   qv-project delete-files IN VERSION NAME... --save OUT         the rows whose FileName is NAME
//   qv-project copy-files IN VERSION NAME...                      their clipboard text, to stdout
//   qv-project paste-files IN VERSION FILE --save OUT             pastes the clipboard text in FILE
//   qv-project list-files IN VERSION [--columns FILE] [--filter NAME] [--sort TEXT]...
//       reloads and refreshes the rows, prints the visible column texts, then one
//       tab-separated line per row; --columns names the user's column file (without it the
//       program's default column file serves), --filter turns
//       filtering on with that filter, and each --sort is one click on that column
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
#include "document/DesignViewModel.h"
#include "shell/FileListColumnManager.h"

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
               "       qv-project [--unattended] import-qv1 IN.qv1 OUT.qv2\n"
               "       qv-project [--unattended] add-files IN VERSION --mode 0|1|2 PATH... --save OUT\n"
               "       qv-project [--unattended] add-ref IN VERSION FOLDER --save OUT\n"
               "       qv-project [--unattended] delete-files IN VERSION NAME... --save OUT\n"
               "       qv-project [--unattended] copy-files IN VERSION NAME...\n"
               "       qv-project [--unattended] paste-files IN VERSION FILE --save OUT\n"
               "       qv-project [--unattended] list-files IN VERSION [--columns FILE] [--filter NAME]"
               " [--sort TEXT]...\n",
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

// ---------------------------------------------------------------- file lists

// Positional arguments and options: each option takes one value; those in
// repeatable may be given more than once.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> values;
    bool Has(const std::string& name) const {
        return std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
    }
    std::string Get(const std::string& name) const {
        for (const auto& v : values)
            if (v.first == name) return v.second;
        return {};
    }
};

bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& single,
                  const std::vector<std::string>& repeatable, Options& out) {
    auto listed = [](const std::vector<std::string>& l, const std::string& a) {
        return std::find(l.begin(), l.end(), a) != l.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a.compare(0, 2, "--") == 0) {
            const bool once = listed(single, a);
            if (!once && !listed(repeatable, a)) return false;
            if (i + 1 >= args.size() || (once && out.Has(a))) return false;
            out.values.emplace_back(a, args[++i]);
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

// The version's model over the opened project; nullptr (reported) when the
// version is not there.
CDesignViewModel* ModelFor(CDesignDoc& doc, const std::string& version, std::unique_ptr<CDesignViewModel>& holder) {
    if (!doc.FindVersion(version)) {
        Failed("no version named " + version);
        return nullptr;
    }
    return CDesignViewModel::ForVersion(doc, version, holder);
}

void SelectByName(CDesignViewModel& model, const std::vector<std::string>& names) {
    model.DeselectAll();
    for (int i = 0; i < model.GetRowCount(); ++i)
        if (const CSetupFileData* e = model.GetEntry(i))
            if (std::find(names.begin(), names.end(), e->FileName) != names.end()) model.Select(i, true);
}

// IN VERSION, then the command's arguments; saves when --save is given
// (required when save is set).
int FileListCommand(CDesignDoc& doc, const std::vector<std::string>& args, const std::vector<std::string>& single,
                    size_t leastArgs, bool save,
                    const std::function<int(CDesignViewModel&, const Options&, const std::vector<std::string>&)>& run) {
    Options options;
    std::vector<std::string> singles = single;
    if (save) singles.push_back("--save");
    if (!ParseOptions(args, singles, {}, options) || options.positional.size() < 2 + leastArgs) return Usage();
    if (save && !options.Has("--save")) return Usage();
    if (!Open(doc, options.positional[0])) return kExitFailure;
    std::unique_ptr<CDesignViewModel> holder;
    CDesignViewModel* model = ModelFor(doc, options.positional[1], holder);
    if (!model) return kExitFailure;
    const std::vector<std::string> rest(options.positional.begin() + 2, options.positional.end());
    const int result = run(*model, options, rest);
    if (result != 0) return result;
    return save ? Save(doc, options.Get("--save")) : 0;
}

int AddFiles(CDesignDoc& doc, const std::vector<std::string>& args) {
    return FileListCommand(doc, args, {"--mode"}, 1, true, [](CDesignViewModel& model, const Options& o, const auto& rest) {
        const std::string mode = o.Get("--mode");
        if (mode != "0" && mode != "1" && mode != "2") return Usage();
        std::vector<std::string> paths;
        if (mode == "0") {
            for (const std::string& p : rest) paths.push_back(Win(p));
        } else {
            if (rest.size() != 1) return Usage();
            // The dialog answers its placeholder inside the folder.
            std::string folder = Win(rest[0]);
            while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
            paths.push_back(folder + (mode == "1" ? "\\All Files in Folder" : "\\All Files in Tree"));
        }
        model.AddFilesFromDialog(std::stoi(mode), paths);
        return 0;
    });
}

int AddRef(CDesignDoc& doc, const std::vector<std::string>& args) {
    return FileListCommand(doc, args, {}, 1, true, [](CDesignViewModel& model, const Options&, const auto& rest) {
        if (rest.size() != 1) return Usage();
        std::string folder = Win(rest[0]);
        while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
        model.AddFolderReference(folder);
        return 0;
    });
}

int DeleteFiles(CDesignDoc& doc, const std::vector<std::string>& args) {
    return FileListCommand(doc, args, {}, 1, true, [](CDesignViewModel& model, const Options&, const auto& rest) {
        SelectByName(model, rest);
        if (model.GetSelectedCount() == 0) return Failed("no such file in the version");
        model.DeleteSelected();
        return 0;
    });
}

int CopyFiles(CDesignDoc& doc, const std::vector<std::string>& args) {
    return FileListCommand(doc, args, {}, 1, false, [](CDesignViewModel& model, const Options&, const auto& rest) {
        SelectByName(model, rest);
        const std::string text = model.CopySelectedToText();
        if (text.empty()) return Failed("nothing to copy");
        Print(text + "\n");
        return 0;
    });
}

int PasteFiles(CDesignDoc& doc, const std::vector<std::string>& args) {
    return FileListCommand(doc, args, {}, 1, true, [](CDesignViewModel& model, const Options&, const auto& rest) {
        if (rest.size() != 1) return Usage();
        std::string text;
        if (!qv::platform::ReadWholeFile(Win(rest[0]), text)) return Failed("cannot read " + rest[0]);
        if (!model.PasteFromText(text)) return Failed("the text holds no copied files");
        return 0;
    });
}

int ListFiles(CDesignDoc& doc, const std::vector<std::string>& args) {
    Options options;
    if (!ParseOptions(args, {"--columns", "--filter"}, {"--sort"}, options) || options.positional.size() != 2)
        return Usage();
    if (!Open(doc, options.positional[0])) return kExitFailure;
    // The document keeps the filter choice in the settings when it goes;
    // listing changes nothing, so the choice goes back as it was.
    struct FilterChoice {
        CDesignDoc& doc;
        std::string name;
        int32_t on;
        ~FilterChoice() {
            doc.CurrentFilter = name;
            doc.FilterOn = on;
        }
    } restore{doc, doc.CurrentFilter, doc.FilterOn};
    if (options.Has("--filter")) {
        doc.CurrentFilter = options.Get("--filter");
        doc.FilterOn = 1;
    }
    std::unique_ptr<CDesignViewModel> holder;
    CDesignViewModel* model = ModelFor(doc, options.positional[1], holder);
    if (!model) return kExitFailure;
    // Every entry is read from disk first, so filters on the status see
    // what the refresh finds.
    for (const auto& entry : doc.FindVersion(options.positional[1])->Files)
        if (entry) entry->Missing = doc.RefreshFileEntry(entry.get(), options.positional[1]) ? 0 : 1;
    model->ReloadList(true);

    CFileListColumnManager columns;
    columns.SetFiles(options.Has("--columns") ? Win(options.Get("--columns")) : std::string(),
                     doc.Paths.DefaultColumnsFile);
    columns.Load();
    CModelColumnHost host(model);
    columns.BuildColumns(host);
    for (const auto& [name, value] : options.values) {
        if (name != "--sort") continue;
        int index = -1;
        for (int i = 0; i < host.GetColumnCount() && index < 0; ++i)
            if (host.columns[i].text == value) index = i;
        if (index < 0) return Failed("no visible column " + value);
        columns.SortByColumn(host, index);
    }

    std::string out;
    for (int i = 0; i < host.GetColumnCount(); ++i) out += (i ? "\t" : "") + host.columns[i].text;
    out += "\n";
    for (int row = 0; row < model->GetRowCount(); ++row) {
        for (int i = 0; i < host.GetColumnCount(); ++i)
            out += (i ? "\t" : "") + columns.GetColumnText(model->GetEntry(row), i, &host);
        out += "\n";
    }
    Print(out);
    return 0;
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
                                            "rename-config", "delete-config", "import-qv1",
                                            "add-files",     "add-ref",        "delete-files",
                                            "copy-files",    "paste-files",    "list-files"};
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
    if (command == "add-files") return AddFiles(doc, args);
    if (command == "add-ref") return AddRef(doc, args);
    if (command == "delete-files") return DeleteFiles(doc, args);
    if (command == "copy-files") return CopyFiles(doc, args);
    if (command == "paste-files") return PasteFiles(doc, args);
    if (command == "list-files") return ListFiles(doc, args);
    return Usage();
}
