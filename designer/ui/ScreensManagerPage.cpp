/*
 * Manages an ordered list of screens through a two-column list, a thumbnail of the first selected
 * screen, and the commands that change them. Buttons, menus and keys meet in RunCommand, which
 * asks IsEnabled and then hands over to RunOperation; the model does the work on the screens. The
 * selection lives both in the list control and in the model, so PullSelection copies it to the
 * model before a decision, and PushSelection copies it back after the rows are refilled. The
 * thumbnail is refreshed a step later, through CallAfter.
 */
#include "designer/ui/ScreensManagerPage.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/DragReorderListCtrl.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/ListContextMenu.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "designer/ui/ScreenGalleryDlg.h"
#include "designer/ui/ScreenPropertiesSheet.h"
#include "document/DesignDoc.h"
#include "screens/KLNScreenBase.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

// The key names the setting that keeps the column's width between runs; width is the least a
// column gets when none is stored.
struct ColumnSpec {
    const char* heading;
    const char* key;
    int width;
};
constexpr ColumnSpec kColumns[] = {{"Screen ID", "Col0", 146}, {"Screen Type", "Col1", 125}};
// What a row or the header draws around a text: its margins.
constexpr int kTextRoom = 16;

} // namespace

// rememberedRow goes to the model at first display and is brought up to date by OnValidatePage.
// The stage is kept to serve as the gallery's visibility mask.
CScreensManagerPage::CScreensManagerPage(wxWindow* parent, CKLNScreenList* list, CDesignDoc* doc, int32_t stage,
                                         const std::string& helpTopic, int32_t rememberedRow)
    : CQVPage(parent, IDD, helpTopic), m_nRememberedRow(rememberedRow),
      m_model(std::make_unique<CScreensListModel>(list, doc, &GetWxClipboard())), m_doc(doc), m_stage(stage) {
    SetName("Screens");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, 1371, "&Screens:"), 0, wxBOTTOM, small);
    m_list = new CDragReorderListCtrl(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(183, 146)),
                                      wxLC_REPORT | wxLC_NO_SORT_HEADER);
    left->Add(m_list, 1, wxEXPAND);
    body->Add(left, 0, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, 1370, "Preview:"), 0, wxBOTTOM, small);
    m_preview = new ScreenPreviewCtrl(this, IDC_PREVIEW, wxDefaultPosition, ConvertDialogToPixels(wxSize(134, 146)));
    right->Add(m_preview, 1, wxEXPAND);
    body->Add(right, 1, wxEXPAND | wxLEFT, gap);
    top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);

    struct Spec {
        int id;
        const char* caption;
        int icon;
        const char* tip;
        int width;
    };
    const Spec specs[6] = {
        {IDC_ADD, "&Add", 575, "Add screen from Screen Gallery", 46},
        {IDC_REMOVE, "&Remove", 678, "Remove selected screen(s)", 46},
        {IDC_EDIT, "&Edit", 679, "Edit selected screen", 46},
        {IDC_UP, "", 594, "Move selected screen up", 16},
        {IDC_DOWN, "", 595, "Move selected screen down", 16},
        {IDC_ADVANCED, "A&dvanced", 300, "Advanced options", 65},
    };
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < 6; ++i) {
        auto* b = new CImageButton(this, specs[i].id, specs[i].caption, kKitButtonStyle);
        b->SetIcon(specs[i].icon);
        b->SetTooltipText(specs[i].tip);
        b->SetMinSize(ConvertDialogToPixels(wxSize(specs[i].width, 16)));
        m_buttons[i] = b;
        // The spacer takes up the free width, so Advanced sits at the right edge, apart from the
        // other five.
        if (specs[i].id == IDC_ADVANCED) buttons->AddStretchSpacer();
        buttons->Add(b, 0, wxRIGHT, specs[i].id == IDC_ADVANCED ? 0 : small);
    }
    top->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(top);

    for (size_t c = 0; c < std::size(kColumns); ++c) {
        // Without a stored width a column shows its heading and the texts
        // of the screens listed now whole, in the list's font.
        int fit = kColumns[c].width;
        const auto widen = [&](const wxString& text) { fit = std::max(fit, m_list->GetTextExtent(text).x + kTextRoom); };
        widen(kColumns[c].heading);
        if (list)
            for (const auto& screen : *list)
                if (screen) widen(ToWx(c == 0 ? screen->Name : screen->GetTypeName()));
        // A name 200 pixels wide gives the first column max(146, 200 + 16) = 216, while short
        // names leave it at 146. A stored width wins over this, except one below 1, which would
        // leave the column invisible.
        int width = GetSettingsStore().GetProfileInt(kWidthSection, kColumns[c].key, fit);
        if (width < 1) width = fit;
        m_list->InsertColumn(static_cast<long>(c), kColumns[c].heading, wxLIST_FORMAT_LEFT, width);
    }

    // Button ids differ from command ids. Mapping them here sends the buttons through the same
    // enable check as the menus and keys.
    const std::pair<int, int> commands[] = {{IDC_ADD, ID_ADD},       {IDC_REMOVE, ID_REMOVE},
                                            {IDC_EDIT, ID_PROPERTIES}, {IDC_UP, ID_MOVE_UP},
                                            {IDC_DOWN, ID_MOVE_DOWN}};
    for (const auto& [button, command] : commands)
        Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { RunCommand(command); }, button);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowAdvancedMenu(); }, IDC_ADVANCED);
    BindWindowMessage(this, kMsgDragReorder, [this](CWindowMessageEvent& e) {
        OnReordered(static_cast<int32_t>(e.GetWParam()), static_cast<int32_t>(e.GetLParam()));
    });
    m_list->Bind(wxEVT_KEY_DOWN, &CScreensManagerPage::OnKeyDown, this);
    // The work waits until the event is over. Selection events also fire while PushSelection marks
    // row after row, and UpdateButtons pulls the selection, so running at once would copy a
    // half-set selection over the model's. Skip leaves the event to the list as well.
    auto refresh = [this](wxEvent& e) {
        e.Skip();
        CallAfter([this] {
            UpdateButtons();
            UpdatePreview();
        });
    };
    m_list->Bind(wxEVT_KEY_UP, refresh);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, refresh);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, refresh);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        RunCommand(ID_PROPERTIES);
        UpdateButtons();
        UpdatePreview();
    });
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        std::unique_ptr<wxMenu> menu = BuildContextMenu();
        menu->Bind(wxEVT_MENU, [this](wxCommandEvent& me) { RunCommand(me.GetId()); });
        wxPoint at = e.GetPosition();
        // A menu opened from the keyboard has no position and appears at the list's top left
        // corner. A mouse position comes in screen coordinates and is converted, since PopupMenu
        // wants the list's own.
        at = at == wxDefaultPosition ? wxPoint(0, 0) : m_list->ScreenToClient(at);
        m_list->PopupMenu(menu.get(), at);
    });

    // First display.
    m_model->Initialize(m_nRememberedRow);
    // UpdatePreview only posts its work, so it may come before the rows exist. RefillList then
    // shows the selection the model starts with, and UpdateButtons reads it back from the list.
    UpdatePreview();
    RefillList();
    UpdateButtons();
}

