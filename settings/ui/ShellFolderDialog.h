#pragma once
// The program's one folder picker, over the services' folder picker: 1 with
// the chosen folder, -1 when cancelled. (An item without a file-system path
// cannot be chosen there, so 2 does not occur.)

#include <cstdint>
#include <string>

class wxWindow;

class CShellFolderDialog {
public:
    static constexpr uint32_t kDefaultFlags = 0x51;

    CShellFolderDialog(const std::string& title, const std::string& initialFolder, wxWindow* parent = nullptr,
                       uint32_t flags = kDefaultFlags);

    int DoModal();
    const std::string& GetFolder() const { return m_folder; }
    uint32_t GetFlags() const { return m_flags; }

private:
    std::string m_title;
    std::string m_initial;
    std::string m_folder;
    wxWindow* m_parent;
    uint32_t m_flags;
};
