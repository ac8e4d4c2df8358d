/*
 * Shows the arguments of one action call as property rows and writes the edited texts back. Fill
 * builds the rows and one grid item for each, keeping m_rows and m_items in step index by index;
 * Apply copies the texts back along that pairing and lets ApplyActionArgumentRows check and store
 * them. Fill appends to the page, so a refill needs Clear first.
 */
#include "scripting/ui/ActionArgumentGrid.h"

#include "controls/ui/GridItems.h"
#include "controls/ui/UiHelpers.h"
#include "scripting/ActionTemplate.h"
#include "scripting/KLNAction.h"

bool ActionArgumentGrid::Create(const wxRect& rect, wxWindow* parent, int id, CKLNAction* call,
                                const CActionTemplate* tmpl, const ActionContext* context) {
    if (!call || !tmpl) return false;
    if (!wxPropertyGridManager::Create(parent, id, rect.GetPosition(), rect.GetSize(),
                                       wxPG_DESCRIPTION | wxPGMAN_DEFAULT_STYLE))
        return false;
    m_call = call;
    m_template = tmpl;
    m_context = context;
    Fill();
    return true;
}

void ActionArgumentGrid::ShowForEditing(double splitter) {
    SetDescBoxHeight(kDescriptionHeight);
    const int width = GetClientSize().x;
    if (width > 0) GetGrid()->SetSplitterPosition(static_cast<int>(width * splitter));
    Show();
}

void ActionArgumentGrid::Clear() {
    // The base call deletes the grid's items, so the pointers kept in m_items must be dropped with
    // them.
    wxPropertyGridManager::Clear();
    m_rows.clear();
    m_items.clear();
}

void ActionArgumentGrid::Fill() {
    if (!m_call || !m_template) return;
    m_rows = BuildActionArgumentRows(*m_call, *m_template, m_context);
    m_items.clear();
    if (GetPageCount() == 0) AddPage();
    wxPGProperty* category = Append(new wxPropertyCategory(ToWx(m_call->Name), wxPG_LABEL));
    for (const ActionArgumentRow& row : m_rows) {
        auto* item = new CKLNXTPPropertyGridItem(row.Caption, row.Value);
        // Only rows tied to an argument get the Lua escaping flag; a negative index means there is
        // none.
        if (row.ArgumentIndex >= 0) item->m_bLuaEscaping = 1;
        if (row.RowKind == ActionArgumentRow::kChoices) item->SetChoiceList(row.Choices);
        if (row.RowKind == ActionArgumentRow::kMultiline) {
            item->m_nType = 3;
            item->SetHasButton(true);
        }
        // Each row has a name of its own, so that rows of one caption stay apart.
        item->SetName(wxString::Format("row%zu", m_items.size()));
        AppendIn(category, item);
        item->SetHelpString(ToWx(row.Description));
        m_items.push_back(item);
    }
    Expand(category);
}

bool ActionArgumentGrid::Apply(std::string& message) {
    if (!m_call || !m_template) return true;
    // Takes over a text still being typed in the open editor; without this the last edit would be
    // missing from GetText below.
    if (GetGrid()) GetGrid()->CommitChangesFromEditor();
    for (size_t i = 0; i < m_rows.size() && i < m_items.size(); ++i) m_rows[i].Value = m_items[i]->GetText();
    return ApplyActionArgumentRows(m_rows, *m_call, *m_template, message);
}

CKLNXTPPropertyGridItem* ActionArgumentGrid::FindRow(const std::string& caption) const {
    for (size_t i = 0; i < m_rows.size() && i < m_items.size(); ++i)
        if (m_rows[i].Caption == caption) return m_items[i];
    return nullptr;
}