// The list is a child window that the base class destroys later, so its column widths can still be
// read here.
CScreensManagerPage::~CScreensManagerPage() { SaveColumnWidths(); }

void CScreensManagerPage::SaveColumnWidths() {
    // The widths are written once; after an earlier call, the one from the destructor does
    // nothing.
    if (m_widthsSaved || !m_list) return;
    m_widthsSaved = true;
    for (size_t c = 0; c < std::size(kColumns) && static_cast<int>(c) < m_list->GetColumnCount(); ++c)
        GetSettingsStore().WriteProfileInt(kWidthSection, kColumns[c].key, m_list->GetColumnWidth(static_cast<int>(c)));
}

CImageButton* CScreensManagerPage::GetButton(int id) const {
    for (CImageButton* b : m_buttons)
        if (b && b->GetId() == id) return b;
    return nullptr;
}

void CScreensManagerPage::PullSelection() {
    const long count = m_list->GetItemCount();
    // Both counts bound the loop, because the list and the model differ in length between a change
    // to the model and the next RefillList.
    for (long r = 0; r < count && r < m_model->GetRowCount(); ++r)
        m_model->SetSelected(static_cast<int32_t>(r), m_list->GetItemState(r, wxLIST_STATE_SELECTED) != 0);
    // The model's focus follows the list's focused row; a row the model
    // has focused but the list lost stays the model's when the list has
    // none.
    const long focus = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    std::vector<int32_t> rows = m_model->GetSelectedRows();
    if (focus >= 0 && focus < m_model->GetRowCount()) {
        // SelectOnly resets the rows, so keep them and put them back.
        m_model->SelectOnly(static_cast<int32_t>(focus));
        // Example: rows 1 and 3 are selected and the focus is on 2. SelectOnly(2) moves the focus
        // but leaves row 2 alone selected, so it is deselected and 1 and 3 are put back. Focus and
        // selection then stand apart, as they do in the list.
        m_model->SetSelected(static_cast<int32_t>(focus), false);
        for (int32_t r : rows) m_model->SetSelected(r, true);
    }
}

