/*
 * Keeps an index of cached diff files and compressed sizes, stored as one archive in the cache
 * folder. The cache owns the records in two lists and finds them by key through maps of raw
 * pointers into those lists, so lists and maps have to change together. Load comes first: it
 * starts an empty cache or reads the index, and Save refuses to run without it. A full file's
 * record holds its diffs by source key; FindDiff checks the file on disk before handing an entry
 * out and drops the entry when the check fails.
 */
#include "diff/DiffCache.h"

#include "core/Archive.h"
#include "core/CreateDirectoryPath.h"
#include "core/File.h"
#include "core/FileInfoList.h"
#include "core/Md5Hasher.h"
#include "core/MemFile.h"
#include "diff/DiffFormat.h"
#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace qp = qv::platform;

IMPLEMENT_SERIAL(CCompressedSizeOb, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDiffFile, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CFullFile, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr size_t kMaxMessage = 260;
constexpr size_t kKeepSetAside = 5;  // damaged indexes kept for inspection

std::string SystemMessage(int err) {
    std::string text = std::strerror(err);
    if (text.size() > kMaxMessage) text.resize(kMaxMessage);
    return text;
}

// Clears the read-only attribute, when set, so the file can be replaced.
void ClearReadOnly(const std::string& path) {
    uint32_t attrs = qp::GetFileAttributes(path);
    if (attrs != qp::kInvalidFileAttributes && (attrs & qp::kFileAttributeReadOnly))
        qp::SetFileAttributes(path, qp::kFileAttributeNormal);
}

// A diff or copy found damaged: no longer trusted, read-only cleared,
// deleted. Only a regular file of this user can be one the cache wrote:
// whatever else took its place (a folder, a link, a pipe, another user's
// file) stays as it is, and the name stays taken.
void DeleteCachedFile(const std::string& path) {
    std::string host;
    struct stat st;
    // lstat looks at the name itself, so a link is seen as a link and not as its target.
    if (!qp::WinToHostPath(path, host) || lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid())
        return;
    ClearReadOnly(path);
    unlink(host.c_str());
}

// The cached file opened for reading when it is a regular file itself: a
// link is never followed and a pipe never waited on. -1 otherwise.
int OpenCachedFile(const std::string& path) {
    std::string host;
    if (!qp::WinToHostPath(path, host)) return -1;
    const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The type is asked of the open descriptor, so the answer is about the file that will be read,
    // even if the name is given to another one meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool IsValidAt(const CDiffFile& entry, const std::string& path) {
    return IsCachedFileWhole(path, entry.m_md5, entry.IsFullCopy());
}

} // namespace

