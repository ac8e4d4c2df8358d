/*
 * Keeps one file's path, attributes, size and times, and computes two checksums of its contents in
 * instalments. A find entry fills the record, and the path is cut into drive, directory, title and
 * extension on demand. Both checksum calls share one routine, which opens the file anew when bytes
 * are still due and continues at the count already fed. Each sum has its own value and count, so
 * one can advance without the other. The size stored in the record, not the file's present size,
 * decides when a sum is complete.
 */
#include "core/FileInfoRecord.h"

#include "core/FileStatus.h"
#include "platform/HostFile.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace qv::platform;

CFileInfoRecord::CFileInfoRecord() {
    // One clock reading serves all three times, so they start out equal.
    m_creationTime = m_lastAccessTime = m_lastWriteTime = CurrentTime32();
}

bool CFileInfoRecord::SetFromPath(const std::string& path, int32_t tag) {
    std::vector<FindData> found;
    if (!FindFiles(path, found) || found.empty()) return false;
    // A find entry carries only a name, so the folder comes from the path searched for:
    // "C:\a\*.txt" gives "C:\a\".
    size_t slash = path.find_last_of('\\');
    SetFromFindData(found.front(), slash == std::string::npos ? std::string() : path.substr(0, slash + 1), tag);
    return true;
}

void CFileInfoRecord::SetFromFindData(const FindData& entry, const std::string& folder, int32_t tag) {
    m_path = folder + entry.name;
    m_attributes = entry.attributes;
    m_size = entry.size;
    m_creationTime = FileTimeToTime32(entry.creationTime);
    m_lastAccessTime = FileTimeToTime32(entry.lastAccessTime);
    m_lastWriteTime = FileTimeToTime32(entry.lastWriteTime);
    m_tag = tag;
    // The sums themselves are kept, so the first checksum call after a refill must pass reset;
    // otherwise the new contents are added to the old sum.
    m_crcBytesDone = 0;
    m_sumBytesDone = 0;
    m_crcFinished = false;
}

// Each part is optional; a null pointer skips it. "C:\dir\a.tar.gz" gives "C:", "\dir\", "a.tar"
// and ".gz", and the four parts joined give the path back unchanged.
void CFileInfoRecord::Split(std::string* drive, std::string* dir, std::string* title, std::string* ext) const {
    const std::string& p = m_path;
    size_t pos = 0;
    if (p.size() >= 2 && p[1] == ':') pos = 2;
    if (drive) *drive = p.substr(0, pos);
    size_t lastSep = p.find_last_of("\\/");
    size_t nameStart = (lastSep == std::string::npos || lastSep < pos) ? pos : lastSep + 1;
    if (dir) *dir = p.substr(pos, nameStart - pos);
    size_t dot = p.find_last_of('.');
    // A dot before the name belongs to a folder: "C:\v1.2\readme" has no extension, and its title
    // is "readme".
    if (dot == std::string::npos || dot < nameStart) dot = p.size();
    if (title) *title = p.substr(nameStart, dot - nameStart);
    if (ext) *ext = p.substr(dot);
}

std::string CFileInfoRecord::GetDrive() const {
    std::string r;
    Split(&r, nullptr, nullptr, nullptr);
    return r;
}

std::string CFileInfoRecord::GetDirectory() const {
    std::string r;
    Split(nullptr, &r, nullptr, nullptr);
    return r;
}

std::string CFileInfoRecord::GetFileTitle() const {
    std::string r;
    Split(nullptr, nullptr, &r, nullptr);
    return r;
}

std::string CFileInfoRecord::GetExtension() const {
    std::string r;
    Split(nullptr, nullptr, nullptr, &r);
    return r;
}

std::string CFileInfoRecord::GetFileName() const { return GetFileTitle() + GetExtension(); }
std::string CFileInfoRecord::GetDriveAndDirectory() const { return GetDrive() + GetDirectory(); }

uint32_t CFileInfoRecord::UpdateWordSum(uint64_t limit, bool reset, const std::atomic<int32_t>* cancelFlag,
                                        std::atomic<int32_t>* progressCounter) {
    return Update(Sum::Word, limit, reset, cancelFlag, progressCounter);
}

uint32_t CFileInfoRecord::UpdateCrc32(uint64_t limit, bool reset, const std::atomic<int32_t>* cancelFlag,
                                      std::atomic<int32_t>* progressCounter) {
    return Update(Sum::Crc, limit, reset, cancelFlag, progressCounter);
}

uint32_t CFileInfoRecord::Update(Sum which, uint64_t limit, bool reset, const std::atomic<int32_t>* cancelFlag,
                                 std::atomic<int32_t>* progressCounter) {
    const bool crc = which == Sum::Crc;
    // References into the record, so whatever was fed before a cancel or a failed read is kept for
    // the next call.
    uint32_t& value = crc ? m_crc : m_wordSum;
    uint64_t& done = crc ? m_crcBytesDone : m_sumBytesDone;

    // Never past the size the record was filled with.
    uint64_t end = m_size;
    // Rounding up to a multiple of four keeps a later call from resuming inside a word: limit 10
    // feeds 12 bytes, or 11 if the file has only 11. A limit of 0 or beyond the size means the
    // whole file.
    if (limit != 0 && limit <= m_size) end = std::min<uint64_t>(m_size, (limit + 3) & ~uint64_t(3));

    if (reset) {
        value = crc ? 0xFFFFFFFF : 0;
        done = 0;
        if (crc) m_crcFinished = false;
    }
    auto finish = [&] {
        // The final complement may happen only once, since a second would undo it; the flag guards
        // repeated calls. The test is against the full size, not end, so a limited call leaves the
        // raw register ready to continue.
        if (crc && !m_crcFinished && done == m_size) {
            m_crc = ~m_crc;
            m_crcFinished = true;
        }
    };
    if (done >= end) {
        finish();  // an empty file is finished before it starts
        return value;
    }

    int fd = qv::platform::OpenRegularFileForReading(m_path);
    if (fd < 0) return value;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (lseek(fd, static_cast<off_t>(done), SEEK_SET) < 0) {
        close(fd);
        return value;
    }
    constexpr size_t kBlock = 16384;
    std::vector<unsigned char> buf(kBlock);
    // The cancel flag is looked at between blocks, so a block once read is always both summed and
    // counted.
    while (done < end && !(cancelFlag && cancelFlag->load() != 0)) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, end - done));
        ssize_t got = ReadFull(fd, buf.data(), want);
        // Zero bytes here means the file is now shorter than recorded; the count stays below the
        // size and the CRC stays unfinished.
        if (got <= 0) break;
        size_t n = static_cast<size_t>(got);
        if (crc) {
            // zlib keeps the register complemented.
            value = ~static_cast<uint32_t>(crc32_z(~value & 0xFFFFFFFFUL, buf.data(), n));
        } else {
            size_t i = 0;
            for (; i + 4 <= n; i += 4)
                value += static_cast<uint32_t>(buf[i]) | static_cast<uint32_t>(buf[i + 1]) << 8 |
                         static_cast<uint32_t>(buf[i + 2]) << 16 | static_cast<uint32_t>(buf[i + 3]) << 24;
            // The last one to three bytes form the low end of a word: 01 02 03 adds 0x00030201.
            uint32_t partial = 0;
            for (size_t k = 0; i + k < n; ++k) partial |= static_cast<uint32_t>(buf[i + k]) << (8 * k);
            value += partial;
        }
        // Added to rather than set, so one counter can run across several files.
        if (progressCounter) progressCounter->fetch_add(static_cast<int32_t>(n));
        done += n;
    }
    close(fd);
    finish();
    return value;
}
