/*
 * Edits the column manager's definitions in place on behalf of a check list, whose rows and
 * definitions are matched by index alone. Checks not yet taken back with TakeChecks therefore land
 * on the wrong columns if Move reorders the definitions first.
 */
#include "shell/ColumnsPageModel.h"

#include "platform/FileAttributes.h"
#include "platform/HostFile.h"

#include <utility>

std::vector<CColumnsPageModel::Row> CColumnsPageModel::GetRows() const {
    std::vector<Row> rows;
    // The row only borrows its definition; Move swaps the owners, so the pointer survives a move.
    for (const auto& d : m_columns.Definitions) rows.push_back({d->Text, d->Visible != 0, d.get()});
    return rows;
}

void CColumnsPageModel::TakeChecks(const std::vector<bool>& checks) {
    auto& defs = m_columns.Definitions;
    for (size_t i = 0; i < checks.size() && i < defs.size(); ++i) defs[i]->Visible = checks[i] ? 1 : 0;
}

CColumnsPageModel::Buttons CColumnsPageModel::GetButtons(int selected, const std::vector<bool>& checks) {
    Buttons b;
    const int count = static_cast<int>(checks.size());
    const bool valid = selected >= 0 && selected < count;
    b.up = valid && selected > 0;
    // With three rows, row 2 gives 2 < 2, so Down is off; a single row can go neither way.
    b.down = valid && selected < count - 1;
    size_t checked = 0;
    for (bool c : checks) checked += c ? 1 : 0;
    const bool allChecked = checked == checks.size();
    const bool noneChecked = checked == 0;
    b.checkAll = !allChecked;
    b.uncheckAll = !noneChecked;
    return b;
}

void CColumnsPageModel::SetAllVisible(bool visible) {
    for (auto& d : m_columns.Definitions) d->Visible = visible ? 1 : 0;
}

int CColumnsPageModel::Move(int row, bool up) {
    auto& defs = m_columns.Definitions;
    const int count = static_cast<int>(defs.size());
    if (row < 0 || row >= count) return -1;
    const int to = up ? row - 1 : row + 1;
    if (to < 0 || to >= count) return -1;
    std::swap(defs[static_cast<size_t>(row)], defs[static_cast<size_t>(to)]);
    return to;
}

void CColumnsPageModel::RestoreDefaults() {
    const std::string& user = m_columns.UserColumnFile;
    if (!user.empty() && qv::platform::PathExists(user)) {
        // A read-only attribute could keep the file from being deleted.
        qv::platform::SetFileAttributes(user, qv::platform::kFileAttributeNormal);
        qv::platform::RemoveFile(user);
    }
    // Emptied first so that Load starts from a clean list.
    m_columns.RemoveAll();
    m_columns.Load();
}
