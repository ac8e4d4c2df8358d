/*
 * Gives callers one read, write and seek interface over either a platform file or a byte string
 * held in memory. The open and create methods pass their result through Opened, which records
 * name, mode, handle id, sector size and transfer limit. Read and Write share Transfer, which
 * moves the current position, while ReadAt leaves it alone. For a file the position belongs to
 * m_file, and for memory it is m_position. Close drops both backings, so it must come before
 * switching from one to the other.
 */
#include "diff/DiffEngineFile.h"

#include "platform/AddressSpace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using qv::platform::UnbufferedFile;

namespace {
// Starts at 1, so the initial m_handleId of 0 means nothing was opened yet. Being atomic, it gives
// objects on different threads distinct ids.
std::atomic<uint64_t> g_nextHandleId{1};
}

uint32_t CDiffEngineFile::GetPageSize() const {
    return static_cast<uint32_t>(qv::platform::PageSize());
}

// The callers' open call is an argument, so it has already run when this body starts. A failed
// open still records the name and takes a new id, but leaves the sector size and transfer limit as
// they were.
bool CDiffEngineFile::Opened(const std::string& path, UnbufferedFile::Mode mode, bool ok) {
    m_name = path;
    m_mode = mode;
    m_handleId = g_nextHandleId++;
    if (!ok) return false;
    m_sector = m_file.Alignment();
    if (m_sector == 0) m_sector = 512;
    // Largest single transfer: 16368 pages, rounded down to the sector size.
    uint64_t largest = uint64_t(GetPageSize()) * 16368u;
    // With 4096-byte pages the limit is 67,043,328 bytes, already a multiple of 512, so nothing is
    // cut off.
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

// m_mode stays UnbufferedWrite after a written file is reopened for reading, so a second Reopen
// takes the reading branch again.
bool CDiffEngineFile::Reopen() {
    std::string name = m_name;
    Close();
    // A reopened write file keeps its contents.
    if (m_mode == UnbufferedFile::Mode::UnbufferedWrite)
        return Opened(name, m_mode, m_file.Open(name, UnbufferedFile::Mode::UnbufferedRead));
    return Opened(name, m_mode, m_file.Open(name, m_mode));
}

void CDiffEngineFile::CreateInMemory(const std::string& name) {
    Close();
    Opened(name, UnbufferedFile::Mode::UnbufferedWrite, true);
    // Set only after Close, which clears the flag.
    m_inMemory = true;
    m_sector = 512;
}

void CDiffEngineFile::Close() {
    m_file.Close();
    m_inMemory = false;
    m_bytes.clear();
    // clear alone may keep the capacity, and an in-memory result can be large.
    m_bytes.shrink_to_fit();
    m_position = 0;
}

uint64_t CDiffEngineFile::GetSize() const {
    if (m_inMemory) return m_bytes.size();
    int64_t s = m_file.Size();
    // A failed size query gives 0, which callers cannot tell from an empty file.
    return s < 0 ? 0 : static_cast<uint64_t>(s);
}

int64_t CDiffEngineFile::Seek(int64_t offset, int origin) {
    if (!m_inMemory) return m_file.Seek(offset, origin);
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<int64_t>(m_position)
                                                                      : static_cast<int64_t>(m_bytes.size());
    // With 100 bytes held, SEEK_END and -120 give -20, so the call fails and the position stays
    // put. A position past the end is accepted: reads there return 0.
    if ((origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) || base + offset < 0) return -1;
    m_position = static_cast<uint64_t>(base + offset);
    return static_cast<int64_t>(m_position);
}

bool CDiffEngineFile::Seek(int64_t offset, int origin, bool& ok) {
    ok = Seek(offset, origin) >= 0;
    return ok;
}

uint32_t CDiffEngineFile::Transfer(void* buffer, uint32_t n, bool write) {
    if (n == 0 || buffer == nullptr) return 0;
    if (m_inMemory) {
        // As a file: writing past the end fills the gap with zeros.
        if (write) {
            // With 10 bytes held and the position at 16, writing 4 bytes resizes to 20 and bytes
            // 10 to 15 become zero.
            if (m_bytes.size() < m_position + n) m_bytes.resize(m_position + n);
            std::memcpy(&m_bytes[m_position], buffer, n);
            m_position += n;
            return n;
        }
        if (m_position >= m_bytes.size()) return 0;
        // The minimum is taken in 64 bits, so narrowing is lossless: the result never exceeds n.
        const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, k);
        m_position += k;
        return k;
    }
    if (!m_file.IsOpen()) return 0;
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
        // A short count, including 0 at end of file, ends the loop; the bytes moved so far are
        // still returned.
        if (static_cast<uint32_t>(r) < want) break;
    }
    return done;
}

uint32_t CDiffEngineFile::Read(void* buffer, uint32_t n) { return Transfer(buffer, n, false); }

uint32_t CDiffEngineFile::ReadAt(void* buffer, uint32_t n, uint64_t offset) {
    if (m_inMemory) {
        if (n == 0 || buffer == nullptr || offset >= m_bytes.size()) return 0;
        const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, m_bytes.size() - offset));
        std::memcpy(buffer, m_bytes.data() + offset, k);
        return k;
    }
    // Direct files get 0 here, so they must be read with Seek and Read.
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
    // The cast is sound because Transfer only reads from the buffer when write is true.
    return Transfer(const_cast<void*>(buffer), n, true);
}

uint32_t CDiffEngineFile::WriteTail(const void* buffer, uint32_t n) {
    // Memory has no sector rule, so the ordinary write serves for a tail of any length.
    if (m_inMemory) return Write(buffer, n);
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

bool CDiffEngineFile::SetSize(uint64_t size) {
    if (!m_inMemory) return m_file.Truncate(size);
    // Growing adds zero bytes. Shrinking leaves m_position alone, so it may end up past the new
    // end.
    m_bytes.resize(size);
    return true;
}

uint64_t CDiffEngineFile::AlignDown(uint64_t n) const {
    if (m_sector == 0) return n;
    return n - n % m_sector;
}

// With 512-byte sectors 1000 becomes 1024, while 1024 stays as it is; AlignDown turns 1000 into
// 512.
uint64_t CDiffEngineFile::AlignUp(uint64_t n) const {
    if (m_sector == 0) return n;
    uint64_t r = n % m_sector;
    return r ? n + (m_sector - r) : n;
}
