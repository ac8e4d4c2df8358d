#pragma once
// Byte streams that archives, hashers and ciphers work on: CFile is the
// interface, CDiskFile a file on disk opened by its Windows-form path,
// CMemFile (MemFile.h) a growable memory buffer. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>

class CFile {
public:
    enum SeekFrom { begin = 0, current = 1, end = 2 };

    virtual ~CFile() = default;

    // Reads up to count bytes at the position; the number read (0 at the
    // end), or -1 on a read error.
    virtual int64_t Read(void* data, size_t count) = 0;
    // Writes all count bytes at the position; false on failure.
    virtual bool Write(const void* data, size_t count) = 0;
    // Moves the position; false (position unchanged) when it would be
    // negative or the seek fails.
    virtual bool Seek(int64_t offset, SeekFrom from) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    // Cuts or extends the file; the position is kept.
    virtual bool SetLength(uint64_t length) = 0;
    virtual bool Flush() { return true; }

    bool SeekToBegin() { return Seek(0, begin); }
    bool SeekToEnd() { return Seek(0, end); }
};

class CDiskFile : public CFile {
public:
    // Open flags (combine one access mode with the others).
    enum : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,      // create, or truncate an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file
    };

    CDiskFile() = default;
    ~CDiskFile() override;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    // Opens a file by its Windows-form path; false with GetLastErrno() set
    // when it cannot be opened (also when the path names a folder).
    bool Open(const std::string& winPath, unsigned flags);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int GetFd() const { return m_fd; }
    // errno of the last failed call.
    int GetLastErrno() const { return m_errno; }

    int64_t Read(void* data, size_t count) override;
    bool Write(const void* data, size_t count) override;
    bool Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    bool SetLength(uint64_t length) override;
    bool Flush() override;

private:
    int m_fd = -1;
    mutable int m_errno = 0;
};
