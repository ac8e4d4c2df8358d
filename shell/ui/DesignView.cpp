/*
 * Keeps a virtual list window and the view model in step. A command first pulls the window's
 * selection into the model, lets the model act, and then pushes row count, selection and focus
 * back, because a push overwrites whatever the window had. Between those points the list asks the
 * view for text, picture and colour as it paints. m_pushing blocks a pull in the middle of a push,
 * and a selection mark lets display code skip readings that would find nothing new. Opening a
 * project can replace this view, so drops are handled after their event and the start-up code
 * works through the frame.
 */
#include "shell/ui/DesignView.h"

#include "controls/CommandItemIds.h"
#include "controls/FileIconCache.h"
#include "controls/TextUtils.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/TipDialogs.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/WorkingDialog.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "core/ui/CalCRCDlg.h"
#include "document/DesignDoc.h"
#include "document/LeftOutFiles.h"
#include "platform/FileFind.h"
#include "platform/WinPath.h"
#include "shell/CommandTable.h"
#include "shell/FrameCommands.h"
#include "shell/StartupChoice.h"
#include "shell/UpdateCheckScheduler.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/FilePropertyPages.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"

#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

constexpr int kMaxCellText = 255;

}  // namespace

wxDEFINE_EVENT(EVT_DESIGN_VIEW_STARTUP, wxCommandEvent);

// Files and folders dropped on the list from the desktop.
class CFileListDropTarget : public wxFileDropTarget {
public:
    explicit CFileListDropTarget(CDesignView* view) : m_view(view) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        // The names are copied as UTF-8 strings because the array belongs to the drop event, while
        // the queued call runs after it.
        std::vector<std::string> paths;
        for (const wxString& name : names) paths.push_back(name.utf8_string());
        // The drop's own call returns first: opening a dropped project
        // rebuilds the tabs, this view among them.
        m_view->CallAfter([view = m_view, paths] { view->DropHostPaths(paths); });
        return true;
    }

private:
    // Not owned. The drop target belongs to the list, which is a child of this view, so the
    // pointer does not outlive the view.
    CDesignView* m_view;
};