// The file is read once: a diff's header is checked in its first bytes and
// the digest is taken over them all.
bool IsCachedFileWhole(const std::string& path, const std::string& expected, bool fullCopy, uint64_t* size) {
    // An entry without a digest can't be verified and counts as damaged.
    if (expected.empty()) return false;
    const int fd = OpenCachedFile(path);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    CMd5Hasher md5;
    uint8_t block[4096];
    size_t have = 0;
    uint64_t total = 0;
    bool first = true;
    for (;;) {
        // Short reads are gathered until the block is full or the file ends. The requested length
        // is never 0, because a full block is always emptied before the next read, so n == 0 can
        // only mean end of file. A 5000-byte file is hashed as 4096 and then 904 bytes.
        const ssize_t n = read(fd, block + have, sizeof block - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        have += static_cast<size_t>(n);
        total += static_cast<uint64_t>(n);
        if (n != 0 && have < sizeof block) continue;
        // Only the first block holds the header. A file shorter than the header gets here at its
        // end with too few bytes and fails; a wrong version fails before the rest is read.
        if (first && !fullCopy) {
            DiffHeader header;
            if (have < kDiffHeaderSize || !header.Decode(block)) return false;
            if (header.GetVersion() != kDiffFormatVersion || header.GetReserved1() != 0 || header.GetReserved2() != 0)
                return false;
        }
        first = false;
        md5.Update(block, have);
        have = 0;
        if (n == 0) break;
    }
    std::string digest = md5.GetDigestHex();
    if (digest.empty() || !qp::EqualsNoCase(digest, expected)) return false;
    // The size is set on success only; on failure the caller's value is unchanged.
    if (size) *size = total;
    return true;
}


// ---------------------------------------------------------------- records

void CCompressedSizeOb::Serialize(CArchive& ar) {
    // The same calls load and store, so their order is the layout of the index; changing it makes
    // existing indexes unreadable. This holds for the other records too.
    ar.Text(m_key);
    ar.Dword(m_compressedSize);
}

void CDiffFile::Serialize(CArchive& ar) {
    ar.Text(m_sourceKey);
    ar.Text(m_diffPath);
    ar.Text(m_md5);
    ar.Time(m_lastUsed);
    ar.Dword(m_fullCopy);
}

bool CDiffFile::IsValid() const { return IsValidAt(*this, m_diffPath); }

void CFullFile::Serialize(CArchive& ar) {
    ar.Text(m_key);
    // The link back to the cache is not stored; SerializeLists sets it again after loading.
    ar.ObjectList(m_diffs);
}

// The first entry with this source key decides. If its file fails the check, the entry is removed
// and the result is null, without a look at later entries of the same key. The returned entry
// stays owned by this record. A whole function, when given, replaces the built-in digest check.
CDiffFile* CFullFile::FindDiff(const std::string& sourceKey, bool touch, const WholeFn& whole) {
    for (auto it = m_diffs.begin(); it != m_diffs.end(); ++it) {
        CDiffFile* entry = it->get();
        if (entry->m_sourceKey != sourceKey) continue;

        // While the cache is loaded only files in its folder count, and only
        // those may be deleted; a loose or unloaded cache deletes nothing.
        const std::string folder = m_cache ? m_cache->GetTrustedFolder() : std::string();
        std::string normalized;
        const bool inside = !folder.empty() && m_cache->IsInTrustedFolder(entry->m_diffPath, &normalized);
        bool trusted;
        if (folder.empty()) {
            // Without a cache folder the stored path is checked as it stands.
            trusted = whole ? whole(*entry, entry->m_diffPath) : entry->IsValid();
        } else {
            trusted = inside && (whole ? whole(*entry, normalized) : IsValidAt(*entry, normalized));
            if (trusted) entry->m_diffPath = normalized;  // the file checked is the file used
        }
        if (trusted) {
            if (touch) entry->m_lastUsed = std::time(nullptr);
            return entry;
        }
        // The file is deleted only if it lies in the cache folder; one elsewhere stays on disk and
        // loses just its record. The erase ends the loop, since it makes the iterator invalid.
        if (inside) DeleteCachedFile(normalized);
        m_diffs.erase(it);
        return nullptr;
    }
    return nullptr;
}

// Looks without checking the file, touching the time or removing anything. A found entry can come
// with an empty path, when its file is not directly in the cache folder, so callers must test
// both. With no entry, path is left as it was.
const CDiffFile* CFullFile::PeekDiff(const std::string& sourceKey, std::string& path) const {
    for (const auto& entry : m_diffs) {
        if (entry->m_sourceKey != sourceKey) continue;
        const std::string folder = m_cache ? m_cache->GetTrustedFolder() : std::string();
        path.clear();
        if (folder.empty())
            path = entry->m_diffPath;
        else if (!m_cache->IsInTrustedFolder(entry->m_diffPath, &path))
            path.clear();
        return entry.get();
    }
    return nullptr;
}

// Appends without looking for an entry of the same source key, and FindDiff would meet the older
// one first. A caller that already knows the digest saves reading the file again here.
CDiffFile* CFullFile::AddDiff(const std::string& sourceKey, const std::string& path, bool fullCopy,
                              const std::string& digest) {
    auto entry = std::make_unique<CDiffFile>();
    entry->m_sourceKey = sourceKey;
    entry->m_diffPath = path;
    entry->m_md5 = digest.empty() ? CMd5Hasher().HashFile(path) : digest;
    entry->m_fullCopy = fullCopy ? 1 : 0;
    entry->m_lastUsed = std::time(nullptr);
    CDiffFile* p = entry.get();
    m_diffs.push_back(std::move(entry));
    return p;
}

// ---------------------------------------------------------------- cache

void CDiffCache::DeleteRecords() {
    // The maps point into the lists, so clearing only the lists would leave dangling pointers.
    m_compressedSizes.clear();
    m_fullFiles.clear();
    m_sizeIndex.clear();
    m_fullIndex.clear();
}

void CDiffCache::Reindex() {
    m_sizeIndex.clear();
    m_fullIndex.clear();
    for (const auto& c : m_compressedSizes) m_sizeIndex.emplace(c->m_key, c.get());
    for (const auto& f : m_fullFiles) m_fullIndex.emplace(f->m_key, f.get());
}

void CDiffCache::Clear() {
    m_lastError.clear();
    m_archivePath.clear();
    m_folder.clear();
    m_loaded = false;
    m_parentTrusted.clear();
    DeleteRecords();
}

// Gets a damaged index out of the way, by renaming it or else by deleting it. True means its name
// is free again and the cache can go on empty; false makes Load fail.
bool CDiffCache::SetAsideArchive() {
    // The copies set aside before, oldest (lowest number) first.
    const std::string prefix = std::string(kArchiveName) + ".bad-";
    std::vector<std::pair<uint64_t, std::string>> earlier;
    std::vector<qp::FindData> found;
    qp::FindFiles(qp::StripTrailingBackslashes(m_folder), prefix + "*", found);
    for (const auto& f : found) {
        if (f.attributes & qp::kFileAttributeDirectory) continue;
        const std::string digits = f.name.substr(prefix.size());
        // At most 18 digits always fit in 64 bits, so stoull cannot throw.
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        earlier.emplace_back(std::stoull(digits), qp::StripTrailingBackslashes(m_folder) + "\\" + f.name);
    }
    // Sorted by number, not by name, so copy 10 comes after copy 9.
    std::sort(earlier.begin(), earlier.end());
    // With copies 1 to 7 present the new one becomes 8, and the loop below picks 1, 2 and 3 for
    // deletion, leaving 4 to 7 and the new one: five.
    const uint64_t next = earlier.empty() ? 1 : earlier.back().first + 1;
    // Only the newest few stay, the one made now included.
    for (size_t i = 0; i + kKeepSetAside <= earlier.size(); ++i) DeleteCachedFile(earlier[i].second);

    const std::string reason = m_lastError.empty() ? std::string() : " (" + m_lastError + ")";
    const std::string aside = m_archivePath + ".bad-" + std::to_string(next);
    if (qp::RenamePath(m_archivePath, aside)) {
        qp::Warn("The diff cache index " + m_archivePath + " is damaged" + reason + "; it was kept as " + aside +
                 " and the cache starts empty.");
        return true;
    }
    ClearReadOnly(m_archivePath);
    if (qp::RemoveFile(m_archivePath)) {
        qp::Warn("The diff cache index " + m_archivePath + " is damaged" + reason +
                 "; it could not be kept aside and was deleted, the cache starts empty.");
        return true;
    }
    qp::Warn("The diff cache index " + m_archivePath + " is damaged" + reason +
             " and can be neither kept aside nor deleted; the diff cache is not used.");
    return false;
}

// A missing folder is created and a folder without an index is an empty cache; both count as
// loaded. A path that is not a folder, or an index that cannot be opened, fails, and the latter is
// left in place.
bool CDiffCache::Load(const std::string& folder) {
    m_loaded = false;
    // The remembered answers were about the previous folder.
    m_parentTrusted.clear();
    m_folder = folder;
    m_archivePath = qp::JoinWinPath(folder, kArchiveName);

    if (!qp::PathExists(folder)) {
        if (CreateDirectoryPath(folder)) {
            DeleteRecords();
            m_loaded = true;
        }
    } else if (qp::IsDirectory(folder)) {
        if (!qp::PathExists(m_archivePath)) {
            DeleteRecords();
            m_loaded = true;
        } else {
            CDiskFile file;
            if (!file.Open(m_archivePath, CDiskFile::modeRead)) {
                m_lastError = SystemMessage(file.GetLastErrno());
            } else {
                bool ok;
                {
                    CArchive ar(file, CArchive::load, 4096);
                    ok = SerializeLists(ar);
                    // Both lists were read without error, yet bytes remain, so the index is
                    // treated as damaged and what was read is dropped.
                    if (ok && ar.GetBytesLeft() != 0) {
                        DeleteRecords();
                        m_lastError = "Unexpected data after the end of the cache index.";
                        ok = false;
                    }
                }
                file.Close();
                // A damaged index is kept aside for inspection; the cache
                // goes on empty.
                m_loaded = ok || SetAsideArchive();
            }
        }
    }

    if (!m_loaded) m_archivePath.clear();
    return m_loaded;
}

bool CDiffCache::Save() {
    if (!m_loaded) {
        m_lastError = "Error: Cache not loaded";
        return false;
    }
    // The index is built in memory first, so an error while serializing leaves the one on disk
    // untouched.
    CMemFile mem;
    {
        CArchive ar(mem, CArchive::store, 4096);
        if (!SerializeLists(ar)) return false;
        // The archive buffers its output, so it must be closed before the memory file is complete,
        // and an error may only show here.
        if (!ar.Close()) {
            m_lastError = ar.GetErrorText();
            return false;
        }
    }
    ClearReadOnly(m_archivePath);
    // Keeps an older error from being reported; if the write fails without setting errno, EIO
    // stands in.
    errno = 0;
    if (!qp::WriteFileAtomic(m_archivePath, mem.GetData())) {
        m_lastError = SystemMessage(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool CDiffCache::SerializeLists(CArchive& ar) {
    ar.ObjectList(m_compressedSizes);
    ar.ObjectList(m_fullFiles);
    if (!ar.IsOk()) {
        // Drops a half-read set of records, so a failed load leaves nothing behind.
        if (ar.IsLoading()) DeleteRecords();
        m_lastError = ar.GetErrorText();
        return false;
    }
    if (ar.IsLoading()) {
        // Neither the back pointers nor the maps are in the archive, so both are rebuilt here.
        for (auto& f : m_fullFiles) f->m_cache = this;
        Reindex();
    }
    return true;
}

CFullFile* CDiffCache::FindFullFile(const std::string& key) {
    const auto it = m_fullIndex.find(key);
    return it == m_fullIndex.end() ? nullptr : it->second;
}

// Does not look for an existing record, so callers try FindFullFile first. The record is held by
// pointer, which keeps the result valid while the list grows, until the records are deleted.
CFullFile* CDiffCache::AddFullFile(const std::string& key) {
    auto f = std::make_unique<CFullFile>();
    f->m_key = key;
    f->m_cache = this;
    CFullFile* p = f.get();
    m_fullFiles.push_back(std::move(f));
    m_fullIndex.emplace(key, p);
    return p;
}

bool CDiffCache::FindCompressedSize(const std::string& key, uint32_t& size) const {
    const auto it = m_sizeIndex.find(key);
    if (it == m_sizeIndex.end()) return false;
    size = it->second->m_compressedSize;
    return true;
}

void CDiffCache::AddCompressedSize(const std::string& key, uint32_t size) {
    m_compressedSizes.push_back(std::make_unique<CCompressedSizeOb>(key, size));
    m_sizeIndex.emplace(key, m_compressedSizes.back().get());
}

// The folder goes by reference, so m_folder itself gains a trailing backslash here;
// SetAsideArchive strips it again for that reason.
void CDiffCache::ListDiffFiles(std::vector<std::string>* list) { ListDiffFilesIn(m_folder, list); }

void CDiffCache::ListDiffFilesIn(std::string& folder, std::vector<std::string>* list) {
    if (!list || folder.empty()) return;
    folder = qp::WithSingleTrailingBackslash(folder);
    std::vector<std::string> names;
    qp::FindFileNames(folder, "*.dif", names);
    // Names are appended; what the list held before stays.
    for (auto& name : names) list->push_back(folder + name);
}

// True only for a path directly in the cache folder, not in a subfolder. The parent is compared as
// a file system object, so another spelling of the folder also matches. The answer for a parent is
// remembered until the next Load or Clear.
bool CDiffCache::IsInTrustedFolder(const std::string& path, std::string* normalized) const {
    if (!m_loaded || !qp::IsAbsoluteWinPath(path)) return false;
    std::string n = qp::NormalizeWinPath(path);
    size_t slash = n.rfind('\\');
    // A path that ends in a backslash names no file.
    if (slash == std::string::npos || slash + 1 >= n.size()) return false;
    // "C:\cache\a.dif" gives "C:\cache", but "C:\a.dif" gives "C:\" with its backslash, since "C:"
    // alone is not the root.
    std::string parent = n.substr(0, slash > 0 && n[slash - 1] == ':' ? slash + 1 : slash);
    auto it = m_parentTrusted.find(parent);
    if (it == m_parentTrusted.end())
        it = m_parentTrusted.emplace(parent, qp::IsDirectory(parent) && qp::IsSameFile(parent, m_folder)).first;
    if (!it->second) return false;
    if (normalized) *normalized = std::move(n);
    return true;
}

// The same test against a given folder: it needs no loaded cache and remembers nothing, so the
// file system is asked on each call that gets past the path checks. The normalized path is set
// only on success.
bool CDiffCache::IsInFolder(const std::string& path, const std::string& folder, std::string* normalized) {
    if (folder.empty() || !qp::IsAbsoluteWinPath(path)) return false;
    std::string n = qp::NormalizeWinPath(path);
    size_t slash = n.rfind('\\');
    if (slash == std::string::npos || slash + 1 >= n.size()) return false;
    // The parent keeps its backslash when it is a drive's root ("C:\").
    std::string parent = n.substr(0, slash > 0 && n[slash - 1] == ':' ? slash + 1 : slash);
    if (!qp::IsDirectory(parent) || !qp::IsSameFile(parent, folder)) return false;
    if (normalized) *normalized = n;
    return true;
}
