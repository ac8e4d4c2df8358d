#pragma once
// A file opened by Windows-form path for the differencing engine: direct
// (unbuffered) I/O through O_DIRECT with the alignment the file system
// reports, or ordinary buffered I/O where direct I/O is refused.

#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qv::platform {

class UnbufferedFile {
public:
    enum class Mode {
        SequentialRead,    // buffered, read-ahead hinted
        UnbufferedRead,    // direct when the file system allows it
        UnbufferedWrite,   // create or truncate; direct when allowed
    };

    UnbufferedFile() = default;
    ~UnbufferedFile();
    UnbufferedFile(const UnbufferedFile&) = delete;
    UnbufferedFile& operator=(const UnbufferedFile&) = delete;

    // A file to read is direct only from DirectMinimum() bytes on; one to
    // write only when writeSize, the bytes it is expected to get, reaches it
    // (below it, transfers through the system's cache cost less than the
    // device's own).
    bool Open(const std::string& winPath, Mode mode, uint64_t writeSize = UINT64_MAX);
    // Exclusive creation of a new file named prefix + six random characters,
    // for unbuffered writing; the Windows-form name in *winName.
    bool CreateUnique(const std::string& winPrefix, std::string* winName, uint64_t writeSize = UINT64_MAX);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    Mode GetMode() const { return m_mode; }
    // True while transfers go through O_DIRECT.
    bool IsDirect() const { return m_direct; }
    // Offset, length and memory alignment that direct transfers need (the
    // larger of the file system's memory and offset alignments); for a
    // buffered file the file system's preferred block size.
    uint32_t Alignment() const { return m_align; }

    int64_t Size() const;
    // lseek; -1 on failure.
    int64_t Seek(int64_t offset, int whence);
    // One transfer at the current position, EINTR retried; -1 on failure
    // (errno kept). A direct transfer the system refuses as unaligned
    // switches the file to buffered I/O and is tried again.
    ssize_t Read(void* buf, size_t n);
    // Reads at offset without moving the position (buffered files only).
    ssize_t ReadAt(void* buf, size_t n, uint64_t offset);
    ssize_t Write(const void* buf, size_t n);
    // A write through the system's cache even on a direct file, for a last
    // partial sector that must not be padded past the file's real end.
    ssize_t WriteBuffered(const void* buf, size_t n);
    bool Truncate(uint64_t size);

    // Read-only attribute: no write permission for the owner.
    bool IsReadOnly() const;
    bool SetReadOnly(bool on);
    // Gives an existing file back its owner's write permission; true when
    // the file is writable afterwards (or does not exist).
    static bool MakeWritable(const std::string& winPath);

    // Tests and benchmarks: QUORVANE_NO_DIRECT_IO=1 turns direct I/O off.
    static bool DirectIoAllowed();
    static uint64_t DirectMinimum();
    // Tests of the direct transfers on small files: 0 makes every file
    // direct where allowed. Set before any file is opened.
    static void SetDirectMinimum(uint64_t bytes);

private:
    // `opened`, when given, is the descriptor's fstat.
    bool Finish(int fd, Mode mode, const struct ::stat* opened = nullptr, uint64_t writeSize = UINT64_MAX);
    void DropDirect();

    int m_fd = -1;
    Mode m_mode = Mode::SequentialRead;
    bool m_direct = false;
    uint32_t m_align = 512;
};

} // namespace qv::platform