// The list window: every cell, picture and colour asked of the view.
class CFileListCtrl : public wxListCtrl {
public:
    // A virtual list stores no cell text. It knows just the row count that PushRows gives it and
    // calls the functions below for what it draws.
    CFileListCtrl(CDesignView* view)
        : wxListCtrl(view, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_NONE),
          m_view(view) {}

protected:
    wxString OnGetItemText(long item, long column) const override {
        return wxString::FromUTF8(m_view->GetCellText(static_cast<int>(item), static_cast<int>(column)));
    }
    int OnGetItemImage(long item) const override { return m_view->GetRowImage(static_cast<int>(item)); }
    // One attribute object is reused for the rows, so the returned pointer holds a row's colour
    // until the next coloured row is asked for. Null means the list's own colours.
    wxItemAttr* OnGetItemAttr(long item) const override {
        uint32_t colour = 0;
        if (!m_view->GetRowColour(static_cast<int>(item), colour)) return nullptr;
        // The colour is packed with red in the low byte: 0x00FF8000 unpacks to red 0, green 128,
        // blue 255.
        m_attr.SetTextColour(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        return &m_attr;
    }

private:
    CDesignView* m_view;
    mutable wxItemAttr m_attr;
};

// The column manager's host over the list window's header: a column's
// definition travels with the column.
class CDesignView::ColumnHost : public IFileListColumnHost {
public:
    ColumnHost(CDesignView& view) : m_view(view) {}
    bool HasHeader() const override { return m_view.m_list != nullptr; }
    int GetColumnCount() const override { return m_view.m_list ? m_view.m_list->GetColumnCount() : 0; }
    // The definitions are cleared with the columns, because both are addressed by the same index.
    void DeleteAllColumns() override {
        if (m_view.m_list) m_view.m_list->DeleteAllColumns();
        m_defs.clear();
    }
    int InsertColumn(int index, const std::string& text, int width) override {
        if (!m_view.m_list) return -1;
        const long at = m_view.m_list->InsertColumn(index, wxString::FromUTF8(text), wxLIST_FORMAT_LEFT, width);
        if (at < 0) return -1;
        // An empty slot goes in where the list put the column, which moves the later definitions
        // along with their columns. The index is capped at the vector's size: with two
        // definitions, position 5 becomes 2 and appends. SetColumnData fills the slot afterwards.
        m_defs.insert(m_defs.begin() + std::min<size_t>(static_cast<size_t>(at), m_defs.size()), nullptr);
        return static_cast<int>(at);
    }
    CColumnDefinition* GetColumnData(int index) const override {
        return index >= 0 && static_cast<size_t>(index) < m_defs.size() ? m_defs[static_cast<size_t>(index)] : nullptr;
    }
    void SetColumnData(int index, CColumnDefinition* definition) override {
        if (index >= 0 && static_cast<size_t>(index) < m_defs.size()) m_defs[static_cast<size_t>(index)] = definition;
    }
    int GetColumnWidth(int index) const override { return m_view.m_list ? m_view.m_list->GetColumnWidth(index) : 0; }
    void SetColumnWidth(int index, int width) override {
        if (m_view.m_list) m_view.m_list->SetColumnWidth(index, width);
    }
    // The selection is pulled before the sort because PushRows writes the model's selection over
    // the list's. Without the pull, rows selected since the last reading would lose their
    // selection.
    void SortRows(const Compare& compare) override {
        if (!m_view.m_model) return;
        m_view.PullSelection();
        m_view.m_model->SortRows(compare);
        m_view.PushRows();
    }

private:
    CDesignView& m_view;
    // One entry per list column, in the same order. The pointers are not owned here, and an entry
    // is null until its definition is set.
    std::vector<CColumnDefinition*> m_defs;
};

namespace {
// The constructor binds and the destructor unbinds from this one table, so the two stay matched.
const wxEventTypeTag<wxListEvent> kSelectionEvents[] = {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED,
                                                        wxEVT_LIST_ITEM_FOCUSED};
} // namespace

// Counts changes that the row count, selected count and focus may not show, such as one row
// deselected and another selected while the focus stays. Skip lets other handlers see the event.
void CDesignView::OnSelectionEvent(wxListEvent& event) {
    ++m_selectionEvents;
    event.Skip();
}

CDesignView::CDesignView(wxWindow* parent, CDesignDoc* document, wxImageList* smallFileImages)
    : wxPanel(parent, wxID_ANY), m_doc(document), m_smallFileImages(smallFileImages), m_host(std::make_unique<ColumnHost>(*this)) {
    SetBackgroundColour(wxColour(0xFF, 0xFF, 0xFF));
    // Without a document there is no model, and the methods below test for that. The version name
    // is still empty here; SetVersionName later sets it in the view and the model together.
    if (m_doc) m_model = std::make_unique<CDesignViewModel>(*m_doc, m_versionName);
    m_list = new CFileListCtrl(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);

    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEditProperties(); });
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
    m_list->Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& event) {
        event.Skip();
        // The new width is set once the drag's event is over.
        CallAfter([this] { SyncColumnLayout(); });
    });
    for (const wxEventTypeTag<wxListEvent>& type : kSelectionEvents)
        m_list->Bind(type, &CDesignView::OnSelectionEvent, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, &CDesignView::OnContextMenu, this);
    m_list->Bind(wxEVT_KEY_DOWN, &CDesignView::OnListKey, this);
    Bind(wxEVT_MENU, &CDesignView::OnMenu, this);
    Bind(EVT_DESIGN_VIEW_STARTUP, [this](wxCommandEvent& event) { OnStartup(event.GetInt() != 0); });
    // The list takes ownership of the drop target. A page without a document accepts no drops.
    if (m_doc) m_list->SetDropTarget(new CFileListDropTarget(this));
}

CDesignView::~CDesignView() {
    // The list goes after the view and may still tell of its selection.
    for (const wxEventTypeTag<wxListEvent>& type : kSelectionEvents)
        m_list->Unbind(type, &CDesignView::OnSelectionEvent, this);
    // The working window is owned by the main window, not by this view, so it would stay open with
    // a pointer to the cancel flag of a model that is about to go.
    ShowWorkingDialog(false);
    // The layout of the last view that goes is the one kept.
    if (m_initialized && m_host->HasHeader()) {
        m_columns.CaptureLayout(*m_host);
        m_columns.Save();
    }
}

