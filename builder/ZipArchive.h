#pragma once
// The program's ZIP operations over libzip: write an archive from a file
// list, list an archive's entries, extract one entry into memory. Paths are
// Windows form; every operation returns 0 on success and a non-zero code on
// failure, with the library's message kept in LastError().

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDeflateStreamCache;
class CProgressBarSink;
struct zip_source;
struct DeflatedFile;
class CTextWindowSink;

// Fixed codes of our own next to libzip's.
constexpr int kZipNothingToDo = 12;   // Create with an empty file list
constexpr int kZipNameClash = 40;     // two files with one archive name
constexpr int kZipBadPath = 41;       // a path that names nothing on this machine
constexpr int kZipBufferTooSmall = 42;

class CZipArchiveWriter {
public:
    CZipArchiveWriter();
    virtual ~CZipArchiveWriter();
    CZipArchiveWriter(const CZipArchiveWriter&) = delete;
    CZipArchiveWriter& operator=(const CZipArchiveWriter&) = delete;

    void Reset();
    void SetArchiveName(const std::string& path) { m_archiveName = path; }
    void SetPassword(bool encrypt, const std::string& password);
    void SetStorePaths(bool flag) { m_storePaths = flag; }
    // A non-zero value at any progress report stops Create with a failure.
    void SetAbortFlag(const int32_t* flag) { m_abortFlag = flag; }
    // The same for a flag that another thread sets.
    void SetStopFlag(const std::atomic<bool>* flag) { m_stopFlag = flag; }
    // True: Create starts a new archive even when the file exists; false
    // (the default): the listed files are added to an existing archive.
    void SetStartNew(bool flag) { m_startNew = flag; }
    void AddFile(const std::string& path) { m_files.push_back(path); }
    void ClearFiles() { m_files.clear(); }
    void SetCompressionLevel(int level);
    // Threads that compress the entries (1, the default: libzip compresses
    // them one after another while it writes). With more, every entry is
    // deflated first, large ones in chunks side by side, and libzip copies
    // the compressed data into the archive, encrypting it when asked.
    void SetThreads(unsigned threads) { m_threads = threads ? threads : 1; }
    // A folder (Windows form; empty: none) where the deflated entries of
    // several threads are kept for the next Create: an entry whose content
    // is byte for byte that of a kept stream is copied from it, not
    // compressed again, and gives the same archive bytes. After a Create
    // the folder holds the streams of that Create's entries only (when
    // another Create held the folder then, it is left to a later one).
    void SetStreamCache(const std::string& folder) { m_streamCache = folder; }
    // The entries of the last Create that came from kept streams.
    size_t ReusedStreams() const { return m_reusedStreams; }
    // Called on the calling thread about every 100 ms while the entries are
    // compressed on other threads; false stops Create with a failure.
    void SetIdle(std::function<bool()> idle) { m_idle = std::move(idle); }
    // Windows lent for one Create (not owned, may be null): the overall
    // percentage, the entry being written and the share of entries written.
    // The caller gives the bars the range 0 to 100.
    void SetProgressWindows(CProgressBarSink* major, CTextWindowSink* status, CProgressBarSink* minor);

    const std::string& ArchiveName() const { return m_archiveName; }
    int CompressionLevel() const { return m_level; }
    unsigned Threads() const { return m_threads; }
    const std::vector<std::string>& Files() const { return m_files; }
    const std::string& LastError() const { return m_lastError; }

    // The file list joined into one item list, each path in double quotes.
    std::string JoinedItemList() const;

    int Create();

