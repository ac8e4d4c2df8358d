/*
 * Runs one modal folder pick through the platform services and keeps the chosen path for
 * GetFolder.
 */
#include "settings/ui/ShellFolderDialog.h"

#include "platform/PathLimit.h"
#include "platform/Services.h"

namespace pf = qv::platform;

// An overlong initial folder is cut to kMaxPathLength - 1 characters, not refused.
CShellFolderDialog::CShellFolderDialog(const std::string& title, const std::string& initialFolder, wxWindow* parent,
                                       uint32_t flags)
    : m_title(title), m_initial(initialFolder.substr(0, pf::kMaxPathLength - 1)), m_parent(parent), m_flags(flags) {}

int CShellFolderDialog::DoModal() {
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Folder;
    request.title = m_title;
    request.initialFolder = m_initial;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    // m_folder keeps the choice of an earlier run here.
    if (answer.cancelled || answer.path.empty()) return -1;
    m_folder = answer.path;
    return 1;
}
