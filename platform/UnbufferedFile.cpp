/*
 * Opens files by Windows-form path and moves bytes through O_DIRECT when the file is large enough
 * and the file system allows it, else through the page cache. Open and CreateUnique get a
 * descriptor and hand it to Finish, which picks the mode and the alignment. Callers should read
 * the alignment after opening and size their buffers by it. When the system refuses a direct
 * transfer with EINVAL, Read and Write clear the direct flag and carry on buffered, so that flag
 * can change during a file's life.
 */
#include "platform/UnbufferedFile.h"

#include "platform/HostFile.h"
#include "platform/StatusCache.h"
#include "platform/WinPath.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace qv::platform {

namespace {

// Direct I/O alignment of an open file from statx (STATX_DIOALIGN, Linux
// 6.1): 0 when the file system offers no direct I/O for it, -1 when the
// kernel cannot tell.
long DirectAlignment(int fd) {
#if defined(SYS_statx)
    // Sized and aligned for the kernel's struct statx and read by byte offset, so the build needs
    // no headers that know the direct I/O fields.
    alignas(8) unsigned char buf[256];
    std::memset(buf, 0, sizeof buf);
    const unsigned kStatxDioAlign = 0x2000u;
    if (syscall(SYS_statx, fd, "", AT_EMPTY_PATH, kStatxDioAlign, buf) != 0) return -1;
    uint32_t mask, memAlign, offAlign;
    std::memcpy(&mask, buf, 4);
    // The kernel sets this bit only when it filled the two alignments in; without it their zeros
    // would be mistaken for a refusal.
    if (!(mask & kStatxDioAlign)) return -1;
    std::memcpy(&memAlign, buf + 0x98, 4);
    std::memcpy(&offAlign, buf + 0x9C, 4);
    if (memAlign == 0 || offAlign == 0) return 0;
    return static_cast<long>(memAlign > offAlign ? memAlign : offAlign);
#else
    (void)fd;
    return -1;
#endif
}

uint32_t BlockSize(int fd, const struct stat* opened) {
    struct stat st;
    if (!opened && fstat(fd, &st) == 0) opened = &st;
    // Sizes outside 1 byte to 1 MiB are not used, which bounds the buffers callers derive from the
    // result; 4096 stands in.
    if (opened && opened->st_blksize > 0 && opened->st_blksize <= (1 << 20))
        return static_cast<uint32_t>(opened->st_blksize);
    return 4096;
}

} // namespace

namespace {
// Relaxed access is enough: the number stands alone and no other data is published through it.
std::atomic<uint64_t> g_directMinimum{1u << 20};
}

uint64_t UnbufferedFile::DirectMinimum() { return g_directMinimum.load(std::memory_order_relaxed); }

void UnbufferedFile::SetDirectMinimum(uint64_t bytes) { g_directMinimum.store(bytes, std::memory_order_relaxed); }

bool UnbufferedFile::DirectIoAllowed() {
    const char* v = std::getenv("QUORVANE_NO_DIRECT_IO");
    // Unset, empty and exactly "0" leave direct I/O on; any other value turns it off.
    return !(v && *v && std::strcmp(v, "0") != 0);
}

UnbufferedFile::~UnbufferedFile() { Close(); }

void UnbufferedFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_direct = false;
}

// Takes ownership of fd and always succeeds: whatever rules direct I/O out merely leaves the file
// buffered, with the block size as its alignment.
bool UnbufferedFile::Finish(int fd, Mode mode, const struct stat* opened, uint64_t writeSize) {
    m_fd = fd;
    m_mode = mode;
    m_direct = false;
    m_align = BlockSize(fd, opened);
    if (mode == Mode::SequentialRead) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return true;
    }
    if (!DirectIoAllowed()) return true;
    const uint64_t size = mode == Mode::UnbufferedRead && opened ? static_cast<uint64_t>(opened->st_size) : writeSize;
    if (size < DirectMinimum()) return true;
    long a = DirectAlignment(fd);
    if (a == 0) return true;  // the file system refuses direct I/O
    // An unknown alignment (-1) falls back to the block size. Memory 4 and offset 512 arrive here
    // as 512; an answer below 512 is raised to it.
    uint32_t align = a > 0 ? static_cast<uint32_t>(a) : m_align;
    if (align < 512) align = 512;
    // The mask test holds only for powers of two: 4096 & 4095 is 0, while 1536 & 1535 is not, and
    // such a file stays buffered.
    if ((align & (align - 1)) != 0) return true;
    int fl = fcntl(fd, F_GETFL);
    // The flag is added to the open descriptor, so a refusal here costs nothing and the file
    // remains usable.
    if (fl >= 0 && fcntl(fd, F_SETFL, fl | O_DIRECT) == 0) {
        m_direct = true;
        m_align = align;
    }
    return true;
}

