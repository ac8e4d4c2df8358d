#include "diff/DiffEngineFile.h"

#include "platform/AddressSpace.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

using qv::platform::UnbufferedFile;

namespace {
std::atomic<uint64_t> g_nextHandleId{1};
}

uint32_t CDiffEngineFile::GetPageSize() const {
    return static_cast<uint32_t>(qv::platform::PageSize());
}

bool CDiffEngineFile::Opened(const std::string& path, UnbufferedFile::Mode mode, bool ok) {
    m_name = path;
    m_mode = mode;
    m_handleId = g_nextHandleId++;
    if (!ok) return false;
    m_sector = m_file.Alignment();
    if (m_sector == 0) m_sector = 512;
    // Largest single transfer: 16368 pages, rounded down to the sector size.
    uint64_t largest = uint64_t(GetPageSize()) * 16368u;
    largest -= largest % m_sector;
    m_largest = static_cast<uint32_t>(largest);
    return true;
}

bool CDiffEngineFile::OpenForSequentialRead(const std::string& path) {
    return Opened(path, UnbufferedFile::Mode::SequentialRead,
                  m_file.Open(path, UnbufferedFile::Mode::SequentialRead));
}

bool CDiffEngineFile::OpenForUnbufferedRead(const std::string& path) {
    return Opened(path, UnbufferedFile::Mode::UnbufferedRead,
                  m_file.Open(path, UnbufferedFile::Mode::UnbufferedRead));
}

bool CDiffEngineFile::CreateForUnbufferedWrite(const std::string& path, uint64_t expected) {
    return Opened(path, UnbufferedFile::Mode::UnbufferedWrite,
                  m_file.Open(path, UnbufferedFile::Mode::UnbufferedWrite, expected));
}

bool CDiffEngineFile::CreateUniqueForUnbufferedWrite(const std::string& prefix, std::string& name, uint64_t expected) {
    bool ok = m_file.CreateUnique(prefix, &name, expected);
    return Opened(ok ? name : prefix, UnbufferedFile::Mode::UnbufferedWrite, ok);
}

bool CDiffEngineFile::Reopen() {
    std::string name = m_name;
    Close();
    // A reopened write file keeps its contents.
    if (m_mode == UnbufferedFile::Mode::UnbufferedWrite)
        return Opened(name, m_mode, m_file.Open(name, UnbufferedFile::Mode::UnbufferedRead));
    return Opened(name, m_mode, m_file.Open(name, m_mode));
}

void CDiffEngineFile::Close() { m_file.Close(); }

uint64_t CDiffEngineFile::GetSize() const {
    int64_t s = m_file.Size();
    return s < 0 ? 0 : static_cast<uint64_t>(s);
}

int64_t CDiffEngineFile::Seek(int64_t offset, int origin) { return m_file.Seek(offset, origin); }

bool CDiffEngineFile::Seek(int64_t offset, int origin, bool& ok) {
    ok = m_file.Seek(offset, origin) >= 0;
    return ok;
}

uint32_t CDiffEngineFile::Transfer(void* buffer, uint32_t n, bool write) {
    if (n == 0 || buffer == nullptr || !m_file.IsOpen()) return 0;
    char* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    const uint32_t page = GetPageSize();
    while (done < n) {
        uint32_t want = n - done;
        if (m_file.IsDirect() && m_largest > 0 && want > m_largest) want = m_largest;
        ssize_t r = write ? m_file.Write(p + done, want) : m_file.Read(p + done, want);
        if (r < 0) {
            // Short of kernel resources: try a page smaller, and keep the smaller limit.
            if ((errno == ENOMEM || errno == ENOBUFS) && want > page) {
                m_largest = want - page;
                continue;
            }
            break;
        }
        done += static_cast<uint32_t>(r);
        if (static_cast<uint32_t>(r) < want) break;
    }
    return done;
}

uint32_t CDiffEngineFile::Read(void* buffer, uint32_t n) { return Transfer(buffer, n, false); }

uint32_t CDiffEngineFile::ReadAt(void* buffer, uint32_t n, uint64_t offset) {
    if (n == 0 || buffer == nullptr || !m_file.IsOpen() || m_file.IsDirect()) return 0;
    char* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < n) {
        const ssize_t r = m_file.ReadAt(p + done, n - done, offset + done);
        if (r <= 0) break;
        done += static_cast<uint32_t>(r);
    }
    return done;
}
uint32_t CDiffEngineFile::Write(const void* buffer, uint32_t n) {
    return Transfer(const_cast<void*>(buffer), n, true);
}

uint32_t CDiffEngineFile::WriteTail(const void* buffer, uint32_t n) {
    if (n == 0 || buffer == nullptr || !m_file.IsOpen()) return 0;
    const char* p = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < n) {
        ssize_t r = m_file.WriteBuffered(p + done, n - done);
        if (r <= 0) break;
        done += static_cast<uint32_t>(r);
    }
    return done;
}

bool CDiffEngineFile::SetSize(uint64_t size) { return m_file.Truncate(size); }

uint64_t CDiffEngineFile::AlignDown(uint64_t n) const {
    if (m_sector == 0) return n;
    return n - n % m_sector;
}

uint64_t CDiffEngineFile::AlignUp(uint64_t n) const {
    if (m_sector == 0) return n;
    uint64_t r = n % m_sector;
    return r ? n + (m_sector - r) : n;
}
