#include "core/TextFile.h"

#include "platform/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points of 0x80-0x9F in Windows-1252; the five unassigned bytes map to
// the C1 control of the same value, as Windows converts them.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

bool IsValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string Windows1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) out += ch;
        else if (c < 0xA0) AppendUtf8(out, kCp1252High[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

std::string Utf16ToUtf8(const char* data, size_t size, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (uint32_t(p[i]) << 8) | p[i + 1] : (uint32_t(p[i + 1]) << 8) | p[i];
    };
    std::string out;
    out.reserve(size + size / 2);
    size_t i = 0;
    while (i + 1 < size) {
        uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < size) {
                uint32_t lo = unit(i);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    i += 2;
                    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                    continue;
                }
            }
            AppendUtf8(out, 0xFFFD);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    if (i < size) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string DecodeTextBytes(const std::string& bytes, TextEncoding* found) {
    auto starts = [&bytes](const char* mark, size_t len) {
        return bytes.size() >= len && bytes.compare(0, len, mark, len) == 0;
    };
    TextEncoding enc;
    std::string out;
    if (starts("\xFF\xFE", 2)) {
        enc = TextEncoding::Utf16LE;
        out = Utf16ToUtf8(bytes.data() + 2, bytes.size() - 2, false);
    } else if (starts("\xFE\xFF", 2)) {
        enc = TextEncoding::Utf16BE;
        out = Utf16ToUtf8(bytes.data() + 2, bytes.size() - 2, true);
    } else {
        bool bom = starts("\xEF\xBB\xBF", 3);
        out = bom ? bytes.substr(3) : bytes;
        enc = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
        if (!IsValidUtf8(out)) {
            out = Windows1252ToUtf8(out);
            enc = TextEncoding::Windows1252;
        }
    }
    if (found) *found = enc;
    return out;
}

int ReadTextFileLimited(const std::string& winPath, std::string& text, uint64_t maxBytes) {
    uint64_t size = 0;
    if (!qv::platform::GetFileSize64(winPath, size)) return kTextFileMissing;
    int fd = qv::platform::OpenFd(winPath, O_RDONLY);
    if (fd < 0) return kTextFileCannotOpen;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kTextFileCannotOpen;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return kTextFileTooLarge;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char block[8192];
    int result = kTextFileRead;
    for (;;) {
        ssize_t n = qv::platform::ReadFull(fd, block, sizeof block);
        if (n < 0) {
            result = kTextFileCannotOpen;
            break;
        }
        if (n == 0) break;
        bytes.append(block, static_cast<size_t>(n));
        if (bytes.size() > maxBytes) {  // grew while being read
            result = kTextFileTooLarge;
            break;
        }
    }
    close(fd);
    if (result == kTextFileRead) text = DecodeTextBytes(bytes);
    return result;
}

bool ReadTextFile(const std::string& winPath, std::string& text) {
    return ReadTextFileLimited(winPath, text) == kTextFileRead;
}

bool WriteTextFile(const std::string& winPath, const std::string& text) {
    return qv::platform::WriteFileAtomic(winPath, text);
}