bool UnbufferedFile::Open(const std::string& winPath, Mode mode, uint64_t writeSize) {
    // Whatever was open is closed first, so a failed Open leaves the object closed, not on its
    // former file.
    Close();
    if (winPath.empty()) return false;
    // A file opened for reading is a regular one, its status read as it
    // was opened.
    struct stat st;
    if (mode != Mode::UnbufferedWrite) {
        const int fd = OpenRegularFileForReading(winPath, nullptr, st);
        return fd >= 0 && Finish(fd, mode, &st);
    }
    // An existing file is opened without O_CREAT, which would lock its
    // folder against every other thread making files there, and cut only
    // when it has bytes: a cut to nothing has the file system write the
    // file out when it is closed.
    int fd = OpenFd(winPath, O_RDWR, 0);
    if (fd < 0 && errno == ENOENT) fd = OpenFd(winPath, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return false;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (st.st_size > 0 && ftruncate(fd, 0) != 0)
        err = errno;
    if (err != 0) {
        // close may overwrite errno, so the first failure's code is put back afterwards.
        close(fd);
        errno = err;
        return false;
    }
    // The status was read before the cut; this makes it match the file as it is now.
    st.st_size = 0;
    return Finish(fd, mode, &st, writeSize);
}

bool UnbufferedFile::CreateUnique(const std::string& winPrefix, std::string* winName, uint64_t writeSize) {
    Close();
    std::string host;
    if (!WinToHostPathOrNoEntry(winPrefix, host)) return false;
    std::string tmpl = host + "XXXXXX";
    // mkostemp writes the chosen characters into its argument, so it needs a mutable,
    // NUL-terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    status::OpenForWriting(name.data());
    // mkostemp creates the file as 0600; this gives it the mode Open asks for on new files, here
    // without the umask applied.
    fchmod(fd, 0644);
    if (winName) *winName = HostToWinPath(name.data());
    return Finish(fd, Mode::UnbufferedWrite, nullptr, writeSize);
}

int64_t UnbufferedFile::Size() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t UnbufferedFile::Seek(int64_t offset, int whence) {
    if (m_fd < 0) return -1;
    off_t r = lseek(m_fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

void UnbufferedFile::DropDirect() {
    int fl = fcntl(m_fd, F_GETFL);
    if (fl >= 0) fcntl(m_fd, F_SETFL, fl & ~O_DIRECT);
    // Cleared even if fcntl failed, so a repeated EINVAL ends the retry loops in Read and Write.
    m_direct = false;
}

ssize_t UnbufferedFile::Read(void* buf, size_t n) {
    if (m_fd < 0) { errno = EBADF; return -1; }
    for (;;) {
        ssize_t r = read(m_fd, buf, n);
        if (r >= 0) return r;
        if (errno == EINTR) continue;
        if (errno == EINVAL && m_direct) { DropDirect(); continue; }
        return -1;
    }
}

ssize_t UnbufferedFile::ReadAt(void* buf, size_t n, uint64_t offset) {
    // Refuses a direct file outright, since this path has no fallback for unaligned transfers.
    if (m_fd < 0 || m_direct) { errno = EBADF; return -1; }
    for (;;) {
        ssize_t r = pread(m_fd, buf, n, static_cast<off_t>(offset));
        if (r >= 0 || errno != EINTR) return r;
    }
}

ssize_t UnbufferedFile::Write(const void* buf, size_t n) {
    if (m_fd < 0) { errno = EBADF; return -1; }
    for (;;) {
        ssize_t r = write(m_fd, buf, n);
        if (r >= 0) return r;
        if (errno == EINTR) continue;
        if (errno == EINVAL && m_direct) { DropDirect(); continue; }
        return -1;
    }
}

ssize_t UnbufferedFile::WriteBuffered(const void* buf, size_t n) {
    if (!m_direct) return Write(buf, n);
    int fl = fcntl(m_fd, F_GETFL);
    if (fl < 0 || fcntl(m_fd, F_SETFL, fl & ~O_DIRECT) != 0) return -1;
    // Cleared during the write so that Write treats the descriptor as buffered.
    m_direct = false;
    ssize_t r = Write(buf, n);
    const int saved = errno;
    // If the flag cannot be restored, the file simply stays buffered; the write's own result and
    // errno are still what the caller gets.
    if (fcntl(m_fd, F_SETFL, fl) == 0) m_direct = true;
    errno = saved;
    return r;
}

bool UnbufferedFile::IsReadOnly() const {
    struct stat st;
    return m_fd >= 0 && fstat(m_fd, &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool UnbufferedFile::SetReadOnly(bool on) {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Turning it on clears every write bit, turning it off returns only the owner's: 0664 becomes
    // 0444, then 0644.
    mode = on ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return fchmod(m_fd, mode) == 0;
}

bool UnbufferedFile::MakeWritable(const std::string& winPath) {
    std::string host;
    struct stat st;
    if (!WinToHostPath(winPath, host) || stat(host.c_str(), &st) != 0) return true;
    if (st.st_mode & S_IWUSR) return true;
    return chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// The file position does not move, so a caller that goes on writing must seek first if it stood
// past the new end.
bool UnbufferedFile::Truncate(uint64_t size) {
    if (m_fd < 0) return false;
    int r;
    do {
        r = ftruncate(m_fd, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

} // namespace qv::platform
