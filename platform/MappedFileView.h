#pragma once
// A whole file made readable as one block of memory (mmap), read-only.

#include <cstdint>
#include <string>

class CMappedFileView {
public:
    enum Status : int32_t {
        kReady = 0,
        kNotOpened = 1,
        kMappingFailed = 2,  // also an empty file, which cannot be mapped
        kViewFailed = 3,     // kept for callers; mmap makes mapping and view in one step
    };

    // Opens an existing regular file by its Windows-form path and maps all
    // of it.
    explicit CMappedFileView(const std::string& path);
    virtual ~CMappedFileView();
    CMappedFileView(const CMappedFileView&) = delete;
    CMappedFileView& operator=(const CMappedFileView&) = delete;

    const uint8_t* GetView() const { return m_view; }
    uint32_t GetSize() const { return m_size; }
    int32_t GetStatus() const { return m_status; }
    // errno of the step that failed, 0 when none did.
    int GetErrorCode() const { return m_error; }

protected:
    int m_file = -1;              // descriptor, -1 when not open
    void* m_mapping = nullptr;    // the mmap region, null when none
    const uint8_t* m_view = nullptr;
    uint32_t m_size = 0;          // low 32 bits of the file size
    int32_t m_status = kNotOpened;
    int m_error = 0;

private:
    size_t m_mappedBytes = 0;
};
