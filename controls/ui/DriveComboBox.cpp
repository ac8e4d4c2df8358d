/*
 * Shows the model's drives in a read-only, unsorted list, so an index in the control is also an
 * index into the model's items.
 */
#include "controls/ui/DriveComboBox.h"

#include "controls/ui/UiHelpers.h"

CDriveComboBox::CDriveComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN) {}

int CDriveComboBox::FillDrives() {
    const int filled = m_model.FillDrives();
    // Returning before the first Append keeps a repeated call from adding the drives twice.
    if (filled < 0) return filled;
    for (const auto& item : m_model.GetItems()) Append(ToWx(item.displayName));
    return static_cast<int>(GetCount());
}

std::string CDriveComboBox::GetRootPath(int index) const {
    const auto& items = m_model.GetItems();
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)].rootPath
                                                                     : std::string();
}
