#pragma once
// Reads the resources of a PE executable (32- or 64-bit), changes them and
// writes the executable back with a rebuilt resource section.
//
// On saving, the resource section is rewritten where it is; when it has to
// grow past the next section, the sections after it are moved when nothing
// but the data directories refers to them (relocations, debug data),
// otherwise the new resource section is placed last. Data directory, image
// size, initialized-data size and checksum are updated; an Authenticode
// signature is dropped, as the change makes it invalid. Data after the last
// section is kept.

#include "platform/PeImage.h"
#include "platform/PeVersionInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

struct PeResource {
    PeResId type;
    PeResId name;
    uint16_t lang = 0;
    uint32_t codePage = 0;
    std::string data;
};

// Windows error codes the editor reports.
constexpr uint32_t kWinErrorFileNotFound = 2;
constexpr uint32_t kWinErrorPathNotFound = 3;
constexpr uint32_t kWinErrorAccessDenied = 5;
constexpr uint32_t kWinErrorNotEnoughMemory = 8;
constexpr uint32_t kWinErrorInvalidData = 13;
constexpr uint32_t kWinErrorWriteFault = 29;
constexpr uint32_t kWinErrorReadFault = 30;
constexpr uint32_t kWinErrorInvalidParameter = 87;
constexpr uint32_t kWinErrorDiskFull = 112;
constexpr uint32_t kWinErrorBadExeFormat = 193;
constexpr uint32_t kWinErrorFileTooLarge = 223;
constexpr uint32_t kWinErrorResourceNotFound = 1814;

class PeResourceEditor {
public:
    PeResourceEditor() = default;
    PeResourceEditor(const PeResourceEditor&) = delete;
    PeResourceEditor& operator=(const PeResourceEditor&) = delete;

    // Reads the executable through a mapped view of the file.
    bool Load(const std::string& winPath);
    bool LoadFromBytes(const std::string& bytes);
    bool IsLoaded() const { return m_loaded; }
    bool Is64() const { return m_pe.Is64(); }

    // In directory order: types, then names, then languages.
    const std::vector<PeResource>& ListResources() const { return m_resources; }
    // Exact language, or the first language when lang is negative.
    const PeResource* GetResource(const PeResId& type, const PeResId& name, int lang = -1) const;
    // Adds the resource or replaces the one of the same type, name and
    // language.
    void SetResource(const PeResId& type, const PeResId& name, uint16_t lang, std::string data, uint32_t codePage = 0);
    bool RemoveResource(const PeResId& type, const PeResId& name, uint16_t lang);

    // Replaces the icon group (every language of it; the new group takes the
    // language of the first old one, else lang) with the images of an .ico
    // file. Icons no other group uses are removed; new icons take the lowest
    // free numbers.
    bool ReplaceIconFromIco(const std::string& ico, uint16_t groupId, uint16_t lang = 1033);

    // The version resource (number 1, first language).
    bool ReadVersionInfo(PeVersionInfo& out) const;
    // Replaces version resource 1 (keeping the language of the first old
    // one, else lang).
    bool ReplaceVersionInfo(const PeVersionInfo& info, uint16_t lang = 1033);

    // The whole executable with the current resources.
    bool Build(std::string& out);
    // Build, then write the file atomically (temporary file and rename).
    bool Save(const std::string& winPath);

    uint32_t LastError() const { return m_lastError; }
    const std::string& ErrorText() const { return m_errorText; }

    // errno to the nearest Windows error code.
    static uint32_t ErrorFromErrno(int e);

private:
    bool Fail(uint32_t code, const std::string& text);
    bool BuildTree(uint32_t baseRva, std::string& tree);
    enum class InPlace { Done, NotPossible, Failed };
    InPlace TryInPlace(const std::string& img, const PeImage& pe, std::string& out);
    bool AppendSection(std::string& img, PeImage& pe, std::string& out);

    std::string m_image;
    PeImage m_pe;
    std::vector<PeResource> m_resources;
    bool m_loaded = false;
    uint32_t m_lastError = 0;
    std::string m_errorText;
};

} // namespace qv::platform
