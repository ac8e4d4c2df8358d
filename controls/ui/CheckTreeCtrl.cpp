/*
 * Shows a check-tree model in a tree control and keeps the two in step. Rebuild makes the tree
 * items anew from the model, and each item carries its model handle while m_ids maps handles back
 * to items. User actions go the other way: selection and expansion events and clicks on the state
 * pictures are passed to the model, and ShowStates then redraws the check states. m_rebuilding is
 * set while the code itself changes the tree, so that the events this causes do not write back
 * into the model.
 */
#include "controls/ui/CheckTreeCtrl.h"

#include "controls/ui/UiHelpers.h"

#include <wx/imaglist.h>

namespace {

// Ties a tree item to its model handle; the tree control owns the object and deletes it with the
// item.
class CHandleData : public wxTreeItemData {
public:
    explicit CHandleData(TreeItem item) : Item(item) {}
    TreeItem Item;
};

wxImageList* MakeCheckPictures() {
    auto* list = new wxImageList(15, 15, true, 5);
    wxBitmap strip = LoadUiBitmap(CTriStateCheckTreeWnd::kCheckPictures);
    if (strip.IsOk()) {
        list->Add(strip, wxColour(255, 0, 255));
    } else {
        // Without the picture file: five blank pictures keep the states apart.
        wxBitmap blank(15, 15);
        for (int i = 0; i < 5; ++i) list->Add(blank);
    }
    return list;
}

} // namespace

CTriStateCheckTreeWnd::CTriStateCheckTreeWnd(wxWindow* parent, wxWindowID id,
                                             std::unique_ptr<CTriStateCheckTree> model, const wxPoint& pos,
                                             const wxSize& size)
    : wxTreeCtrl(parent, id, pos, size,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN),
      m_model(std::move(model)) {
    AssignStateImageList(MakeCheckPictures());
    Bind(wxEVT_LEFT_DOWN, &CTriStateCheckTreeWnd::OnClick, this);
    // The second of two quick clicks arrives as a double click; without this binding it would not
    // toggle the box.
    Bind(wxEVT_LEFT_DCLICK, &CTriStateCheckTreeWnd::OnClick, this);
    Bind(wxEVT_KEY_DOWN, &CTriStateCheckTreeWnd::OnKeyDown, this);
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
        if (!m_rebuilding) m_model->SelectItem(GetModelItem(e.GetItem()));
        e.Skip();
    });
    Bind(wxEVT_TREE_ITEM_EXPANDED, [this](wxTreeEvent& e) {
        if (!m_rebuilding) m_model->Expand(GetModelItem(e.GetItem()), true);
        e.Skip();
    });
    Bind(wxEVT_TREE_ITEM_COLLAPSED, [this](wxTreeEvent& e) {
        if (!m_rebuilding) m_model->Expand(GetModelItem(e.GetItem()), false);
        e.Skip();
    });
    Rebuild();
}

// Deleting items can send tree events. Doing it here, with the flag up, keeps the handlers from
// touching the model while it goes away.
CTriStateCheckTreeWnd::~CTriStateCheckTreeWnd() {
    m_rebuilding = true;
    DeleteAllItems();
}

// Each accepted item rebuilds the whole tree. To add many, fill Model() and call Rebuild once.
TreeItem CTriStateCheckTreeWnd::InsertCheckItem(const std::string& text, int state, TreeItem parent,
                                                TreeItem insertAfter) {
    const TreeItem item = m_model->InsertCheckItem(text, state, parent, insertAfter);
    if (item != kTreeNull) Rebuild();
    return item;
}

void CTriStateCheckTreeWnd::AddChildren(TreeItem item, const wxTreeItemId& parent) {
    for (TreeItem child : m_model->GetChildren(item)) {
        const wxTreeItemId id = AppendItem(parent, ToWx(m_model->GetItemText(child)), -1, -1, new CHandleData(child));
        // Handles start at 1, so handle 3 sits at index 2. Children come in tree order, not handle
        // order, so the list grows if a handle lies past its end.
        if (m_ids.size() < child) m_ids.resize(child);
        m_ids[child - 1] = id;
        AddChildren(child, id);
    }
}

void CTriStateCheckTreeWnd::Rebuild() {
    m_rebuilding = true;
    Freeze();
    DeleteAllItems();
    m_ids.assign(m_model->GetCount(), wxTreeItemId());
    AddChildren(kTreeRoot, AddRoot(""));
    // Expansion waits until all items are in, because an item can be expanded only once it has
    // children.
    for (TreeItem item : m_model->GetPreOrder())
        if (m_model->IsExpanded(item) && m_model->HasChildren(item)) Expand(GetWxItem(item));
    const TreeItem selected = m_model->GetSelectedItem();
    if (m_model->IsValid(selected)) SelectItem(GetWxItem(selected));
    Thaw();
    m_rebuilding = false;
    ShowStates();
}

void CTriStateCheckTreeWnd::ShowStates() {
    for (TreeItem item = 1; item <= m_model->GetCount(); ++item) {
        const wxTreeItemId id = GetWxItem(item);
        if (!id.IsOk()) continue;
        const int state = m_model->GetCheckState(item);
        // The image list is made for five states, so a state outside 0..4 shows picture 0.
        SetItemState(id, state >= 0 && state <= 4 ? state : 0);
    }
}

// Gives an invalid id for handles outside the list, so callers test IsOk.
wxTreeItemId CTriStateCheckTreeWnd::GetWxItem(TreeItem item) const {
    return item >= 1 && item <= m_ids.size() ? m_ids[item - 1] : wxTreeItemId();
}

// The hidden root carries no handle data and comes back as kTreeNull, as does an invalid id.
TreeItem CTriStateCheckTreeWnd::GetModelItem(const wxTreeItemId& id) const {
    if (!id.IsOk()) return kTreeNull;
    auto* data = dynamic_cast<CHandleData*>(GetItemData(id));
    return data ? data->Item : kTreeNull;
}

void CTriStateCheckTreeWnd::OnClick(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId id = HitTest(event.GetPosition(), flags);
    if (!id.IsOk() || !(flags & wxTREE_HITTEST_ONITEMSTATEICON)) {
        event.Skip();  // the tree's own: selection, expansion
        return;
    }
    // The click rule; the item is neither selected nor focused.
    if (m_model->Click(GetModelItem(id), true)) ShowStates();
}

void CTriStateCheckTreeWnd::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE && !event.HasAnyModifiers()) {
        const wxTreeItemId selected = GetSelection();
        // The model's selection is set from the tree's first, so that an override of OnSpaceKey
        // can act on the model's selected item.
        if (selected.IsOk()) m_model->SelectItem(GetModelItem(selected));
        if (OnSpaceKey()) {
            ShowStates();
            return;
        }
    }
    event.Skip();
}
