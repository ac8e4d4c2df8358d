#pragma once
// The screens manager: one page of the Screens sheet over one of the
// document's screen lists (before or after patching). A list of the screens
// with the selected one's thumbnail, and the commands of the list model:
// add from the gallery, new, remove, reorder (buttons, keys and dragging),
// cut, copy and paste, undo, properties, preview, save to the gallery, and
// the export and import of one language's texts.

#include "controls/ui/ListCommandKeys.h"
#include "controls/ui/QVPage.h"
#include "designer/ScreensListModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CDesignDoc;
class CDragReorderListCtrl;
class CImageButton;
class ScreenPreviewCtrl;
class wxMenu;

class CScreensManagerPage : public CQVPage, public CListCommandIds {
public:
    enum : int {
        IDD = 1161,
        IDC_LIST = 1756,
        IDC_PREVIEW = 1864,
        IDC_ADD = 1328,
        IDC_REMOVE = 1329,
        IDC_EDIT = 1331,
        IDC_UP = 1334,
        IDC_DOWN = 1335,
        IDC_ADVANCED = 1338,
    };
    // Commands beside the list commands, as the menus name them.
    enum : int {
        ID_ADD_TO_GALLERY = 32944,
        ID_IMPORT_LANGUAGE = 33066,
        ID_EXPORT_LANGUAGE = 33081,
        ID_PREVIEW = 33091,
        ID_NEW_SCREEN = 33092,  // Ctrl+F9 only, no menu item
        ID_EXPORT_FIRST = 8800,
        ID_EXPORT_LAST = 9000,
    };
    static constexpr const char* kWidthSection = "ScreenManager";

    // stage: the gallery's visibility mask (1 before, 2 after patching).
    CScreensManagerPage(wxWindow* parent, CKLNScreenList* list, CDesignDoc* doc, int32_t stage,
                        const std::string& helpTopic, int32_t rememberedRow);
    ~CScreensManagerPage() override;

    // The first selected row when the page was last left (-1: none).
    int32_t m_nRememberedRow = -1;
    std::string m_strProgramFolder;  // kept for the sheet; not used here

    CScreensListModel& Model() { return *m_model; }
    CDragReorderListCtrl* GetList() const { return m_list; }
    ScreenPreviewCtrl* GetPreview() const { return m_preview; }
    CImageButton* GetButton(int id) const;

    // The menus with their enable states, ids as the toolkit takes them
    // (ItemIdOfCommand); the language submenu is built for one selected
    // screen only.
    std::unique_ptr<wxMenu> BuildContextMenu();
    std::unique_ptr<wxMenu> BuildAdvancedMenu();
    // A command by its id (menu item ids are taken back first): false when
    // it is disabled or unknown.
    bool RunCommand(int id);
    void UpdateButtons();
    void UpdatePreview();
    void RefillList();

    void OnSetActive() override;
    bool OnValidatePage(wxWindow** field) override;

private:
    void PullSelection();
    void PushSelection();
    void AfterChange(bool focusList = true);
    bool IsEnabled(int id);
    void RunOperation(int id);
    void AddFromGallery();
    void NewScreen();
    void EditScreen();
    void SaveToGallery();
    void OnKeyDown(wxKeyEvent& event);
    void OnReordered(int32_t insertIndex, int32_t oldIndex);
    void ShowAdvancedMenu();
    void AppendLanguageMenu(wxMenu& menu, size_t position);
    void SaveColumnWidths();

    std::unique_ptr<CScreensListModel> m_model;
    CDesignDoc* m_doc;
    int32_t m_stage;
    CDragReorderListCtrl* m_list = nullptr;
    ScreenPreviewCtrl* m_preview = nullptr;
    std::array<CImageButton*, 6> m_buttons{};
    bool m_widthsSaved = false;
    bool m_previewPending = false;
};
