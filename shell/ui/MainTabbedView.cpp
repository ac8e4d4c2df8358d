/*
 * Keeps one notebook tab per project version in step with the document. Adding, removing, renaming
 * and duplicating go to the document first, and the tabs change only once it has accepted. From
 * then on a tab is found again by its label, so label and version name have to stay equal.
 * Commands that act on the current version read it from the selected tab. Mouse clicks on the tabs
 * are answered after their event has ended, by which time the tabs may have changed.
 */
#include "shell/ui/MainTabbedView.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/UiApplication.h"
#include "document/DesignDoc.h"
#include "shell/CommandTable.h"
#include "document/DesignViewModel.h"
#include "shell/ui/DesignView.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <set>

CMainTabbedView::CMainTabbedView(wxWindow* parent, CDesignDoc* document, wxImageList* smallFileImages)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS),
      m_doc(document), m_smallFileImages(smallFileImages) {
    Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &CMainTabbedView::OnTabRightUp, this);
}

CMainTabbedView::~CMainTabbedView() = default;

// The name goes in as the proposal and comes back as the answer. A set m_askVersionName replaces
// the dialog; without an application object the result is false, the same as a cancelled dialog.
bool CMainTabbedView::AskVersionName(std::string& name) {
    if (m_askVersionName) return m_askVersionName(name);
    CUiApplication* app = CUiApplication::Get();
    return app && app->GetDialogServices().EditVersionName(wxGetTopLevelParent(this), name);
}

void CMainTabbedView::AddVersion() {
    if (!m_doc) return;
    std::string name = m_doc->MakeUniqueVersionName({});
    // An empty name or one already in the document ends the command silently, before anything is
    // created. A duplicate would make the lookup by label ambiguous.
    if (!AskVersionName(name) || name.empty() || m_doc->FindVersion(name)) return;
    if (CPatchVersion* version = m_doc->AddVersion(name)) AddVersionTab(version);
}

CDesignView* CMainTabbedView::AddVersionTab(CPatchVersion* version) {
    if (!version) return nullptr;
    // Any order other than 0 puts the new tab in front. With three tabs open, the new one gets
    // index 0 then, and index 3 otherwise.
    const bool first = m_doc && m_doc->Preferences.VersionOrder != 0;
    auto* view = new CDesignView(this, m_doc, m_smallFileImages);
    const wxString label = wxString::FromUTF8(version->VersionName);
    const bool added = first ? InsertPage(0, view, label, false) : AddPage(view, label, false);
    if (!added) {
        // The view is already a child of the notebook, so a page that was refused has to be
        // destroyed here.
        view->Destroy();
        return nullptr;
    }
    BindTabControls();
    CDesignView* target = GetDesignView(first ? 0 : GetTabCount() - 1);
    if (!target) return nullptr;
    target->SetVersionName(version->VersionName);
    target->InitializeView();
    // Pages are added unselected. Without a current tab GetActiveDesignView would return null, so
    // the first one is made current.
    if (GetSelection() < 0 && GetPageCount() > 0) SetSelection(0);
    return target;
}

// False can also mean that the document dropped the version but no tab carried its name.
bool CMainTabbedView::RemoveVersion(const std::string& name) {
    if (!m_doc || !m_doc->RemoveVersion(name)) return false;
    const int32_t index = FindTab(name);
    if (index < 0) return false;
    DeletePage(static_cast<size_t>(index));
    return true;
}

bool CMainTabbedView::RenameVersion(const std::string& oldName, const std::string& newName) {
    if (!m_doc || !m_doc->RenameVersion(oldName, newName)) return false;
    // The tab still shows the old label although the document already has the new name, so the
    // search uses the old one.
    const int32_t index = FindTab(oldName);
    if (index < 0) return false;
    SetPageText(static_cast<size_t>(index), wxString::FromUTF8(newName));
    if (CDesignView* view = GetDesignView(index)) {
        view->SetVersionName(newName);
        view->RefreshAllItems();
    }
    return true;
}

bool CMainTabbedView::DuplicateVersion(const std::string& name) {
    if (!m_doc) return false;
    CPatchVersion* copy = m_doc->DuplicateVersion(name);
    if (!copy) return false;
    CDesignView* view = AddVersionTab(copy);
    if (!view) return false;
    view->ReloadList(false);
    return true;
}

void CMainTabbedView::DeleteAllTabs() {
    DeleteAllPages();
    // The tab controls go with their pages. A stale pointer left here could equal the address of a
    // later control, which would then never be bound.
    m_boundTabControls.clear();
}

int32_t CMainTabbedView::FindTab(const std::string& name) const {
    const wxString label = wxString::FromUTF8(name);
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (GetPageText(i) == label) return static_cast<int32_t>(i);
    return -1;
}

std::string CMainTabbedView::GetCurrentVersionName() const {
    const int index = GetSelection();
    // No selection and an empty label both give kNoVersionName, so callers get one value for
    // either case.
    if (index < 0) return kNoVersionName;
    const std::string label = GetPageText(static_cast<size_t>(index)).utf8_string();
    return label.empty() ? std::string(kNoVersionName) : label;
}

CDesignView* CMainTabbedView::GetDesignView(int32_t index) const {
    if (index < 0 || index >= GetTabCount()) return nullptr;
    return dynamic_cast<CDesignView*>(GetPage(static_cast<size_t>(index)));
}

CDesignView* CMainTabbedView::GetActiveDesignView() const { return GetDesignView(GetSelection()); }