void CScreensManagerPage::PushSelection() {
    const long count = m_list->GetItemCount();
    for (long r = 0; r < count; ++r) {
        long state = m_model->IsSelected(static_cast<int32_t>(r)) ? wxLIST_STATE_SELECTED : 0;
        if (r == m_model->GetFocusedRow()) state |= wxLIST_STATE_FOCUSED;
        // The mask covers both bits, so a row that is neither selected nor focused in the model
        // loses its old marks too.
        m_list->SetItemState(r, state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
}

// Deleting the rows drops the list's selection, and PushSelection restores it from the model.
// Whoever needs what the user has selected must pull it before this runs. A null screen still gets
// an empty row, so row numbers keep matching the model.
void CScreensManagerPage::RefillList() {
    m_list->Freeze();
    m_list->DeleteAllItems();
    for (int32_t row = 0; row < m_model->GetRowCount(); ++row) {
        const CKLNScreenBase* screen = m_model->GetScreen(row);
        const long item = m_list->InsertItem(row, screen ? ToWx(screen->Name) : wxString());
        m_list->SetItem(item, 1, screen ? ToWx(screen->GetTypeName()) : wxString());
        // The row's place in the model's list, read back after a drag.
        m_list->SetItemData(item, row);
    }
    PushSelection();
    m_list->Thaw();
}

void CScreensManagerPage::UpdateButtons() {
    // The four answers below depend on the selection in the model, so the user's latest one is
    // fetched first.
    PullSelection();
    GetButton(IDC_REMOVE)->Enable(m_model->CanRemove());
    GetButton(IDC_EDIT)->Enable(m_model->CanEdit());
    GetButton(IDC_UP)->Enable(m_model->CanMoveUp());
    GetButton(IDC_DOWN)->Enable(m_model->CanMoveDown());
}

void CScreensManagerPage::UpdatePreview() {
    // The screen is looked up when the thumbnail shows it: a command run
    // before then may have deleted the screen selected now.
    if (m_previewPending) return;
    // One posted update serves all the requests made before it runs. The flag is cleared as the
    // update starts, so later requests post a new one.
    m_previewPending = true;
    CallAfter([this] {
        m_previewPending = false;
        PullSelection();
        const std::vector<int32_t> rows = m_model->GetSelectedRows();
        m_preview->OnShowScreen(rows.empty() ? nullptr : m_model->GetScreen(rows.front()));
    });
}

void CScreensManagerPage::OnSetActive() {
    // Cached pictures are dropped, so changes made while another page was up are drawn afresh.
    m_preview->ClearCache();
    UpdatePreview();
}

bool CScreensManagerPage::OnValidatePage(wxWindow**) {
    PullSelection();
    const std::vector<int32_t> rows = m_model->GetSelectedRows();
    // With several rows selected the first is remembered; -1 stands for none.
    m_nRememberedRow = rows.empty() ? -1 : rows.front();
    return true;
}

// RefillList has to come first. UpdateButtons pulls the selection from the list, and with the old
// rows still there it would overwrite the selection the operation has just set in the model.
void CScreensManagerPage::AfterChange(bool focusList) {
    RefillList();
    if (m_model->GetFocusedRow() >= 0) m_list->EnsureVisible(m_model->GetFocusedRow());
    if (focusList) m_list->SetFocus();
    UpdateButtons();
    UpdatePreview();
}

bool CScreensManagerPage::IsEnabled(int id) {
    PullSelection();
    const int32_t selected = m_model->GetSelectedCount();
    switch (id) {
    case ID_UNDO: return m_model->CanUndo();
    case ID_REDO: return m_model->CanRedo();
    case ID_CUT:
    case ID_COPY:
    case ID_DESELECT_ALL:
    case ID_REMOVE: return selected > 0;
    case ID_PASTE: return m_model->CanPaste();
    case ID_SELECT_ALL: return m_model->CanSelectAll();
    case ID_MOVE_UP: return m_model->CanMoveUp();
    case ID_MOVE_DOWN: return m_model->CanMoveDown();
    case ID_ADD_TO_GALLERY:
    case ID_IMPORT_LANGUAGE:
    case ID_PROPERTIES: return selected == 1;
    case ID_ADD:
    case ID_PREVIEW:
    case ID_NEW_SCREEN: return true;
    default:
        // Export ids count up from ID_EXPORT_FIRST, one for each language: with three names only
        // the first three ids are enabled. An id that is not known here is disabled.
        if (id >= ID_EXPORT_FIRST && id <= ID_EXPORT_LAST)
            return static_cast<size_t>(id - ID_EXPORT_FIRST) < m_model->GetExportLanguageNames().size();
        return false;
    }
}

// False means the command is disabled or unknown and nothing ran. True means only that it was
// started, since its dialog may still have been cancelled.
bool CScreensManagerPage::RunCommand(int id) {
    // The export items keep their own ids (no command of these menus is
    // moved onto them).
    if (id < ID_EXPORT_FIRST || id > ID_EXPORT_LAST) id = CommandOfItemId(id);
    if (!IsEnabled(id)) return false;
    RunOperation(id);
    return true;
}

// Cases that break out go on to AfterChange; those that return early refresh what they need
// themselves. Select All and Deselect All break out too, because RefillList is what carries the
// model's selection to the list.
void CScreensManagerPage::RunOperation(int id) {
    PullSelection();
    switch (id) {
    case ID_UNDO: m_model->Undo(); break;
    case ID_REDO: m_model->Redo(); break;
    case ID_CUT: m_model->Cut(); break;
    case ID_COPY: m_model->Copy(); return;
    case ID_PASTE: {
        qv::platform::GetServices().ShowWaitCursor(true);
        m_model->Paste();
        qv::platform::GetServices().ShowWaitCursor(false);
        break;
    }
    case ID_SELECT_ALL: m_model->SelectAll(); break;
    case ID_DESELECT_ALL: m_model->DeselectAll(); break;
    case ID_ADD: AddFromGallery(); return;
    case ID_NEW_SCREEN: NewScreen(); return;
    case ID_REMOVE: m_model->Remove(); break;
    case ID_MOVE_UP: m_model->MoveUp(); break;
    case ID_MOVE_DOWN: m_model->MoveDown(); break;
    case ID_PROPERTIES: EditScreen(); return;
    case ID_ADD_TO_GALLERY: SaveToGallery(); return;
    case ID_IMPORT_LANGUAGE:
        m_model->ImportLanguage();
        // Cached thumbnails could still show the texts from before the import.
        m_preview->ClearCache();
        UpdatePreview();
        return;
    case ID_PREVIEW: {
        const std::vector<int32_t> rows = m_model->GetSelectedRows();
        // Preview is enabled whatever the selection, so the rule of exactly one row is applied
        // here. With none or several selected, only the focus returns to the list.
        if (rows.size() == 1 && m_doc) m_doc->PreviewScreen(m_model->GetScreen(rows.front()), wxGetTopLevelParent(this));
        UpdateButtons();
        m_list->SetFocus();
        return;
    }
    default:
        if (id >= ID_EXPORT_FIRST && id <= ID_EXPORT_LAST) m_model->ExportLanguage(static_cast<size_t>(id - ID_EXPORT_FIRST));
        return;
    }
    AfterChange();
}

void CScreensManagerPage::AddFromGallery() {
    if (!m_doc) return;
    std::vector<std::string> paths;
    {
        CScreenGalleryDlg gallery(this, *m_doc);
        gallery.m_nVisibilityMask = m_stage;
        if (gallery.ShowModal() != wxID_OK) return;
        // The chosen paths are copied out, as the dialog ends with this block, before the files
        // are added.
        paths = gallery.m_result;
    }
    m_model->AddFromFiles(paths);
    AfterChange();
}

void CScreensManagerPage::NewScreen() {
    CNewScreenDlg dialog(this);
    dialog.Name = "Screen ID";
    for (int32_t row = 0; row < m_model->GetRowCount(); ++row)
        if (const CKLNScreenBase* s = m_model->GetScreen(row)) dialog.ExistingNames.push_back(s->Name);
    if (dialog.ShowModal() != wxID_OK) return;
    // A type code of 0 or less adds no screen, though the page is still refreshed.
    if (dialog.TypeCode > 0) m_model->NewScreen(static_cast<uint32_t>(dialog.TypeCode), dialog.Name);
    // The rows keep their selection; the new screen is the last row.
    AfterChange();
}

void CScreensManagerPage::EditScreen() {
    const std::vector<int32_t> rows = m_model->GetSelectedRows();
    if (rows.size() != 1) return;
    const int32_t row = rows.front();
    ScreenPropertiesLauncher launcher;
    for (int32_t r = 0; r < m_model->GetRowCount(); ++r)
        if (const CKLNScreenBase* s = m_model->GetScreen(r)) launcher.m_names.push_back(s->Name);
    // A result of 1 counts as an edit, and only then is the model told. What follows runs after a
    // cancel as well: the row is selected alone, the list is refilled, and the current thumbnail
    // is removed before a new one is requested.
    if (launcher.ShowProperties(m_model->GetScreen(row), this, m_doc) == 1) m_model->ScreenEdited();
    m_model->SelectOnly(row);
    RefillList();
    m_preview->RemoveCurrent();
    m_list->EnsureVisible(row);
    m_list->SetFocus();
    UpdateButtons();
    UpdatePreview();
}

// The model prepares the request and calls back for the dialog. The answers are copied into the
// request only on OK; a cancel returns false and leaves it as it was. ProgressOnly goes into the
// dialog but is not read back.
void CScreensManagerPage::SaveToGallery() {
    const std::string folder = m_doc ? m_doc->Paths.SharedScreensFolder : std::string();
    m_model->SaveToGallery([this, &folder](GalleryTemplateRequest& request) {
        CAddToGalleryDlg dialog(this);
        dialog.Name = request.Name;
        dialog.Description = request.Description;
        dialog.BeforePatching = request.Before;
        dialog.WhilePatching = request.While;
        dialog.AfterPatching = request.After;
        dialog.ProgressScreen = request.ProgressOnly;
        dialog.GalleryFolder = folder;
        if (dialog.ShowModal() != wxID_OK) return false;
        request.Name = dialog.Name;
        request.Description = dialog.Description;
        request.Before = dialog.BeforePatching;
        request.While = dialog.WhilePatching;
        request.After = dialog.AfterPatching;
        return true;
    });
    m_list->SetFocus();
}

// Dragging the first of three rows to the end leaves the row data reading 1, 2, 0, which is the
// order the model gets. The selection is not pulled before that, because list rows and model rows
// do not match yet. RefillList then numbers the rows 0, 1, 2 again for the next drag.
void CScreensManagerPage::OnReordered(int32_t insertIndex, int32_t oldIndex) {
    // The list moved the row itself; each row's data is its old place.
    std::vector<int32_t> order;
    for (long r = 0; r < m_list->GetItemCount(); ++r) order.push_back(static_cast<int32_t>(m_list->GetItemData(r)));
    m_model->OnListReordered(order, insertIndex, oldIndex);
    RefillList();
    if (m_model->GetFocusedRow() >= 0) m_list->EnsureVisible(m_model->GetFocusedRow());
    UpdatePreview();
    m_list->SetFocus();
    UpdateButtons();
}

// Modifiers must match exactly, so Ctrl+Shift+Z is not Undo. A key that maps to a command is
// consumed even when the command is disabled; other keys are skipped on to the list, which needs
// them for moving between rows.
void CScreensManagerPage::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const int mods = event.GetModifiers();
    int id = 0;
    if (mods == wxMOD_CONTROL) {
        switch (key) {
        case 'Z': id = ID_UNDO; break;
        case 'Y': id = ID_REDO; break;
        case 'X': id = ID_CUT; break;
        case 'C': id = ID_COPY; break;
        case 'V': id = ID_PASTE; break;
        case 'A': id = ID_SELECT_ALL; break;
        case 'U': id = ID_DESELECT_ALL; break;
        case 'T': id = ID_PREVIEW; break;
        case 'P': id = ID_PROPERTIES; break;
        case WXK_F9: id = ID_NEW_SCREEN; break;
        default: break;
        }
    } else if (mods == wxMOD_ALT) {
        if (key == WXK_UP) id = ID_MOVE_UP;
        else if (key == WXK_DOWN) id = ID_MOVE_DOWN;
    } else if (mods == wxMOD_NONE) {
        if (key == WXK_INSERT || key == WXK_NUMPAD_INSERT) id = ID_ADD;
        else if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) id = ID_REMOVE;
    }
    if (id == 0) {
        event.Skip();
        return;
    }
    RunCommand(id);
}

