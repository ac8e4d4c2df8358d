/*
 * Wraps one file descriptor, which the object owns from a successful open until it is closed,
 * reopened or destroyed. Failures are returned as a plain result, with the system's error number
 * kept in a member. Here only a successful open sets that number back to 0, so it means something
 * only right after a failed call.
 */
#include "core/File.h"

#include "platform/HostFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CDiskFile::~CDiskFile() { Close(); }

bool CDiskFile::Open(const std::string& winPath, unsigned flags) {
    // Reopening drops the old file first, so it stays closed even when the new open fails.
    Close();
    int oflags;
    switch (flags & 3u) {
    case modeWrite: oflags = O_WRONLY; break;
    case modeReadWrite: oflags = O_RDWR; break;
    default: oflags = O_RDONLY; break;
    }
    // Creating also empties an existing file unless modeNoTruncate is given; without modeCreate a
    // missing file is an error.
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    }
    // A plain read never opens a pipe or a device (it could block for ever),
    // and what it opens was seen to be a regular file.
    struct stat st;
    // Read access combined with modeCreate has more flags than O_RDONLY and so takes the second
    // way.
    int fd = oflags == O_RDONLY ? qv::platform::OpenRegularFileForReading(winPath, nullptr, st)
                                : qv::platform::OpenFd(winPath, oflags, 0644);
    if (fd < 0) {
        m_errno = errno;
        return false;
    }
    if (oflags != O_RDONLY && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        m_errno = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        return false;
    }
    m_fd = fd;
    m_errno = 0;
    return true;
}

void CDiskFile::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

int64_t CDiskFile::Read(void* data, size_t count) {
    if (m_fd < 0) {
        m_errno = EBADF;
        return -1;
    }
    ssize_t n = qv::platform::ReadFull(m_fd, data, count);
    if (n < 0) m_errno = errno;
    return n;
}

bool CDiskFile::Write(const void* data, size_t count) {
    if (m_fd < 0) {
        m_errno = EBADF;
        return false;
    }
    if (!qv::platform::WriteAll(m_fd, data, count)) {
        m_errno = errno;
        return false;
    }
    return true;
}

bool CDiskFile::Seek(int64_t offset, SeekFrom from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (m_fd < 0 || lseek(m_fd, static_cast<off_t>(offset), whence) < 0) {
        m_errno = m_fd < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

uint64_t CDiskFile::GetPosition() const {
    off_t pos = m_fd < 0 ? -1 : lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) {
        m_errno = errno;
        return 0;
    }
    return static_cast<uint64_t>(pos);
}

// 0 stands for an empty file as well as for a failure.
uint64_t CDiskFile::GetLength() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) {
        m_errno = m_fd < 0 ? EBADF : errno;
        return 0;
    }
    return static_cast<uint64_t>(st.st_size);
}

// Cuts the file or extends it with zero bytes; the read and write position does not move.
bool CDiskFile::SetLength(uint64_t length) {
    if (m_fd < 0 || ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        m_errno = m_fd < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

// The class keeps no buffer of its own, so there is nothing to write out; the answer only tells
// whether a file is open.
bool CDiskFile::Flush() {
    return m_fd >= 0;
}