    // True: Create leaves the archive open, its entries compressed, for
    // AddLastFile, which writes it (until then nothing is written, the kept
    // streams' folder stays held, and Discard, another Create or the end
    // of this writer drops it); false (the default): Create writes it.
    void SetLeaveOpen(bool flag) { m_leaveOpen = flag; }
    bool IsOpen() const;
    // One more file for the archive Create left open, at this level and
    // unencrypted, in the place of an entry of its name or after the
    // others, then the archive written, as a Create of it would write it:
    // one archive is written once, not written and then read and written
    // again for one entry. kZipNothingToDo when no archive is open.
    int AddLastFile(const std::string& path, int level);
    void Discard();

protected:
    // Called once every entry's stream is compressed or found kept, before
    // the archive is written (with several threads only); a seam for tests.
    virtual void OnStreamsReady() {}
    // Each shows its value on the matching window while that is live.
    virtual void OnMajorProgress(int percent);
    virtual void OnMinorProgress(int percent);
    virtual void OnStatusText(const std::string& text);

private:
    struct Pending;
    // Adds src (or replaces the entry of that upper-case name), compressed
    // at level (-1: the source is deflated already), encrypted or not.
    int AddEntry(Pending& p, zip_source* src, const std::string& name, const std::string& upper,
                 const std::string& path, int level, bool encrypt);
    // zip_close and, written, the pruning of the kept streams.
    int Write(Pending& p);
    static std::string OpenFailureText(const std::string& path, int error);
    static void ProgressThunk(void* za, double progress, void* user);
    static int CancelThunk(void* za, void* user);
    bool Aborted() const { return (m_abortFlag && *m_abortFlag != 0) || (m_stopFlag && m_stopFlag->load()); }
    std::string EntryName(const std::string& path) const;
    // Prepares every entry on m_threads threads: each file opened and read
    // once by a worker, a small one deflated in memory (and kept in the
    // stream cache) or found kept, a large one in chunks side by side. The
    // streams go into p.compressed, the held cache into p.cache, the digests
    // of its streams the archive takes into p.used.
    int CompressAhead(const std::vector<const std::string*>& paths, const std::vector<std::string>& hosts,
                      Pending& p);

    const int32_t* m_abortFlag = nullptr;
    const std::atomic<bool>* m_stopFlag = nullptr;
    std::vector<std::string> m_files;
    std::string m_archiveName;
    bool m_encrypt = false;
    std::string m_password;
    bool m_storePaths = false;
    bool m_startNew = false;
    bool m_leaveOpen = false;
    std::unique_ptr<Pending> m_pending;
    int m_level = 5;
    unsigned m_threads = 1;
    std::string m_streamCache;
    size_t m_reusedStreams = 0;
    std::function<bool()> m_idle;
    std::string m_lastError;
    // Entry names of the current Create, for the status text.
    std::vector<std::string> m_entryNames;
    int m_lastMinor = -1;
    CProgressBarSink* m_majorBar = nullptr;
    CProgressBarSink* m_minorBar = nullptr;
    CTextWindowSink* m_statusWindow = nullptr;
    std::string m_statusShown;
};

struct CZipEntryInfo {
    std::string Name;             // stored name, '/' between folders
    uint32_t Size = 0;            // uncompressed
    uint32_t CompressedSize = 0;
};

class CZipEntryList {
public:
    // Replaces the list with the archive's entries matching filespec (* and ?
    // wildcards, ignoring case; surrounding quotes are dropped). Without
    // recurse the pattern must match the whole stored name; with it, the
    // name below any folder matches too.
    int ReadArchive(const std::string& archive, const std::string& filespec, bool recurse);
    const CZipEntryInfo* FindEntry(const std::string& name) const;
    void Clear() { m_entries.clear(); }
    const std::vector<CZipEntryInfo>& Entries() const { return m_entries; }
    const std::string& LastError() const { return m_lastError; }

private:
    std::vector<CZipEntryInfo> m_entries;
    std::string m_lastError;
};

class CZipMemoryExtractor {
public:
    // Extracts the entry (name compared ignoring case) into buffer, which
    // must hold its uncompressed size; password may be null.
    int ExtractEntry(const std::string& archive, const std::string& entryName, void* buffer,
                     uint64_t bufferSize, const char* password);
    const std::string& LastError() const { return m_lastError; }

    bool Quiet = false;

private:
    std::string m_lastError;
};

// Strips double quotes at both ends and encloses the text in one pair.
std::string QuoteZipItem(const std::string& item);
