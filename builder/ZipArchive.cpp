#include "builder/ZipArchive.h"

#include "builder/DeflateStreamCache.h"
#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "core/Md5Hasher.h"
#include "core/WindowSinks.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <unordered_map>

using qv::platform::EqualsNoCase;
using qv::platform::ToUpperAscii;
using qv::platform::WinToHostPath;

namespace {

std::string LibzipText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

// The code and message of a failed call on an open archive.
int ArchiveFailure(zip_t* za, std::string& text) {
    zip_error_t* err = zip_get_error(za);
    int code = zip_error_code_zip(err);
    text = zip_error_strerror(err);
    return code != 0 ? code : ZIP_ER_INTERNAL;
}

int OpenFailure(int code, const std::string& archive, std::string& text) {
    text = archive + ": " + LibzipText(code);
    return code != 0 ? code : ZIP_ER_INTERNAL;
}

// Opens the archive named by a Windows-form path; nullptr with the code in
// result and the reason in text.
zip_t* OpenArchive(const std::string& archive, int flags, int& result, std::string& text) {
    std::string host;
    if (archive.empty() || !WinToHostPath(archive, host)) {
        text = "\"" + archive + "\" names no file on this machine";
        result = kZipBadPath;
        return nullptr;
    }
    int err = 0;
    zip_t* za = zip_open(host.c_str(), flags, &err);
    if (!za) result = OpenFailure(err, archive, text);
    return za;
}

std::string BareName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// * and ? over ASCII-folded bytes.
bool WildcardMatch(const std::string& pattern, const std::string& text) {
    std::string p = ToUpperAscii(pattern), t = ToUpperAscii(text);
    size_t pi = 0, ti = 0, starP = std::string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starT = ti;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// An entry deflated beforehand: libzip takes the stream as it is (method,
// sizes and CRC stated), so it copies rather than compresses again.
struct RawDeflateSource {
    std::string path;       // host path of the stream
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    time_t mtime = 0;
    uint32_t mode = 0;      // of the original file
    uint16_t levelBits = 0; // the deflate level's general purpose bits
    int keptFd = -1;        // a kept stream's descriptor (not owned), else -1
    const uint8_t* memory = nullptr;  // a stream held in memory (not owned), else null
    int fd = -1;
    uint64_t position = 0;
    zip_error_t error;
};

zip_int64_t RawDeflateCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* s = static_cast<RawDeflateSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->position = 0;
        if (s->memory)
            return 0;
        // A kept stream is read through the descriptor it was checked on.
        s->fd = s->keptFd >= 0 ? fcntl(s->keptFd, F_DUPFD_CLOEXEC, 0) : open(s->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (s->fd < 0) {
            zip_error_set(&s->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        s->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // The stream alone: a kept one is followed by its trailer.
        const uint64_t left = s->compressedSize - std::min(s->position, s->compressedSize);
        length = std::min<zip_uint64_t>(length, left);
        if (length == 0)
            return 0;
        if (s->memory) {
            std::memcpy(data, s->memory + s->position, length);
            s->position += length;
            return static_cast<zip_int64_t>(length);
        }
        for (;;) {
            ssize_t n = pread(s->fd, data, length, static_cast<off_t>(s->position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                zip_error_set(&s->error, ZIP_ER_READ, errno);
                return -1;
            }
            s->position += static_cast<uint64_t>(n);
            return n;
        }
    }
    case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0)
            close(s->fd);
        s->fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME |
                    ZIP_STAT_ENCRYPTION_METHOD;
        st->size = s->size;
        st->comp_size = s->compressedSize;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = s->crc;
        st->mtime = s->mtime;
        st->encryption_method = ZIP_EM_NONE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        // What libzip's file source and its deflate layer would give.
        auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &s->error);
        if (!a)
            return -1;
        a->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES |
                    ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        a->host_system = ZIP_OPSYS_UNIX;
        a->external_file_attributes = (s->mode << 16) | ((s->mode & S_IWUSR) ? 0 : 1);
        a->general_purpose_bit_flags = s->levelBits;
        a->general_purpose_bit_mask = 0x0006;
        return sizeof(*a);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        if (s->fd >= 0)
            close(s->fd);
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_source_t* RawDeflateSourceFor(zip_t* za, const DeflatedFile& f, const std::string& original, int level) {
    auto* s = new RawDeflateSource;
    // Levels 1 and 2 mark the entry super fast, 8 and 9 maximum.
    s->levelBits = level < 3 ? 0x0006 : level > 7 ? 0x0002 : 0;
    s->path = f.output;
    s->keptFd = f.fd;
    s->memory = f.inMemory ? f.stream.data() : nullptr;
    s->size = f.size;
    s->compressedSize = f.compressedSize;
    s->crc = f.crc;
    if (f.statKnown) {
        // As the worker that opened the file saw it.
        s->mtime = static_cast<time_t>(f.mtime);
        s->mode = f.mode;
    } else {
        struct stat st;
        const bool known = stat(original.c_str(), &st) == 0;
        s->mtime = known ? st.st_mtime : time(nullptr);
        s->mode = known ? static_cast<uint32_t>(st.st_mode) & 0xFFFFu : 0100644u;
    }
    zip_error_init(&s->error);
    zip_source_t* src = zip_source_function(za, RawDeflateCallback, s);
    if (!src) {
        zip_error_fini(&s->error);
        delete s;
    }
    return src;
}

// Every byte of size at offset.
bool WriteAllAt(int fd, const void* data, size_t size, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// A new archive as libzip writes it, through a buffer: libzip goes back to
// each entry's local header once the entry is written, and its own file
// output flushes and seeks for each (four system calls an entry). Here a
// seek inside the buffer costs nothing; the buffer goes to the file when
// full, written with pwrite at its place. The archive is written to a new
// file beside its path and renamed over it when whole, as libzip does;
// whatever was at the path is not read (the archive starts new).
struct ArchiveSink {
    std::string path;     // host path of the archive
    std::string temp;     // the file being written, empty when none
    int fd = -1;
    std::vector<uint8_t> buffer;  // file bytes from bufferStart on
    uint64_t bufferStart = 0;
    uint64_t position = 0;
    uint64_t end = 0;     // the file's length as written so far
    zip_error_t error;

    static constexpr size_t kCapacity = 4u << 20;

    bool Flush() {
        if (!buffer.empty() && !WriteAllAt(fd, buffer.data(), buffer.size(), bufferStart)) {
            zip_error_set(&error, ZIP_ER_WRITE, errno);
            return false;
        }
        buffer.clear();
        return true;
    }
    zip_int64_t Write(const uint8_t* data, uint64_t length) {
        // Inside the buffer or right after it: copied there.
        if (position < bufferStart || position > bufferStart + buffer.size() ||
            position + length > bufferStart + kCapacity) {
            if (!Flush())
                return -1;
            bufferStart = position;
        }
        if (length > kCapacity) {
            if (!WriteAllAt(fd, data, static_cast<size_t>(length), position)) {
                zip_error_set(&error, ZIP_ER_WRITE, errno);
                return -1;
            }
            bufferStart = position + length;
        } else {
            const size_t at = static_cast<size_t>(position - bufferStart);
            if (buffer.size() < at + length)
                buffer.resize(at + static_cast<size_t>(length));
            std::memcpy(buffer.data() + at, data, static_cast<size_t>(length));
        }
        position += length;
        end = std::max(end, position);
        return static_cast<zip_int64_t>(length);
    }
    void Drop() {
        if (fd >= 0)
            close(fd);
        fd = -1;
        if (!temp.empty())
            unlink(temp.c_str());
        temp.clear();
        std::vector<uint8_t>().swap(buffer);
    }
};

zip_int64_t ArchiveSinkCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* s = static_cast<ArchiveSink*>(state);
    switch (cmd) {
    case ZIP_SOURCE_STAT:
        // Nothing to read: libzip starts a new archive.
        zip_error_set(&s->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_BEGIN_WRITE: {
        static std::atomic<unsigned> run{0};
        s->Drop();
        for (int attempt = 0; attempt < 16 && s->fd < 0; ++attempt) {
            s->temp = s->path + "." + std::to_string(getpid()) + "_" + std::to_string(run++) + ".writing";
            // Made anew, with the permissions libzip gives a new archive.
            s->fd = open(s->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (s->fd < 0 && errno != EEXIST)
                break;
        }
        if (s->fd < 0) {
            zip_error_set(&s->error, ZIP_ER_TMPOPEN, errno);
            s->temp.clear();
            return -1;
        }
        s->buffer.reserve(ArchiveSink::kCapacity);
        s->bufferStart = s->position = s->end = 0;
        return 0;
    }
    case ZIP_SOURCE_WRITE:
        return s->Write(static_cast<const uint8_t*>(data), length);
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &s->error);
        if (!args)
            return -1;
        int64_t base = args->whence == SEEK_SET ? 0
                       : args->whence == SEEK_CUR ? static_cast<int64_t>(s->position)
                                                  : static_cast<int64_t>(s->end);
        if (args->whence != SEEK_SET && args->whence != SEEK_CUR && args->whence != SEEK_END) {
            zip_error_set(&s->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        const int64_t to = base + args->offset;
        if (to < 0) {
            zip_error_set(&s->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        s->position = static_cast<uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(s->position);
    case ZIP_SOURCE_COMMIT_WRITE: {
        bool ok = s->Flush();
        const int closed = close(s->fd);
        s->fd = -1;
        if (ok && closed != 0) {
            zip_error_set(&s->error, ZIP_ER_WRITE, errno);
            ok = false;
        }
        if (ok && rename(s->temp.c_str(), s->path.c_str()) != 0) {
            zip_error_set(&s->error, ZIP_ER_RENAME, errno);
            ok = false;
        }
        if (ok)
            s->temp.clear();
        s->Drop();
        return ok ? 0 : -1;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
        s->Drop();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive of no entries: the path holds none.
        if (unlink(s->path.c_str()) != 0 && errno != ENOENT) {
            zip_error_set(&s->error, ZIP_ER_REMOVE, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        s->Drop();
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        // Never read: nothing was there to read.
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// A new archive at host written through ArchiveSink.
zip_t* OpenNewArchive(const std::string& host, int& result, std::string& text, const std::string& archive) {
    auto* s = new ArchiveSink;
    s->path = host;
    zip_error_init(&s->error);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_function_create(ArchiveSinkCallback, s, &err);
    if (!src) {
        zip_error_fini(&s->error);
        delete s;
        result = OpenFailure(zip_error_code_zip(&err), archive, text);
        zip_error_fini(&err);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(src, ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(src);
        result = OpenFailure(zip_error_code_zip(&err), archive, text);
    }
    zip_error_fini(&err);
    return za;
}

} // namespace

std::string QuoteZipItem(const std::string& item) {
    size_t b = 0, e = item.size();
    while (b < e && item[b] == '"')
        ++b;
    while (e > b && item[e - 1] == '"')
        --e;
    return "\"" + item.substr(b, e - b) + "\"";
}

// What a Create has made and not written yet: the archive open in libzip,
// the streams its entries are read from, the kept streams' folder held.
struct CZipArchiveWriter::Pending {
    zip_t* za = nullptr;
    std::vector<DeflatedFile> compressed;
    std::unique_ptr<CDeflateStreamCache> cache;
    std::unordered_set<std::string> used;
    // The archive's entries by upper-case name: those it had, then those added.
    std::unordered_map<std::string, zip_uint64_t> existing;
    // The entries to encrypt, unless a plain file replaced them since.
    std::vector<zip_uint64_t> encrypt;
    std::set<zip_uint64_t> plain;
    // New streams of entries held in memory, kept in the cache while the
    // archive is written: keptLater[i] is set by the worker that kept
    // entry i's, read once the pool has ended its tasks.
    std::unique_ptr<CWorkerPool> keepPool;
    std::vector<char> keptLater;

    // Waits for the streams being kept; the entries that were count as the
    // archive's kept streams.
    void EndKeeping() {
        if (!keepPool)
            return;
        keepPool->Wait();
        keepPool.reset();
        for (size_t i = 0; i < keptLater.size(); ++i) {
            if (keptLater[i]) {
                compressed[i].kept = true;
                used.insert(compressed[i].digest);
            }
        }
    }

    ~Pending() {
        // Its tasks read the streams below: what has not started is dropped.
        keepPool.reset();
        // libzip's sources read the streams below: it goes first.
        if (za)
            zip_discard(za);
        for (auto& f : compressed) {
            if (f.fd >= 0)
                close(f.fd);
            else if (!f.kept && !f.inMemory && !f.output.empty())
                unlink(f.output.c_str());
        }
    }
};

CZipArchiveWriter::CZipArchiveWriter() { Reset(); }

CZipArchiveWriter::~CZipArchiveWriter() = default;

void CZipArchiveWriter::Reset() {
    m_pending.reset();
    m_leaveOpen = false;
    m_files.clear();
    m_archiveName.clear();
    m_password.clear();
    m_encrypt = false;
    m_storePaths = false;
    m_startNew = false;
    m_level = 5;
    m_streamCache.clear();
    SetProgressWindows(nullptr, nullptr, nullptr);
}

void CZipArchiveWriter::SetProgressWindows(CProgressBarSink* major, CTextWindowSink* status,
                                           CProgressBarSink* minor) {
    m_majorBar = major;
    m_statusWindow = status;
    m_minorBar = minor;
    m_statusShown.clear();
}

void CZipArchiveWriter::OnMajorProgress(int percent) {
    if (m_majorBar && m_majorBar->IsLive())
        m_majorBar->SetPos(percent);
}

void CZipArchiveWriter::OnMinorProgress(int percent) {
    if (m_minorBar && m_minorBar->IsLive())
        m_minorBar->SetPos(percent);
}

void CZipArchiveWriter::OnStatusText(const std::string& text) {
    if (!m_statusWindow || !m_statusWindow->IsLive() || text == m_statusShown)
        return;
    m_statusShown = text;
    m_statusWindow->SetText(text);
}

void CZipArchiveWriter::SetPassword(bool encrypt, const std::string& password) {
    m_encrypt = encrypt;
    m_password = password;
}

void CZipArchiveWriter::SetCompressionLevel(int level) { m_level = std::clamp(level, 0, 9); }

std::string CZipArchiveWriter::JoinedItemList() const {
    std::string joined;
    for (const auto& f : m_files)
        joined += " \"" + f + "\"";
    size_t b = joined.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    size_t e = joined.find_last_not_of(' ');
    return joined.substr(b, e - b + 1);
}

std::string CZipArchiveWriter::EntryName(const std::string& path) const {
    if (!m_storePaths)
        return BareName(path);
    // The path below its drive or share, '/' between folders.
    std::string norm = qv::platform::NormalizeWinPath(path), root, rest;
    if (!qv::platform::SplitWinRoot(norm, root, rest))
        rest = norm;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return rest;
}

void CZipArchiveWriter::ProgressThunk(void* za, double progress, void* user) {
    (void)za;
    auto* self = static_cast<CZipArchiveWriter*>(user);
    if (!self || self->Aborted())
        return;
    int percent = static_cast<int>(std::clamp(progress, 0.0, 1.0) * 100.0 + 0.5);
    self->OnMajorProgress(percent);
    // libzip reports the whole archive only: the minor bar shows the share
    // of entries written, the status the entry being written.
    size_t n = self->m_entryNames.size();
    if (n == 0)
        return;
    size_t done = std::min(n, static_cast<size_t>(progress * static_cast<double>(n)));
    int minor = static_cast<int>(done * 100 / n);
    if (minor != self->m_lastMinor) {
        self->m_lastMinor = minor;
        self->OnMinorProgress(minor);
        self->OnStatusText(self->m_entryNames[std::min(done, n - 1)]);
    }
}

int CZipArchiveWriter::CancelThunk(void* za, void* user) {
    (void)za;
    auto* self = static_cast<CZipArchiveWriter*>(user);
    return self && self->Aborted() ? 1 : 0;
}

bool CZipArchiveWriter::IsOpen() const { return m_pending != nullptr; }

void CZipArchiveWriter::Discard() { m_pending.reset(); }

int CZipArchiveWriter::Create() {
    m_pending.reset();
    m_lastError.clear();
    m_entryNames.clear();
    m_lastMinor = -1;
    if (m_files.empty()) {
        m_lastError = "nothing to do";
        return kZipNothingToDo;
    }

    // One entry per distinct file; two files with one entry name are refused
    // so that no file is left out silently. Paths that differ only in letter
    // case are one file only when they reach the same file here.
    // Pointers into the list and into the names' keys (which stay where
    // they are): a product's paths are not copied again.
    std::vector<const std::string*> paths;
    std::vector<const std::string*> upper;
    std::unordered_map<std::string, size_t> byName;  // upper-case entry name -> index
    byName.reserve(m_files.size());
    for (const auto& f : m_files) {
        std::string name = EntryName(f);
        auto [it, added] = byName.emplace(ToUpperAscii(name), paths.size());
        if (!added) {
            const std::string& first = *paths[it->second];
            if (qv::platform::NormalizeWinPath(first) == qv::platform::NormalizeWinPath(f) ||
                qv::platform::IsSameFile(first, f))
                continue;
            m_lastError = "\"" + first + "\" and \"" + f + "\" have the same name \"" + name + "\" in the archive";
            return kZipNameClash;
        }
        upper.push_back(&it->first);
        paths.push_back(&f);
        m_entryNames.push_back(std::move(name));
    }

    auto p = std::make_unique<Pending>();
    int result = 0;
    if (m_startNew) {
        std::string host;
        if (m_archiveName.empty() || !WinToHostPath(m_archiveName, host)) {
            m_lastError = "\"" + m_archiveName + "\" names no file on this machine";
            return kZipBadPath;
        }
        p->za = OpenNewArchive(host, result, m_lastError, m_archiveName);
    } else {
        p->za = OpenArchive(m_archiveName, ZIP_CREATE, result, m_lastError);
    }
    if (!p->za)
        return result;
    zip_t* za = p->za;

    const bool ahead = m_threads > 1 && m_level > 0;
    std::vector<std::string> hosts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string& host = hosts[i];
        if (!WinToHostPath(*paths[i], host)) {
            m_lastError = "\"" + *paths[i] + "\" names no file on this machine";
            return kZipBadPath;
        }
        // libzip opens its inputs only when it writes; an unreadable one is
        // named here rather than by a bare read error then. Compressed
        // ahead, each is opened by a worker, which names it the same way.
        if (!ahead && access(host.c_str(), R_OK) != 0) {
            m_lastError = OpenFailureText(*paths[i], errno);
            return ZIP_ER_OPEN;
        }
    }
    m_reusedStreams = 0;
    // The stream cache stays held until the archive is written.
    if (ahead) {
        if (int code = CompressAhead(paths, hosts, *p); code != 0)
            return code;
        OnStreamsReady();
    }
    // The entries already in the archive by upper-case name, the first of
    // each name as libzip finds it: its own search ignoring case walks
    // every entry, once per file added. The names added here are distinct.
    const zip_int64_t before = zip_get_num_entries(za, 0);
    p->existing.reserve(static_cast<size_t>(before) + paths.size() + 1);
    for (zip_int64_t i = 0; i < before; ++i)
        if (const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS))
            p->existing.emplace(ToUpperAscii(name), static_cast<zip_uint64_t>(i));
    for (size_t i = 0; i < paths.size(); ++i) {
        zip_source_t* src = p->compressed.empty() ? zip_source_file(za, hosts[i].c_str(), 0, -1)
                                                  : RawDeflateSourceFor(za, p->compressed[i], hosts[i], m_level);
        if (int code = AddEntry(*p, src, m_entryNames[i], *upper[i], *paths[i],
                                p->compressed.empty() ? m_level : -1, m_encrypt);
            code != 0)
            return code;
    }
    if (m_leaveOpen) {
        // A stop asked for now stops the archive here, as its writing would.
        if (Aborted()) {
            m_lastError = LibzipText(ZIP_ER_CANCELLED);
            return ZIP_ER_CANCELLED;
        }
        m_pending = std::move(p);
        return 0;
    }
    return Write(*p);
}

int CZipArchiveWriter::AddEntry(Pending& p, zip_source_t* src, const std::string& name, const std::string& upper,
                                const std::string& path, int level, bool encrypt) {
    zip_t* za = p.za;
    if (!src) {
        int code = ArchiveFailure(za, m_lastError);
        m_lastError = path + ": " + m_lastError;
        return code;
    }
    // An entry of that name already in the archive is replaced.
    auto found = p.existing.find(upper);
    zip_int64_t idx = found == p.existing.end() ? -1 : static_cast<zip_int64_t>(found->second);
    if (idx >= 0) {
        if (zip_file_replace(za, static_cast<zip_uint64_t>(idx), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return ArchiveFailure(za, m_lastError);
        }
        zip_file_rename(za, static_cast<zip_uint64_t>(idx), name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return ArchiveFailure(za, m_lastError);
        }
        p.existing.emplace(upper, static_cast<zip_uint64_t>(idx));
    }
    auto index = static_cast<zip_uint64_t>(idx);
    // A stream deflated beforehand (level -1) keeps the default method,
    // which takes the source's own.
    if (level >= 0 && zip_set_file_compression(za, index, level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                               static_cast<zip_uint32_t>(level)) < 0)
        return ArchiveFailure(za, m_lastError);
    // Encrypted when the archive is written: libzip cannot take the
    // encryption back from an entry replaced before that (a plain file in
    // the place of an encrypted one fails the write).
    if (encrypt)
        p.encrypt.push_back(index);
    else
        p.plain.insert(index);
    return 0;
}

int CZipArchiveWriter::Write(Pending& p) {
    zip_t* za = p.za;
    for (zip_uint64_t index : p.encrypt)
        if (!p.plain.count(index) && zip_file_set_encryption(za, index, ZIP_EM_TRAD_PKWARE, m_password.c_str()) < 0)
            return ArchiveFailure(za, m_lastError);
    zip_register_progress_callback_with_state(
        za, 0.01, [](zip_t* z, double pr, void* u) { ProgressThunk(z, pr, u); }, nullptr, this);
    zip_register_cancel_callback_with_state(
        za, [](zip_t* z, void* u) { return CancelThunk(z, u); }, nullptr, this);
    // The streams the archive does not use are listed while it is written;
    // a listing that cannot have a thread is made after.
    std::vector<std::string> unused;
    std::thread lister;
    if (p.cache) {
        try {
            lister = std::thread([&unused, &p] {
                try {
                    unused = p.cache->ListUnused(p.used);
                } catch (...) {
                    unused.clear();
                }
            });
        } catch (...) {
        }
    }
    const bool listing = lister.joinable();
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) thread.join();
        }
    } join{lister};
    if (zip_close(za) < 0) {
        // libzip writes to a temporary file: a failed or aborted close
        // leaves an existing archive as it was.
        int code = ArchiveFailure(za, m_lastError);
        if (Aborted())
            code = ZIP_ER_CANCELLED, m_lastError = LibzipText(ZIP_ER_CANCELLED);
        return code;
    }
    p.za = nullptr;
    // Before the streams kept meanwhile join the used ones.
    if (lister.joinable())
        lister.join();
    p.EndKeeping();
    // Written: the streams this archive did not use go, unless another
    // build holds the folder now (a later build prunes then).
    if (p.cache) {
        if (!listing)
            unused = p.cache->ListUnused(p.used);
        p.cache->Prune(p.used, unused);
    }
    return 0;
}

int CZipArchiveWriter::AddLastFile(const std::string& path, int level) {
    m_lastError.clear();
    std::unique_ptr<Pending> p = std::move(m_pending);
    if (!p) {
        m_lastError = "no archive is open";
        return kZipNothingToDo;
    }
    std::string host;
    if (!WinToHostPath(path, host)) {
        m_lastError = "\"" + path + "\" names no file on this machine";
        return kZipBadPath;
    }
    if (access(host.c_str(), R_OK) != 0) {
        m_lastError = OpenFailureText(path, errno);
        return ZIP_ER_OPEN;
    }
    std::string name = EntryName(path);
    const std::string upper = ToUpperAscii(name);
    // Shown while the archive is written, as the entry it replaces or the last.
    auto at = p->existing.find(upper);
    if (at == p->existing.end() || at->second >= m_entryNames.size())
        m_entryNames.push_back(name);
    m_lastMinor = -1;
    level = std::clamp(level, 0, 9);
    zip_source_t* src = nullptr;
    if (m_threads > 1 && level > 0) {
        // Deflated ahead in chunks side by side, as a large entry of the
        // archive is, rather than by libzip on this thread as it writes.
        std::string archiveHost;
        WinToHostPath(m_archiveName, archiveHost);
        std::string error;
        bool ok = false, stopped = false;
        {
            CWorkerPool pool(m_threads);
            CParallelDeflater deflater(pool, level);
            deflater.Add(host, archiveHost + ".part" + std::to_string(p->compressed.size()));
            ok = deflater.Run([this](double) { return !Aborted(); }, error);
            stopped = deflater.Stopped();
            // Kept with the others, so that its stream goes with theirs.
            p->compressed.push_back(deflater.Result(0));
        }
        if (!ok) {
            m_lastError = stopped || error.empty() ? LibzipText(ZIP_ER_CANCELLED) : error;
            return stopped ? ZIP_ER_CANCELLED : ZIP_ER_READ;
        }
        src = RawDeflateSourceFor(p->za, p->compressed.back(), host, level);
        level = -1;
    } else {
        src = zip_source_file(p->za, host.c_str(), 0, -1);
    }
    if (int code = AddEntry(*p, src, name, upper, path, level, false); code != 0)
        return code;
    return Write(*p);
}

namespace {
constexpr size_t kMaxHeldStreams = 1024;
// Entries handed to a worker at a time: enough that the handing out costs
// little beside the files' own work, few enough that the threads share
// the end of the list.
constexpr size_t kEntryBatch = 32;
// The deflated streams of small entries are held in memory up to this
// much in all (streams of at most the second bound of content); the rest
// are read from files.
constexpr uint64_t kStreamMemory = 32u << 20;
constexpr size_t kStreamInMemoryMax = 256u << 10;

struct EntryFailure {
    int code = 0;
    std::string text;
};

// The calling thread's read buffer of at least size bytes, kept for its next use.
uint8_t* EntryBuffer(size_t size) {
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

std::string DigestOf(const uint8_t* data, size_t size) {
    CMd5Hasher md5;
    md5.Reset();
    md5.Update(data, size);
    return md5.GetDigestHex();
}

// A stream written whole to a file of its own (made anew).
bool WriteStreamFile(const std::string& host, const std::vector<uint8_t>& stream, int& error) {
    unlink(host.c_str());
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = qv::platform::WriteAll(fd, stream.data(), stream.size());
    error = errno;
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(host.c_str());
    return ok;
}

// A file that fails once open, named as the deflater names it.
std::string ReadFailureText(const std::string& host, const std::string& reason) {
    return qv::platform::HostToWinPath(host) + ": " + reason;
}

} // namespace

std::string CZipArchiveWriter::OpenFailureText(const std::string& path, int error) {
    return path + ": " + LibzipText(ZIP_ER_OPEN) + ": " + std::strerror(error);
}

int CZipArchiveWriter::CompressAhead(const std::vector<const std::string*>& paths,
                                     const std::vector<std::string>& hosts, Pending& p) {
    std::string archiveHost;
    WinToHostPath(m_archiveName, archiveHost);
    CWorkerPool pool(m_threads);
    std::string cacheHost;
    if (!m_streamCache.empty() && WinToHostPath(qv::platform::StripTrailingBackslashes(m_streamCache), cacheHost)) {
        p.cache = std::make_unique<CDeflateStreamCache>(cacheHost, m_level, kDeflateChunk);
        // Held from before the first stream is found until the archive is
        // written: no other build prunes the folder meanwhile. A folder
        // that cannot be held is not used.
        if (!p.cache->Scan(&pool) || !p.cache->Hold())
            p.cache.reset();
    }
    CDeflateStreamCache* cache = p.cache.get();
    const size_t n = hosts.size();
    std::vector<DeflatedFile>& compressed = p.compressed;
    // Room for a last file too: the entries never move while workers keep
    // their streams.
    compressed.reserve(n + 1);
    compressed.assign(n, DeflatedFile{});
    std::vector<char> keepLater(n, 0);
    std::vector<EntryFailure> failures(n);
    std::vector<char> found(n, 0), large(n, 0);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> inMemory{0};
    std::atomic<size_t> held{0};
    const int level = m_level;

    // Everything an entry needs before it is written, on a worker: its
    // status, its content read once, its digest, a kept stream of it or its
    // stream deflated and kept. A file larger than a chunk is only looked
    // at here; its chunks are deflated side by side below.
    auto prepare = [&](size_t i) {
        DeflatedFile& f = compressed[i];
        int fd = open(hosts[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            failures[i] = {ZIP_ER_OPEN, OpenFailureText(*paths[i], errno)};
            return;
        }
        struct Closer {
            int fd;
            ~Closer() {
                if (fd >= 0)
                    close(fd);
            }
        } closer{fd};
        struct stat st;
        if (fstat(fd, &st) != 0) {
            failures[i] = {ZIP_ER_READ, ReadFailureText(hosts[i], std::strerror(errno))};
            return;
        }
        if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kDeflateChunk &&
            CallChunkTaskHook(hosts[i], 0)) {
            close(closer.fd);
            closer.fd = open(hosts[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (closer.fd < 0 || fstat(closer.fd, &st) != 0) {
                failures[i] = {ZIP_ER_READ, ReadFailureText(hosts[i], std::strerror(errno))};
                return;
            }
            fd = closer.fd;
        }
        // A pipe or a device would give what it gives at that moment, or
        // wait for ever: only a regular file's content is an entry.
        if (!S_ISREG(st.st_mode)) {
            failures[i] = {ZIP_ER_READ, ReadFailureText(hosts[i], std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL))};
            return;
        }
        f.statKnown = true;
        f.mtime = static_cast<int64_t>(st.st_mtime);
        f.mode = static_cast<uint32_t>(st.st_mode) & 0xFFFFu;
        f.size = static_cast<uint64_t>(st.st_size);
        if (f.size > kDeflateChunk) {
            large[i] = 1;
            if (cache && cache->MayHold(f.size)) {
                f.digest = HashHostFile(hosts[i]);
                int keptFd = -1;
                if (!f.digest.empty() && cache->Find(f.digest, f.size, f, keptFd)) {
                    found[i] = 1;
                    f.kept = true;
                    // Read through the descriptor it was checked on up to a
                    // bound (thousands ran out of descriptors), else by its
                    // path, which the held folder keeps.
                    if (held.fetch_add(1) < kMaxHeldStreams) {
                        f.fd = keptFd;
                    } else {
                        --held;
                        close(keptFd);
                    }
                }
            }
            return;
        }
        const size_t size = static_cast<size_t>(f.size);
        uint8_t* data = EntryBuffer(size + 1);
        // One read past the end would see growth; the size read is what is kept.
        const ssize_t got = size ? qv::platform::ReadFullAt(fd, data, size, 0) : 0;
        if (got < 0) {
            failures[i] = {ZIP_ER_READ, ReadFailureText(hosts[i], std::strerror(errno))};
            return;
        }
        if (static_cast<size_t>(got) < size) {
            failures[i] = {ZIP_ER_READ, ReadFailureText(hosts[i], "the file changed during the build: it is shorter than the " +
                                                                  std::to_string(size) + " bytes it had")};
            return;
        }
        if (cache)
            f.digest = DigestOf(data, size);
        // Held in memory while the budget lasts.
        const uint64_t reserve = f.size + 64;
        bool memory = f.size <= kStreamInMemoryMax && inMemory.fetch_add(reserve) + reserve <= kStreamMemory;
        if (!memory && f.size <= kStreamInMemoryMax)
            inMemory -= reserve;
        // The budget counts what is held: the file's size until its stream
        // is known, then the stream's.
        auto holdStream = [&] {
            const uint64_t holds = f.stream.size() + 64;
            if (holds < reserve)
                inMemory -= reserve - holds;
            else
                inMemory += holds - reserve;
        };
        if (cache && memory && cache->FindInMemory(f.digest, f.size, f, f.stream)) {
            found[i] = 1;
            f.kept = true;
            f.inMemory = true;
            holdStream();
            return;
        }
        if (cache && !memory) {
            int keptFd = -1;
            if (cache->Find(f.digest, f.size, f, keptFd)) {
                close(keptFd);
                found[i] = 1;
                f.kept = true;
                return;
            }
        }
        std::vector<uint8_t> local;
        std::vector<uint8_t>& stream = memory ? f.stream : local;
        if (!DeflateChunk(nullptr, 0, data, size, true, level, stream)) {
            failures[i] = {ZIP_ER_READ, ReadFailureText(hosts[i], "compression failed")};
            return;
        }
        f.crc = static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
        f.compressedSize = stream.size();
        if (memory) {
            f.inMemory = true;
            f.stream.shrink_to_fit();
            holdStream();
        }
        // Held in memory: kept while the archive is written, below.
        if (cache && memory) {
            keepLater[i] = 1;
            return;
        }
        // No digest (no cache) or a stream that cannot be kept: the entry
        // is written all the same.
        if (cache && cache->KeepStream(f.digest, f, stream)) {
            f.kept = true;
            return;
        }
        if (!memory) {
            f.output = archiveHost + ".part" + std::to_string(i);
            int error = 0;
            if (!WriteStreamFile(f.output, stream, error)) {
                failures[i] = {ZIP_ER_WRITE, qv::platform::HostToWinPath(f.output) + ": " + std::strerror(error)};
                f.output.clear();
            }
        }
    };

    auto ticks = [this](double share) {
        if (Aborted() || (m_idle && !m_idle()))
            return false;
        // The compression is most of the work: it fills the bar to 90 %.
        OnMajorProgress(static_cast<int>(share * 90.0));
        return true;
    };
    {
        std::mutex mutex;
        std::condition_variable changed;
        size_t left = (n + kEntryBatch - 1) / kEntryBatch;  // batches, under mutex
        size_t entriesDone = 0;                              // under mutex
        for (size_t from = 0; from < n; from += kEntryBatch) {
            const size_t to = std::min(n, from + kEntryBatch);
            pool.Submit([&, from, to](unsigned) {
                size_t i = from;
                for (; i < to && !stop.load(); ++i) {
                    try {
                        prepare(i);
                    } catch (...) {
                        // No memory for a buffer or a text: the entry fails.
                        failures[i].code = ZIP_ER_READ;
                        try {
                            failures[i].text = qv::platform::HostToWinPath(hosts[i]) + ": " + CurrentExceptionText();
                        } catch (...) {
                        }
                    }
                }
                std::lock_guard<std::mutex> lock(mutex);
                entriesDone += i - from;
                --left;
                changed.notify_all();
            });
        }
        bool goOn = true;
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            if (left == 0)
                break;
            changed.wait_for(lock, std::chrono::milliseconds(100));
            if (left == 0)
                break;
            const double share = static_cast<double>(entriesDone) / static_cast<double>(n);
            lock.unlock();
            if (!ticks(share * 0.5)) {
                // What no worker has started is dropped; the rest ends below.
                goOn = false;
                stop = true;
                pool.DropQueued();
                break;
            }
        }
        pool.Wait();
        if (!goOn) {
            m_lastError = LibzipText(ZIP_ER_CANCELLED);
            return ZIP_ER_CANCELLED;
        }
    }
    // The first entry that cannot be opened, else the first that fails, in
    // the list's order whatever the threads' order.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const EntryFailure& e = failures[i];
            if (e.code != 0 && (pass == 1 || e.code == ZIP_ER_OPEN)) {
                m_lastError = e.text.empty() ? ReadFailureText(hosts[i], "not enough memory") : e.text;
                return e.code;
            }
        }
    }

    // The new streams held in memory are kept by workers of their own
    // while the stage goes on and libzip writes the archive from memory.
    if (cache && std::find(keepLater.begin(), keepLater.end(), 1) != keepLater.end()) {
        p.keptLater.assign(n, 0);
        p.keepPool = std::make_unique<CWorkerPool>(m_threads);
        std::vector<char>* kept = &p.keptLater;
        for (size_t from = 0; from < n; from += kEntryBatch) {
            const size_t to = std::min(n, from + kEntryBatch);
            if (std::find(keepLater.begin() + from, keepLater.begin() + to, 1) == keepLater.begin() + to)
                continue;
            std::vector<size_t> batch;
            for (size_t i = from; i < to; ++i)
                if (keepLater[i])
                    batch.push_back(i);
            p.keepPool->Submit([cache, kept, &compressed, batch = std::move(batch)](unsigned) {
                for (size_t i : batch) {
                    const DeflatedFile& f = compressed[i];
                    DeflatedFile sealed;
                    sealed.size = f.size;
                    sealed.crc = f.crc;
                    sealed.compressedSize = f.compressedSize;
                    // A stream that cannot be kept (no memory for a name) is
                    // only not kept.
                    try {
                        (*kept)[i] = cache->KeepStream(f.digest, sealed, f.stream) ? 1 : 0;
                    } catch (...) {
                    }
                }
            });
        }
    }

    CParallelDeflater deflater(pool, m_level);
    std::vector<size_t> index;  // deflater's file -> entry
    for (size_t i = 0; i < n; ++i) {
        if (!large[i] || found[i])
            continue;
        // A stream headed for the cache is written there, and its digest is
        // taken beside the compression when not known yet.
        deflater.Add(hosts[i], cache ? cache->TempName(i) : archiveHost + ".part" + std::to_string(i),
                     cache && compressed[i].digest.empty());
        index.push_back(i);
    }
    std::string error;
    bool ok = index.empty() || deflater.Run([&](double share) { return ticks(0.5 + 0.5 * share); }, error);
    for (size_t k = 0; k < deflater.Count(); ++k) {
        DeflatedFile f = deflater.Result(k);
        DeflatedFile& e = compressed[index[k]];
        if (f.digest.empty())
            f.digest = e.digest;
        f.statKnown = e.statKnown;
        f.mtime = e.mtime;
        f.mode = e.mode;
        e = std::move(f);
    }
    for (size_t i = 0; i < n; ++i) {
        DeflatedFile& f = compressed[i];
        if (ok && cache && large[i] && !found[i] && !f.digest.empty()) {
            int fd = -1;
            if (cache->Keep(f.digest, f, fd)) {
                f.kept = true;
                if (held < kMaxHeldStreams) {
                    f.fd = fd;
                    ++held;
                } else {
                    close(fd);
                }
            }
        }
        if (found[i])
            ++m_reusedStreams;
        if (f.kept)
            p.used.insert(f.digest);
    }
    if (ok)
        return 0;
    if (deflater.Stopped() && error == "cancelled") {
        m_lastError = LibzipText(ZIP_ER_CANCELLED);
        return ZIP_ER_CANCELLED;
    }
    m_lastError = error.empty() ? LibzipText(ZIP_ER_CANCELLED) : error;
    return deflater.Stopped() ? ZIP_ER_CANCELLED : ZIP_ER_READ;
}

int CZipEntryList::ReadArchive(const std::string& archive, const std::string& filespec, bool recurse) {
    m_entries.clear();
    m_lastError.clear();
    std::string spec = QuoteZipItem(filespec);
    spec = spec.substr(1, spec.size() - 2);
    std::replace(spec.begin(), spec.end(), '\\', '/');

    int result = 0;
    zip_t* za = OpenArchive(archive, ZIP_RDONLY, result, m_lastError);
    if (!za)
        return result;
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        std::string name = st.name;
        bool match = WildcardMatch(spec, name) || (recurse && WildcardMatch(spec, BareName(name)));
        if (!match)
            continue;
        CZipEntryInfo info;
        info.Name = name;
        info.Size = static_cast<uint32_t>(st.size);
        info.CompressedSize = static_cast<uint32_t>(st.comp_size);
        m_entries.push_back(std::move(info));
    }
    zip_discard(za);
    return 0;
}

const CZipEntryInfo* CZipEntryList::FindEntry(const std::string& name) const {
    for (const auto& e : m_entries)
        if (EqualsNoCase(e.Name, name))
            return &e;
    return nullptr;
}

int CZipMemoryExtractor::ExtractEntry(const std::string& archive, const std::string& entryName,
                                      void* buffer, uint64_t bufferSize, const char* password) {
    m_lastError.clear();
    std::string name = QuoteZipItem(entryName);
    name = name.substr(1, name.size() - 2);
    int result = 0;
    zip_t* za = OpenArchive(archive, ZIP_RDONLY, result, m_lastError);
    if (!za)
        return result;
    auto fail = [&](int code) {
        zip_discard(za);
        return code;
    };
    zip_int64_t idx = zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE);
    zip_stat_t st;
    if (idx < 0 || zip_stat_index(za, static_cast<zip_uint64_t>(idx), 0, &st) < 0)
        return fail(ArchiveFailure(za, m_lastError));
    if (st.size > bufferSize) {
        m_lastError = "the buffer is smaller than \"" + name + "\"";
        return fail(kZipBufferTooSmall);
    }
    zip_file_t* zf = password ? zip_fopen_index_encrypted(za, static_cast<zip_uint64_t>(idx), 0, password)
                              : zip_fopen_index(za, static_cast<zip_uint64_t>(idx), 0);
    if (!zf)
        return fail(ArchiveFailure(za, m_lastError));
    zip_int64_t got = zip_fread(zf, buffer, st.size);
    int code = 0;
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
        zip_error_t* ferr = zip_file_get_error(zf);
        code = zip_error_code_zip(ferr);
        m_lastError = zip_error_strerror(ferr);
        if (code == 0)
            code = ZIP_ER_READ;
    }
    zip_fclose(zf);
    zip_discard(za);
    return code;
}
