/*
 * Loads whole files as UTF-8 text and writes text back. Reading checks status, type and size
 * before it collects the bytes, then DecodeTextBytes picks the encoding from the byte-order mark
 * or, without one, from a validity check. Writing passes the bytes on unchanged, so a file read as
 * UTF-16 or Windows-1252 is written back as UTF-8.
 */
#include "core/TextFile.h"

#include "core/TextEncoding.h"
#include "platform/Utf8.h"

#include "platform/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using qv::text::AppendUtf8;

bool IsValidUtf8(const std::string& s) { return qv::text::IsValidUtf8(s); }

std::string Windows1252ToUtf8(const std::string& bytes) { return qv::text::Cp1252ToUtf8(bytes); }

std::string Utf16ToUtf8(const char* data, size_t size, bool bigEndian) {
    return qv::platform::Utf16BytesToUtf8(data, size, bigEndian);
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
        // One malformed sequence makes the whole text count as Windows-1252, even behind a UTF-8
        // mark. Valid sequences are then converted byte by byte too: C3 A9 becomes U+00C3 U+00A9.
        // ToValidUtf8 differs by keeping them.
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
    int fd = qv::platform::OpenRegularFileForReading(winPath);
    if (fd < 0) return kTextFileCannotOpen;
    struct stat st;
    // Takes the size from the open descriptor, so it belongs to the file being read even if the
    // path has since been replaced.
    if (fstat(fd, &st) != 0) {
        close(fd);
        return kTextFileCannotOpen;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return kTextFileTooLarge;
    }
    std::string bytes;
    // Reserved after the limit check, so the stated size cannot ask for more than maxBytes.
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
        // Checked after each block, so at most one block beyond the limit is held.
        if (bytes.size() > maxBytes) {  // grew while being read
            result = kTextFileTooLarge;
            break;
        }
    }
    close(fd);
    // Decoding waits until the read is complete, so a failure leaves the caller's text as it was.
    if (result == kTextFileRead) text = DecodeTextBytes(bytes);
    return result;
}

bool ReadTextFile(const std::string& winPath, std::string& text) {
    return ReadTextFileLimited(winPath, text) == kTextFileRead;
}

bool WriteTextFile(const std::string& winPath, const std::string& text) {
    return qv::platform::WriteFileAtomic(winPath, text);
}
