#include "builder/ZipArchive.h"

#include "builder/DeflateStreamCache.h"
#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "core/WindowSinks.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <zip.h>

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
    int fd = -1;
    uint64_t position = 0;
    zip_error_t error;
};

zip_int64_t RawDeflateCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* s = static_cast<RawDeflateSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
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
    s->size = f.size;
    s->compressedSize = f.compressedSize;
    s->crc = f.crc;
    struct stat st;
    const bool known = stat(original.c_str(), &st) == 0;
    s->mtime = known ? st.st_mtime : time(nullptr);
    s->mode = known ? static_cast<uint32_t>(st.st_mode) & 0xFFFFu : 0100644u;
    zip_error_init(&s->error);
    zip_source_t* src = zip_source_function(za, RawDeflateCallback, s);
    if (!src) {
        zip_error_fini(&s->error);
        delete s;
    }
    return src;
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

CZipArchiveWriter::CZipArchiveWriter() { Reset(); }

CZipArchiveWriter::~CZipArchiveWriter() = default;

void CZipArchiveWriter::Reset() {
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

int CZipArchiveWriter::Create() {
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
    std::vector<std::string> paths;
    std::unordered_map<std::string, size_t> byName;  // upper-case entry name -> index
    for (const auto& f : m_files) {
        std::string name = EntryName(f);
        auto [it, added] = byName.emplace(ToUpperAscii(name), paths.size());
        if (!added) {
            const std::string& first = paths[it->second];
            if (qv::platform::NormalizeWinPath(first) == qv::platform::NormalizeWinPath(f) ||
                qv::platform::IsSameFile(first, f))
                continue;
            m_lastError = "\"" + first + "\" and \"" + f + "\" have the same name \"" + name + "\" in the archive";
            return kZipNameClash;
        }
        paths.push_back(f);
        m_entryNames.push_back(name);
    }

    int result = 0;
    zip_t* za = OpenArchive(m_archiveName, ZIP_CREATE | (m_startNew ? ZIP_TRUNCATE : 0), result, m_lastError);
    if (!za)
        return result;

    auto fail = [&](int code) {
        zip_discard(za);
        return code;
    };
    std::vector<std::string> hosts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string& host = hosts[i];
        if (!WinToHostPath(paths[i], host)) {
            m_lastError = "\"" + paths[i] + "\" names no file on this machine";
            return fail(kZipBadPath);
        }
        // libzip opens its inputs only when it writes; an unreadable one is
        // named here rather than by a bare read error then.
        if (access(host.c_str(), R_OK) != 0) {
            m_lastError = paths[i] + ": " + LibzipText(ZIP_ER_OPEN) + ": " + std::strerror(errno);
            return fail(ZIP_ER_OPEN);
        }
    }
    std::vector<DeflatedFile> compressed;
    struct RemoveStreams {
        std::vector<DeflatedFile>& files;
        ~RemoveStreams() {
            for (auto& f : files) {
                if (f.fd >= 0)
                    close(f.fd);
                else if (!f.kept)
                    unlink(f.output.c_str());
            }
        }
    } removeStreams{compressed};
    m_reusedStreams = 0;
    // The stream cache stays held until the archive is written.
    std::unique_ptr<CDeflateStreamCache> cache;
    std::set<std::string> used;
    if (m_threads > 1 && m_level > 0) {
        if (int code = CompressAhead(hosts, compressed, cache, used); code != 0)
            return fail(code);
        OnStreamsReady();
    }
    // The entries already in the archive by upper-case name, the first of
    // each name as libzip finds it: its own search ignoring case walks
    // every entry, once per file added. The names added here are distinct.
    std::unordered_map<std::string, zip_uint64_t> existing;
    const zip_int64_t before = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < before; ++i)
        if (const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS))
            existing.emplace(ToUpperAscii(name), static_cast<zip_uint64_t>(i));
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& host = hosts[i];
        zip_source_t* src = compressed.empty() ? zip_source_file(za, host.c_str(), 0, -1)
                                               : RawDeflateSourceFor(za, compressed[i], host, m_level);
        if (!src) {
            int code = ArchiveFailure(za, m_lastError);
            m_lastError = paths[i] + ": " + m_lastError;
            return fail(code);
        }
        // An entry of that name already in the archive is replaced.
        auto found = existing.find(ToUpperAscii(m_entryNames[i]));
        zip_int64_t idx = found == existing.end() ? -1 : static_cast<zip_int64_t>(found->second);
        if (idx >= 0) {
            if (zip_file_replace(za, static_cast<zip_uint64_t>(idx), src, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(src);
                return fail(ArchiveFailure(za, m_lastError));
            }
            zip_file_rename(za, static_cast<zip_uint64_t>(idx), m_entryNames[i].c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            idx = zip_file_add(za, m_entryNames[i].c_str(), src, ZIP_FL_ENC_UTF_8);
            if (idx < 0) {
                zip_source_free(src);
                return fail(ArchiveFailure(za, m_lastError));
            }
        }
        auto index = static_cast<zip_uint64_t>(idx);
        int method = m_level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // A stream deflated beforehand keeps the default method, which
        // takes the source's own.
        if (compressed.empty() &&
            zip_set_file_compression(za, index, method, static_cast<zip_uint32_t>(m_level)) < 0)
            return fail(ArchiveFailure(za, m_lastError));
        if (m_encrypt &&
            zip_file_set_encryption(za, index, ZIP_EM_TRAD_PKWARE, m_password.c_str()) < 0)
            return fail(ArchiveFailure(za, m_lastError));
    }

    zip_register_progress_callback_with_state(
        za, 0.01, [](zip_t* z, double p, void* u) { ProgressThunk(z, p, u); }, nullptr, this);
    zip_register_cancel_callback_with_state(
        za, [](zip_t* z, void* u) { return CancelThunk(z, u); }, nullptr, this);
    if (zip_close(za) < 0) {
        // libzip writes to a temporary file: a failed or aborted close
        // leaves an existing archive as it was.
        int code = ArchiveFailure(za, m_lastError);
        if (Aborted())
            code = ZIP_ER_CANCELLED, m_lastError = LibzipText(ZIP_ER_CANCELLED);
        return fail(code);
    }
    // Written: the streams this archive did not use go, unless another
    // build holds the folder now (a later build prunes then).
    if (cache)
        cache->Prune(used);
    return 0;
}

