#pragma once
// The settings pages of the list-type screens (buttons, check boxes, combo
// boxes, edit fields, radio buttons): the instruction texts, the list of
// shown items with its five buttons, context menu and keys, the kind's
// options and the language combo, over the list-page model.

#include "controls/ui/ListCommandKeys.h"
#include "designer/ScreenListPageModel.h"
#include "designer/ui/ScreenPageBase.h"

#include <wx/listctrl.h>

#include <array>
#include <memory>
#include <string>

class CImageButton;
class wxChoice;
class wxMenu;
class wxRadioButton;
class wxTextCtrl;

// The list of shown items: a virtual report list whose cells come from the
// model. It tells its page kMsgItemProperties on a double click of one
// selected row and kMsgListChanged after clicks and keys.
class CScreenItemListView : public wxListCtrl {
public:
    static constexpr uint32_t kMsgItemProperties = 1139;
    static constexpr uint32_t kMsgListChanged = 1140;

    CScreenItemListView(wxWindow* parent, int id, CScreenListPageModel* model);
    // Writes the column widths under the kind's section.
    ~CScreenItemListView() override;

    // The columns with their stored widths (a width below 1 counts as 100);
    // with none stored, widths that show the texts whole and fill the list,
    // kept so as the list is resized until a column is dragged.
    void InitColumns();
    // The window's selection and focus into the model, and back.
    void PullSelection();
    void PushRows();
    void SaveColumnWidths();
    // The model is going: nothing is read from it any more.
    void DetachModel() { m_model = nullptr; }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    void FitColumns();

    CScreenListPageModel* m_model;
    bool m_fitting = false;
};

class CScreenListPage : public CScreenPageBase, public CListCommandIds {
public:
    enum : int {
        IDC_ADD = 1328,
        IDC_REMOVE = 1329,
        IDC_EDIT = 1331,
        IDC_UP = 1334,
        IDC_DOWN = 1335,
        IDC_TOP = 1672,
        IDC_BOTTOM = 1674,
        IDC_LIST = 1045,
        IDC_HEIGHT = 1889,
        IDC_WIDTH = 1761,
        IDC_COLS = 1760,
        IDC_VERTICAL = 1762,
        IDC_HORIZONTAL = 1763,
        IDC_DEFAULT_SELECTION = 1764,
        IDC_RESULT_VARIABLE = 1765,
    };

    CScreenListPage(wxWindow* parent, ListPageKind kind, CKLNScreenBase* screen, CDesignDoc* doc = nullptr);
    ~CScreenListPage() override;

    CScreenListPageModel& Model() { return *m_model; }
    CScreenItemListView* GetList() const { return m_list; }
    CImageButton* GetButton(int id) const;
    wxTextCtrl* GetField(int id) const;
    wxChoice* GetDefaultSelection() const { return m_defaultSelection; }

    void LoadPage() override;
    bool SavePage(wxWindow** field) override;
    void UpdateListButtons();
    void OnLanguageDropDown() override {
        SaveNow();
        UpdateListButtons();
    }
    // A command as the menu runs it: false when it is disabled.
    bool RunCommand(int id);
    // The context menu with its enable states.
    std::unique_ptr<wxMenu> BuildContextMenu();
    // Whether a command of the menu may run now.
    bool IsEnabled(int id) const;

private:
    void RunOperation(int id);
    void SyncLanguage();
    // The option and instruction fields into the model; the prompt when an
    // integer is refused.
    std::string ReadFields(wxWindow** field);
    void ShowFields();
    void FillDefaultSelection();
    void OnKeyDown(wxKeyEvent& event);
    void AfterRowsChanged();

    std::unique_ptr<CScreenListPageModel> m_model;
    CScreenItemListView* m_list = nullptr;
    std::array<CImageButton*, 5> m_buttons{};
    wxTextCtrl* m_top = nullptr;
    wxTextCtrl* m_bottom = nullptr;
    wxTextCtrl* m_first = nullptr;   // height or number of columns
    wxTextCtrl* m_second = nullptr;  // width
    wxRadioButton* m_vertical = nullptr;
    wxRadioButton* m_horizontal = nullptr;
    wxChoice* m_defaultSelection = nullptr;
    wxTextCtrl* m_variable = nullptr;
};

// The five pages by their names.
class CScreenPropsButtons : public CScreenListPage {
public:
    CScreenPropsButtons(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenListPage(parent, ListPageKind::Buttons, screen, doc) {}
};
class CScreenPropsCheckBoxes : public CScreenListPage {
public:
    CScreenPropsCheckBoxes(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenListPage(parent, ListPageKind::CheckBoxes, screen, doc) {}
};
class CScreenPropsComboBoxes : public CScreenListPage {
public:
    CScreenPropsComboBoxes(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenListPage(parent, ListPageKind::ComboBoxes, screen, doc) {}
};
class CScreenPropsEditFields : public CScreenListPage {
public:
    CScreenPropsEditFields(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenListPage(parent, ListPageKind::EditFields, screen, doc) {}
};
class CScreenPropsRadioButtons : public CScreenListPage {
public:
    CScreenPropsRadioButtons(wxWindow* parent, CKLNScreenBase* screen, CDesignDoc* doc = nullptr)
        : CScreenListPage(parent, ListPageKind::RadioButtons, screen, doc) {}
};
