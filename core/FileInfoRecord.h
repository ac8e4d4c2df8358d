#pragma once
// One file or folder as found on disk, with incremental checksums of its
// contents. A plain value: lists hold copies.

#include "platform/FileFind.h"

#include <atomic>
#include <cstdint>
#include <string>

class CFileInfoRecord {
public:
    CFileInfoRecord();

    // Fills the record from the first match of path (wildcards allowed);
    // leaves it unchanged and returns false when nothing matches.
    bool SetFromPath(const std::string& path, int32_t tag = 0);
    // path := folder (ending in a backslash) + the entry's name. The
    // bytes-done counts restart; the running checksums stay.
    void SetFromFindData(const qv::platform::FindData& entry, const std::string& folder, int32_t tag = 0);

    std::string& GetPathRef() { return m_path; }
    const std::string& GetPathRef() const { return m_path; }

    // The parts of the path as the C library's path splitter gives them.
    std::string GetDrive() const;      // "C:"
    std::string GetDirectory() const;  // "\dir\sub\"
    std::string GetFileTitle() const;  // name without extension
    std::string GetExtension() const;  // ".txt"
    std::string GetFileName() const;
    std::string GetDriveAndDirectory() const;

    // Checksums of the first limit bytes of the file (0: all of it), fed
    // from where the previous call stopped; reset starts again. They read
    // 16 KiB blocks, stop early when *cancelFlag turns nonzero or a read
    // fails, add the bytes read to *progressCounter and return the running
    // value. The word sum adds little-endian 32-bit words (a last partial
    // word padded with zeros); the CRC is the standard CRC-32 once the
    // whole file went through, and the uncomplemented register before.
    uint32_t UpdateWordSum(uint64_t limit, bool reset, const std::atomic<int32_t>* cancelFlag = nullptr,
                           std::atomic<int32_t>* progressCounter = nullptr);
    uint32_t UpdateCrc32(uint64_t limit, bool reset, const std::atomic<int32_t>* cancelFlag = nullptr,
                         std::atomic<int32_t>* progressCounter = nullptr);

    int32_t m_tag = 0;
    std::string m_path;
    uint32_t m_attributes = qv::platform::kInvalidFileAttributes;
    uint64_t m_size = 0;
    int32_t m_creationTime;
    int32_t m_lastAccessTime;
    int32_t m_lastWriteTime;
    uint32_t m_wordSum = 0;
    uint32_t m_crc = 0xFFFFFFFF;
    uint64_t m_crcBytesDone = 0;
    uint64_t m_sumBytesDone = 0;

private:
    enum class Sum { Word, Crc };
    uint32_t Update(Sum which, uint64_t limit, bool reset, const std::atomic<int32_t>* cancelFlag,
                    std::atomic<int32_t>* progressCounter);
    void Split(std::string* drive, std::string* dir, std::string* title, std::string* ext) const;

    bool m_crcFinished = false;  // m_crc holds the complemented, final value
};