void CScreensManagerPage::AppendLanguageMenu(wxMenu& menu, size_t position) {
    PullSelection();
    const std::vector<std::string> names = m_model->GetExportLanguageNames();
    if (m_model->GetSelectedCount() == 1 && m_model->GetScreen(m_model->GetSelectedRows().front())) {
        auto* languages = new wxMenu;
        // Each item's id is ID_EXPORT_FIRST plus the language's index, and RunOperation subtracts
        // it again to find the language. The loop stops at ID_EXPORT_LAST so that no item takes an
        // id beyond the export range.
        for (size_t k = 0; k < names.size() && ID_EXPORT_FIRST + static_cast<int>(k) <= ID_EXPORT_LAST; ++k)
            languages->Append(ID_EXPORT_FIRST + static_cast<int>(k), ToWx(names[k]));
        menu.Insert(position, ItemIdOfCommand(ID_EXPORT_LANGUAGE), "&Export Language", languages);
    } else {
        menu.Insert(position, ItemIdOfCommand(ID_EXPORT_LANGUAGE), "&Export Language")->Enable(false);
    }
}

std::unique_ptr<wxMenu> CScreensManagerPage::BuildAdvancedMenu() {
    auto menu = std::make_unique<wxMenu>();
    // One answer serves both entries, as IsEnabled has the same rule for them: exactly one
    // selected row.
    const bool one = IsEnabled(ID_ADD_TO_GALLERY);
    menu->Append(ItemIdOfCommand(ID_ADD_TO_GALLERY), "&Add to Gallery...");
    menu->Append(ItemIdOfCommand(ID_IMPORT_LANGUAGE), "&Import Language...");
    // Position 1 places the language entry between Add to Gallery and Import Language.
    AppendLanguageMenu(*menu, 1);
    // The popup applies the commands' enable rules.
    menu->Enable(ItemIdOfCommand(ID_ADD_TO_GALLERY), one);
    menu->Enable(ItemIdOfCommand(ID_IMPORT_LANGUAGE), one);
    return menu;
}

