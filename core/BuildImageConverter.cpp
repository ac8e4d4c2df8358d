/*
 * Loads a picture, brings it to one of three output kinds, crops it if asked, and saves it under a
 * newly reserved name. The source's extension and the loaded depth choose the kind, and the flag
 * for changed pixels decides whether a JPEG can be copied or must be encoded again. The output
 * path is set only after a successful save. Conversion, cropping, naming and saving can fail
 * without an error text.
 */
#include "core/BuildImageConverter.h"

#include "core/ImageObject.h"
#include "platform/HostFile.h"
#include "platform/TempFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum class OutputKind { Bmp, Jpeg, Png };

// Takes the first free "folder\QXIMG<n>.<ext>" by creating it exclusively,
// so two converters sharing a folder never pick the same name.
bool ReserveOutputName(const std::string& folder, const char* ext, std::string& path) {
    for (int n = 1; n < INT_MAX; ++n) {
        std::string candidate = folder + "\\QXIMG" + std::to_string(n) + "." + ext;
        // Cleared so that the test below sees only this attempt's error.
        errno = 0;
        const int fd = qv::platform::OpenFd(candidate, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            path = std::move(candidate);
            return true;
        }
        // Only a taken name is worth another number; other errors, such as a folder that cannot be
        // written, end the search.
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace

int CBuildImageConverter::Convert(const std::string& source, std::string& output, int mode,
                                  uint32_t maxWidth, uint32_t maxHeight) {
    output.clear();
    m_lastError.clear();
    if (source.empty()) {
        m_lastError = "Source path is empty.";
        return 0;
    }
    if (!qv::platform::PathExists(source)) {
        m_lastError = "File not found.";
        return 0;
    }

    // The extension names the type; a PNG is detected so that one with an
    // alpha channel is read as 32-bit.
    uint32_t type = CImageObject::TypeFromExtension(source);
    const bool jpegSource = type == CImageObject::kTypeJpeg;
    if (type == CImageObject::kTypePng) type = CImageObject::kTypeUnknown;
    CImageObject image;
    const uint32_t code = image.LoadFile(source, true, type);
    if (code != CImageObject::kOk) {
        m_lastError = "Failed to load image. Code " + std::to_string(code);
        return 0;
    }

    std::string folder = m_outputFolder;
    if (folder.empty() || !qv::platform::IsDirectory(folder)) folder = qv::platform::GetTempFolder();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();

    bool changed = false;
    OutputKind kind = OutputKind::Bmp;
    if (jpegSource) {
        kind = OutputKind::Jpeg;
    } else if (image.GetDepth() == 24) {
        kind = OutputKind::Bmp;
    } else if (image.GetDepth() == 32 && mode == 6) {
        kind = OutputKind::Png;
    } else {
        // Reached by every other depth, and by 32-bit pictures outside mode 6; these are saved as
        // BMP.
        if (image.ConvertToRGB() != CImageObject::kOk) return 0;
        changed = true;
    }

    const uint32_t width = image.GetWidth(), height = image.GetHeight();
    if (width > maxWidth || height > maxHeight) {
        // Each side is limited by itself and nothing is scaled. For 1000 x 500 with a maximum of
        // 800 x 600, w is 800 and h is 500: mode 1 keeps columns 200 to 1000, modes 2 to 4 keep 0
        // to 800.
        const uint32_t w = std::min(width, maxWidth), h = std::min(height, maxHeight);
        ImageRect keep;
        bool crop = true;
        if (mode == 1) keep = {static_cast<int32_t>(width - w), 0, static_cast<int32_t>(width),
                               static_cast<int32_t>(h)};
        else if (mode >= 2 && mode <= 4) keep = {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
        else crop = false;
        if (crop) {
            if (image.Crop(keep) != CImageObject::kOk) return 0;
            changed = true;
        }
    }

    const char* ext = kind == OutputKind::Jpeg ? "JPG" : kind == OutputKind::Png ? "PNG" : "BMP";
    std::string path;
    // The name is reserved only after converting and cropping, so a failure there leaves no file
    // behind.
    if (!ReserveOutputName(folder, ext, path)) return 0;

    bool saved;
    // An untouched JPEG is copied byte for byte, which avoids the loss of a second compression.
    if (kind == OutputKind::Jpeg && !changed) {
        std::string bytes;
        saved = qv::platform::ReadWholeFile(source, bytes) && qv::platform::WriteFileAtomic(path, bytes);
    } else {
        const uint32_t saveType = kind == OutputKind::Jpeg ? CImageObject::kTypeJpeg
                                  : kind == OutputKind::Png ? CImageObject::kTypePng32
                                                            : CImageObject::kTypeBmp;
        saved = image.SaveFile(path, saveType) == CImageObject::kOk;
    }
    if (!saved) {
        // Takes away the file that the reservation created, so its name is free again.
        qv::platform::RemoveFile(path);
        return 0;
    }
    output = path;
    return 1;
}
