#pragma once
// The archive's deflated entries kept between builds beside the diff
// cache: a stream is found again by the MD5 digest and the size of the
// content it was made from, and only with the level and the chunk size it
// was made at, so an entry whose content is byte for byte the same as in an
// earlier build is copied into the archive as it was deflated then, not
// compressed again. Each stream is one file "deflate9_<digest>.dfz" (the
// level in the name): the raw deflate stream, then a trailer with the
// content's size and CRC-32, the stream's length and the stream's own
// CRC-32, which is checked before a stream is used. A stream is written
// unnamed and linked to its name when whole (or under a temporary name
// and renamed, where that cannot be done); a stream that does not check
// out is never used. After a build the streams it did not use are
// removed, so the folder holds the last build's.
//
// The folder is shared by every project's builds, so a build holds it
// shared ("streams.lock", a flock) from its first Find until its archive
// is written, and a build prunes only when it gets the lock exclusively
// without waiting; while another build holds the folder, the pruning is
// left to a later build. A found stream can then be read by its path, and
// the number of streams a build holds costs no descriptors.
//
// All paths here are host paths; the folder is made by the diff cache.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class CWorkerPool;
struct DeflatedFile;

class CDeflateStreamCache {
public:
    CDeflateStreamCache(std::string folderHost, int level, size_t chunk);
    ~CDeflateStreamCache();
    CDeflateStreamCache(const CDeflateStreamCache&) = delete;
    CDeflateStreamCache& operator=(const CDeflateStreamCache&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Reads the trailers of the kept streams (on the pool's threads, when
    // one is given); false when the folder is not usable (nothing is kept
    // then). Only the streams there at the Scan are found afterwards: a
    // stream this build keeps is not found again by it, whatever the order
    // in which its threads keep and look.
    bool Scan(CWorkerPool* pool = nullptr);
    // True when a kept stream was made from content of this size: only then
    // is the content's digest worth taking before it is compressed.
    bool MayHold(uint64_t size) const { return m_sizes.count(size) != 0; }
    // Holds the folder shared until Release or the end of this object,
    // waiting while another build prunes it. False when the folder's lock
    // cannot be had: nothing found or kept then stays safe to read later.
    bool Hold();
    void Release();
    // A kept stream of that content: its trailer and stream check out. Fills
    // file's size, crc, compressedSize and output, and opens fd on the
    // stream (the caller closes it). While the folder is held, the stream
    // stays readable by its path too, whatever other builds prune.
    bool Find(const std::string& digest, uint64_t size, DeflatedFile& file, int& fd);
    // Find for a stream read whole into memory (its trailer and stream
    // checked there): on success stream holds the raw deflate stream and
    // file's size, crc and compressedSize are filled in (output is left).
    // Safe on several threads at once.
    bool FindInMemory(const std::string& digest, uint64_t size, DeflatedFile& file, std::vector<uint8_t>& stream);
    // Keep for a stream in memory: written with its trailer under a
    // temporary name and renamed to its own. On success file.output is the
    // kept name; on failure nothing is left. Safe on several threads at once.
    bool KeepStream(const std::string& digest, DeflatedFile& file, const std::vector<uint8_t>& stream);
    // True when a stream is kept under the digest (not checked).
    bool Has(const std::string& digest) const;
    // A temporary name in the folder for entry index's new stream.
    std::string TempName(size_t index) const;
    // Seals the new stream in file.output (a TempName) under the digest:
    // the trailer appended, renamed to its own name, opened into fd. On
    // success file.output is the kept name; on failure the temporary file
    // is left for the caller and fd is -1.
    bool Keep(const std::string& digest, DeflatedFile& file, int& fd);
    // Deflates the file read through fd (from its start) in the chunks of
    // the archive's threads, on the calling thread, and keeps the stream
    // under the digest of what was read; false when it was stopped or
    // failed (nothing is left then).
    bool Make(int fd, const std::atomic<bool>* stop);
    // Removes the kept streams other than those of the digests, and
    // temporary files an earlier run left: regular files only, never a
    // folder, a link or a pipe of such a name. This object's own hold is
    // given up first; while any other build holds the folder nothing is
    // removed and false is returned.
    bool Prune(const std::unordered_set<std::string>& keep) { return Prune(keep, ListUnused(keep)); }
    // What Prune(keep) would remove, read from the folder without a hold:
    // it may be listed on another thread while the archive is written.
    std::vector<std::string> ListUnused(const std::unordered_set<std::string>& keep) const;
    // Prune of the names listed, but for the streams keep holds by now.
    bool Prune(const std::unordered_set<std::string>& keep, const std::vector<std::string>& listed);

    static constexpr const char* kLockName = "streams.lock";

private:
    std::string NameFor(const std::string& digest) const;
    // The lock file opened (made when missing) into m_lock and locked as
    // asked; the lock is on the file that has the name at that moment.
    bool Lock(int operation);

    std::string m_folder;  // ends in '/'
    int m_level;
    size_t m_chunk;
    std::set<uint64_t> m_sizes;
    std::unordered_set<std::string> m_scanned;  // the digests of the streams Scan found
    int m_lock = -1;
};

// The MD5 digest of a file's content as 32 lowercase hex digits; empty when
// it cannot be read.
std::string HashHostFile(const std::string& hostPath);