void CDesignView::SetVersionName(const std::string& name) {
    m_versionName = name;
    if (m_model) m_model->SetVersionName(name);
}

wxListCtrl* CDesignView::GetListCtrl() const { return m_list; }

void CDesignView::InitializeView() {
    if (m_initialized) return;
    m_initialized = true;
    if (m_doc) {
        // The order matters: the manager needs both paths before Load, and BuildColumns below
        // makes the header from what was loaded. Without a document nothing is loaded, and the
        // columns come from the manager's initial state.
        m_columns.SetFiles(m_doc->Paths.UserColumnsFile, m_doc->Paths.DefaultColumnsFile);
        m_columns.Load();
    }
    m_columns.BuildColumns(*m_host);
    // SetImageList leaves the image list with its owner, which must keep it alive as long as this
    // list uses it.
    if (m_smallFileImages) m_list->SetImageList(m_smallFileImages, wxIMAGE_LIST_SMALL);
}

void CDesignView::PushRows() {
    if (!m_list) return;
    // Setting item states makes the list send selection events. While this flag is set,
    // PullSelection returns at once, so a half-written selection cannot be read back into the
    // model.
    m_pushing = true;
    const int count = m_model ? m_model->GetRowCount() : 0;
    m_list->Freeze();
    // The count comes first, since the states below can only be set on rows the list already has.
    m_list->SetItemCount(count);
    if (count > 0) {
        // The list keeps the rows whose state differs from one state of all
        // rows, and searches them through for every row asked about: the
        // state of the most rows is set for all at once, and only the others
        // one by one, which keeps that search short for a Select All.
        const int selected = m_model->GetSelectedCount();
        // With 8 of 10 rows selected, all are selected at once and 2 are then cleared. With 5 of
        // 10, 5 * 2 > 10 is false, so all are cleared and 5 are selected.
        const bool most = selected * 2 > count;
        m_list->SetItemState(-1, most ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        for (int i = 0; i < count; ++i)
            if (m_model->IsSelected(i) != most)
                m_list->SetItemState(i, most ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        const int focus = m_model->GetFocus();
        // When the model's focus is outside the rows, the focus is taken from the row that still
        // has it, so the list does not keep one the model does not know.
        if (focus >= 0 && focus < count) {
            m_list->SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        } else {
            const long current = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
            if (current >= 0) m_list->SetItemState(current, 0, wxLIST_STATE_FOCUSED);
        }
    }
    m_list->Thaw();
    // List and model agree now. The mark is taken after the state changes so that it includes the
    // events they sent, and the next reading for display can be skipped.
    m_pulledMark = CurrentSelectionMark();
    // The list cannot tell that the model's data changed behind an equal row count, so the rows
    // are repainted explicitly.
    if (count > 0) m_list->RefreshItems(0, count - 1);
    m_list->Refresh();
    m_pushing = false;
}

// Copies selection and focus from the list into the model. Commands call it before they act,
// because the model is not told of single clicks as they happen.
void CDesignView::PullSelection() {
    if (!m_model || !m_list || m_pushing) return;
    // The model may have gained or lost rows since the last push, so only the rows both sides have
    // are read. With 12 rows in the model and 10 in the list, rows 10 and 11 keep their state in
    // the model.
    const int count = std::min(m_model->GetRowCount(), static_cast<int>(m_list->GetItemCount()));
    // Asking the list row by row takes a search per row; with none or all
    // of its rows selected, its count says it at once.
    const int selected = m_list->GetSelectedItemCount();
    // The shortcut holds only when the count covers the whole list. If the list were longer than
    // the model, its selected count could include rows the model no longer has.
    if (count == m_list->GetItemCount() && (selected == 0 || selected == count))
        for (int i = 0; i < count; ++i) m_model->Select(i, selected != 0);
    else
        for (int i = 0; i < count; ++i) m_model->Select(i, m_list->GetItemState(i, wxLIST_STATE_SELECTED) != 0);
    const long focus = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    // A list without a focused row leaves the model's focus as it was.
    if (focus >= 0 && focus < count) m_model->SetFocus(static_cast<int>(focus));
    m_pulledMark = CurrentSelectionMark();
}

CDesignView::SelectionMark CDesignView::CurrentSelectionMark() const {
    // A default mark has -1 rows and focus -2, which a real list does not report, so the first
    // reading for display is not skipped.
    if (!m_list) return {};
    return {m_list->GetItemCount(), m_list->GetSelectedItemCount(),
            m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), m_selectionEvents};
}

void CDesignView::PullSelectionForDisplay() {
    if (!m_model || !m_list || m_pushing) return;
    // Enabling a whole menu asks once per command. After the first of those calls has read the
    // rows, the marks are equal and the rest cost just this comparison.
    if (CurrentSelectionMark() == m_pulledMark) return;
    PullSelection();
}

// The list is not read first here. PushRows shows the selection the model has after reloading, so
// a caller that needs the user's latest selection in the model must pull it beforehand.
void CDesignView::ReloadList(bool refreshAll) {
    if (!m_model) return;
    m_model->ReloadList(refreshAll);
    PushRows();
}

void CDesignView::RefreshAllItems() {
    if (!m_model) return;
    // Read first, because the push at the end replaces the list's selection with the model's.
    PullSelection();
    m_model->RefreshAllItems();
    PushRows();
}

// This is a full push, so it sets the list's selection and focus from the model as well as
// repainting.
void CDesignView::RedrawAllItems() { PushRows(); }

uint32_t CDesignView::GetRowCount() const { return m_model ? static_cast<uint32_t>(m_model->GetRowCount()) : 0; }

void CDesignView::GetSelectionStats(uint32_t& selected, uint64_t& selectedSize) const {
    selected = 0;
    selectedSize = 0;
    if (!m_model) return;
    // The statistics come from the model, which may lag behind the list. The cast lets this const
    // query bring it up to date, without changing what the window shows.
    const_cast<CDesignView*>(this)->PullSelectionForDisplay();
    int32_t count = 0;
    m_model->GetSelectionStats(count, selectedSize);
    selected = static_cast<uint32_t>(count);
}

std::string CDesignView::GetCellText(int row, int column) const {
    if (!m_model) return {};
    const CSetupFileData* entry = m_model->GetEntry(row);
    if (!entry) return {};
    // The host maps the column index to its definition, so the text follows a column wherever it
    // stands in the header.
    return TruncateWithEllipsis(m_columns.GetColumnText(entry, column, m_host.get()), kMaxCellText);
}

bool CDesignView::GetRowColour(int row, uint32_t& colour) const {
    if (!m_model || !m_doc) return false;
    const CSetupFileData* entry = m_model->GetEntry(row);
    if (!entry) return false;
    // Missing is tested before Key, so a key file that is missing shows the missing colour. When
    // neither applies, colour is left unset and the result is false.
    if (entry->Missing) {
        colour = m_doc->Preferences.MissingFile;
        return true;
    }
    if (entry->Key) {
        colour = m_doc->Preferences.KeyFile;
        return true;
    }
    return false;
}

int CDesignView::GetRowImage(int row) const {
    if (!m_model || !m_doc || !m_doc->FileIcons) return -1;
    // The list may still paint with an older row count than the model has, so the row is checked
    // before it indexes the vector. -1 draws no picture.
    if (row < 0 || row >= m_model->GetRowCount()) return -1;
    const CDesignViewModel::Row& r = m_model->Rows()[static_cast<size_t>(row)];
    return m_doc->FileIcons->GetIconIndex(r.iconPath, r.iconExt, r.iconFolder);
}

// ---- Commands.

bool CDesignView::IsViewCommand(int32_t id) {
    // Decides who handles a menu id: the view for these, the frame for the rest. A command added
    // here also needs a case in IsCommandEnabled and RunCommand, whose defaults refuse it.
    switch (id) {
    case cmd::AddFiles:
    case cmd::AddReference:
    case cmd::Delete:
    case cmd::FileProperties:
    case cmd::SelectAll:
    case cmd::SelectInverse:
    case cmd::OpenSelectedFile:
    case cmd::SetKeyfile:
    case cmd::ClearKeyfile:
    case cmd::CalculateCrc:
    case cmd::CalculateMd5:
    case cmd::Copy:
    case cmd::Cut:
    case cmd::Paste: return true;
    default: return false;
    }
}

bool CDesignView::IsCommandEnabled(int32_t id) {
    const bool hasDoc = m_doc != nullptr && m_model != nullptr;
    // True without a document, so this alone does not prove there is a model. The cases that call
    // the model test hasDoc first.
    const bool noBuild = !m_doc || !m_doc->IsBuildRunning();
    PullSelectionForDisplay();
    const int selected = m_model ? m_model->GetSelectedCount() : 0;
    const int rows = m_model ? m_model->GetRowCount() : 0;
    switch (id) {
    case cmd::AddFiles:
    case cmd::AddReference:
    case cmd::CalculateCrc:
    case cmd::CalculateMd5: return hasDoc && noBuild;
    case cmd::Delete:
    case cmd::FileProperties: return noBuild && selected > 0;
    case cmd::SelectAll:
    case cmd::SelectInverse: return hasDoc && noBuild && rows > 0;
    // The build is not considered here, so a file can be opened while one runs.
    case cmd::OpenSelectedFile: return selected == 1;
    case cmd::SetKeyfile: return hasDoc && noBuild && m_model->CanSetKeyfile();
    case cmd::ClearKeyfile: return hasDoc && noBuild && m_model->CanClearKeyfile();
    case cmd::Copy:
    // An empty page reports Copy, Cut and Paste as enabled, but RunCommand returns at once without
    // a model. The test of hasDoc also keeps Paste from reaching a null model.
    case cmd::Cut: return !hasDoc || (noBuild && selected > 0);
    case cmd::Paste: return !hasDoc || (noBuild && m_model->CanPaste(GetWxClipboard()));
    default: return false;
    }
}

void CDesignView::RunCommand(int32_t id) {
    if (!m_model) return;
    // A command works on the rows selected now, read in full.
    PullSelection();
    // Paste looks at the clipboard's text itself: reading a large one a
    // second time here cost as much as the paste.
    if (id == cmd::Paste ? !(m_doc && !m_doc->IsBuildRunning()) : !IsCommandEnabled(id)) return;
    // Cases that end in break go on to PushRows, which shows what the model changed. Those that
    // return do without it: adding files and properties push for themselves, and checksums and
    // Copy have no new rows to show.
    switch (id) {
    case cmd::AddFiles: OnAddFiles(); return;
    case cmd::AddReference: m_model->OnEditAddFolderReference(); break;
    case cmd::Delete: m_model->DeleteSelected(); break;
    case cmd::FileProperties: OnEditProperties(); return;
    case cmd::SelectAll:
        m_list->SetFocus();
        m_model->SelectAll();
        break;
    case cmd::SelectInverse: m_model->SelectInverse(); break;
    case cmd::OpenSelectedFile: m_model->OnOpenSelectedFile(); break;
    case cmd::SetKeyfile: m_model->SetKeyfile(true); break;
    case cmd::ClearKeyfile: m_model->SetKeyfile(false); break;
    case cmd::CalculateCrc: CheckSum(0); return;
    case cmd::CalculateMd5: CheckSum(1); return;
    case cmd::Copy: m_model->OnCopy(GetWxClipboard()); return;
    case cmd::Cut: m_model->OnCut(GetWxClipboard()); break;
    case cmd::Paste: m_model->OnPaste(GetWxClipboard()); break;
    default: return;
    }
    PushRows();
}

// Mode 0 is the CRC and 1 the MD5, as RunCommand passes them. The model must exist, which
// RunCommand has checked before it calls.
void CDesignView::CheckSum(int mode) {
    CCalCRCDlg dialog(wxGetTopLevelParent(this));
    dialog.m_strFileName = m_model->GetChecksumPath();
    dialog.m_nMode = mode;
    dialog.ShowModal();
}

void CDesignView::OnEditProperties() {
    if (!m_model) return;
    // Double clicks arrive here directly rather than through RunCommand, so the selection is read
    // here too.
    PullSelection();
    if (m_model->GetSelectedCount() == 0) return;
    ::OnEditProperties(this, wxGetTopLevelParent(this), *m_model);
    PushRows();
}

void CDesignView::ShowWorkingDialog(bool show) {
    if (!show) {
        // Destroy lets wxWidgets delete the window once its pending events are done, which a plain
        // delete would not wait for.
        if (m_working) m_working->Destroy();
        m_working = nullptr;
        return;
    }
    // A second request to show keeps the window that is already open.
    if (m_working) return;
    wxWindow* owner = wxGetTopLevelParent(this);
    auto* dialog = new CWorkingDialog(owner);
    if (!dialog->Create(owner)) {
        // No window was created, so the object can be deleted directly.
        delete dialog;
        return;
    }
    m_working = dialog;
    m_working->CentreOnParent();
    m_working->Show();
    // The dialog holds the address of the model's flag, so a Cancel there is seen by the model
    // that is adding the files.
    if (m_model) m_working->m_pCancelFlag = &m_model->CancelFlag();
    m_working->SetText("Adding files to project...");
}

// ---- Columns.

void CDesignView::SortByColumn(int column) {
    if (!m_model) return;
    // The manager reaches the rows through m_host, whose SortRows pulls the selection, sorts the
    // model and pushes the result.
    m_columns.SortByColumn(*m_host, column);
}

void CDesignView::SyncColumnLayout() {
    // The other tabs take the layout only after it was written; a failed save leaves them as they
    // are. The cast gives null when this view does not sit in the tabbed view, and then nothing
    // more happens.
    if (!SaveColumnLayout()) return;
    if (auto* tabs = dynamic_cast<CMainTabbedView*>(GetParent())) tabs->ApplyColumnLayoutToAll();
}

bool CDesignView::SaveColumnLayout() {
    m_columns.CaptureLayout(*m_host);
    return m_columns.Save();
}

void CDesignView::RebuildColumns() {
    m_columns.RemoveAll();
    m_columns.Load();
    m_columns.BuildColumns(*m_host);
}

void CDesignView::ReloadColumnLayout() {
    // Loading starts from an empty manager, as in RebuildColumns. The difference is the last step,
    // which applies widths to the header instead of building its columns anew.
    m_columns.RemoveAll();
    m_columns.Load();
    m_columns.ApplyWidths(*m_host);
}

// ---- The context menu.

wxMenu* CDesignView::BuildContextMenu() {
    auto* menu = new wxMenu;
    // Items carry menu ids, not command ids. OnMenu and OnContextMenu turn them back with
    // CommandOfItemId. The caller owns the returned menu, and enabling is left to OnContextMenu.
    auto add = [menu](int32_t id, const char* text) { menu->Append(ItemIdOfCommand(id), wxString::FromUTF8(text)); };
    add(cmd::Undo, "&Undo");
    add(cmd::Redo, "&Redo");
    menu->AppendSeparator();
    add(cmd::Cut, "Cu&t");
    add(cmd::Copy, "&Copy");
    add(cmd::Paste, "&Paste");
    add(cmd::Delete, "&Remove");
    menu->AppendSeparator();
    add(cmd::AddFiles, "&Add Files...");
    add(cmd::AddReference, "Add &Folder Reference...");
    menu->AppendSeparator();
    add(cmd::OpenSelectedFile, "&Open File");
    add(cmd::FileProperties, "File P&roperties...");
    return menu;
}

void CDesignView::OnContextMenu(wxContextMenuEvent&) {
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    // The items are enabled as the menu bar's are: by the frame's rules and
    // this view's.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const int32_t id = CommandOfItemId(item->GetId());
        if (IsViewCommand(id)) {
            item->Enable(IsCommandEnabled(id));
        } else if (wxWindow* top = wxGetTopLevelParent(this)) {
            // Undo and Redo, for example, are not view commands, so the frame is asked through the
            // same update event that serves its menu bar. An item stays enabled if no handler
            // answers or the answer does not set its state.
            wxUpdateUIEvent update(item->GetId());
            update.SetEventObject(top);
            if (top->ProcessWindowEvent(update) && update.GetSetEnabled()) item->Enable(update.GetEnabled());
        }
    }
    if (m_popupMenu) m_popupMenu(*menu);
    else PopupMenu(menu.get());
}

