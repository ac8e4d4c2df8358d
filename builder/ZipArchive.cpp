#include "builder/ZipArchive.h"

#include "core/WindowSinks.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    for (const auto& f : m_files) {
        std::string name = EntryName(f);
        bool repeated = false;
        for (size_t i = 0; i < paths.size(); ++i) {
            if (!EqualsNoCase(m_entryNames[i], name))
                continue;
            if (qv::platform::NormalizeWinPath(paths[i]) == qv::platform::NormalizeWinPath(f) ||
                qv::platform::IsSameFile(paths[i], f)) {
                repeated = true;
                break;
            }
            m_lastError = "\"" + paths[i] + "\" and \"" + f + "\" have the same name \"" + name +
                          "\" in the archive";
            return kZipNameClash;
        }
        if (!repeated) {
            paths.push_back(f);
            m_entryNames.push_back(name);
        }
    }

    int result = 0;
    zip_t* za = OpenArchive(m_archiveName, ZIP_CREATE | (m_startNew ? ZIP_TRUNCATE : 0), result, m_lastError);
    if (!za)
        return result;

    auto fail = [&](int code) {
        zip_discard(za);
        return code;
    };
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string host;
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
        zip_source_t* src = zip_source_file(za, host.c_str(), 0, -1);
        if (!src) {
            int code = ArchiveFailure(za, m_lastError);
            m_lastError = paths[i] + ": " + m_lastError;
            return fail(code);
        }
        // An entry of that name already in the archive is replaced.
        zip_int64_t idx = zip_name_locate(za, m_entryNames[i].c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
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
        if (zip_set_file_compression(za, index, method, static_cast<zip_uint32_t>(m_level)) < 0)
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
    return 0;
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
