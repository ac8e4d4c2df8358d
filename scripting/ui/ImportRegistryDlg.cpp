/*
 * Lets the user browse the registry in a tree and choose a key together with what to import from
 * it. The tree items carry pointers into a RegistryKeyTree model that the dialog owns, and the
 * model reads keys while the tree only mirrors them. A caller sets the public fields, shows the
 * dialog, and reads the same fields back after OK. Opening a branch or selecting a key may read
 * more of the registry, and that work goes through RunBusy, which blocks the dialog meanwhile.
 */
#include "scripting/ui/ImportRegistryDlg.h"

#include "controls/ui/UiHelpers.h"
#include "platform/Services.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace pf = qv::platform;

namespace {

// Ties a tree item to its model node. The tree control deletes this object along with the item,
// but the node is borrowed from m_model and must outlive the item.
struct NodeData : wxTreeItemData {
    explicit NodeData(RegistryKeyNode* n) : node(n) {}
    RegistryKeyNode* node;
};

} // namespace

CImportRegistryDlg::CImportRegistryDlg(wxWindow* parent)
    : CQVDialog(parent, IDD, "Import Registry Key/Values", true) {
    m_helpTopic = "IMPORT_REGISTRY_VALUES";
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_tree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, ConvertDialogToPixels(wxSize(220, 130)),
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT);
    top->Add(m_tree, 1, wxEXPAND | wxALL, 7);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "What do you want to import?");
    const char* labels[3] = {"&Sub keys only", "&Values only", "Sub &keys and values"};
    const int ids[3] = {IDC_SUBKEYS, IDC_VALUES, IDC_BOTH};
    // The loop index is the value of ImportWhat: 0 for sub keys, 1 for values, 2 for both. The
    // control ids do not run in that order, so the index must not be derived from them. Only the
    // first button carries wxRB_GROUP, which makes the three exclude one another.
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new wxRadioButton(group->GetStaticBox(), ids[i], labels[i], wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? wxRB_GROUP : 0);
        group->Add(m_radios[i], 0, wxALL, 2);
    }
    // The frame is at least as wide as its caption.
    group->SetMinSize(wxSize(group->GetStaticBox()->GetTextExtent("What do you want to import?").x + 24, -1));
    bottom->Add(group, 0, wxRIGHT, 7);
    m_recurse = new wxCheckBox(this, IDC_RECURSE, "&Recurse sub keys");
    bottom->Add(m_recurse, 0, wxALIGN_BOTTOM | wxBOTTOM, 4);
    bottom->AddStretchSpacer();
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_HELP, "Help"), 0);
    bottom->Add(buttons, 0, wxALIGN_BOTTOM);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);

    m_model.onCloseError = [] {
        pf::ShowPrompt(kRegistryCloseError, "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
    };
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, &CImportRegistryDlg::OnExpanding, this);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CImportRegistryDlg::OnSelChanged, this);
    // This handler does not skip the event, so the default closing of wxDialog does not run and
    // TryOk alone decides whether the dialog ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

CImportRegistryDlg::~CImportRegistryDlg() {
    // The items point into the model: they go first.
    if (m_tree) m_tree->DeleteAllItems();
}

void CImportRegistryDlg::OnInitDialog() {
    const wxIcon icon = LoadUiIcon(kIcon);
    if (icon.IsOk()) SetIcon(icon);
    // A value outside 0 to 2 would index past m_radios, so it is ignored and the buttons stay as
    // they were created.
    if (ImportWhat >= 0 && ImportWhat < 3) m_radios[ImportWhat]->SetValue(true);
    m_recurse->SetValue(Recurse != 0);
    m_images = std::make_unique<wxImageList>(16, 16, true, 1);
    m_folderImage = m_images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)));
    // SetImageList does not take ownership, unlike AssignImageList, hence the m_images member that
    // keeps the list.
    m_tree->SetImageList(m_images.get());

    CentreOnParent();
    pf::GetServices().ShowWaitCursor(true);
    m_model.AddRoots();
    const wxTreeItemId root = m_tree->AddRoot("Registry");
    for (const auto& node : m_model.Roots()) {
        const wxTreeItemId item = m_tree->AppendItem(root, ToWx(node->Text), m_folderImage, m_folderImage,
                                                     new NodeData(node.get()));
        // Shows the expand button without creating any child items; those are made by AddChildren
        // when the branch is first opened.
        m_tree->SetItemHasChildren(item, !node->Children.empty());
    }
    pf::GetServices().ShowWaitCursor(false);
}

// Gives null for an invalid item and for the hidden root, which was added without data.
RegistryKeyNode* CImportRegistryDlg::NodeOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) return nullptr;
    auto* data = dynamic_cast<NodeData*>(m_tree->GetItemData(item));
    return data ? data->node : nullptr;
}

