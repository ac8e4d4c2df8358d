#pragma once
// The engine's file object: a file opened by Windows-form path with the
// engine's open modes, sector-aligned unbuffered transfers split below the
// largest single transfer, and 32/64-bit size helpers.

#include "platform/UnbufferedFile.h"

#include <cstdint>
#include <string>

class CDiffEngineFile {
public:
    CDiffEngineFile() = default;
    ~CDiffEngineFile() { Close(); }
    CDiffEngineFile(const CDiffEngineFile&) = delete;
    CDiffEngineFile& operator=(const CDiffEngineFile&) = delete;

    // Sources (create and apply) and the header reader.
    bool OpenForSequentialRead(const std::string& path);
    // Targets (create) and diffs (apply).
    bool OpenForUnbufferedRead(const std::string& path);
    // Diffs (create) and outputs (apply): created, or truncated when present.
    // expected: about the bytes it will get (direct from a size on, see
    // UnbufferedFile).
    bool CreateForUnbufferedWrite(const std::string& path, uint64_t expected = UINT64_MAX);
    // A new file prefix + six random characters, created exclusively.
    bool CreateUniqueForUnbufferedWrite(const std::string& prefix, std::string& name,
                                        uint64_t expected = UINT64_MAX);
    // A file to write that lives in memory only (name: for messages), for
    // a pass whose result is likely dropped; Bytes() holds what it got
    // until Close.
    void CreateInMemory(const std::string& name);
    bool IsInMemory() const { return m_inMemory; }
    const std::string& Bytes() const { return m_bytes; }
    bool Reopen();
    void Close();

    bool IsOpen() const { return m_inMemory || m_file.IsOpen(); }
    // True when transfers bypass the system's cache (direct I/O in effect).
    bool IsUnbuffered() const { return m_file.IsOpen() && m_file.IsDirect(); }
    // Changes whenever another file is opened through this object.
    uint64_t HandleId() const { return m_handleId; }
    uint32_t GetSectorSize() const { return m_sector; }
    uint32_t GetPageSize() const;
    uint32_t GetLargestTransfer() const { return m_largest; }
    const std::string& GetFileName() const { return m_name; }

    uint64_t GetSize() const;
    uint32_t GetSize32() const { return static_cast<uint32_t>(GetSize()); }
    // Moves the position; -1 on failure.
    int64_t Seek(int64_t offset, int origin);
    bool Seek(int64_t offset, int origin, bool& ok);
    // Bytes transferred (0 for n = 0, no buffer, or failure).
    uint32_t Read(void* buffer, uint32_t n);
    // Reads n bytes at offset without moving the position, from several
    // threads at once; buffered files only. The bytes read.
    uint32_t ReadAt(void* buffer, uint32_t n, uint64_t offset);
    uint32_t Write(const void* buffer, uint32_t n);
    // Writes less than a sector at the current position without padding it.
    uint32_t WriteTail(const void* buffer, uint32_t n);
    bool SetSize(uint64_t size);
    bool IsReadOnly() const { return m_file.IsReadOnly(); }
    bool SetReadOnly(bool on) { return m_file.SetReadOnly(on); }
    uint64_t AlignDown(uint64_t n) const;
    uint64_t AlignUp(uint64_t n) const;

private:
    bool Opened(const std::string& path, qv::platform::UnbufferedFile::Mode mode, bool ok);
    uint32_t Transfer(void* buffer, uint32_t n, bool write);

    qv::platform::UnbufferedFile m_file;
    qv::platform::UnbufferedFile::Mode m_mode = qv::platform::UnbufferedFile::Mode::SequentialRead;
    std::string m_name;
    // The in-memory file: its bytes and position.
    bool m_inMemory = false;
    std::string m_bytes;
    uint64_t m_position = 0;
    uint32_t m_sector = 512;
    uint32_t m_largest = 0;
    uint64_t m_handleId = 0;
};
