#pragma once
// The drop-down list of drives: the drive map's letters by their display
// names (controls/FileIconCache.h), each with its root path.

#include "controls/FileIconCache.h"

#include <wx/combobox.h>

class CDriveComboBox : public wxComboBox {
public:
    CDriveComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    CDriveComboModel& Model() { return m_model; }
    // Once: -1 when already filled, else the number of items.
    int FillDrives();
    // The root path of an item ("C:\"); empty for no item.
    std::string GetRootPath(int index) const;

private:
    CDriveComboModel m_model;
};
