// Versions, file entries and screens of the document.

#include "core/Archive.h"
#include "core/FileStatus.h"
#include "core/FileVersionInfo.h"
#include "core/MemFile.h"
#include "core/StringTokenizer.h"
#include "core/UniqueNameGenerator.h"
#include "core/XmlDocument.h"
#include "platform/HostFile.h"
#include "platform/MappedFileView.h"
#include "platform/PeImage.h"
#include "platform/PeVersionInfo.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SessionVar.h"
#include "document/DesignDoc.h"
#include "screens/PreviewHost.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr size_t kCopyGrowSize = 8192;
constexpr size_t kCopyBufferSize = 4096;

// Empty text passes too, since all_of over nothing is true. MakeUniqueVersionName leans on this:
// "1." splits into "1." and "", Increment turns "" into "1", and the first candidate is "1.1".
bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal text plus one, as wide as before or one digit wider ("09"
// gives "10", "99" gives "100", "" gives "1"); no number is too long.
std::string Increment(std::string digits) {
    // The carry runs from the last digit leftwards: a 9 becomes 0 and passes it on, the first
    // other digit takes it and ends the loop. "199" goes through "190" and "100" to "200".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    // Reached only when every digit was 9 or the text was empty, so the carry needs a digit of its
    // own.
    return "1" + digits;
}

// Copies a record through its archive form; false when that fails.
template <class T> bool CopyThroughArchive(T& source, T& target) {
    // The storing archive is closed and gone before the file is rewound, so the loading one finds
    // everything that was buffered. On failure the target may be half filled; both callers drop it
    // then.
    CMemFile file(kCopyGrowSize);
    {
        CArchive ar(file, CArchive::store, kCopyBufferSize);
        if (!ar.SerializeObject(source) || !ar.Close()) return false;
    }
    file.SeekToBegin();
    CArchive ar(file, CArchive::load, kCopyBufferSize);
    return ar.SerializeObject(target) && ar.Close();
}

// The file's name without folder and extension.
std::string FileTitle(const std::string& path) {
    // The folder goes first, so a dot in a folder name can't be taken for the extension. Only the
    // last dot counts: "a.b.xml" gives "a.b".
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// ---------------------------------------------------------------- versions

CPatchVersion* CDesignDoc::FindVersion(const std::string& name) const {
    // The comparison is exact, case included, and the first match in list order wins. Null slots
    // in the list are skipped.
    for (const auto& v : Versions)
        if (v && v->VersionName == name) return v.get();
    return nullptr;
}

// An empty result can mean an unknown version as well as one without a base folder.
std::string CDesignDoc::GetVersionBaseDir(const std::string& name) const {
    const CPatchVersion* v = FindVersion(name);
    return v ? v->BaseDir : std::string();
}

// VersionOrder set means the newest version stands first, otherwise last. PlaceNewVersion and
// GetPreviousVersion follow the same convention, so the three must change together.
CPatchVersion* CDesignDoc::GetNewestVersion() const {
    if (Versions.empty()) return nullptr;
    return Preferences.VersionOrder ? Versions.front().get() : Versions.back().get();
}

std::string CDesignDoc::GetNewestVersionName() const {
    const CPatchVersion* v = GetNewestVersion();
    return v ? v->VersionName : std::string();
}

// Finds the version by address, not by name, and returns its neighbour on the older side. With
// VersionOrder set and the list 1.2, 1.1, 1.0, the version before 1.1 is at index i + 1, which is
// 1.0; the oldest version gives null.
CPatchVersion* CDesignDoc::GetPreviousVersion(const CPatchVersion* version) const {
    if (!version) return nullptr;
    for (size_t i = 0; i < Versions.size(); ++i) {
        if (Versions[i].get() != version) continue;
        if (Preferences.VersionOrder) return i + 1 < Versions.size() ? Versions[i + 1].get() : nullptr;
        return i > 0 ? Versions[i - 1].get() : nullptr;
    }
    return nullptr;
}

void CDesignDoc::PlaceNewVersion(std::unique_ptr<CPatchVersion> version) {
    // Copied before the move below leaves the pointer empty; the build configurations need the
    // name afterwards.
    const std::string name = version->VersionName;
    if (Preferences.VersionOrder)
        Versions.insert(Versions.begin(), std::move(version));
    else
        Versions.push_back(std::move(version));
    BuildConfigs.AddVersionToConfigs(name);
}

// The last step of each operation that alters the version list. It must come after the list and
// the build configurations have their final form, because the checkpoint belongs to the finished
// change.
void CDesignDoc::AfterVersionChange() {
    SetModifiedFlag(true);
    Checkpoint();
}

// The name is taken as given. FindVersion stops at the first match, so a caller that needs a name
// of its own gets one from MakeUniqueVersionName first. The returned pointer stays owned by
// Versions.
CPatchVersion* CDesignDoc::AddVersion(const std::string& name) {
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = name;
    CPatchVersion* added = version.get();
    PlaceNewVersion(std::move(version));
    AfterVersionChange();
    return added;
}

bool CDesignDoc::RemoveVersion(const std::string& name) {
    auto it = std::find_if(Versions.begin(), Versions.end(),
                           [&](const auto& v) { return v && v->VersionName == name; });
    if (it == Versions.end()) return false;
    // This destroys the version and its entries, so pointers to them obtained earlier are dead
    // from here on. An unknown name has already returned without touching the modified flag or the
    // undo history.
    Versions.erase(it);
    AfterVersionChange();
    return true;
}

bool CDesignDoc::RenameVersion(const std::string& oldName, const std::string& newName) {
    CPatchVersion* version = FindVersion(oldName);
    if (!version) return false;
    // Done before the assignment: oldName may refer to this very version's VersionName, which
    // would then already hold the new text.
    BuildConfigs.RenameVersionInConfigs(oldName, newName);
    version->VersionName = newName;
    AfterVersionChange();
    return true;
}

CPatchVersion* CDesignDoc::DuplicateVersion(const std::string& name) {
    CPatchVersion* source = FindVersion(name);
    if (!source) return nullptr;
    // The source is itself in the list, so its own name is always taken and the copy gets the next
    // free number, for example "1.3" from "1.2".
    const std::string newName = MakeUniqueVersionName(source->VersionName);
    auto copy = std::make_unique<CPatchVersion>();
    // The copy is still local here, so a failure leaves the document as it was.
    if (!CopyThroughArchive(*source, *copy)) return nullptr;
    // The archive form holds sizes in 32 bits and lacks the compressed
    // size and digest of the project file: those come from the source.
    for (size_t i = 0; i < copy->Files.size() && i < source->Files.size(); ++i) {
        // Entries are paired by position, since the copy was read back in the order the source was
        // written.
        CSetupFileData* to = copy->Files[i].get();
        const CSetupFileData* from = source->Files[i].get();
        if (!to || !from) continue;
        to->Size = from->Size;
        to->CompressedSize = from->CompressedSize;
        to->CompressedMD5 = from->CompressedMD5;
    }
    // Until here the copy bears the source's name. It has to be renamed before PlaceNewVersion,
    // which registers the name it finds with the build configurations.
    copy->VersionName = newName;
    CPatchVersion* added = copy.get();
    PlaceNewVersion(std::move(copy));
    AfterVersionChange();
    return added;
}

// Returns the wanted name itself when it is free, and otherwise counts up its trailing number
// until a name is free. An empty base stands for the newest version's name, or "1.0" when there is
// none.
std::string CDesignDoc::MakeUniqueVersionName(const std::string& baseName) const {
    std::string base = baseName;
    if (base.empty()) {
        base = GetNewestVersionName();
        if (base.empty()) return "1.0";
    }
    if (!FindVersion(base)) return base;

    std::string prefix, number;
    const size_t dot = base.rfind('.');
    // A last part made of digits alone is counted as a number, not as a decimal fraction: "1.0.9"
    // is followed by "1.0.10".
    if (dot != std::string::npos && AllDigits(base.substr(dot + 1))) {
        prefix = base.substr(0, dot + 1);
        number = base.substr(dot + 1);
    } else {
        // Without such a last part, the digits at the very end are split off: "build07" becomes
        // "build" and "07", and the next name is "build08". With no digits there, "2.0 beta" leads
        // to "2.0 beta 1".
        size_t start = base.size();
        while (start > 0 && base[start - 1] >= '0' && base[start - 1] <= '9') --start;
        if (start == base.size()) {
            prefix = base + " ";
            number = "0";
        } else {
            prefix = base.substr(0, start);
            number = base.substr(start);
        }
    }
    // This ends because each round tries a different name and the list is finite.
    for (;;) {
        number = Increment(number);
        const std::string candidate = prefix + number;
        if (!FindVersion(candidate)) return candidate;
    }
}

void CDesignDoc::GetVersionStatistics(const std::string& name, int32_t& files, int32_t& folderRefs,
                                      uint64_t& totalSize) const {
    // Cleared before the lookup, so an unknown version reports zeros rather than the caller's old
    // values.
    files = 0;
    folderRefs = 0;
    totalSize = 0;
    const CPatchVersion* version = FindVersion(name);
    if (!version) return;
    for (const auto& entry : version->Files) {
        if (!entry) continue;
        // A folder reference counts once, whatever the folder holds, and adds nothing to the total
        // size.
        if (entry->FldRef) {
            ++folderRefs;
        } else {
            ++files;
            totalSize += entry->Size;
        }
    }
}

// ---------------------------------------------------------------- entries

namespace {

// The MS-DOS header every executable starts with.
constexpr uint64_t kSmallestExecutable = 64;

// What reading an entry's file sets, to learn whether it changed.
struct FileFields {
    // The order of words is shared with Put, which writes them back by position. A field added
    // here needs its place there, in FileRead and in the array sizes.
    explicit FileFields(const CSetupFileData& e)
        : size(e.Size), attrib(e.Attrib), useTrueVer(e.UseTrueVer),
          words{e.TmCreate, e.TmAccess, e.TmModify, e.ProdVerMS, e.ProdVerLS, e.FileVerMS, e.FileVerLS, e.FileDateMS,
                e.FileDateLS} {}
    bool operator==(const FileFields&) const = default;
    uint64_t size;
    uint8_t attrib, useTrueVer;
    uint32_t words[9];
};

void Keep(const CSetupFileData& from, CDesignDoc::FileRead& read) {
    const FileFields fields(from);
    read.size = fields.size;
    read.attrib = fields.attrib;
    read.useTrueVer = fields.useTrueVer;
    std::copy(std::begin(fields.words), std::end(fields.words), std::begin(read.words));
}

// The counterpart of Keep: each pointer must stand where FileFields has the same field, or a value
// read in one place would land in another field.
void Put(const CDesignDoc::FileRead& read, CSetupFileData& e) {
    e.Size = read.size;
    e.Attrib = read.attrib;
    e.UseTrueVer = read.useTrueVer;
    uint32_t* const words[9] = {&e.TmCreate,  &e.TmAccess,  &e.TmModify,   &e.ProdVerMS,  &e.ProdVerLS,
                                &e.FileVerMS, &e.FileVerLS, &e.FileDateMS, &e.FileDateLS};
    for (size_t i = 0; i < 9; ++i) *words[i] = read.words[i];
}

// Reads the file at path into the entry's status and version fields (the
// entry's extension decides whether the version resource is looked for).
bool ReadEntryFile(CSetupFileData* entry, const std::string& path, const std::vector<std::string>& versionExtensions) {
    // When the status can't be read, the entry is left untouched and the result is false.
    CFileStatus status;
    if (!GetFileStatus(path, status)) return false;
    entry->TakeFileStatus(status);

    // A file shorter than an executable's first header (a folder has no
    // size) holds no version resource: it is not opened to find that out.
    if (status.m_size < kSmallestExecutable) return true;
    const bool listed = std::any_of(versionExtensions.begin(), versionExtensions.end(), [&](const std::string& ext) {
        return qv::platform::EqualsNoCase(ext, entry->Ext);
    });
    // The result reports only that the file's status was read; whether version information turned
    // up makes no difference to it.
    if (listed) entry->TakeFileVersion(path);
    return true;
}

}  // namespace

// Suits a single entry, as it rebuilds the constants on each call. For many entries
// PrepareFileRefresh does that work once and the overload below reuses it.
bool CDesignDoc::RefreshFileEntry(CSetupFileData* entry, const std::string& versionName) {
    if (!entry) return false;
    const CStringTokenizer extensions(Preferences.VersionFileExtensions, ",", false, false);

    BuildDesignTimeConstants();
    // The version's name is put into the document's shared constants for this one expansion only
    // and removed right after, so that it doesn't linger for later users of them.
    if (!versionName.empty()) DesignTimeConstants.Set(kVersionTabName, versionName, CSessionVar::kTypeCustom);
    const std::string path = DesignTimeConstants.Expand(entry->FldRef ? entry->Source : entry->FullName);
    while (DesignTimeConstants.Find(kVersionTabName)) DesignTimeConstants.Remove(kVersionTabName);

    // Compared afterwards so that only a real difference is noted. The note matters: a checkpoint
    // that trusts the earlier undo records would otherwise reuse this entry's outdated one.
    const FileFields before(*entry);
    const bool found = ReadEntryFile(entry, path, extensions.GetTokens());
    if (!(FileFields(*entry) == before)) NoteEntryChanged(entry);
    return found;
}

void CDesignDoc::PrepareFileRefresh(FileRefresh& refresh, const std::string& versionName) {
    refresh.versionExtensions = CStringTokenizer(Preferences.VersionFileExtensions, ",", false, false).GetTokens();
    // The constants are built twice, into the refresh and into the document's own, so the
    // document's are as fresh as after the single-entry form. Only the refresh keeps the version's
    // name.
    BuildDesignTimeConstants(nullptr, &refresh.constants);
    BuildDesignTimeConstants();
    if (!versionName.empty()) {
        refresh.constants.Set(kVersionTabName, versionName, CSessionVar::kTypeCustom);
        while (DesignTimeConstants.Find(kVersionTabName)) DesignTimeConstants.Remove(kVersionTabName);
    }
    // Gathers each first byte once: names "ab", "ac" and "x" give "ax". With no names it stays
    // empty, no text matches it, and paths are used as they stand.
    refresh.nameStarts.clear();
    for (const auto& var : refresh.constants.GetList())
        if (var && !var->Name.empty() && refresh.nameStarts.find(var->Name[0]) == std::string::npos)
            refresh.nameStarts += var->Name[0];
}

bool CDesignDoc::RefreshFileEntry(CSetupFileData* entry, const FileRefresh& refresh) {
    if (!entry) return false;
    // A text that holds no name's first byte holds no name: it expands to
    // itself.
    const std::string& text = entry->FldRef ? entry->Source : entry->FullName;
    const std::string path =
        text.find_first_of(refresh.nameStarts) == std::string::npos ? text : refresh.constants.Expand(text);
    const FileFields before(*entry);
    const bool found = ReadEntryFile(entry, path, refresh.versionExtensions);
    if (!(FileFields(*entry) == before)) NoteEntryChanged(entry);
    return found;
}

// The reading half of a refresh, which leaves the entry and the document alone. False means the
// path may hold a constant and the entry must go through RefreshFileEntry instead; a file that
// can't be read still gives true, with read.found false.
bool CDesignDoc::ReadFileEntry(const CSetupFileData& entry, const FileRefresh& refresh, FileRead& read) const {
    const std::string& path = entry.FldRef ? entry.Source : entry.FullName;
    if (path.find_first_of(refresh.nameStarts) != std::string::npos) return false;
    // One record per thread to read into; the reading sets every field
    // that is kept.
    thread_local CSetupFileData scratch;
    // ReadEntryFile decides by the extension whether to look for version information, so the
    // scratch record needs the entry's own.
    scratch.Ext = entry.Ext;
    read = FileRead{};
    read.found = ReadEntryFile(&scratch, path, refresh.versionExtensions);
    if (read.found) Keep(scratch, read);
    return true;
}

// The applying half, with values from ReadFileEntry. It adds to the document's list of changed
// entries without a lock, so calls must not run side by side. A file that wasn't found leaves the
// entry as it was.
bool CDesignDoc::TakeFileRead(CSetupFileData* entry, const FileRead& read) {
    if (!entry || !read.found) return false;
    const FileFields before(*entry);
    Put(read, *entry);
    if (!(FileFields(*entry) == before)) NoteEntryChanged(entry);
    return true;
}

// ---------------------------------------------------------------- screens

bool CDesignDoc::LoadScreenFile(CKLNScreenList* list, const std::string& path) {
    if (!list || !qv::platform::PathExists(path)) return false;
    CXmlDocument doc;
    if (!doc.LoadFile(path)) return false;
    if (!doc.FindElement("KLN7ScreenData") || !doc.FindChildElement("Screen") || !doc.EnterElement() ||
        !doc.FindChildElement("Type"))
        return false;
    // The type is read ahead of the rest because it decides which class of screen is made, and
    // only that object can read its own XML.
    const std::string typeText = doc.GetChildText();
    char* end = nullptr;
    const unsigned long type = std::strtoul(typeText.c_str(), &end, 10);
    // Text that doesn't start with a number is refused. The upper bound matters where unsigned
    // long has 64 bits, since the cast below would cut a larger value down to some other type.
    if (typeText.empty() || end == typeText.c_str() || type > 0xFFFFFFFFul) return false;

    std::unique_ptr<CKLNScreenBase> screen = CreateScreenByType(static_cast<uint32_t>(type));
    if (!screen) return false;

    // Looking up the type moved the position into the screen element, so the search starts over
    // and ReadXml begins at the element itself.
    doc.SetPosition(0, 0, 0);
    if (!doc.FindElement("KLN7ScreenData") || !doc.FindChildElement("Screen")) return false;
    if (!screen->ReadXml(doc, false)) return false;

    CUniqueNameGenerator names;
    names.m_prefix = " ";
    names.m_suffix.clear();
    names.m_minDigits = 2;
    std::vector<std::string> taken;
    for (const auto& s : *list)
        if (s) taken.push_back(s->Name);
    // The name is made unique within this list only; the other screen lists are not consulted.
    screen->Name = names.MakeUnique(screen->Name, taken);
    screen->TemplateName = FileTitle(path);
    ::SyncScreenLanguages(*screen, &ProjectLanguages, Paths.SharedScreensFolder);

    // Kept because the move into the list empties screen; the object itself stays where it is.
    CKLNScreenBase* added = screen.get();
    list->push_back(std::move(screen));
    added->EnsureItemMessages();
    return true;
}

void CDesignDoc::PreviewScreen(const CKLNScreenBase* screen, void* parentWindow) {
    if (!screen) return;
    // Storing reads the screen only.
    CKLNScreenBase& source = const_cast<CKLNScreenBase&>(*screen);
    // The preview works on a copy, since expanding variables, applying the theme and choosing a
    // language all alter the screen. The copy is made by type first, because the archive form is
    // loaded into an object that already exists.
    std::unique_ptr<CKLNScreenBase> copy = CreateScreenByType(screen->Type);
    if (!copy || !CopyThroughArchive(source, *copy)) return;

    BuildDesignTimeConstants();
    copy->ExpandSessionVariables(DesignTimeConstants);
    Themes.ApplyThemeToScreen(copy.get(), nullptr);

    // The document's current language comes first, then the screen's first language, then a fixed
    // one, so that some language is always selected.
    if (CurrentLanguage.Primary != -1)
        copy->MsgStore.SelectLanguage(CurrentLanguage.Primary, CurrentLanguage.Secondary);
    else if (!copy->Languages.empty() && copy->Languages.front())
        copy->MsgStore.SelectLanguage(copy->Languages.front()->Language.Primary,
                                      copy->Languages.front()->Language.Secondary);
    else
        copy->MsgStore.SelectLanguage(9, {});

    copy->LoadPreviewImages();
    // The preview's controls report to session variables (a checked radio
    // button sets its variable); what the user previews never reaches the
    // project, so the list is put back as it was, and the modified flag
    // is not touched.
    struct KeptVar {
        std::string name, value;
        int32_t type;
    };
    std::vector<KeptVar> keptVars;
    // Names, values and types are copied out, because the session may alter the variable objects
    // themselves.
    keptVars.reserve(SessionVars.GetCount());
    for (const auto& var : SessionVars.GetList())
        if (var) keptVars.push_back({var->Name, var->Value, var->Type});
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost())
        host->RunPreviewSession({copy.get()}, parentWindow, std::string());
    // The controls go before the variables are put back, so none is left to report into the
    // restored list. That list holds new objects, so no pointer to a session variable may be kept
    // across a preview.
    copy->DestroyControlWindows();
    SessionVars.RemoveAll();
    for (const KeptVar& var : keptVars) SessionVars.Add(std::make_unique<CSessionVar>(var.name, var.value, var.type));
}

void CDesignDoc::SyncScreenLanguages() {
    // The while-patching screens sit inside their own record, so their list is reached through it.
    // The call below needs its leading :: because the plain name would find this method.
    for (CKLNScreenList* list : {&BeforeScreens, &AfterScreens, &DuringScreens.Screens}) {
        for (auto& screen : *list) {
            if (!screen) continue;
            ::SyncScreenLanguages(*screen, &ProjectLanguages, Paths.SharedScreensFolder);
            screen->EnsureItemMessages();
        }
    }
}
