#pragma once
// A file held in memory: snapshots, object copies and archives built before
// they are written somewhere. Seeking past the end is allowed; a write there
// fills the gap with zero bytes.

#include "core/File.h"

#include <string>

class CMemFile : public CFile {
public:
    // growBytes is the framework's growth step; storage here grows on its
    // own, so the value only documents the caller's intent.
    explicit CMemFile(size_t growBytes = 1024) : m_growBytes(growBytes) {}
    // A file holding a copy of the bytes, positioned at the start.
    explicit CMemFile(std::string bytes) : m_data(std::move(bytes)) {}

    int64_t Read(void* data, size_t count) override;
    bool Write(const void* data, size_t count) override;
    bool Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_data.size(); }
    bool SetLength(uint64_t length) override;

    const std::string& GetData() const { return m_data; }
    size_t GetGrowBytes() const { return m_growBytes; }
    // Hands the bytes over and leaves the file empty.
    std::string Detach();

private:
    std::string m_data;
    size_t m_pos = 0;
    size_t m_growBytes = 1024;
};
