/*
 * Supplies the captions for each tool mode and works out the value that goes with it. The mode
 * picks a CRC read here block by block, a digest from the MD5 hasher or a text from the version
 * reader, and each result comes back as a string.
 */
#include "core/FileToolValue.h"

#include "core/FileVersionInfo.h"
#include "core/Md5Hasher.h"
#include "platform/HostFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

FileToolTexts GetFileToolTexts(FileToolMode mode) {
    switch (mode) {
    case FileToolMode::Md5:
        return {"Calculate File MD5", "MD5 value:", "Copy MD5 value to clipboard", "CALCULATE_MD5"};
    case FileToolMode::Version:
        return {"Get File Version", "File version:", "Copy file version to clipboard", "GET_FILE_VERSION"};
    // A mode value outside the enumeration is handled as CRC, here and when the value is computed.
    case FileToolMode::Crc:
    default:
        return {"Calculate File CRC", "CRC &value:", "Copy CRC value to clipboard", "CALCULATE_FILE_CRC"};
    }
}

std::optional<uint32_t> FileCrc32(const std::string& winPath) {
    const int fd = qv::platform::OpenRegularFileForReading(winPath);
    if (fd < 0) return std::nullopt;
    std::vector<unsigned char> block(65536);
    // With a null buffer zlib returns its start value, so an empty file yields 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    bool ok = true;
    while (true) {
        const ssize_t n = qv::platform::ReadFull(fd, block.data(), block.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        crc = crc32_z(crc, block.data(), static_cast<z_size_t>(n));
        // A block shorter than asked for is taken as the end of the file, which spares one more
        // read.
        if (static_cast<size_t>(n) < block.size()) break;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return static_cast<uint32_t>(crc);
}

std::string ComputeFileToolValue(FileToolMode mode, const std::string& winPath) {
    switch (mode) {
    case FileToolMode::Md5: {
        CMd5Hasher hasher;
        return hasher.HashFile(winPath);
    }
    case FileToolMode::Version: {
        CFileVersionInfo info;
        std::string version = info.GetFileVersion(winPath);
        return version.empty() ? std::string(kFileToolNoVersion) : version;
    }
    case FileToolMode::Crc:
    default: {
        const std::optional<uint32_t> crc = FileCrc32(winPath);
        // A CRC of 0 shows as "0", so an empty text always means failure.
        return crc ? std::to_string(*crc) : std::string();
    }
    }
}
