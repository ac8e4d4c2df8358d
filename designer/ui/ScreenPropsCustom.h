#pragma once
// The settings page of a custom screen: the screen editor over the page,
// the Insert menu, Edit and Remove, the control list and the readout.

#include "designer/ui/ScreenPageBase.h"

class CKLNScreenCustom;

class CScreenPropsCustom : public CScreenPageBase {
public:
    CScreenPropsCustom(wxWindow* parent, CKLNScreenCustom* screen, CDesignDoc* doc);

    void LoadPage() override;
    bool SavePage(wxWindow** field) override;
};
