#include "controls/ui/ReportListCtrl.h"

#include "controls/ui/UiHelpers.h"

CReportListCtrl::CReportListCtrl(wxWindow* parent, wxWindowID id, std::unique_ptr<CReportListModel> model,
                                 const wxPoint& pos, const wxSize& size)
    : CObjectListCtrl(parent, id, &model->Rows(), pos, size, wxLC_REPORT | wxLC_NO_SORT_HEADER),
      m_model(std::move(model)) {
    wxWindow* rows = GetRowsWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_RIGHT_DCLICK, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_KEY_DOWN, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CReportListCtrl::OnDoubleClick, this);
}

CReportListCtrl::~CReportListCtrl() {
    std::vector<int32_t> widths;
    for (int i = 0; i < m_insertedColumns; ++i) widths.push_back(GetColumnWidth(i));
    if (m_insertedColumns > 0) m_model->SaveColumnWidths(widths);
}

bool CReportListCtrl::InitColumns() {
    const bool first = !m_model->AreColumnsInitialised();
    const bool ok = m_model->InitColumns();
    if (!first || !ok) return ok;
    const auto& widths = m_model->GetInsertedWidths();
    for (int i = 0; i < m_model->GetColumnCount(); ++i)
        InsertColumn(i, ToWx(m_model->ColumnNames[static_cast<size_t>(i)]), wxLIST_FORMAT_LEFT, widths[static_cast<size_t>(i)]);
    m_insertedColumns = m_model->GetColumnCount();
    PushRows();
    return true;
}

std::string CReportListCtrl::GetRowText(int row, int column) const { return m_model->GetCellText(row, column); }

void CReportListCtrl::RebuildItems() {
    m_model->RebuildItems();
    PushRows();
}

void CReportListCtrl::InsertItemRow(CArchivable* object, int row) {
    PullSelection();
    m_model->InsertItemRow(object, row);
    PushRows();
}

CArchivable* CReportListCtrl::GetSingleSelection() {
    PullSelection();
    return m_model->GetSingleSelection();
}

int CReportListCtrl::DeleteSelectedItems() {
    PullSelection();
    const int count = m_model->DeleteSelectedItems();
    PushRows();
    return count;
}

bool CReportListCtrl::MoveSelectedItemUp() {
    PullSelection();
    const bool moved = m_model->MoveSelectedItemUp();
    PushRows();
    return moved;
}

bool CReportListCtrl::MoveSelectedItemDown() {
    PullSelection();
    const bool moved = m_model->MoveSelectedItemDown();
    PushRows();
    return moved;
}

void CReportListCtrl::DeselectAll() {
    m_model->DeselectAll();
    PushRows();
}

void CReportListCtrl::SelectAll() {
    PullSelection();
    m_model->SelectAll();
    PushRows();
}

int CReportListCtrl::GetInsertIndex() {
    PullSelection();
    return m_model->GetInsertIndex();
}

bool CReportListCtrl::Undo() {
    const bool done = m_model->Undo();
    if (done) RebuildItems();
    return done;
}

bool CReportListCtrl::Redo() {
    const bool done = m_model->Redo();
    if (done) RebuildItems();
    return done;
}

void CReportListCtrl::OnMouseOrKey(wxEvent& event) {
    event.Skip();
    // After the list's own handling of the click or key.
    CallAfter([this] {
        PullSelection();
        m_model->OnClickOrKey();
    });
}

void CReportListCtrl::OnDoubleClick(wxMouseEvent& event) {
    event.Skip();
    CallAfter([this] {
        PullSelection();
        m_model->OnLeftDoubleClick();
    });
}
