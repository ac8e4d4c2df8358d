#include "designer/ui/ScreenPropsCustom.h"

#include "screens/KLNScreenCustom.h"

CScreenPropsCustom::CScreenPropsCustom(wxWindow* parent, CKLNScreenCustom* screen, CDesignDoc* doc)
    : CScreenPageBase(parent, 151, screen, doc, "CUSTOM") {}

void CScreenPropsCustom::LoadPage() {}

bool CScreenPropsCustom::SavePage(wxWindow**) { return true; }
