// The checks that refuse a build before any diff is made: output location
// and patch name, build programs, languages, event scripts, versions and
// their files; and the scan for files the newest version no longer has.

#include "builder/BuildDocument.h"
#include "builder/OrderedBatches.h"
#include "builder/PatchBuilder.h"
#include "builder/VersionAnalyzer.h"
#include "core/CreateDirectoryPath.h"
#include "core/Md5Hasher.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "screens/KLNScreenBase.h"
#include "scripting/LuaSyntaxCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Entries a worker reads in one go: files looked at, names made, names
// looked up (with the digest of a file not found).
constexpr size_t kVerifyBatch = 64;
constexpr size_t kNameBatch = 512;
constexpr size_t kLegacyBatch = 64;

// "X:" followed by nothing or a backslash.
bool IsDriveLetterPath(const std::string& path) {
    // The length test comes first, so the later indexes stay inside the text, and a path of
    // exactly two characters returns before path[2] is read. "D:" and "D:\out" pass; "D:out",
    // which is relative to the drive's current folder, and a "\\server\share" path do not.
    if (path.size() < 2 || path[1] != ':') return false;
    const char c = path[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return path.size() == 2 || path[2] == '\\';
}

// Characters of a UTF-8 text.
size_t CharacterCount(const std::string& text) {
    // UTF-8 continuation bytes have the bit form 10xxxxxx and are skipped, so each character is
    // counted once, by its first byte. "é.exe" is six bytes but five characters.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A fixed ASCII set, independent of the locale. Unlike isspace, it can take a char of negative
// value, which the bytes of UTF-8 text may be.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Leading decimal number (after blanks), saturating at the int range.
int DecimalValue(const std::string& text) {
    // Text without a leading number gives 0, and what follows the digits is ignored, so " 12: x"
    // gives 12.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    // Once v reaches ten billion, further digits are read but not added. The largest value that
    // can arise is 99999999999, which fits a long long, so a digit run of whatever length cannot
    // overflow before the clamp below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 10000000000LL) v = v * 10 + (text[i] - '0');
    if (v > 2147483647LL) v = 2147483647LL;
    return static_cast<int>(negative ? -v : v);
}

// A plain entry must name a file that can be read: what opens is asked
// whether it is a folder.
bool IsReadableFile(const std::string& path) {
    // On POSIX systems a folder also opens with O_RDONLY, so a valid descriptor alone does not
    // prove a file; fstat settles it. The descriptor is closed on both outcomes, and a failed
    // fstat counts as not readable.
    const int fd = qv::platform::OpenFd(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    const bool file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return file;
}

} // namespace

void ParseScriptError(const std::string& message, const std::string& script, int& line, std::string& detail,
                      std::string& sourceLine) {
    line = 0;
    detail.clear();
    sourceLine.clear();

    // Lua writes the chunk name as [string "label"] (a long label cut to
    // end in "..."), so the name ends at the first "]: with a digit behind.
    size_t rest = std::string::npos;
    // The label is free text and may itself hold the three characters searched for. A hit with no
    // digit behind it is passed over and the search resumes one character further on.
    for (size_t at = message.find("\"]:"); at != std::string::npos; at = message.find("\"]:", at + 1)) {
        const size_t digit = at + 3;
        if (digit < message.size() && message[digit] >= '0' && message[digit] <= '9') {
            rest = digit;
            break;
        }
    }
    if (rest == std::string::npos) return;
    const size_t colon = message.find(':', rest);
    if (colon == std::string::npos) return;
    line = DecimalValue(message.substr(rest, colon - rest));
    size_t d = colon;
    while (d < message.size() && (message[d] == ':' || message[d] == ' ')) ++d;
    detail = message.substr(d);

    // Line numbers start at 1. With 0 there is no script line to show, but the detail found above
    // is kept.
    if (line < 1) return;
    size_t pos = 0;
    for (int index = 1; index < line; ++index) {
        const size_t next = script.find("\r\n", pos);
        if (next == std::string::npos) return;
        pos = next + 2;
    }
    const size_t end = script.find("\r\n", pos);
    std::string text = script.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Indentation is dropped from the front only; blanks at the end of the line stay.
    size_t lead = 0;
    while (lead < text.size() && IsBlank(text[lead])) ++lead;
    sourceLine = text.substr(lead);
}

// ---- Pre-build checks --------------------------------------------------------------

int32_t CPatchBuilder::PreBuildChecks() {
    // Returns the result of the first check that fails, or 0 when none does. The configuration is
    // tested for null before anything else because the checks after it read its fields.
    Log("Performing pre-build checks...", kLogStatus);
    CBuildConfig* config = Config();
    if (!config) return Report(BuildMessage::MissingObject);

    if (config->OutputFolder.empty()) return Report(BuildMessage::OutputFolderEmpty);
    // A folder that already exists is accepted on whatever kind of path, a network share included.
    // The drive-letter rule applies only when the folder has to be created.
    if (!qv::platform::IsDirectory(config->OutputFolder)) {
        // Folders are made on drive-letter paths only.
        if (!IsDriveLetterPath(config->OutputFolder) || !CreateDirectoryPath(config->OutputFolder))
            return Report(BuildMessage::OutputFolderNotCreated);
    }

    const std::string& name = config->Filename;
    if (name.empty()) return Report(BuildMessage::SetupNameEmpty);
    // Five characters are ".exe" and at least one more: "a.exe" passes, ".exe" does not. A name
    // has at least as many bytes as characters, so this test also keeps the size minus four below
    // from wrapping around.
    if (CharacterCount(name) < 5) return Report(BuildMessage::SetupNameTooShort);
    if (!qv::platform::EqualsNoCase(name.substr(name.size() - 4), ".exe")) return Report(BuildMessage::SetupNameNotExe);

    // An empty path means that no program is set, which is allowed. The same holds for the
    // post-build program.
    if (!config->PreBuildProg.empty() && !qv::platform::PathExists(config->PreBuildProg))
        return Report(BuildMessage::PreBuildProgramMissing, config->PreBuildProg);
    if (!config->PostBuildProg.empty() && !qv::platform::PathExists(config->PostBuildProg))
        return Report(BuildMessage::PostBuildProgramMissing, config->PostBuildProg);

    if (Languages.empty()) return Report(BuildMessage::NoLanguageFiles);

    // Each stage runs only while the result is still 0, so a later stage cannot overwrite the
    // first error or a cancel.
    int32_t result = CheckEventScripts(&ProjectData->Events, "Project Events");
    if (!result) result = CheckScreenListScripts(BeforeScreens, "Before Installing Screens");
    if (!result) result = CheckScreenListScripts(DuringScreens.Screens, "While Installing Screens");
    if (!result) result = CheckScreenListScripts(AfterScreens, "After Installing Screens");
    if (!result) result = CheckVersionCount();
    if (!result) result = CheckVersionContents();
    return result;
}

// The result passes through PollCancel after each screen, null ones included, and is tested at the
// top of the loop. An error or a cancel therefore stops the walk before the next screen is looked
// at.
int32_t CPatchBuilder::CheckScreenListScripts(std::vector<std::unique_ptr<CKLNScreenBase>>& screens,
                                              const std::string& label) {
    int32_t result = 0;
    for (auto& screen : screens) {
        if (result) break;
        if (screen) result = CheckEventScripts(&screen->Events, label + ": " + screen->Name);
        result = PollCancel(result);
    }
    return result;
}

// A null list counts as having no scripts and passes. The label built here names the event and
// where it belongs; CheckScript uses it both for the syntax check and in the error message.
int32_t CPatchBuilder::CheckEventScripts(CQXEventList* events, const std::string& location) {
    if (!events) return 0;
    int32_t result = 0;
    for (auto& event : *events) {
        if (result) break;
        if (event)
            result = CheckScript(event->Script,
                                 FormatBuildText("[Location=\"%s\", Event \"%s\"", location.c_str(), event->Name.c_str()));
        result = PollCancel(result);
    }
    return result;
}

int32_t CPatchBuilder::CheckScript(const std::string& script, const std::string& label) {
    // The label handed over here is the text that ParseScriptError has to step over when it
    // searches the error for the line number.
    const LuaSyntaxResult checked = CheckLuaSyntax(script, label);
    if (checked.ok) return 0;
    int line = 0;
    std::string detail, source;
    ParseScriptError(checked.errorText, script, line, detail, source);
    return Report(BuildMessage::ScriptError, label, line, detail, source);
}

// ---- Files and versions -----------------------------------------------------------

int32_t CPatchBuilder::VerifyVersionFiles(CPatchVersion::FileList& files, const std::string& versionName) {
    // A missing or oversized file does not end the loop, so one run can report all of them. Only a
    // nonzero result from PollCancel stops it early.
    Log("Verifying files in version: " + versionName, kLogStatus);
    const CBuildConfig* config = Config();
    const std::string name = config ? config->Name : std::string();
    int32_t result = 0, missing = 0, tooLarge = 0;
    // Ties the end of the refresh to leaving the function, on whichever path. It is declared
    // before the pool and the batches, so it is destroyed after them and EndFileRefresh comes when
    // both are gone.
    struct RefreshRun {
        IBuildDocument* doc;
        RefreshRun(IBuildDocument* d, const std::string& version) : doc(d) {
            if (doc) doc->BeginFileRefresh(version);
        }
        ~RefreshRun() {
            if (doc) doc->EndFileRefresh();
        }
    } refreshRun(Document, versionName);

    // The files are read on the workers, a batch of entries a task, ahead
    // of this thread, which takes what they read in the list's order and
    // reports as it goes. An entry they could not read is refreshed here.
    struct Read {
        IBuildDocument::FileEntryRead file;
        bool aside = false;    // read on a worker
        bool readable = false;  // a plain entry's file opens for reading
    };
    std::vector<Read> reads(files.size());
    // Filled on this thread before the batches exist; the workers only read it. A null entry keeps
    // 0, which is also what stops a worker from dereferencing it.
    std::vector<char> wanted(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i)
        wanted[i] = files[i] && BuildConfigurations.IsInConfigSet(name, files[i]->BuildConfigs);
    // A list of 64 entries or fewer fits in one batch, so it gets no pool.
    std::unique_ptr<CWorkerPool> pool;
    if (BuildThreads > 1 && files.size() > kVerifyBatch) pool = std::make_unique<CWorkerPool>(BuildThreads);
    IBuildDocument* const document = Document;
    COrderedBatches batches(pool.get(), COrderedBatches::Cut(files.size(), kVerifyBatch), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (!wanted[i] || !document) continue;
            const CSetupFileData& entry = *files[i];
            Read& read = reads[i];
            // The worker takes the entry as const and puts its findings into its own slot of
            // reads. The entry itself is updated later on this thread, by TakeFileEntryRead.
            read.aside = document->ReadFileEntry(entry, read.file);
            if (read.aside && read.file.found && !entry.FldRef) read.readable = IsReadableFile(entry.FullName);
        }
    });

    for (size_t i = 0; i < files.size(); ++i) {
        if (result) break;
        StepProgress();
        CSetupFileData* entry = files[i].get();
        if (!entry) continue;
        // Cleared even for entries outside the configuration, so a mark from an earlier run does
        // not linger.
        entry->Missing = 0;
        if (wanted[i]) {
            bool found = false;
            if (batches.WaitFor(i) && reads[i].aside) {
                found = Document->TakeFileEntryRead(*entry, reads[i].file);
                if (found && !entry->FldRef) found = reads[i].readable;
            } else {
                found = Document && Document->RefreshFileEntry(*entry, versionName);
                // A file entry naming a folder or a file that cannot be read
                // cannot go into the patch either.
                if (found && !entry->FldRef) found = IsReadableFile(entry->FullName);
            }
            if (!found) {
                entry->Missing = 1;
                // A folder reference may have no full name: its folder names it.
                const bool unnamed = entry->FldRef && entry->FullName.empty();
                Report(BuildMessage::FileMissing, unnamed ? entry->Source : entry->FullName);
                ++missing;
            } else if (!entry->FldRef && entry->IsTooLargeForPatch()) {
                Report(BuildMessage::FileTooLargeForPatch, entry->FullName);
                ++tooLarge;
            }
        }
        result = PollCancel(result);
    }
    batches.Stop();
    // A missing file outranks a file that is too large, and both outrank a cancel: two missing
    // files and one too large return the number of FileMissing.
    if (missing) return GetBuildMessageRow(BuildMessage::FileMissing).number;
    if (tooLarge) return GetBuildMessageRow(BuildMessage::FileTooLargeForPatch).number;
    return result;
}

