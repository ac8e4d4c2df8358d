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
//       as the window's Paste takes it: without the copied files' root in its first 72
//       characters it pastes nothing (and says so); damaged copied files fail
//   qv-project list-files IN VERSION [--columns FILE] [--filter NAME] [--sort TEXT]...
//       reloads and refreshes the rows, prints the visible column texts, then one
//       tab-separated line per row; --columns names the user's column file (without it the
//       program's default column file serves), --filter turns
//       filtering on with that filter, and each --sort is one click on that column
//
// The project wizard, headless:
//   qv-project wizard IN --answers FILE --save OUT
//       walks the wizard's pages as Next does over IN (each page filled as on
//       its first showing, then given its answers from FILE), finishes and
//       saves OUT; the answers are remembered in the settings as the
//       wizard remembers them. FILE is an INI file with a section [Answers]
//       (see WizardAnswerKeys below; rows Version1=name|folder|key file|0 or 1
//       and on, SearchFolders with its lines joined by "|"); keys it lacks
//       keep the run's values. An unknown key, a bad number, a bad row or a
//       page that refuses Next: a message, exit 1, nothing written.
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
#include "document/ProjectWizardFinish.h"
#include "core/IniFile.h"
#include "core/SettingsStore.h"
#include "shell/FileListColumnManager.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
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
               " [--sort TEXT]...\n"
               "       qv-project [--unattended] wizard IN --answers FILE --save OUT\n",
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
        switch (model.PasteText(text)) {
        case CDesignViewModel::PasteResult::NotCopiedFiles:
            // As the window's Paste, which such a clipboard leaves disabled.
            Print("nothing pasted: the text holds no copied files\n");
            return 0;
        case CDesignViewModel::PasteResult::Damaged: return Failed("the copied files in the text do not read");
        case CDesignViewModel::PasteResult::Pasted: break;
        }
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

// ---------------------------------------------------------------- wizard

// The answers file's keys, each with the page that asks it.
struct WizardAnswers {
    std::map<std::string, std::string> values;  // key: value, trimmed
    std::map<int, CVersionListObject> rows;     // by their number
};

const std::map<std::string, int>& WizardAnswerKeys() {
    static const std::map<std::string, int> keys = {
        {"Company", kWizPageGeneralInfo},     {"Product", kWizPageGeneralInfo},   {"URL", kWizPageGeneralInfo},
        {"GUIType", kWizPageUserInterface},   {"AppStyle", kWizPageWindowSettings},
        {"BGStyle", kWizPageWindowSettings},  {"SolidClr", kWizPageWindowSettings},
        {"GradTop", kWizPageWindowSettings},  {"GradBtm", kWizPageWindowSettings},
        {"BGImagePath", kWizPageWindowSettings}, {"Theme", kWizPageTheme},
        {"VerBaseBrowse", kWizPageDefineVersions}, {"FileSearch", kWizPageLocate},
        {"Registry", kWizPageLocate},         {"CurrentFolder", kWizPageLocate},  {"MainKey", kWizPageRegistry},
        {"SubKey", kWizPageRegistry},         {"ValueName", kWizPageRegistry},    {"SearchFile", kWizPageFileSearch},
        {"SearchFolders", kWizPageFileSearch}, {"SearchLocal", kWizPageFileSearch},
        {"SearchNetwork", kWizPageFileSearch}, {"LogFile", kWizPageOptions},      {"AdminWarning", kWizPageOptions},
        {"Backup", kWizPageOptions},          {"Rollback", kWizPageOptions},      {"RequireClose", kWizPageOptions},
        {"CloseFile", kWizPageOptions},       {"CloseName", kWizPageOptions},
    };
    return keys;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A decimal number (or 0x and hex digits) in [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    int base = 10;
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size() || text.size() - i > 10) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * base + digit;
    }
    out = negative ? -value : value;
    return out >= low && out <= high;
}

// A path of the answers: host paths (starting with "/") into Windows form,
// anything else (a key file relative to its folder) as given.
std::string AnswerPath(const std::string& text) { return !text.empty() && text[0] == '/' ? Win(text) : text; }

