/*
 * Embed reads the whole manifest into memory, then has the resource editor load the executable,
 * take the manifest as a resource and save to the same path. The manifest comes first, so an
 * unusable one ends the work before the editor is given the executable. Failures in reading,
 * loading or saving leave their code in m_lastError.
 */
#include "core/ManifestEmbedder.h"

#include "platform/PeResourceEditor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using qv::platform::PeResourceEditor;

bool IsWindowsNT() {
    // The system answers as Windows NT 10.0 (platform identifier 2).
    return true;
}

namespace {

bool ReadManifest(const std::string& path, std::string& bytes, uint32_t& error) {
    int fd = qv::platform::OpenRegularFileForReading(path);
    if (fd < 0) {
        error = errno == EINVAL || errno == EISDIR ? qv::platform::kWinErrorAccessDenied
                                                   : PeResourceEditor::ErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    // Each failing branch turns errno into a code before close runs, because close may overwrite
    // errno.
    if (fstat(fd, &st) != 0) {
        error = PeResourceEditor::ErrorFromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = qv::platform::kWinErrorAccessDenied;
    } else if (st.st_size == 0) {
        error = qv::platform::kWinErrorInvalidData;
    } else {
        bytes.resize(static_cast<size_t>(st.st_size));
        ssize_t n = qv::platform::ReadFull(fd, bytes.data(), bytes.size());
        // A short count, say 300 of 500 bytes when the file shrank after fstat, sets no errno, so
        // it gets a fixed read-fault code.
        if (n < 0 || static_cast<size_t>(n) != bytes.size())
            error = n < 0 ? PeResourceEditor::ErrorFromErrno(errno) : qv::platform::kWinErrorReadFault;
        else
            ok = true;
    }
    close(fd);
    return ok;
}

} // namespace

bool CManifestEmbedder::Embed(const std::string& executablePath, const std::string& manifestPath) {
    if (!IsWindowsNT()) return false;
    if (!PathExists(executablePath) || !PathExists(manifestPath)) return false;
    std::string manifest;
    if (!ReadManifest(manifestPath, manifest, m_lastError)) return false;
    PeResourceEditor editor;
    if (!editor.Load(executablePath)) {
        m_lastError = editor.LastError();
        return false;
    }
    // The text is moved out, so manifest must not be used after this call.
    editor.SetResource(qv::platform::kRtManifest, 1, 1033, std::move(manifest));
    if (!editor.Save(executablePath)) {
        m_lastError = editor.LastError();
        return false;
    }
    return true;
}
