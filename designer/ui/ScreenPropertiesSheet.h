#pragma once
// "Screen Properties": the sheet that edits one wizard screen (settings,
// attributes, style and events pages by the screen's type), with Preview,
// and the launcher that snapshots the screen so that Cancel restores it.

#include <string>
#include <vector>

class CDesignDoc;
class CKLNScreenBase;
class wxWindow;

class ScreenPropertiesLauncher {
public:
    virtual ~ScreenPropertiesLauncher() = default;

    // Screen IDs of the edited screen's list (its own included), for the
    // attributes page's duplicate check; filled by the caller.
    std::vector<std::string> m_names;

    // 1 (OK) or 2 (Cancel); 2 without a window for a null screen.
    int ShowProperties(CKLNScreenBase* screen, wxWindow* parent, CDesignDoc* doc);
};