void CDesignView::OnListKey(wxKeyEvent& event) {
    // The list's own keys: Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V and Delete.
    int32_t id = 0;
    // The modifiers must match exactly, so Ctrl+Shift+A is not Select All.
    if (event.GetModifiers() == wxMOD_CONTROL) {
        switch (event.GetKeyCode()) {
        case 'A': id = cmd::SelectAll; break;
        case 'C': id = cmd::Copy; break;
        case 'X': id = cmd::Cut; break;
        case 'V': id = cmd::Paste; break;
        default: break;
        }
    } else if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_DELETE) {
        id = cmd::Delete;
    }
    if (!id) {
        // Keys that match no command, such as the arrows, go on to the list's own handling.
        event.Skip();
        return;
    }
    // RunCommand checks for itself whether the command is enabled, so a key pressed during a build
    // is swallowed without effect.
    RunCommand(id);
    if (CMainFrame* frame = GetFrame()) frame->UpdateStatusFields();
}

void CDesignView::OnMenu(wxCommandEvent& event) {
    const int32_t id = CommandOfItemId(event.GetId());
    if (IsViewCommand(id)) RunCommand(id);
    else event.Skip();  // the frame's commands go up to the frame
}

// ---- Adding files.

namespace {
const char* const kLeftOutCaption = "Files Left Out";
} // namespace