std::vector<CDesignView*> CMainTabbedView::GetDesignViews() const {
    std::vector<CDesignView*> views;
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (CDesignView* view = GetDesignView(i)) views.push_back(view);
    return views;
}

bool CMainTabbedView::IsNewestVersionTab(int32_t index) const {
    if (m_doc && m_doc->Preferences.VersionOrder == 1) return index == 0;
    return index == GetTabCount() - 1;
}

void CMainTabbedView::OnUpdate() {
    for (CDesignView* view : GetDesignViews()) {
        view->RedrawAllItems();
        view->Update();
    }
}

void CMainTabbedView::RebuildAllColumns() {
    for (CDesignView* view : GetDesignViews()) {
        // The rows are read afresh: the entries that were selected, and the
        // one with the focus, are so again afterwards.
        std::set<const CSetupFileData*> selected;
        // Entries are remembered by pointer because row numbers may shift in the reload: an entry
        // selected in row 2 that comes back in row 5 is selected in row 5. Pointers to entries
        // that vanished match nothing and are only compared.
        const CSetupFileData* focused = nullptr;
        CDesignViewModel* model = view->GetModel();
        if (model) {
            view->PullSelection();
            for (int row : model->GetSelectedRows())
                if (const CSetupFileData* entry = model->GetEntry(row)) selected.insert(entry);
            focused = model->GetEntry(model->GetFocus());
        }
        {
            // The lock ends with this block, so the size event and the refresh below reach a list
            // that can draw again.
            wxWindowUpdateLocker noRedraw(view->GetListCtrl());
            view->RebuildColumns();
            view->ReloadList(true);
            if (model) {
                for (int row = 0; row < model->GetRowCount(); ++row) {
                    const CSetupFileData* entry = model->GetEntry(row);
                    if (entry && selected.count(entry)) model->Select(row, true);
                    if (entry && entry == focused) model->SetFocus(row);
                }
                view->PushRows();
            }
        }
        // The list lays out its header and rows again for the new columns,
        // as it does when its tab is shown, and draws every row.
        wxListCtrl* list = view->GetListCtrl();
        list->SendSizeEvent();
        list->Refresh();
    }
}

void CMainTabbedView::ApplyColumnLayoutToAll() {
    for (CDesignView* view : GetDesignViews()) {
        wxWindowUpdateLocker noRedraw(view->GetListCtrl());
        view->ReloadColumnLayout();
    }
}

void CMainTabbedView::SelectTab(int32_t index) {
    if (index < 0 || index >= GetTabCount()) return;
    SetSelection(static_cast<size_t>(index));
    if (CDesignView* view = GetActiveDesignView()) view->SetFocus();
}

wxMenu* CMainTabbedView::BuildTabMenu() {
    auto* menu = new wxMenu;
    for (const MenuItemSpec& item : GetVersionTabMenu()) {
        if (item.id == 0) menu->AppendSeparator();
        else menu->Append(ItemIdOfCommand(item.id), wxString::FromUTF8(item.text));
    }
    return menu;
}

void CMainTabbedView::ShowTabMenu(int32_t index) {
    // The index is checked again because a right click arrives here deferred, and its tab may be
    // gone by then.
    if (index < 0 || index >= GetTabCount()) return;
    // Selecting the clicked tab first makes GetCurrentVersionName name that version for the chosen
    // command.
    SetSelection(static_cast<size_t>(index));
    // The menu is deleted on return, so m_popupMenu must not keep the reference.
    std::unique_ptr<wxMenu> menu(BuildTabMenu());
    if (m_popupMenu) m_popupMenu(*menu);
    else PopupMenu(menu.get());
}

int32_t CMainTabbedView::TabAt(const wxPoint& clientPoint) const {
    if (!GetTabCount()) return -1;
    const int index = HitTest(clientPoint);
    return index == wxNOT_FOUND ? -1 : index;
}

void CMainTabbedView::OnTabDoubleClick(const wxPoint& clientPoint) {
    const int32_t index = TabAt(clientPoint);
    if (index < 0) return;
    RenameVersionTab(*this, GetPageText(static_cast<size_t>(index)).utf8_string(),
                     [this](std::string& name) { return AskVersionName(name); });
}

void CMainTabbedView::OnTabRightUp(wxAuiNotebookEvent& event) {
    const int index = event.GetSelection();
    // Shown after the click has ended.
    CallAfter([this, index] { ShowTabMenu(index); });
}

// Double clicks reach the tab control, a child window, and not the notebook itself. A split or a
// first page can create a new control, hence the call after each added page. The list prevents a
// second binding, which would run the rename twice for one double click.
void CMainTabbedView::BindTabControls() {
    for (wxWindow* child : GetChildren()) {
        if (!dynamic_cast<wxAuiTabCtrl*>(child)) continue;
        if (std::find(m_boundTabControls.begin(), m_boundTabControls.end(), child) != m_boundTabControls.end())
            continue;
        child->Bind(wxEVT_LEFT_DCLICK, &CMainTabbedView::OnTabControlDoubleClick, this);
        m_boundTabControls.push_back(child);
    }
}

void CMainTabbedView::OnTabControlDoubleClick(wxMouseEvent& event) {
    auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
    event.Skip();
    if (!control) return;
    // TabAt expects notebook coordinates. In a control placed at (0, 400) a click at (10, 5)
    // becomes (10, 405). The point is computed now because the event does not outlive this
    // handler.
    const wxPoint point = ScreenToClient(control->ClientToScreen(event.GetPosition()));
    CallAfter([this, point] { OnTabDoubleClick(point); });
}
