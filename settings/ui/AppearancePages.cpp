#include "settings/ui/AppearancePages.h"

CAppearanceBGWindowPage::CAppearanceBGWindowPage(wxWindow* parent) : CQVPage(parent, 1355, "BACKGROUND_WINDOW") {}

CAppearanceThemePage::CAppearanceThemePage(wxWindow* parent, CDesignDoc& doc)
    : CQVPage(parent, 1347, "THEME"), m_doc(doc) {}