// Reads and checks the whole answers file; false with the reason.
bool ReadWizardAnswers(const std::string& host, WizardAnswers& answers, std::string& error) {
    std::string bytes;
    if (!qv::platform::ReadWholeFile(Win(host), bytes)) {
        error = "cannot read " + host;
        return false;
    }
    std::vector<std::string> lines;
    qv::ini::ReadSectionLines(Win(host), "Answers", lines);
    for (const std::string& line : lines) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;  // comments
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = "answers: a line without a value: " + line;
            return false;
        }
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key.size() > 7 && key.compare(0, 7, "Version") == 0) {
            long long n = 0;
            if (!ParseNumber(key.substr(7), 1, 9999, n) || key.substr(7).find_first_not_of("0123456789") != std::string::npos) {
                error = "answers: unknown key " + key;
                return false;
            }
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t bar; (bar = value.find('|', start)) != std::string::npos; start = bar + 1)
                fields.push_back(value.substr(start, bar - start));
            fields.push_back(value.substr(start));
            if (fields.size() != 4 || (fields[3] != "0" && fields[3] != "1")) {
                error = "answers: " + key + " is not name|folder|key file|0 or 1";
                return false;
            }
            CVersionListObject row;
            row.VersionName = fields[0];
            row.BaseDirectory = AnswerPath(fields[1]);
            row.KeyFile = AnswerPath(fields[2]);
            row.Recursive = fields[3] == "1" ? 1 : 0;
            if (!answers.rows.emplace(static_cast<int>(n), row).second) {
                error = "answers: " + key + " given twice";
                return false;
            }
            continue;
        }
        if (!WizardAnswerKeys().count(key)) {
            error = "answers: unknown key " + key;
            return false;
        }
        answers.values[key] = value;
    }
    // The numbers, with the values each answer can take.
    static const std::map<std::string, std::pair<long long, long long>> kRanges = {
        {"GUIType", {0, 2}},       {"AppStyle", {0, 1}},     {"BGStyle", {0, 2}},       {"SolidClr", {0, 0xFFFFFF}},
        {"GradTop", {0, 0xFFFFFF}}, {"GradBtm", {0, 0xFFFFFF}}, {"FileSearch", {0, 1}}, {"Registry", {0, 1}},
        {"CurrentFolder", {0, 1}}, {"MainKey", {0, 4}},      {"SearchLocal", {0, 1}},   {"SearchNetwork", {0, 1}},
        {"LogFile", {0, 1}},       {"AdminWarning", {0, 1}}, {"Backup", {0, 1}},        {"Rollback", {0, 1}},
        {"RequireClose", {0, 1}},
    };
    for (const auto& [key, range] : kRanges) {
        auto it = answers.values.find(key);
        long long n = 0;
        if (it != answers.values.end() && !ParseNumber(it->second, range.first, range.second, n)) {
            error = "answers: " + key + " must be a number from " + std::to_string(range.first) + " to " +
                    std::to_string(range.second) + ", not \"" + it->second + "\"";
            return false;
        }
    }
    return true;
}

