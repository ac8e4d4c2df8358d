#include "core/SettingsStore.h"

#include "core/IniFile.h"
#include "platform/SettingsFolder.h"

namespace {

// Binary values are read whole up to this size (the text one is smaller).
constexpr size_t kBinaryBufferSize = size_t(1) << 20;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string CSettingsStore::GetPath() const { return qv::platform::GetSettingsFolder() + "\\AppData.ini"; }

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue) const {
    return qv::ini::ReadString(GetPath(), section, key, defaultValue);
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
    return qv::ini::ReadInt(GetPath(), section, key, defaultValue);
}

bool CSettingsStore::GetProfileBinary(const std::string& section, const std::string& key,
                                      std::string& bytes) const {
    bytes.clear();
    // A missing key and an empty value both read as empty here; neither is
    // a value (a written one has at least its checksum).
    const std::string text = qv::ini::ReadString(GetPath(), section, key, "", kBinaryBufferSize);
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
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return qv::ini::WriteString(GetPath(), section, key, value);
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
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return qv::ini::DeleteKey(GetPath(), section, key);
}

CSettingsStore& GetSettingsStore() {
    static CSettingsStore store;
    return store;
}
