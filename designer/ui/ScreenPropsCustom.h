#pragma once
// The settings page of a custom screen: the screen editor over the page,
// the Insert menu, Edit and Remove, the control list and the readout.

#include "designer/ui/ScreenPageBase.h"

#include <memory>
#include <string>

class CImageButton;
class CKLNCtrlBase;
class CKLNScreenCustom;
class CScreenEditorWnd;
class wxChoice;
class wxMenu;
class wxStaticText;

class CScreenPropsCustom : public CScreenPageBase {
public:
    enum {
        IDC_EDITOR_AREA = 2000,
        IDC_CONTROL_LIST = 2001,
        IDC_INSERT = 2002,
        IDC_EDIT = 2003,
        IDC_REMOVE = 2004,
        IDC_X = 2014,
        IDC_Y = 2015,
        IDC_W = 1372,
        IDC_H = 1373,
    };

    CScreenPropsCustom(wxWindow* parent, CKLNScreenCustom* screen, CDesignDoc* doc);

    void LoadPage() override;
    bool SavePage(wxWindow** field) override;
    void OnSetActive() override;
    void OnLanguageChanged() override;

    CScreenEditorWnd* GetEditor() const { return m_editor; }
    wxChoice* GetControlList() const { return m_list; }
    CImageButton* GetButton(int id) const;
    wxStaticText* GetReadout(int id) const;

    // The Insert button's menu (ten kinds, the insert commands' menu ids).
    static std::unique_ptr<wxMenu> MakeInsertMenu();
    // One of the insert commands 43092 to 43113: the editor's next press
    // inserts a control of its kind. False for other commands.
    bool RunInsertCommand(int32_t command);

private:
    void FillControlList();
    // The control, when it is still one of the screen's.
    CKLNCtrlBase* LiveControl(uintptr_t value) const;
    void OnSelectionChanged(CKLNCtrlBase* control, bool listChanged);
    void ShowReadout(const CKLNCtrlBase* control);
    void OnListChoice();
    void ShowInsertMenu();

    CKLNScreenCustom* m_custom;
    CScreenEditorWnd* m_editor = nullptr;
    wxChoice* m_list = nullptr;
    CImageButton* m_insert = nullptr;
    CImageButton* m_edit = nullptr;
    CImageButton* m_remove = nullptr;
    wxStaticText* m_readout[4] = {nullptr, nullptr, nullptr, nullptr};
};
