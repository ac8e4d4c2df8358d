#pragma once
// The two look pages of the Project Settings sheet: Background (the
// patch's background window) and Theme (the project theme with a preview).

#include "controls/ui/QVPage.h"
#include "project/MainWindowSettingsData.h"

#include <string>

class CDesignDoc;

class CAppearanceBGWindowPage : public CQVPage {
public:
    explicit CAppearanceBGWindowPage(wxWindow* parent);

    // The copy the page edits: set before the sheet shows, read after OK.
    CMainWindowSettingsData m_settings;
};

class CAppearanceThemePage : public CQVPage {
public:
    CAppearanceThemePage(wxWindow* parent, CDesignDoc& doc);

    // The chosen theme's name: set before the sheet shows, read after OK.
    std::string m_strThemeName;

protected:
    CDesignDoc& m_doc;
};
