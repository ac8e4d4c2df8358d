/*
 * Keeps a regular file mapped read-only for as long as the object lives. The constructor opens,
 * checks and maps in turn; a step that fails records its error and status and leaves no descriptor
 * open, so callers test GetStatus before they use the view.
 */
#include "platform/MappedFileView.h"

#include "platform/HostFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CMappedFileView::CMappedFileView(const std::string& path) {
    // Only regular files are mapped, as only they can be opened as files on
    // Windows; a pipe or a device is refused before it is opened.
    m_file = qv::platform::OpenRegularFileForReading(path);
    if (m_file < 0) {
        m_error = errno;
        m_status = kNotOpened;
        return;
    }
    struct stat st;
    bool statted = fstat(m_file, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // errno is taken before close, which may overwrite it.
        m_error = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(m_file);
        m_file = -1;
        m_status = kNotOpened;
        return;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    m_size = static_cast<uint32_t>(size);
    m_mappedBytes = static_cast<size_t>(size);
    // mmap refuses a length of zero, so an empty file skips the call and gets EINVAL by hand
    // below.
    void* p = m_mappedBytes ? mmap(nullptr, m_mappedBytes, PROT_READ, MAP_SHARED, m_file, 0) : MAP_FAILED;
    if (p == MAP_FAILED) {
        m_error = m_mappedBytes ? errno : EINVAL;
        close(m_file);
        m_file = -1;
        m_mappedBytes = 0;
        m_status = kMappingFailed;
        return;
    }
    m_mapping = p;
    m_view = static_cast<const uint8_t*>(p);
    m_status = kReady;
}

CMappedFileView::~CMappedFileView() {
    // Unmapping needs the full length; m_size holds only its low 32 bits.
    if (m_mapping) munmap(m_mapping, m_mappedBytes);
    if (m_file >= 0) close(m_file);
    m_mapping = nullptr;
    m_view = nullptr;
    m_file = -1;
    m_status = kNotOpened;
}
