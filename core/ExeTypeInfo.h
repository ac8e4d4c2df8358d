#pragma once
// Classifies an executable file by its headers (DOS, NE, LE, LX, PE) over a
// read-only view of the whole file.

#include "platform/MappedFileView.h"

#include <cstdint>
#include <string>

class CExeTypeInfo : public CMappedFileView {
public:
    enum CheckStatus : int32_t { kChecked = 0, kNotMapped = 1, kNoMzHeader = 2 };
    enum ExeType : int32_t { kNone = 0, kDos = 1, kNe = 2, kLe = 3, kLx = 4, kPe = 5 };

    explicit CExeTypeInfo(const std::string& path);

    int32_t GetCheckStatus() const { return m_checkStatus; }
    int32_t GetNewHeaderOffset() const { return m_newHeaderOffset; }
    int32_t GetExeType() const { return m_exeType; }
    // "DOS", "NE", "VXD", "LX", "PE" or "Invalid".
    std::string GetTypeName() const;

private:
    int32_t m_checkStatus = kNotMapped;
    int32_t m_newHeaderOffset = -1;
    int32_t m_exeType = kNone;
};
