#pragma once
// The diff cache: diff files of earlier builds kept in a cache folder, with
// their index "pc_arch.dat" beside them, and compressed sizes measured for
// files. Entries are keyed by the caller's keys (MD5 digests of file
// contents in the diff stage): a target key holds one entry per source key,
// "0" being the entry of a copy of the whole target.
//
// A cached file is trusted only when it is still a regular file (a link is
// never followed), a diff still starts with a right header, and the MD5 of
// its content equals the digest taken when it was added. An entry that
// fails is dropped and its file deleted, but only when the file lies
// directly in the cache folder and is a regular file of this user: the
// cache never deletes anything elsewhere, nor a folder, a link or a pipe
// that took an entry's place, and while loaded it never trusts an entry
// whose file lies elsewhere.
//
// Archive form (CArchive): the compressed-size list, then the full-file
// list, each an owning object list. Fields in order:
//   CCompressedSizeOb  key T, compressed size D
//   CFullFile          key T, diffs (object list of CDiffFile)
//   CDiffFile          source key T, diff path T, digest T, last used time,
//                      full-copy flag D

#include "core/RuntimeClass.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CArchive;
class CDiffCache;

class CCompressedSizeOb : public CArchivable {
    DECLARE_SERIAL(CCompressedSizeOb)
public:
    CCompressedSizeOb() = default;
    CCompressedSizeOb(std::string key, uint32_t size) : m_key(std::move(key)), m_compressedSize(size) {}
    void Serialize(CArchive& ar) override;

    std::string m_key;
    uint32_t m_compressedSize = 0;
};

class CDiffFile : public CArchivable {
    DECLARE_SERIAL(CDiffFile)
public:
    void Serialize(CArchive& ar) override;
    // The file exists, its content has the stored digest, and a diff (not a
    // full copy) has the header of format version 3 with zero reserved words.
    bool IsValid() const;
    bool IsFullCopy() const { return m_fullCopy != 0; }

    std::string m_sourceKey;
    std::string m_diffPath;
    std::string m_md5;          // digest of the file when it was added
    int64_t m_lastUsed = 0;     // seconds since 1970
    uint32_t m_fullCopy = 0;    // 1: a copy of the whole target
};

// True when the file at path is still the cached file of that digest and
// kind (see CDiffCache), with its length in size; reads the file only, on
// any thread.
bool IsCachedFileWhole(const std::string& path, const std::string& md5, bool fullCopy, uint64_t* size = nullptr);

class CFullFile : public CArchivable {
    DECLARE_SERIAL(CFullFile)
public:
    void Serialize(CArchive& ar) override;

    // Answers IsCachedFileWhole for an entry's file at path, e.g. from a
    // reading made ahead on another thread.
    using WholeFn = std::function<bool(const CDiffFile& entry, const std::string& path)>;

    // The first entry for the source key when it is valid (touch: its last
    // used time becomes now). An invalid first entry is removed, its file
    // deleted when it is a regular file of this user in the cache folder,
    // and null returned. whole: asked in place of reading the file here.
    CDiffFile* FindDiff(const std::string& sourceKey, bool touch, const WholeFn& whole = {});
    // The first entry for the source key, unchecked, and in path the file
    // FindDiff would read to check it (empty: it would trust none); null
    // when there is none.
    const CDiffFile* PeekDiff(const std::string& sourceKey, std::string& path) const;
    // Appends an entry with the digest of the file at path (empty when it
    // cannot be read) and last used = now; digest: that of the file, when
    // the caller has just taken it.
    CDiffFile* AddDiff(const std::string& sourceKey, const std::string& path, bool fullCopy,
                       const std::string& digest = std::string());

    std::string m_key;
    std::list<std::unique_ptr<CDiffFile>> m_diffs;

    // The cache this record belongs to (not stored); null for a loose record.
    const CDiffCache* m_cache = nullptr;
};

class CDiffCache {
public:
    CDiffCache() = default;
    virtual ~CDiffCache() = default;
    CDiffCache(const CDiffCache&) = delete;
    CDiffCache& operator=(const CDiffCache&) = delete;

    static constexpr const char* kArchiveName = "pc_arch.dat";

    // Empties the texts and the lists; not loaded.
    void Clear();
    // Opens the cache folder, creating it when missing, and reads its index.
    // A damaged index is renamed aside ("pc_arch.dat.bad-N", N one above
    // the highest there; only the newest five are kept) with a warning, and
    // the cache starts empty; one that cannot be renamed is deleted. True
    // when the cache is usable; a cache that is not says why in a warning.
    bool Load(const std::string& folder);
    // Replaces "pc_arch.dat" through a temporary file; the old index stays
    // whole when writing fails.
    bool Save();
    bool SerializeLists(CArchive& ar);

    CFullFile* FindFullFile(const std::string& key);
    CFullFile* AddFullFile(const std::string& key);
    bool FindCompressedSize(const std::string& key, uint32_t& size) const;
    void AddCompressedSize(const std::string& key, uint32_t size);

    // Appends the full paths of the "*.dif" files of the cache folder.
    void ListDiffFiles(std::vector<std::string>* list);
    // The same for any folder; the folder text is given one trailing
    // backslash. Nothing for a null list or an empty folder.
    static void ListDiffFilesIn(std::string& folder, std::vector<std::string>* list);

    // The cache folder while loaded, else empty: the only folder in which
    // the cache deletes or trusts files.
    std::string GetTrustedFolder() const { return m_loaded ? m_folder : std::string(); }
    // True when path names a file directly inside folder (not in a
    // subfolder, not elsewhere through ".."); normalized gets its
    // normalized form.
    static bool IsInFolder(const std::string& path, const std::string& folder, std::string* normalized = nullptr);
    // IsInFolder against the trusted folder, false when not loaded; each
    // parent folder is looked at once while the cache stays loaded.
    bool IsInTrustedFolder(const std::string& path, std::string* normalized = nullptr) const;

    const std::string& GetLastError() const { return m_lastError; }
    const std::string& GetArchivePath() const { return m_archivePath; }
    const std::string& GetFolder() const { return m_folder; }
    bool IsLoaded() const { return m_loaded; }
    const std::list<std::unique_ptr<CCompressedSizeOb>>& GetCompressedSizes() const { return m_compressedSizes; }
    const std::list<std::unique_ptr<CFullFile>>& GetFullFiles() const { return m_fullFiles; }

private:
    void DeleteRecords();
    bool SetAsideArchive();
    // The lists' first record of each key, for the lookups.
    void Reindex();

    std::string m_lastError;
    std::string m_archivePath;
    std::string m_folder;
    bool m_loaded = false;
    std::list<std::unique_ptr<CCompressedSizeOb>> m_compressedSizes;
    std::list<std::unique_ptr<CFullFile>> m_fullFiles;
    std::unordered_map<std::string, const CCompressedSizeOb*> m_sizeIndex;
    std::unordered_map<std::string, CFullFile*> m_fullIndex;
    // IsInTrustedFolder's answers by parent folder, since the last Load.
    mutable std::unordered_map<std::string, bool> m_parentTrusted;
};
