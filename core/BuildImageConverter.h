#pragma once
// Turns a picture file into a temporary picture that the patch runtime can
// show (BMP, JPEG, or PNG with alpha), cropped to a maximum size.

#include <cstdint>
#include <string>

class CBuildImageConverter {
public:
    CBuildImageConverter() = default;
    virtual ~CBuildImageConverter() = default;

    // Folder the converted pictures go to; empty or missing means the
    // system's temporary folder.
    void SetOutputFolder(const std::string& folder) { m_outputFolder = folder; }
    const std::string& GetOutputFolder() const { return m_outputFolder; }

    // Crop modes 1 (keep the right-hand part) and 2 to 4 (the left-hand
    // part) crop a picture larger than the maximum size; any other mode does
    // not. Mode 6 keeps the alpha channel of a 32-bit picture as PNG.
    // Gives 1 and the new file's path, or 0 with an empty path.
    int Convert(const std::string& source, std::string& output, int mode, uint32_t maxWidth,
                uint32_t maxHeight);

    // Reason of the last failure; empty after a failed save.
    const std::string& GetLastErrorText() const { return m_lastError; }

private:
    std::string m_outputFolder;
    std::string m_lastError;
};
