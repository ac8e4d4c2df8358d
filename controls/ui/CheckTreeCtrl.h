#pragma once
// The check-box tree window over a check-tree model (controls/
// TriStateCheckTree.h): the model's items under a hidden root, their
// states as state pictures (our picture 219: five 15x15 boxes, magenta
// transparent). A click on a state picture runs the model's click rule and
// selects nothing; a click elsewhere is the tree's own. The window owns its
// model and shows its states again after every change.

#include "controls/TriStateCheckTree.h"

#include <wx/treectrl.h>

#include <memory>
#include <vector>

class wxImageList;

class CTriStateCheckTreeWnd : public wxTreeCtrl {
public:
    static constexpr int kCheckPictures = 219;

    CTriStateCheckTreeWnd(wxWindow* parent, wxWindowID id, std::unique_ptr<CTriStateCheckTree> model,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CTriStateCheckTreeWnd() override;

    CTriStateCheckTree& Model() { return *m_model; }

    // Inserts in the model and shows the item; kTreeNull when refused.
    TreeItem InsertCheckItem(const std::string& text, int state, TreeItem parent = kTreeRoot,
                             TreeItem insertAfter = kTreeLast);
    // Shows the model's items again (after it was filled or changed).
    void Rebuild();
    // Shows the model's states again.
    void ShowStates();

    wxTreeItemId GetWxItem(TreeItem item) const;
    TreeItem GetModelItem(const wxTreeItemId& id) const;

protected:
    // The space key on the selected item; true when taken. Nothing here:
    // derived trees give it the click cycle.
    virtual bool OnSpaceKey() { return false; }

private:
    void AddChildren(TreeItem item, const wxTreeItemId& parent);
    void OnClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    std::unique_ptr<CTriStateCheckTree> m_model;
    std::vector<wxTreeItemId> m_ids;  // by model handle - 1
    bool m_rebuilding = false;
};

// The plain check tree.
class CSimpleCheckTreeWnd : public CTriStateCheckTreeWnd {
public:
    CSimpleCheckTreeWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize)
        : CTriStateCheckTreeWnd(parent, id, std::make_unique<CSimpleCheckTree>(), pos, size) {}
};