int32_t CPatchBuilder::CheckVersionCount() {
    // Counts places in the list, so null and disabled versions count too.
    if (Versions.size() < 2) return Report(BuildMessage::NotEnoughVersions);
    return 0;
}

int32_t CPatchBuilder::CheckVersionContents() {
    int32_t result = 0;
    for (size_t i = 0; i < Versions.size() && !result; ++i) {
        const CPatchVersion* version = Versions[i].get();
        if (!version) continue;
        // Only the first version gets the message for an empty file list. A later empty version
        // goes to the other branch, where no key file is found, and is reported for that instead.
        if (i == 0 && version->Files.empty()) {
            result = Report(BuildMessage::NoFilesInVersion, version->VersionName);
        } else {
            bool key = false;
            for (const auto& entry : version->Files) key = key || (entry && entry->Key);
            if (!key) result = Report(BuildMessage::NoKeyFiles, version->VersionName);
        }
        result = PollCancel(result);
    }
    return result;
}

int32_t CPatchBuilder::ScanLegacyFiles() {
    // The list runs from newest to oldest, and the first enabled version is the one the older ones
    // are compared with. A null met before it is an error; a null after it is skipped.
    if (int32_t result = CheckVersionCount()) return result;
    size_t newestIndex = 0;
    for (; newestIndex < Versions.size(); ++newestIndex) {
        if (!Versions[newestIndex]) return Report(BuildMessage::InvalidVersionPointer);
        if (Versions[newestIndex]->BuildEnabled) break;
    }
    // Covers both a newest version with nothing after it and a list with no enabled version. In
    // the second case, with three versions, newestIndex is 3 and the function returns before
    // indexing past the end.
    if (newestIndex + 1 >= Versions.size()) return 0;
    const CPatchVersion& newest = *Versions[newestIndex];

    // The newest version's destinations and names, looked up once for each
    // older entry. The names are made on the workers, and the digests of
    // the files found; this thread takes them in the lists' order.
    std::unique_ptr<CWorkerPool> pool;
    if (BuildThreads > 1) pool = std::make_unique<CWorkerPool>(BuildThreads);
    std::unordered_set<std::string> newestNames;
    {
        // The name set is completed in this block, before the scan starts. From then on it is only
        // read, which lets the workers look names up in it at the same time without a lock.
        std::vector<std::string> keys(newest.Files.size());
        COrderedBatches named(pool.get(), COrderedBatches::Cut(keys.size(), kNameBatch), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                if (newest.Files[i]) keys[i] = EntryNameKey(*newest.Files[i]);
        });
        newestNames.reserve(newest.Files.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!newest.Files[i]) continue;
            if (!named.WaitFor(i)) keys[i] = EntryNameKey(*newest.Files[i]);
            newestNames.insert(std::move(keys[i]));
        }
    }

    int32_t result = 0;
    // A file is compared with the newest version only, not with other older ones. If two older
    // versions hold a name the newest lacks, LegacyFiles gets an entry from each.
    for (size_t i = newestIndex + 1; i < Versions.size() && !result; ++i) {
        CPatchVersion* version = Versions[i].get();
        if (!version || !version->BuildEnabled) continue;
        CPatchVersion::FileList& files = version->Files;
        struct Found {
            bool legacy = false;
            std::string digest;
        };
        std::vector<Found> found(files.size());
        COrderedBatches scanned(pool.get(), COrderedBatches::Cut(files.size(), kLegacyBatch), [&](size_t begin, size_t end) {
            for (size_t f = begin; f < end; ++f) {
                // A null entry or a name the newest version still has leaves legacy false and
                // costs no digest.
                if (!files[f] || newestNames.count(EntryNameKey(*files[f]))) continue;
                found[f].digest = CMd5Hasher().HashFile(files[f]->FullName);
                found[f].legacy = true;
            }
        });
        for (size_t f = 0; f < files.size(); ++f) {
            CSetupFileData* entry = files[f].get();
            if (!entry) continue;
            if (scanned.WaitFor(f)) {
                if (!found[f].legacy) continue;
                Log("> Legacy file found: " + entry->FullName, kLogDetail);
                // The digest is stored in the version's own entry before the copy is made, so both
                // carry it.
                entry->MD5 = std::move(found[f].digest);
            } else {
                if (newestNames.count(EntryNameKey(*entry))) continue;
                Log("> Legacy file found: " + entry->FullName, kLogDetail);
                entry->ComputeMD5();
            }
            // LegacyFiles owns its entries separately, and the version keeps its own.
            auto copy = std::make_unique<CSetupFileData>();
            copy->CopyFrom(*entry);
            LegacyFiles.push_back(std::move(copy));
        }
        result = PollCancel(result);
    }
    return result;
}