// Walks down one path part at a time, comparing whole item texts with regard to case. For
// "HKEY_LOCAL_MACHINE\SOFTWARE" the first part ends at the backslash at index 18, the search goes
// on from 19 below that item, and the second part is the last. Only items already in the tree are
// found, so a branch that was not yet opened gives an invalid item.
wxTreeItemId CImportRegistryDlg::FindItem(const std::string& itemPath) const {
    wxTreeItemId item = m_tree->GetRootItem();
    size_t start = 0;
    while (item.IsOk() && start <= itemPath.size()) {
        const size_t slash = itemPath.find('\\', start);
        const std::string part = itemPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        wxTreeItemIdValue cookie;
        wxTreeItemId child = m_tree->GetFirstChild(item, cookie);
        while (child.IsOk() && FromWx(m_tree->GetItemText(child)) != part) child = m_tree->GetNextChild(item, cookie);
        item = child;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return item;
}

// Busy keeps OnSelChanged from starting a second read while messages are pumped. Cancelled is
// cleared before and after, so the work has to look at it while it runs. OpenWorkingWindow may
// give null, and the work receives that null as well.
template <typename F>
void CImportRegistryDlg::RunBusy(F work) {
    Busy = 1;
    Cancelled = 0;
    Enable(false);
    pf::WorkingRequest request;
    request.text = kWorkingText;
    std::unique_ptr<pf::IWorkingWindow> working = pf::GetServices().OpenWorkingWindow(request);
    if (working) {
        working->SetCancelFlag(&Cancelled);
        working->SetText(kWorkingText);
    }
    work(working.get());
    // The window holds the address of Cancelled, and it is closed before the flag is reset and the
    // dialog enabled again.
    working.reset();
    Busy = 0;
    Cancelled = 0;
    Enable(true);
}

void CImportRegistryDlg::AddChildren(const wxTreeItemId& item, RegistryKeyNode& node) {
    // Old items go first, so that filling a branch again cannot list a key twice.
    m_tree->DeleteChildren(item);
    for (const auto& child : node.Children) {
        if (child->Placeholder) continue;
        const wxTreeItemId added = m_tree->AppendItem(item, ToWx(child->Text), m_folderImage, m_folderImage,
                                                      new NodeData(child.get()));
        m_tree->SetItemHasChildren(added, !child->Children.empty());
    }
    m_tree->SetItemHasChildren(item, !node.Children.empty());
}

// The event comes before the branch opens and the read finishes inside the handler, so the new
// items are there when it does open. A node with ExpandedOnce set keeps the items it has.
void CImportRegistryDlg::OnExpanding(wxTreeEvent& e) {
    RegistryKeyNode* node = NodeOf(e.GetItem());
    if (!node || node->ExpandedOnce) return;
    const wxTreeItemId item = e.GetItem();
    RunBusy([&](pf::IWorkingWindow* working) {
        // The callback pumps messages so that a click on Cancel can arrive during the read, then
        // reports whether the flag is set. After a cancel, AddChildren still shows whatever
        // children the node holds.
        m_model.Expand(*node, [&] {
            if (working) working->PumpMessages();
            return Cancelled != 0;
        });
    });
    AddChildren(item, *node);
}

// Looks again at a key that has no known children. A find only gives the item its expand button;
// no child items are added here.
void CImportRegistryDlg::OnSelChanged(wxTreeEvent& e) {
    RegistryKeyNode* node = NodeOf(e.GetItem());
    if (!node || !node->Children.empty() || Busy) return;
    bool added = false;
    RunBusy([&](pf::IWorkingWindow*) { added = m_model.Refresh(*node); });
    if (added) m_tree->SetItemHasChildren(e.GetItem(), true);
}

bool CImportRegistryDlg::TryOk() {
    for (int i = 0; i < 3; ++i)
        if (m_radios[i]->GetValue()) ImportWhat = i;
    Recurse = m_recurse->GetValue() ? 1 : 0;
    RegistryKeyNode* node = NodeOf(m_tree->GetSelection());
    if (!node) {
        // The notice belongs to the window that has the focus: the tree
        // takes it first, so the notice stands over this dialog (not over
        // the window that opened it), and the dialog is in front again once
        // the notice is answered.
        m_tree->SetFocus();
        pf::ShowPrompt("Please select a key.", "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        Raise();
        m_tree->SetFocus();
        return false;
    }
    int32_t root = 0;
    std::string path;
    if (SplitRegistryItemPath(node->ItemPath(), root, path)) {
        RootIndex = root;
        KeyPath = path;
    }
    // EndModal is valid only while the dialog runs modally; otherwise just the return code is set.
    if (IsModal()) EndModal(wxID_OK);
    else SetReturnCode(wxID_OK);
    return true;
}
