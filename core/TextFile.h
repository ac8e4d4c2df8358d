#pragma once
// Reading and writing whole text files. Text in memory is UTF-8: a file with
// a UTF-16 byte-order mark (either byte order) is converted, a UTF-8 mark is
// skipped, and a file that is not valid UTF-8 is taken as Windows-1252 and
// converted. Every byte of the file is kept, zero bytes included.

#include <cstdint>
#include <string>

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

// Result codes of ReadTextFileLimited.
enum : int {
    kTextFileRead = 0,
    kTextFileMissing = 1,     // its status cannot be read
    kTextFileCannotOpen = 2,  // cannot be opened or read; also a folder, pipe, device
                              // or socket, which is never opened
    kTextFileTooLarge = 3,    // larger than the limit
};

inline constexpr uint64_t kTextFileMaxBytes = 10485760;  // 10 MB

// The UTF-8 text of a file's bytes (rules above); found, when given, tells
// which form the bytes were in.
std::string DecodeTextBytes(const std::string& bytes, TextEncoding* found = nullptr);

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& bytes);
std::string Windows1252ToUtf8(const std::string& bytes);
// UTF-16 code units (no mark) to UTF-8; unpaired surrogates and an odd
// last byte become U+FFFD.
std::string Utf16ToUtf8(const char* data, size_t size, bool bigEndian);

// Reads and decodes a whole file no larger than maxBytes; one of the codes
// above. text is changed only on kTextFileRead.
int ReadTextFileLimited(const std::string& winPath, std::string& text,
                        uint64_t maxBytes = kTextFileMaxBytes);
// The same with the 10 MB limit; true when read.
bool ReadTextFile(const std::string& winPath, std::string& text);

// Writes the text's bytes as they are (atomically: temporary file + rename);
// true when written.
bool WriteTextFile(const std::string& winPath, const std::string& text);