namespace {
constexpr size_t kMaxHeldStreams = 1024;
} // namespace

int CZipArchiveWriter::CompressAhead(const std::vector<std::string>& hosts, std::vector<DeflatedFile>& compressed,
                                     std::unique_ptr<CDeflateStreamCache>& cache, std::set<std::string>& used) {
    std::string archiveHost;
    WinToHostPath(m_archiveName, archiveHost);
    std::string cacheHost;
    if (!m_streamCache.empty() && WinToHostPath(qv::platform::StripTrailingBackslashes(m_streamCache), cacheHost)) {
        cache = std::make_unique<CDeflateStreamCache>(cacheHost, m_level, kDeflateChunk);
        // Held from before the first stream is found until the archive is
        // written: no other build prunes the folder meanwhile. A folder
        // that cannot be held is not used.
        if (!cache->Scan() || !cache->Hold())
            cache.reset();
    }
    CWorkerPool pool(m_threads);
    const size_t n = hosts.size();
    // A kept stream is read through its descriptor up to a bound (thousands
    // of entries ran out of descriptors); the rest are read by their paths,
    // which the held folder keeps.
    size_t held = 0;
    auto HoldKept = [&held](DeflatedFile& f, int fd) {
        f.kept = true;
        if (held < kMaxHeldStreams) {
            f.fd = fd;
            ++held;
        } else {
            close(fd);
            f.fd = -1;
        }
    };
    compressed.assign(n, DeflatedFile{});
    std::vector<uint64_t> sizes(n, 0);
    std::vector<std::string> digests(n);
    std::vector<char> found(n, 0);
    auto ticks = [this](double share) {
        if (Aborted() || (m_idle && !m_idle()))
            return false;
        // The compression is most of the work: it fills the bar to 90 %.
        OnMajorProgress(static_cast<int>(share * 90.0));
        return true;
    };
    if (cache) {
        // The content of an entry that may have been kept is known by its
        // digest before it is compressed; the largest first, side by side.
        std::mutex mutex;
        std::condition_variable changed;
        // Every digest is counted before the first is submitted: the
        // workers count down under the mutex while this loop still submits.
        std::vector<size_t> wanted;
        for (size_t i = 0; i < n; ++i) {
            struct stat st;
            if (stat(hosts[i].c_str(), &st) == 0)
                sizes[i] = static_cast<uint64_t>(st.st_size);
            if (cache->MayHold(sizes[i]))
                wanted.push_back(i);
        }
        size_t left = wanted.size();
        for (size_t i : wanted) {
            pool.Submit(
                [&, i](unsigned) {
                    std::string digest = HashHostFile(hosts[i]);
                    std::lock_guard<std::mutex> lock(mutex);
                    digests[i] = std::move(digest);
                    --left;
                    changed.notify_all();
                },
                sizes[i]);
        }
        bool go_on = true;
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            if (left == 0)
                break;
            changed.wait_for(lock, std::chrono::milliseconds(100));
            if (left == 0)
                break;
            lock.unlock();
            if (!ticks(0.0)) {
                // What no worker has started is dropped; the rest ends below.
                go_on = false;
                pool.DropQueued();
                break;
            }
        }
        pool.Wait();
        if (!go_on) {
            m_lastError = LibzipText(ZIP_ER_CANCELLED);
            return ZIP_ER_CANCELLED;
        }
        for (size_t i = 0; i < n; ++i) {
            int fd = -1;
            if (!digests[i].empty() && cache->Find(digests[i], sizes[i], compressed[i], fd)) {
                compressed[i].source = hosts[i];
                compressed[i].digest = digests[i];
                HoldKept(compressed[i], fd);
                found[i] = 1;
                ++m_reusedStreams;
            }
        }
    }

    CParallelDeflater deflater(pool, m_level);
    std::vector<size_t> index;  // deflater's file -> entry
    for (size_t i = 0; i < n; ++i) {
        if (found[i])
            continue;
        // A stream headed for the cache is written there, and its digest is
        // taken beside the compression when not known yet.
        deflater.Add(hosts[i], cache ? cache->TempName(i) : archiveHost + ".part" + std::to_string(i),
                     cache && digests[i].empty());
        index.push_back(i);
    }
    std::string error;
    bool ok = index.empty() || deflater.Run([&](double share) { return ticks(share); }, error);
    for (size_t k = 0; k < deflater.Count(); ++k) {
        DeflatedFile f = deflater.Result(k);
        if (f.digest.empty())
            f.digest = digests[index[k]];
        compressed[index[k]] = std::move(f);
    }
    if (ok && cache) {
        for (size_t i = 0; i < n; ++i) {
            DeflatedFile& f = compressed[i];
            if (!found[i] && !f.digest.empty()) {
                int fd = -1;
                if (cache->Keep(f.digest, f, fd))
                    HoldKept(f, fd);
            }
            if (f.kept)
                used.insert(f.digest);
        }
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
