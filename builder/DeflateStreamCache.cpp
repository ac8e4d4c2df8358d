#include "builder/DeflateStreamCache.h"

#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "core/Md5Hasher.h"
#include "platform/HostFile.h"

#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'D', 'F', 'Z', '1', 0, 0};
constexpr size_t kTrailer = 48;
constexpr const char* kSuffix = ".dfz";

struct Trailer {
    uint32_t level = 0;
    uint32_t chunk = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint32_t streamCrc = 0;
    uint64_t streamLength = 0;
};

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint64_t Get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void Encode(const Trailer& t, uint8_t* out) {
    std::memset(out, 0, kTrailer);
    std::memcpy(out, kMagic, sizeof kMagic);
    Put32(out + 8, t.level);
    Put32(out + 12, t.chunk);
    Put64(out + 16, t.size);
    Put32(out + 24, t.crc);
    Put32(out + 28, t.streamCrc);
    Put64(out + 32, t.streamLength);
}

// Every byte of length at offset.
bool ReadAllAt(int fd, uint8_t* buf, size_t length, uint64_t offset) {
    return qv::platform::ReadFullAt(fd, buf, length, offset) == static_cast<ssize_t>(length);
}

// The trailer's fields from its bytes; false unless it is one and names
// a stream of the length before it.
bool DecodeTrailer(const uint8_t* raw, uint64_t length, Trailer& t) {
    if (std::memcmp(raw, kMagic, sizeof kMagic) != 0) return false;
    t.level = Get32(raw + 8);
    t.chunk = Get32(raw + 12);
    t.size = Get64(raw + 16);
    t.crc = Get32(raw + 24);
    t.streamCrc = Get32(raw + 28);
    t.streamLength = Get64(raw + 32);
    return t.streamLength == length;
}

// The trailer of the stream file on fd, when the file ends in one that
// fits its length.
bool ReadTrailer(int fd, Trailer& t) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < kTrailer) return false;
    const uint64_t length = static_cast<uint64_t>(st.st_size) - kTrailer;
    uint8_t raw[kTrailer];
    return ReadAllAt(fd, raw, kTrailer, length) && DecodeTrailer(raw, length, t);
}

// The trailer at the end of a whole stream file read into memory.
bool ParseTrailer(const uint8_t* file, size_t fileLength, Trailer& t) {
    if (fileLength < kTrailer) return false;
    return DecodeTrailer(file + fileLength - kTrailer, fileLength - kTrailer, t);
}

// The CRC-32 of the first length bytes on fd.
bool CrcOf(int fd, uint64_t length, uint32_t& crc) {
    // Sized to the stream, up to 1 MiB, and not cleared.
    const size_t size = static_cast<size_t>(std::clamp<uint64_t>(length, 1, 1u << 20));
    std::unique_ptr<uint8_t[]> buf(new uint8_t[size]);
    uLong c = crc32(0L, Z_NULL, 0);
    uint64_t offset = 0;
    while (offset < length) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, length - offset));
        if (!ReadAllAt(fd, buf.get(), n, offset)) return false;
        c = crc32(c, buf.get(), static_cast<uInt>(n));
        offset += n;
    }
    crc = static_cast<uint32_t>(c);
    return true;
}

bool IsDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace

std::string HashHostFile(const std::string& hostPath) {
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // Run on the archive's workers: no memory for the buffer or the text is
    // a digest not taken, never an exception into a worker.
    std::string digest;
    try {
        CMd5Hasher md5;
        md5.Reset();
        // A buffer the size of the file (one more byte sees its end), up to
        // 1 MiB, and not cleared: a small file costs what its bytes cost.
        struct stat st {};
        size_t want = 1u << 20;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            want = static_cast<size_t>(std::min<uint64_t>(uint64_t(st.st_size) + 1, want));
        std::unique_ptr<uint8_t[]> buf(new uint8_t[want]);
        bool ok = true;
        for (;;) {
            ssize_t n = read(fd, buf.get(), want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            md5.Update(buf.get(), static_cast<size_t>(n));
        }
        if (ok) digest = md5.GetDigestHex();
    } catch (...) {
        digest.clear();
    }
    close(fd);
    return digest;
}

CDeflateStreamCache::CDeflateStreamCache(std::string folderHost, int level, size_t chunk)
    : m_folder(std::move(folderHost)), m_level(level), m_chunk(chunk) {
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

CDeflateStreamCache::~CDeflateStreamCache() {
    if (m_lock >= 0) close(m_lock);
}

bool CDeflateStreamCache::Lock(int operation) {
    if (m_folder.empty()) return false;
    const std::string path = m_folder + kLockName;
    // A lock file removed or replaced between its opening and its locking
    // (by hand: no build removes it) is opened again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (m_lock < 0) {
            m_lock = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (m_lock < 0) return false;
        }
        struct stat held, named;
        if (fstat(m_lock, &held) != 0 || !S_ISREG(held.st_mode)) break;
        int r;
        do {
            r = flock(m_lock, operation);
        } while (r != 0 && errno == EINTR);
        if (r != 0) return false;
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            return true;
        close(m_lock);
        m_lock = -1;
    }
    if (m_lock >= 0) close(m_lock);
    m_lock = -1;
    return false;
}

