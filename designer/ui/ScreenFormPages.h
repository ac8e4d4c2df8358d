#pragma once
// The form-type screen pages: licence agreement, list box, the attributes
// pages (with navigation buttons, or the progress screens' Cancel only),
// static text, scrolling text, scrolling text progress and progress bars.
// Each shows its screen's values and texts in the chosen language, keeps
// its dependent controls enabled by the page's rules, and saves itself
// when left, when a language list drops down and before Browse and Import.

#include "designer/ScreenFormModel.h"
#include "designer/ui/ScreenPageBase.h"

#include <set>
#include <string>
#include <vector>

class CImageButton;
class wxTextCtrl;

class CScreenFormPage : public CScreenPageBase {
public:
    enum : int { IDC_BROWSE = 1047, IDC_IMPORT = 1009 };

    CScreenFormPage(wxWindow* parent, ScreenFormKind kind, CKLNScreenBase* screen, CDesignDoc* doc = nullptr);

    CScreenFormModel& Model() { return m_model; }
    void LoadPage() override;
    bool SavePage(wxWindow** field) override;
    bool OnValidatePage(wxWindow** field) override;
    bool ShowPageHelp() override;
    // Enables the dependent controls after saving the page.
    void UpdateEnabling();

    // The attributes pages: the IDs of the screens of the same list.
    void SetNames(const std::vector<std::string>* names) { m_model.Names = names; }

    void OnBrowse();
    void OnImport();

private:
    void Build();
    void BuildLicense();
    void BuildListBox();
    void BuildAttributes(bool progress);
    void BuildStaticText();
    void BuildScrollingText();
    void BuildScrollingTextProgress();
    void BuildProgressBars();
    wxTextCtrl* Text(wxWindow* parent, int field, bool multiLine, int width = -1, int height = -1);
    void BindSwitch(int id, bool radio);

    CScreenFormModel m_model;
    std::set<int> m_radioSet;  // radio groups that show a choice
};

// The pages by their names.
class CScreenPropsLicenseAgreement : public CScreenFormPage {
public:
    CScreenPropsLicenseAgreement(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::License, screen, doc) {}
};
class CScreenPropsListBox : public CScreenFormPage {
public:
    CScreenPropsListBox(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::ListBox, screen, doc) {}
};
class CScreenPropsAttributesNavBtns : public CScreenFormPage {
public:
    CScreenPropsAttributesNavBtns(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::AttributesNav, screen, doc) {}
};
class CScreenPropsAttributesProgress : public CScreenFormPage {
public:
    CScreenPropsAttributesProgress(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::AttributesProgress, screen, doc) {}
};
class CScreenPropsStaticText : public CScreenFormPage {
public:
    CScreenPropsStaticText(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::StaticText, screen, doc) {}
};
class CScreenPropsScrollingText : public CScreenFormPage {
public:
    CScreenPropsScrollingText(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::ScrollingText, screen, doc) {}
};
class CScreenPropsScrollingTextProgress : public CScreenFormPage {
public:
    CScreenPropsScrollingTextProgress(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::ScrollingTextProgress, screen, doc) {}
};
class CScreenPropsProgressBars : public CScreenFormPage {
public:
    CScreenPropsProgressBars(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenFormPage(parent, ScreenFormKind::ProgressBars, screen, doc) {}
};