// Puts the answers that belong to the page into the wizard; false with the
// reason when a row fails the properties checks.
bool ApplyWizardAnswers(CProjectWizardModel& w, const WizardAnswers& answers, int page, std::string& error) {
    for (const auto& [key, value] : answers.values) {
        if (WizardAnswerKeys().at(key) != page) continue;
        long long n = 0;
        ParseNumber(value, -0x7FFFFFFFLL, 0xFFFFFFFFLL, n);
        const int32_t number = static_cast<int32_t>(n);
        if (key == "Company") w.General.Company = value;
        else if (key == "Product") w.General.Product = value;
        else if (key == "URL") w.General.URL = value;
        else if (key == "GUIType") w.InterfaceType = number;
        else if (key == "AppStyle") w.Window.AppStyle = number;
        else if (key == "BGStyle") w.Window.BGStyle = number;
        else if (key == "SolidClr") w.Window.SolidClr = static_cast<uint32_t>(n);
        else if (key == "GradTop") w.Window.GradTop = static_cast<uint32_t>(n);
        else if (key == "GradBtm") w.Window.GradBtm = static_cast<uint32_t>(n);
        else if (key == "BGImagePath") w.Window.BGImagePath = AnswerPath(value);
        else if (key == "Theme") w.ThemeName = value;
        else if (key == "VerBaseBrowse") w.LastFolderBrowsed = AnswerPath(value);
        else if (key == "FileSearch") w.Locate.FileSearch = number;
        else if (key == "Registry") w.Locate.Registry = number;
        else if (key == "CurrentFolder") w.Locate.CurrentFolder = number;
        else if (key == "MainKey") w.Registry.MainKey = number;
        else if (key == "SubKey") w.Registry.SubKey = value;
        else if (key == "ValueName") w.Registry.ValueName = value;
        else if (key == "SearchFile") w.FileSearch.SearchFile = value;
        else if (key == "SearchFolders") {
            std::string lines = value;
            for (size_t at; (at = lines.find('|')) != std::string::npos;) lines.replace(at, 1, "\r\n");
            w.FileSearch.SearchFolders = lines;
        }
        else if (key == "SearchLocal") w.FileSearch.SearchLocal = number;
        else if (key == "SearchNetwork") w.FileSearch.SearchNetwork = number;
        else if (key == "LogFile") w.Options.LogFile = number;
        else if (key == "AdminWarning") w.Options.AdminWarning = number;
        else if (key == "Backup") w.Options.Backup = number;
        else if (key == "Rollback") w.Options.Rollback = number;
        else if (key == "RequireClose") w.Options.RequireClose = number;
        else if (key == "CloseFile") w.Options.CloseFile = value;
        else if (key == "CloseName") w.Options.CloseName = value;
    }
    if (page != kWizPageDefineVersions) return true;
    // Each row goes in as the properties dialog's OK would let it.
    for (const auto& [number, row] : answers.rows) {
        CVersionPropertiesModel dialog;
        dialog.Owner = &w.Versions;
        dialog.VersionName = row.VersionName;
        dialog.SourceFolder = row.BaseDirectory;
        dialog.KeyFile = row.KeyFile;
        dialog.Recursive = row.Recursive;
        std::string message;
        if (dialog.Check(message) != 0) {
            error = "answers: Version" + std::to_string(number) + ": " + message;
            return false;
        }
        w.Versions.AddRow(dialog.MakeRow());
    }
    return true;
}

int Wizard(CDesignDoc& doc, const std::vector<std::string>& args) {
    Options options;
    if (!ParseOptions(args, {"--answers", "--save"}, {}, options) || options.positional.size() != 1 ||
        !options.Has("--answers") || !options.Has("--save"))
        return Usage();
    WizardAnswers answers;
    std::string error;
    if (!ReadWizardAnswers(options.Get("--answers"), answers, error)) return Failed(error);
    if (!Open(doc, options.positional[0])) return kExitFailure;

    CProjectWizardModel wizard;
    wizard.LoadDefaults(GetSettingsStore(), doc.ProjectData.ProjectTheme);
    std::vector<int> visited;
    int page = kWizPageGeneralInfo;
    while (page != kWizFinish) {
        if (std::find(visited.begin(), visited.end(), page) != visited.end())
            return Failed("the wizard came back to a page it had left");
        visited.push_back(page);
        wizard.OnPageShown(page);
        if (!ApplyWizardAnswers(wizard, answers, page, error)) return Failed(error);
        const int next = wizard.Navigate(page, WizardMove::Next);
        if (next == kWizStay) return Failed("the wizard stays on page " + std::to_string(page));
        page = next;
    }
    // Pages the walk passed by keep the run's values and take the answers
    // given for them.
    for (int skipped : {kWizPageWindowSettings, kWizPageTheme, kWizPageRegistry, kWizPageFileSearch})
        if (std::find(visited.begin(), visited.end(), skipped) == visited.end() &&
            !ApplyWizardAnswers(wizard, answers, skipped, error))
            return Failed(error);
    FinishProjectWizard(doc, wizard, GetSettingsStore());
    return Save(doc, options.Get("--save"));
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
                                            "copy-files",    "paste-files",    "list-files",
                                            "wizard"};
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
    if (command == "wizard") return Wizard(doc, args);
    return Usage();
}