void CDesignView::OnAddFiles() {
    if (!m_model || !m_doc) return;
    m_doc->BuildDesignTimeConstants();
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Open;
    request.title = "Add Files to Project";
    request.filter = CDesignViewModel::BuildAddFilesFilter(m_doc->Paths.ProgramFolder);
    request.initialName = "*.*";
    request.initialFolder = GetSettingsStore().GetProfileString("Preferences", "LastFileAddDir", "C:\\Program Files");
    request.mustExist = true;
    request.multiSelect = true;
    request.okText = "Add";
    // The order of these choices is the mode number passed to AddFilesFromDialog: 0 for the
    // selected files, 1 for the folder, 2 for the folder and its sub folders.
    request.choices = {"Selected files only", "All files in this folder",
                       "All files in this folder and all sub folders"};
    request.choiceIndex = 0;
    // What the dialog and the folder listings leave out is told once the
    // new rows show.
    CLeftOutFiles leftOut;
    const qv::platform::PickerAnswer answer = qv::platform::GetServices().Pick(request);
    if (answer.cancelled) {
        leftOut.Tell(kLeftOutCaption);  // every file chosen was left out
        return;
    }
    std::vector<std::string> paths = answer.paths;
    // An answer may carry a single path instead of a list; it is then treated as a list of one.
    if (paths.empty() && !answer.path.empty()) paths.push_back(answer.path);
    // An answer outside 0 to 2, such as -1, falls back to 0, the selected files only.
    const int mode = answer.choice >= 0 && answer.choice <= 2 ? answer.choice : 0;
    // Holds back repainting while the model's rows change under a list that still has the old
    // count. PushRows then sets the new one.
    m_list->Freeze();
    m_model->AddFilesFromDialog(mode, paths);
    m_list->Thaw();
    PushRows();
    if (CMainFrame* frame = GetFrame()) frame->UpdateStatusFields();
    leftOut.Tell(kLeftOutCaption);
}

