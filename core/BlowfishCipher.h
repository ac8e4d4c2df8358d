#pragma once
// Blowfish (16 rounds, ECB) with the block's two halves taken as
// little-endian 32-bit words, and the enciphered file forms:
//  - padded: the whole file is ciphertext of data followed by p bytes of
//    value p (1..8); written by EncryptFile;
//  - tagged: "QXBlowfish", the plain length L (DWORD), then ciphertext of
//    L to L + 8 bytes; only read.
// The file operations return 0 or one of the codes below and never throw.
// A target naming the source file itself (by any spelling) is refused with
// kErrSharingViolation before it is opened, so the source stays whole.

#include <cstddef>
#include <cstdint>
#include <string>

class CDiskFile;

class CBlowfishCipher {
public:
    enum Result : int {
        kOk = 0,
        kErrFileNotFound = 1000,
        kErrFile = 1001,          // open failed otherwise, or a read or write failed
        kErrAccessDenied = 1004,
        kErrNoMemory = 1012,
        kErrSharingViolation = 1014,
        kErrBadPath = 1019,
        kErrEmptyKey = 34001,
        kErrTaggedLength = 34002,  // tagged input whose length does not fit
        kErrBadPadding = 34003,    // padded input that does not end in valid padding
    };

    static constexpr size_t kHeaderSize = 14;  // tag and stored length
    static constexpr size_t kPieceSize = 32768;

    CBlowfishCipher();

    // Runs the key schedule; false (nothing changed) for an empty key.
    // Only the first 72 bytes of a longer key count.
    bool SetKey(const uint8_t* key, size_t count);
    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    // count rounded up to a multiple of 8; a multiple of 8 gains 8 when forced.
    static size_t GetPaddedLength(size_t count, bool force);
    // Pads (forced when lastPiece) and enciphers; dst (may be src) must hold
    // GetPaddedLength(count, lastPiece) bytes. Returns that length.
    size_t EncryptData(const uint8_t* src, uint8_t* dst, size_t count, bool lastPiece) const;
    // Deciphers count bytes (a multiple of 8; false and nothing done
    // otherwise); dst may be src.
    bool DecryptData(const uint8_t* src, uint8_t* dst, size_t count) const;

    int EncryptFile(const std::string& sourceWin, const std::string& targetWin, const std::string& key);
    int DecryptFile(const std::string& sourceWin, const std::string& targetWin, const std::string& key);

    // In place with forced padding (the buffer grows); nothing without a key.
    void EncryptBuffer(std::string& buffer, const std::string& key);
    // In place, padding kept; false without a key or when the size is not a
    // multiple of 8.
    bool DecryptBuffer(std::string& buffer, const std::string& key);

    // The pad length p (1..8) when the buffer holds at least 8 bytes and ends
    // in p bytes of value p; else 0.
    static size_t GetPadLength(const uint8_t* buffer, size_t length);
    static size_t GetUnpaddedLength(const uint8_t* buffer, size_t length);
    // Zeroes valid padding; false when the padding is not valid.
    static bool StripPadding(uint8_t* buffer, size_t length);
    static bool IsTaggedBuffer(const uint8_t* buffer, size_t size);
    static uint32_t GetStoredLength(const uint8_t* buffer, size_t size);
    // The result code for an errno of a failed open.
    static int MapFileError(int errnoValue);

private:
    uint32_t F(uint32_t x) const;
    bool SetKeyString(const std::string& key);
    int ReadTag(CDiskFile& source, uint64_t sourceLength, bool& tagged);
    int ReadStoredLength(CDiskFile& source, uint64_t sourceLength, uint32_t& storedLength);
    int CheckFilePadding(CDiskFile& target);

    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