std::unique_ptr<wxMenu> CScreensManagerPage::BuildContextMenu() {
    std::unique_ptr<wxMenu> menu =
        BuildCommandMenu({ID_UNDO, ID_REDO, 0, ID_CUT, ID_COPY, ID_PASTE, 0, ID_SELECT_ALL, ID_DESELECT_ALL, 0, ID_ADD,
                          ID_REMOVE, 0, ID_MOVE_UP, ID_MOVE_DOWN, 0, ID_PREVIEW, ID_PROPERTIES},
                         [this](int id) { return IsEnabled(id); },
                         {{ID_PREVIEW, "Previe&w\tCtrl+T"}});
    // Positions count from 0 and include the separators. Move Down is at 14, so 15 puts Advanced
    // right below it, ahead of the separator before Preview; a change to the commands above means
    // counting again. A wxMenu deletes its submenus, so release() gives up ownership here.
    menu->Insert(15, wxID_ANY, "Ad&vanced", BuildAdvancedMenu().release());
    return menu;
}

void CScreensManagerPage::ShowAdvancedMenu() {
    std::unique_ptr<wxMenu> menu = BuildAdvancedMenu();
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    CImageButton* button = GetButton(IDC_ADVANCED);
    const wxRect r = button->GetRect();
    // The button's rectangle is in the page's client coordinates, which PopupMenu on the page
    // expects, so the menu opens from the button's top right corner.
    PopupMenu(menu.get(), wxPoint(r.GetRight(), r.GetTop()));
    m_list->SetFocus();
}