void CDesignView::DropHostPaths(const std::vector<std::string>& hostPaths) {
    CLeftOutFiles leftOut;
    std::vector<std::string> paths;
    for (const std::string& host : hostPaths) {
        // A path with a problem is reported and skipped, and the others go on: of three paths with
        // one bad, two are dropped. If none is left, DropFilesTelling still tells what was left
        // out.
        if (const std::string problem = qv::platform::ChosenFileProblem(host); !problem.empty())
            qv::platform::Warn(problem);
        else
            paths.push_back(qv::platform::HostToWinPath(host));
    }
    DropFilesTelling(paths, leftOut);
}

CDesignViewModel::DropAnswer CDesignView::AskDropAssistant(const std::string& text) {
    // A function set from outside replaces the dialog entirely.
    if (m_dropAssistant) return m_dropAssistant(text);
    CTipDialog dialog(wxGetTopLevelParent(this));
    dialog.m_strMessage = text;
    CDesignViewModel::DropAnswer answer;
    // Escape and the close box are Cancel.
    answer.answer = dialog.ShowModal() == wxID_OK ? dialog.m_nResult : qv::platform::kIdCancel;
    // The tick is read whichever way the dialog was closed, so a cancelled answer can carry it
    // too.
    answer.dontAskAgain = dialog.m_bDontAskAgain != 0;
    return answer;
}

