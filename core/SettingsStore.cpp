#include "core/SettingsStore.h"

#include "core/IniFile.h"
#include "platform/SettingsFolder.h"
#include "platform/WinPath.h"

#include <sys/stat.h>

#include <ctime>

namespace {

// Binary values are read whole up to this size (the text one is smaller).
constexpr size_t kBinaryBufferSize = size_t(1) << 20;

// How far apart two changes of a file must lie for its time stamps to tell
// them apart (the kernel's clock tick, with room to spare).
constexpr int64_t kStampGranularityNs = 50'000'000;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string CSettingsStore::GetPath() const { return qv::platform::GetSettingsFolder() + "\\AppData.ini"; }

CSettingsStore::FileStamp CSettingsStore::StampOf(const std::string& path) {
    FileStamp stamp;
    std::string host;
    struct stat st;
    if (!qv::platform::WinToHostPath(path, host) || ::stat(host.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

qv::ini::Document& CSettingsStore::Current() const {
    const std::string path = GetPath();
    const FileStamp stamp = StampOf(path);
    // A change within the time stamp's granularity of the reading could
    // leave the stamp as it was: a copy read so close to the file's last
    // change is not trusted. (A time stamp far in the future is no such
    // change: another one now would move it.)
    const bool settled = !stamp.exists || stamp.mtimeNs + kStampGranularityNs < m_loadedAtNs ||
                         stamp.mtimeNs > m_loadedAtNs + kStampGranularityNs;
    if (m_loaded && path == m_path && stamp == m_stamp && settled) return m_doc;
    m_loadedAtNs = NowNs();
    m_readable = m_doc.Load(path);
    ++m_loads;
    m_loaded = true;
    m_path = path;
    m_stamp = stamp;
    return m_doc;
}

bool CSettingsStore::SaveChange() const {
    if (m_doc.Save(m_path)) {
        // The file is now the copy, whatever its time stamp.
        m_stamp = StampOf(m_path);
        m_loadedAtNs = m_stamp.mtimeNs + 2 * kStampGranularityNs;
        return true;
    }
    m_loaded = false;
    return false;
}

int CSettingsStore::LoadCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loads;
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Current().ReadString(section, key, defaultValue);
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Current().ReadInt(section, key, defaultValue);
}

bool CSettingsStore::GetProfileBinary(const std::string& section, const std::string& key,
                                      std::string& bytes) const {
    bytes.clear();
    // A missing key and an empty value both read as empty here; neither is
    // a value (a written one has at least its checksum).
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        text = Current().ReadString(section, key, "", kBinaryBufferSize);
    }
    if (text.size() < 2 || text.size() % 2 != 0) return false;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    const uint8_t checksum = static_cast<uint8_t>(out.back());
    out.pop_back();
    uint8_t sum = 0;
    for (char c : out) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    if (sum != checksum) return false;
    bytes = std::move(out);
    return true;
}

bool CSettingsStore::WriteProfileString(const std::string& section, const std::string& key,
                                        const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool changed = false;
    // A file that is there but cannot be read is never replaced.
    qv::ini::Document& doc = Current();
    if (!m_readable || !doc.WriteString(section, key, value, changed)) return false;
    return !changed || SaveChange();
}

bool CSettingsStore::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool CSettingsStore::WriteProfileBinary(const std::string& section, const std::string& key,
                                        const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2 + 2);
    uint8_t sum = 0;
    auto put = [&](uint8_t b) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    };
    for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        sum = static_cast<uint8_t>(sum + b);
        put(b);
    }
    put(sum);
    return WriteProfileString(section, key, text);
}

bool CSettingsStore::DeleteProfileKey(const std::string& section, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool changed = false;
    qv::ini::Document& doc = Current();
    if (!m_readable) return false;
    doc.DeleteKey(section, key, changed);
    return !changed || SaveChange();
}

CSettingsStore& GetSettingsStore() {
    static CSettingsStore store;
    return store;
}