bool CDeflateStreamCache::Hold() { return Lock(LOCK_SH); }

void CDeflateStreamCache::Release() {
    if (m_lock >= 0) flock(m_lock, LOCK_UN);
}

std::string CDeflateStreamCache::NameFor(const std::string& digest) const {
    return m_folder + "deflate" + std::to_string(m_level) + "_" + digest + kSuffix;
}

std::string CDeflateStreamCache::TempName(size_t index) const {
    static std::atomic<unsigned> run{0};
    return m_folder + "deflate" + std::to_string(m_level) + "_tmp_" + std::to_string(getpid()) + "_" +
           std::to_string(run++) + "_" + std::to_string(index) + ".part";
}

bool CDeflateStreamCache::Has(const std::string& digest) const {
    return IsDigest(digest) && access(NameFor(digest).c_str(), F_OK) == 0;
}

bool CDeflateStreamCache::Scan(CWorkerPool* pool) {
    m_sizes.clear();
    m_scanned.clear();
    if (m_folder.empty()) return false;
    DIR* dir = opendir(m_folder.c_str());
    if (!dir) return false;
    const std::string prefix = "deflate" + std::to_string(m_level) + "_";
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        const size_t length = std::strlen(name);
        if (length != prefix.size() + 32 + 4 || std::strncmp(name, prefix.c_str(), prefix.size()) != 0 ||
            std::strcmp(name + length - 4, kSuffix) != 0)
            continue;
        // Anything but a regular file or a name of unknown type is no stream.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        names.emplace_back(name, length);
    }
    closedir(dir);
    // The trailers are read side by side; the sizes are gathered in the
    // listing's order afterwards. 0: no stream of this level and chunk.
    std::vector<uint64_t> sizes(names.size(), 0);
    std::vector<char> usable(names.size(), 0);
    auto readRange = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            int fd = open((m_folder + names[i]).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            Trailer t;
            if (ReadTrailer(fd, t) && t.level == static_cast<uint32_t>(m_level) && t.chunk == m_chunk) {
                sizes[i] = t.size;
                usable[i] = 1;
            }
            close(fd);
        }
    };
    constexpr size_t kBatch = 64;
    if (pool && pool->Size() > 1 && names.size() > kBatch) {
        for (size_t from = 0; from < names.size(); from += kBatch) {
            const size_t to = std::min(names.size(), from + kBatch);
            // An exception (no memory for a path) leaves those streams unused.
            pool->Submit([&readRange, from, to](unsigned) {
                try {
                    readRange(from, to);
                } catch (...) {
                }
            });
        }
        pool->Wait();
    } else {
        readRange(0, names.size());
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (!usable[i]) continue;
        m_sizes.insert(sizes[i]);
        m_scanned.insert(names[i].substr(prefix.size(), 32));
    }
    return true;
}

bool CDeflateStreamCache::Find(const std::string& digest, uint64_t size, DeflatedFile& file, int& fd) {
    fd = -1;
    if (!IsDigest(digest) || !MayHold(size) || !m_scanned.count(digest)) return false;
    const std::string path = NameFor(digest);
    int f = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return false;
    Trailer t;
    uint32_t streamCrc = 0;
    if (!ReadTrailer(f, t) || t.level != static_cast<uint32_t>(m_level) || t.chunk != m_chunk || t.size != size ||
        !CrcOf(f, t.streamLength, streamCrc) || streamCrc != t.streamCrc) {
        close(f);
        return false;
    }
    file.output = path;
    file.size = t.size;
    file.crc = t.crc;
    file.compressedSize = t.streamLength;
    fd = f;
    return true;
}

