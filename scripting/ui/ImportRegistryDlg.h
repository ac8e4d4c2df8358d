#pragma once
// The registry key browser: the five roots as a tree, each branch read the
// first time it is expanded under the Working window, what to import and
// whether to recurse. On OK RootIndex and KeyPath name the chosen key.
#include "controls/ui/QVDialog.h"
#include "scripting/RegistryKeyTree.h"

#include <wx/treectrl.h>

#include <cstdint>
#include <memory>
#include <string>

class wxImageList;
class wxRadioButton;
class wxCheckBox;

class CImportRegistryDlg : public CQVDialog {
public:
    enum { IDD = 155, IDC_TREE = 1202, IDC_SUBKEYS = 1002, IDC_VALUES = 1001, IDC_BOTH = 1003, IDC_RECURSE = 1201 };
    static constexpr int kIcon = 197;
    static constexpr const char* kWorkingText = "Enumerating Registry...";

    explicit CImportRegistryDlg(wxWindow* parent);
    ~CImportRegistryDlg() override;

    std::string KeyPath;
    int32_t RootIndex = 0;
    int32_t ImportWhat = 0;
    int32_t Recurse = 0;
    int32_t Busy = 0;
    int32_t Cancelled = 0;

    wxTreeCtrl* GetTree() const { return m_tree; }
    // The tree item of a path ("HKEY_LOCAL_MACHINE\SOFTWARE"), or an invalid one.
    wxTreeItemId FindItem(const std::string& itemPath) const;
    // What OK does; false when the dialog stays open.
    bool TryOk();

protected:
    void OnInitDialog() override;

private:
    RegistryKeyNode* NodeOf(const wxTreeItemId& item) const;
    void AddChildren(const wxTreeItemId& item, RegistryKeyNode& node);
    void OnExpanding(wxTreeEvent& e);
    void OnSelChanged(wxTreeEvent& e);
    // Runs the work with the dialog disabled under the Working window.
    template <typename F>
    void RunBusy(F work);

    RegistryKeyTree m_model;
    wxTreeCtrl* m_tree = nullptr;
    wxRadioButton* m_radios[3] = {};
    wxCheckBox* m_recurse = nullptr;
    std::unique_ptr<wxImageList> m_images;
    int m_folderImage = 0;
};