void CDesignView::DropFiles(const std::vector<std::string>& paths) {
    CLeftOutFiles leftOut;
    DropFilesTelling(paths, leftOut);
}

void CDesignView::DropFilesTelling(const std::vector<std::string>& paths, CLeftOutFiles& leftOut) {
    // Even when nothing can be added, the files left out on the way here are still told.
    if (!m_model || paths.empty()) {
        leftOut.Tell(kLeftOutCaption);
        return;
    }
    m_list->Freeze();
    const CDesignViewModel::DropResult result =
        m_model->OnDropFiles(paths, [this](const std::string& text) { return AskDropAssistant(text); });
    m_list->Thaw();
    PushRows();
    CMainFrame* frame = GetFrame();
    if (frame) frame->UpdateStatusFields();
    leftOut.Tell(kLeftOutCaption);
    if (result.projectToOpen.empty() || !frame) return;
    // The open replaces this view with the project's own.
    if (frame->OpenProjectFile(result.projectToOpen))
        if (CDesignView* view = frame->GetActiveDesignView()) view->RefreshAllItems();
}

// ---- Start-up.

CMainFrame* CDesignView::GetFrame() const { return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CDesignView*>(this))); }

void CDesignView::OnStartup(bool openedFromCommandLine) {
    if (!m_doc || !m_doc->FirstStartPending) return;
    CMainFrame* frame = GetFrame();
    CDesignDoc& doc = *m_doc;
    if (doc.Preferences.AutoSaveEnabled && frame) frame->SetAutoSaveTimer(doc.Preferences.AutoSaveInterval);
    // Cleared before the steps below, which can run modal dialogs: a second start-up message
    // handled meanwhile finds the flag down and returns.
    doc.FirstStartPending = 0;

    CUpdateCheckScheduler scheduler(doc.Preferences, doc.Clock);
    // The updater's path and the launcher have to be set before the check runs, since the check
    // uses them to start the program.
    scheduler.UpdaterPath = UpdateProgramPath();
    scheduler.SetLauncher(m_launchUpdater);
    scheduler.RunUpdateCheckIfDue();
    // The list's keys work at once.
    if (m_list) m_list->SetFocus();

    // Gathers what the decision depends on into one value. The last project is copied from the
    // first entry of the recent file list, so it remains usable once this view is replaced.
    StartupFacts facts;
    facts.startupOption = doc.Preferences.StartupOption;
    facts.listHasRows = m_model && m_model->GetRowCount() > 0;
    facts.documentHasPath = !doc.GetPathName().empty();
    facts.openedFromCommandLine = openedFromCommandLine;
    facts.lastProject = GetSettingsStore().GetProfileString("Recent File List", "File1", "");
    // Whatever follows may replace this view: only the frame is used.
    switch (DecideStartupAction(facts)) {
    case StartupAction::None: return;
    case StartupAction::OpenLastProject:
        if (frame) {
            qv::platform::GetServices().ShowWaitCursor(true);
            frame->OpenProjectFile(facts.lastProject);
            qv::platform::GetServices().ShowWaitCursor(false);
        }
        return;
    case StartupAction::ShowStartDialog: break;
    }
    CUiApplication* app = CUiApplication::Get();
    // The start dialog needs both the application's services and a frame to act on; without
    // either, start-up ends here with the windows as they are.
    if (!app || !frame) return;
    const std::string lastProject = StartDialogLastProject(facts.lastProject);
    const int choice =
        app->GetDialogServices().ShowStartDialog(frame, doc.Paths.ProgramFolder + "\\Data\\intro.izp", lastProject);
    switch (choice) {
    case kStartProjectWizard:
        // The wizard is an optional hook of the frame. When it is unset, this choice does nothing.
        if (frame->Hooks().runProjectWizard) frame->Hooks().runProjectWizard();
        break;
    case kStartOpenProject: frame->OpenProject(); break;
    case kStartLastProject:
        // StartDialogLastProject may yield an empty path, and then there is nothing to open.
        if (!lastProject.empty()) {
            qv::platform::GetServices().ShowWaitCursor(true);
            frame->OpenProjectFile(lastProject);
            qv::platform::GetServices().ShowWaitCursor(false);
        }
        break;
    // The close is queued so that this handler returns before the frame and its views are
    // destroyed. The lambda captures the frame and not this view.
    case kStartExit: frame->CallAfter([frame] { frame->Close(); }); break;
    default: break;
    }
}