bool CDeflateStreamCache::FindInMemory(const std::string& digest, uint64_t size, DeflatedFile& file,
                                       std::vector<uint8_t>& stream) {
    stream.clear();
    if (!IsDigest(digest) || !MayHold(size) || !m_scanned.count(digest)) return false;
    int f = open(NameFor(digest).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return false;
    struct stat st;
    bool ok = fstat(f, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= kTrailer &&
              static_cast<uint64_t>(st.st_size) <= (uint64_t(1) << 31);
    if (ok) {
        // One read past the end sees a file that grew since its status.
        const size_t length = static_cast<size_t>(st.st_size);
        stream.resize(length + 1);
        ok = qv::platform::ReadFullAt(f, stream.data(), length + 1, 0) == static_cast<ssize_t>(length);
        stream.resize(length);
    }
    close(f);
    Trailer t;
    ok = ok && ParseTrailer(stream.data(), stream.size(), t) && t.level == static_cast<uint32_t>(m_level) &&
         t.chunk == m_chunk && t.size == size &&
         static_cast<uint32_t>(crc32(0L, stream.data(), static_cast<uInt>(t.streamLength))) == t.streamCrc;
    if (!ok) {
        std::vector<uint8_t>().swap(stream);
        return false;
    }
    stream.resize(static_cast<size_t>(t.streamLength));
    file.size = t.size;
    file.crc = t.crc;
    file.compressedSize = t.streamLength;
    return true;
}

bool CDeflateStreamCache::KeepStream(const std::string& digest, DeflatedFile& file,
                                     const std::vector<uint8_t>& stream) {
    if (!IsDigest(digest) || stream.size() != file.compressedSize || stream.size() > (size_t(1) << 31)) return false;
    Trailer t;
    t.level = static_cast<uint32_t>(m_level);
    t.chunk = static_cast<uint32_t>(m_chunk);
    t.size = file.size;
    t.crc = file.crc;
    t.streamLength = stream.size();
    t.streamCrc = static_cast<uint32_t>(crc32(0L, stream.data(), static_cast<uInt>(stream.size())));
    uint8_t raw[kTrailer];
    Encode(t, raw);
    const std::string name = NameFor(digest);
    // Written unnamed and linked to its name when whole: one entry made in
    // the folder, where a temporary name and its renaming made three (the
    // folder's lock, taken for each, is what the threads wait for). Where
    // that is not supported, or the name is taken (by a stream that did not
    // check out, or one kept meanwhile), through a temporary name.
    int unnamed = open(m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        bool written = qv::platform::WriteAll(unnamed, stream.data(), stream.size()) &&
                       qv::platform::WriteAll(unnamed, raw, kTrailer);
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        written = written && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        const int linkError = errno;
        close(unnamed);
        if (written) {
            file.output = name;
            return true;
        }
        if (linkError != EEXIST && linkError != ENOENT && linkError != EPERM && linkError != EXDEV) return false;
    }
    const std::string temp = TempName(0);
    int f = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (f < 0) return false;
    bool ok = qv::platform::WriteAll(f, stream.data(), stream.size()) && qv::platform::WriteAll(f, raw, kTrailer);
    ok = close(f) == 0 && ok;
    if (!ok || rename(temp.c_str(), name.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    file.output = name;
    return true;
}

bool CDeflateStreamCache::Keep(const std::string& digest, DeflatedFile& file, int& fd) {
    fd = -1;
    if (!IsDigest(digest)) return false;
    int f = open(file.output.c_str(), O_RDWR | O_CLOEXEC);
    if (f < 0) return false;
    Trailer t;
    t.level = static_cast<uint32_t>(m_level);
    t.chunk = static_cast<uint32_t>(m_chunk);
    t.size = file.size;
    t.crc = file.crc;
    t.streamLength = file.compressedSize;
    struct stat st;
    bool ok = fstat(f, &st) == 0 && static_cast<uint64_t>(st.st_size) == file.compressedSize &&
              CrcOf(f, t.streamLength, t.streamCrc);
    if (ok) {
        uint8_t raw[kTrailer];
        Encode(t, raw);
        ssize_t n;
        do {
            n = pwrite(f, raw, kTrailer, static_cast<off_t>(t.streamLength));
        } while (n < 0 && errno == EINTR);
        ok = n == static_cast<ssize_t>(kTrailer);
    }
    const std::string name = NameFor(digest);
    if (!ok || rename(file.output.c_str(), name.c_str()) != 0) {
        if (ok && ftruncate(f, static_cast<off_t>(t.streamLength)) != 0) {
            // The temporary file still ends in the trailer; the stream is
            // read by its length.
        }
        close(f);
        return false;
    }
    file.output = name;
    fd = f;
    return true;
}

bool CDeflateStreamCache::Make(int fd, const std::atomic<bool>* stop) {
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    DeflatedFile f;
    f.output = TempName(0);
    int out = open(f.output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return false;
    CMd5Hasher md5;
    md5.Reset();
    // Each chunk primed with the window before it, as the threads make them.
    // A file smaller than a chunk gets buffers of its own size (one byte
    // more to see its end), not a chunk's: most kept files are small.
    struct stat st;
    size_t room = m_chunk;
    if (fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) < m_chunk)
        room = static_cast<size_t>(st.st_size) + 1;
    const size_t windowRoom = room < m_chunk ? 0 : kDeflateWindow;
    std::unique_ptr<uint8_t[]> inBuffer(new uint8_t[windowRoom + room]);
    std::unique_ptr<uint8_t[]> nextBuffer(room < m_chunk ? nullptr : new uint8_t[room]);
    uint8_t* const in = inBuffer.get() + windowRoom;
    std::vector<uint8_t> packed;
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t dict = 0, have = 0;
    bool ok = true, last = false;
    auto readChunk = [&](uint8_t* buf, size_t& got) {
        got = 0;
        while (got < room) {
            ssize_t n = read(fd, buf + got, room - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        return true;
    };
    ok = readChunk(in, have);
    while (ok) {
        if (stop && stop->load()) {
            ok = false;
            break;
        }
        size_t nextHave = 0;
        // A file that grew past its size while read is kept as read.
        if (have == m_chunk && nextBuffer) ok = readChunk(nextBuffer.get(), nextHave);
        last = nextHave == 0;
        if (!ok) break;
        const uint8_t* data = in;
        md5.Update(data, have);
        crc = crc32(crc, data, static_cast<uInt>(have));
        packed.clear();
        ok = DeflateChunk(data - dict, dict, data, have, last, m_level, packed);
        for (size_t done = 0; ok && done < packed.size();) {
            ssize_t n = write(out, packed.data() + done, packed.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else done += static_cast<size_t>(n);
        }
        f.size += have;
        f.compressedSize += packed.size();
        if (!ok || last) break;
        // The last window of this chunk primes the next one.
        dict = std::min(kDeflateWindow, have);
        std::memmove(in - dict, data + have - dict, dict);
        std::memcpy(in, nextBuffer.get(), nextHave);
        have = nextHave;
    }
    close(out);
    f.crc = static_cast<uint32_t>(crc);
    int kept = -1;
    if (ok && Keep(md5.GetDigestHex(), f, kept)) {
        close(kept);
        return true;
    }
    unlink(f.output.c_str());
    return false;
}

std::vector<std::string> CDeflateStreamCache::ListUnused(const std::unordered_set<std::string>& keep) const {
    std::vector<std::string> unused;
    if (m_folder.empty()) return unused;
    DIR* dir = opendir(m_folder.c_str());
    if (!dir) return unused;
    const std::string prefix = "deflate" + std::to_string(m_level) + "_";
    const time_t now = time(nullptr);
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        struct stat st;
        const bool stream = rest.size() == 32 + 4 && rest.compare(32, 4, kSuffix) == 0;
        if (!stream && rest.rfind("tmp_", 0) != 0) continue;
        if (stream) {
            // The listing's type tells a regular file when the file system
            // gives it; only an unknown type is looked up.
            if (keep.count(rest.substr(0, 32))) continue;
            if (e->d_type != DT_REG &&
                (e->d_type != DT_UNKNOWN || lstat((m_folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
                continue;
            unused.push_back(name);
            continue;
        }
        if (lstat((m_folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime > 3600) {
            // Another build's stream being written is younger than this.
            unused.push_back(name);
        }
    }
    closedir(dir);
    return unused;
}

bool CDeflateStreamCache::Prune(const std::unordered_set<std::string>& keep, const std::vector<std::string>& listed) {
    if (m_folder.empty()) return false;
    // Never waited for: a build that holds the folder is writing its
    // archive from the streams.
    Release();
    if (!Lock(LOCK_EX | LOCK_NB)) return false;
    struct Unlock {
        CDeflateStreamCache& cache;
        ~Unlock() { cache.Release(); }
    } unlock{*this};
    const size_t prefix = std::string("deflate" + std::to_string(m_level) + "_").size();
    for (const auto& name : listed) {
        // A stream kept since the listing stays.
        if (name.size() == prefix + 32 + 4 && keep.count(name.substr(prefix, 32))) continue;
        unlink((m_folder + name).c_str());
    }
    return true;
}
