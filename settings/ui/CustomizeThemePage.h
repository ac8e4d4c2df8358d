#pragma once
// The Themes page of the Customize sheet: the four workspace theme lists.
// Every change is stored in the preferences, saved and applied at once
// through the document's host (the main window); closing the sheet undoes
// nothing.

#include "controls/ui/QVPage.h"

#include <array>

class wxChoice;
class CDesignDoc;

class CCustomizeThemePage : public CQVPage {
public:
    enum { IDD = 1350, IDC_GUI = 1046, IDC_DOCKING = 1047, IDC_TASK_PANEL = 1049, IDC_ANIMATION = 1050 };
    CCustomizeThemePage(wxWindow* parent, CDesignDoc& doc);

    void OnFillPage() override;
    // A change of selection in the list of that id.
    void OnThemeChanged(int id);

    // GUI, docking pane, task panel, animation; -1 until filled.
    std::array<int, 4> Indexes{-1, -1, -1, -1};

private:
    CDesignDoc& m_doc;
    std::array<wxChoice*, 4> m_lists{};
};
