/*
 * Edits an executable's resources by loading it into a PeResourceEditor, replacing one resource
 * and saving it back to the same path. The first step that fails ends the call with its text in
 * the caller's buffer, so the save is reached only after the load and the replacement have both
 * succeeded. Each call makes its own editor, so an icon and a version replacement share nothing
 * but the file on disk.
 */
#include "builder/ResourceReplace.h"

#include "platform/HostFile.h"
#include "platform/PeResourceEditor.h"

#include <cstring>

namespace qp = qv::platform;

namespace {

constexpr int kReplaceFailed = 1;

// Copies at most size - 1 bytes and then the zero: with size 8, "Cannot read" arrives as "Cannot
// ". The early return for sizes of zero or less also keeps the casts of size below from wrapping.
void PutError(char* buffer, int size, const std::string& text) {
    if (!buffer || size <= 0) return;
    size_t n = text.size() < static_cast<size_t>(size) - 1 ? text.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int Fail(char* buffer, int size, const std::string& text) {
    PutError(buffer, size, text);
    return kReplaceFailed;
}

// The editor's own text wins; the error number stands in when there is none, so the message is not
// empty.
int EditorFailure(const qp::PeResourceEditor& editor, char* buffer, int size) {
    std::string text = editor.ErrorText();
    if (text.empty()) text = "Resource update failed (error " + std::to_string(editor.LastError()) + ")";
    return Fail(buffer, size, text);
}

qp::PeVersionInfo MakeVersionBlock(const VersionResourceInfo& info) {
    qp::PeVersionInfo v;
    v.fixed.fileVersionMS = info.fileVersionMS;
    v.fixed.fileVersionLS = info.fileVersionLS;
    v.fixed.productVersionMS = info.productVersionMS;
    v.fixed.productVersionLS = info.productVersionLS;
    qp::PeStringTable table;
    // Language 0409 and code page 04B0 as hex digits; it must match the translation pair pushed
    // below, by which readers find this table.
    table.key = "040904B0";
    // Pointers to whole arrays keep the field length in the type, which GetVersionText needs to
    // bound its scan.
    const std::pair<const char*, const char (*)[kVersionTextField]> texts[] = {
        {"Comments", &info.comments},
        {"InternalName", &info.internalName},
        {"ProductName", &info.productName},
        {"CompanyName", &info.companyName},
        {"LegalCopyright", &info.legalCopyright},
        {"FileDescription", &info.fileDescription},
        {"LegalTrademarks", &info.legalTrademarks},
        {"PrivateBuild", &info.privateBuild},
        {"OriginalFilename", &info.originalFilename},
        {"SpecialBuild", &info.specialBuild},
    };
    for (const auto& [name, field] : texts) table.strings.push_back({name, GetVersionText(*field)});
    // Formatted from the same words as the fixed block, so the text and the binary version agree.
    table.strings.push_back({"FileVersion", qp::PeVersionInfo::FormatVersion(info.fileVersionMS, info.fileVersionLS)});
    table.strings.push_back(
        {"ProductVersion", qp::PeVersionInfo::FormatVersion(info.productVersionMS, info.productVersionLS)});
    v.stringTables.push_back(std::move(table));
    v.translations.push_back({0x0409, 0x04B0});
    return v;
}

} // namespace

int IsResourceReplaceSupported(const std::string& /*folder*/) {
    return 1;
}

int ReplaceExeIcon(const std::string& /*folder*/, const std::string& exePath, const std::string& iconPath,
                   int resourceNumber, char* errorBuffer, int bufferSize) {
    // Checked before the cast to uint16_t below, which would turn 65537 into 1 and address a
    // different icon group.
    if (resourceNumber <= 0 || resourceNumber > 0xFFFF) {
        return Fail(errorBuffer, bufferSize, "Invalid icon resource number " + std::to_string(resourceNumber));
    }
    std::string ico;
    if (!qp::ReadWholeFile(iconPath, ico)) return Fail(errorBuffer, bufferSize, "Cannot read icon file " + iconPath);
    qp::PeResourceEditor editor;
    if (!editor.Load(exePath)) return EditorFailure(editor, errorBuffer, bufferSize);
    if (!editor.ReplaceIconFromIco(ico, static_cast<uint16_t>(resourceNumber))) {
        return EditorFailure(editor, errorBuffer, bufferSize);
    }
    if (!editor.Save(exePath)) return EditorFailure(editor, errorBuffer, bufferSize);
    return 0;
}

int ReplaceExeVersionResources(const std::string& /*folder*/, const std::string& exePath,
                               const VersionResourceInfo* info, char* errorBuffer, int bufferSize) {
    if (!info) return Fail(errorBuffer, bufferSize, "No version record");
    qp::PeResourceEditor editor;
    if (!editor.Load(exePath)) return EditorFailure(editor, errorBuffer, bufferSize);
    if (!editor.ReplaceVersionInfo(MakeVersionBlock(*info))) return EditorFailure(editor, errorBuffer, bufferSize);
    if (!editor.Save(exePath)) return EditorFailure(editor, errorBuffer, bufferSize);
    return 0;
}
