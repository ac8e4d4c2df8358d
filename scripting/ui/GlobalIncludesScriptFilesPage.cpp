/*
 * Lets a user edit a document's list of script files to include in a build, through a page holding
 * the list and a dialog for one entry's file name and build configurations. Five of the page's
 * buttons, its context menu and its shortcut keys all end in RunCommand, which asks the list's
 * model whether the command is allowed before a handler runs. The dialog changes no record: it
 * leaves its result in public fields, and the page passes them to the model once the user has
 * accepted. The list reports changes and double clicks to the page by window messages. The
 * on-screen selection has to be pulled into the model before the model is asked about button
 * states, menu states or the text to copy.
 */
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"

#include "controls/ListHelpers.h"
#include "controls/PathUtils.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/ListContextMenu.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "project/ui/BuildConfigWindows.h"

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace pf = qv::platform;

namespace {

constexpr int kAddIcon = 554;
constexpr int kRemoveIcon = 547;
constexpr int kEditIcon = 549;
constexpr int kUpIcon = 594;
constexpr int kDownIcon = 595;

// The image button draws its caption as it is, so the mnemonic marks go.
std::string ButtonCaption(const char* caption) { return FromWx(wxStripMenuCodes(wxString::FromUTF8(caption))); }

// What a header draws around a heading's text: its margins and the
// column's divider.
constexpr int kHeadingMargins = 16;

} // namespace

// ---- CIncludeScriptListCtrl ------------------------------------------------------

CIncludeScriptListCtrl::CIncludeScriptListCtrl(wxWindow* parent, wxWindowID id, CGlobalIncludeScriptList* list)
    : CReportListCtrl(parent, id, std::make_unique<CIncludeScriptListModel>(list)) {
    // A default width shows its whole heading in the header's own font (a
    // stored width stays as the user left it).
    CIncludeScriptListModel& model = IncludeModel();
    const wxWindow* header = GetHeaderWindow();
    // Stops at the shorter of the two vectors and leaves a width of zero or less alone. Widths
    // only grow here: a width of 80 under a heading 100 pixels wide becomes 100 + 16 = 116, while
    // a width of 150 stays 150.
    for (size_t i = 0; i < model.ColumnNames.size() && i < model.ColumnWidths.size(); ++i)
        if (model.ColumnWidths[i] > 0)
            model.ColumnWidths[i] = std::max(
                model.ColumnWidths[i], header->GetTextExtent(wxString::FromUTF8(model.ColumnNames[i])).x + kHeadingMargins);
    // Both callbacks look up the parent when they fire, and the page that is the parent binds both
    // messages. A list placed in another window reaches nobody unless that window binds them too.
    IncludeModel().onListChanged = [this] { SendWindowMessage(GetParent(), kMsgIncludeListChanged); };
    // The row and the record travel in the message's two parameters. The page ignores both and
    // works from the current single selection instead.
    IncludeModel().onItemDoubleClicked = [this](int row, CArchivable* record) {
        SendWindowMessage(GetParent(), kMsgIncludeItemDoubleClicked, static_cast<uintptr_t>(row),
                          reinterpret_cast<intptr_t>(record));
    };
}

// ---- CGlobalScriptFilePropDlg ----------------------------------------------------

CGlobalScriptFilePropDlg::CGlobalScriptFilePropDlg(wxWindow* parent, CDesignDoc* doc)
    : CQVDialog(parent, IDD, "Global Script File Properties", true), m_doc(doc) {
    m_helpTopic = "GLOBAL_SCRIPT_FILE_PROPERTIES";
    // Spacing is taken in dialog units, so it scales with the dialog's font. The smaller gap is
    // half of the pixel result, rounded down.
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* nameLabel = new wxStaticText(this, wxID_STATIC, "&Filename:");
    m_edit = new wxTextCtrl(this, IDC_FILENAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(220, 14)));
    m_browse = new CImageButton(this, IDC_BROWSE, "Browse", kKitButtonStyle);
    m_browse->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    auto* treeLabel = new wxStaticText(this, wxID_STATIC, "&Build configurations:");
    // Without a document the tree gets a null configuration source. The check marks are set later,
    // in OnInitDialog.
    m_tree = new CBuildConfigCheckTreeWnd(this, IDC_TREE, doc ? &doc->BuildConfigs : nullptr, {}, wxDefaultPosition,
                                          ConvertDialogToPixels(wxSize(270, 90)));
    auto* line = new wxStaticLine(this, IDC_LINE);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* help = new wxButton(this, wxID_HELP, "Help");
    ok->SetDefault();

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    nameRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (wxButton* b : {ok, cancel, help}) buttons->Add(b, 0, wxLEFT, small);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(nameLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(nameRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    sizer->Add(treeLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    sizer->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);

    m_browse->SetIcon(kBrowseIcon);
    m_browse->SetTooltipText("Browse for file");
    if (const wxIcon icon = LoadUiIcon(kDialogIcon); icon.IsOk()) SetIcon(icon);
    m_menuEdit.Attach(m_edit);

    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // The event is not skipped, so the stock OK handling does not run and the dialog closes only
    // when CheckOK returns true. A refused name leaves it open with the user's input in place.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (CheckOK()) EndModal(wxID_OK);
    });
    BindHelp(this, [this] { ShowDialogHelp(); });
}

// Copies the public fields into the controls, so a caller has to fill Filename and Configs after
// construction and before ShowModal, as OnAdd and OnProperties do.
void CGlobalScriptFilePropDlg::OnInitDialog() {
    SetControlText(m_edit, Filename);
    m_tree->SetCheckedConfigs(Configs);
}

// Reads the controls back into the public fields first and checks them afterwards. After a refusal
// the fields already hold the rejected input, so callers may use them only when ShowModal returned
// wxID_OK.
bool CGlobalScriptFilePropDlg::CheckOK() {
    Filename = GetControlText(m_edit);
    Configs = m_tree->GetCheckedConfigs();
    auto backToName = [this] {
        m_edit->SetFocus();
        m_edit->SelectAll();
    };
    std::string message;
    // Zero means the name is accepted; any other result shows the validator's message. Without a
    // document this check is skipped, but the search for duplicates below still runs.
    if (m_doc && m_doc->ValidateFileName(Filename, true, true, true, true, message) != 0) {
        pf::ShowPrompt(message, "Invalid Filename", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        backToName();
        return false;
    }
    // Null tells the caller that no existing entry is to give way. It is set only after the user
    // has agreed to the replacement.
    ReplaceRecord = nullptr;
    if (CGlobalIncludeLuaFile* other = FindOtherIncludeByFilename(IncludeList, EditedRecord, Filename)) {
        const std::string text = "The file '" + Filename +
                                 "'\r\nalready exists in the list of script files.\r\n\r\nWould you like to replace "
                                 "the existing file?";
        // No is the default button, and any answer other than Yes counts as a refusal, which
        // returns the user to the file name with its text selected.
        if (pf::ShowPrompt(text, "File Already Exists", pf::PromptButtons::YesNo, pf::PromptIcon::Question,
                           pf::kIdNo) != pf::kIdYes) {
            backToName();
            return false;
        }
        // The clashing record is only noted here. AddRecord or ApplyProperties receives it after
        // the dialog has closed, so the list is unchanged until then.
        ReplaceRecord = other;
    }
    return true;
}

void CGlobalScriptFilePropDlg::OnBrowse() {
    std::string programFolder = m_doc ? m_doc->GetProgramFolder() : GetProgramFolder();
    // Stripping the trailing backslash first keeps the joined path from getting two: both
    // "C:\Tools" and "C:\Tools\" give "C:\Tools\Includes\Scripts".
    const std::string fallback = pf::StripTrailingBackslashes(programFolder) + "\\Includes\\Scripts";
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.filter = "All Files (*.*)|*.*||";
    request.initialFolder = GetSettingsStore().GetProfileString("Preferences", "LastScriptFolder", fallback);
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    // Cancelling leaves the name field and the remembered folder as they were.
    if (answer.cancelled) return;
    // The picked path replaces the whole field. It is not validated here but in CheckOK, like a
    // typed name.
    Filename = answer.path;
    SetControlText(m_edit, Filename);
    GetSettingsStore().WriteProfileString("Preferences", "LastScriptFolder", GetFolderPart(answer.path));
}

// ---- CGlobalIncludesScriptFilesPage ----------------------------------------------

CGlobalIncludesScriptFilesPage::CGlobalIncludesScriptFilesPage(wxWindow* parent, CDesignDoc* doc)
    : CQVPage(parent, IDD, "SCRIPT_FILES"), m_doc(doc) {
    SetName("Includes");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* label = new wxStaticText(this, wxID_STATIC, "&Script files to include during build:");
    // The list works on the document's own include list through a pointer, not on a copy, so the
    // document must outlive the page.
    m_list = new CIncludeScriptListCtrl(this, IDC_LIST, doc ? &doc->GlobalIncludes : nullptr);
    m_list->SetMinSize(ConvertDialogToPixels(wxSize(300, 120)));

    struct Spec {
        int id;
        const char* caption;
        int icon;
        const char* tip;
    };
    // The table order is the order on screen. Every id that UpdateButtons looks up has to appear
    // here, because it uses the result of GetButton without a null test.
    const Spec specs[6] = {
        {IDC_ADD, "&Add", kAddIcon, "Add a script file"},
        {IDC_REMOVE, "&Remove", kRemoveIcon, "Remove selected script file(s)"},
        {IDC_EDIT, "&Edit", kEditIcon, "Edit selected script file"},
        {IDC_UP, "", kUpIcon, "Move selected script file up"},
        {IDC_DOWN, "", kDownIcon, "Move selected script file down"},
        {IDC_EDIT_SCRIPTS, "Edit &Script(s)", kEditIcon, "Edit the selected item's script"},
    };
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 6; ++i) {
        auto* b = new CImageButton(this, specs[i].id, ButtonCaption(specs[i].caption), kKitButtonStyle);
        b->SetIcon(specs[i].icon);
        b->SetTooltipText(specs[i].tip);
        // Widths are in dialog units: 70 for the script editing button, 50 for the others with a
        // caption, and 18 for the two arrows, whose empty caption leaves only the icon.
        const int width = specs[i].id == IDC_EDIT_SCRIPTS ? 70 : *specs[i].caption ? 50 : 18;
        b->SetMinSize(ConvertDialogToPixels(wxSize(width, 14)));
        m_buttons[i] = b;
        // The stretch spacer pushes this last button to the right edge, away from the ones that
        // change the list.
        if (specs[i].id == IDC_EDIT_SCRIPTS) buttons->AddStretchSpacer();
        buttons->Add(b, 0, wxRIGHT, specs[i].id == IDC_EDIT_SCRIPTS ? 0 : small);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    // Maps button ids to the command ids shared with the menu and the keys, so a click passes
    // through the same enabled check. The script editing button has no command id and is bound
    // directly to its handler, which does its own checks.
    const std::pair<int, int> commands[] = {{IDC_ADD, ID_ADD},       {IDC_REMOVE, ID_REMOVE},
                                            {IDC_EDIT, ID_PROPERTIES}, {IDC_UP, ID_MOVE_UP},
                                            {IDC_DOWN, ID_MOVE_DOWN}};
    for (const auto& [button, command] : commands)
        Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { RunCommand(command); }, button);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditScripts(); }, IDC_EDIT_SCRIPTS);
    BindWindowMessage(this, kMsgIncludeListChanged, [this](CWindowMessageEvent&) { UpdateButtons(); });
    BindWindowMessage(this, kMsgIncludeItemDoubleClicked, [this](CWindowMessageEvent&) { OnProperties(); });
    // Key and mouse events do not propagate to parent windows in wxWidgets, so the handlers are
    // bound on the window that shows the rows, not on the page.
    m_list->GetRowsWindow()->Bind(wxEVT_KEY_DOWN, &CGlobalIncludesScriptFilesPage::OnKeyDown, this);
    // The event position is relative to the rows window, but the menu pops up relative to the
    // whole list. Going through screen coordinates accounts for the offset between the two.
    m_list->GetRowsWindow()->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
        ShowContextMenu(m_list->ScreenToClient(m_list->GetRowsWindow()->ClientToScreen(e.GetPosition())));
    });
    BindHelp(this, [this] { ShowPageHelp(); });

    // The columns are set up before rows are pushed into them, and the history starts before the
    // user can make a first edit. The buttons come last because their state depends on the filled
    // list.
    m_list->InitColumns();
    m_list->IncludeModel().StartHistory();
    m_list->PushRows();
    UpdateButtons();
}

CImageButton* CGlobalIncludesScriptFilesPage::GetButton(int id) const {
    for (CImageButton* b : m_buttons)
        if (b && b->GetId() == id) return b;
    return nullptr;
}

// Add is not touched here, so its button stays enabled; RunCommand still checks the command when
// it is clicked.
void CGlobalIncludesScriptFilesPage::UpdateButtons() {
    m_list->PullSelection();
    const auto b = m_list->IncludeModel().GetButtons();
    GetButton(IDC_REMOVE)->Enable(b.remove);
    GetButton(IDC_EDIT)->Enable(b.edit);
    GetButton(IDC_UP)->Enable(b.up);
    GetButton(IDC_DOWN)->Enable(b.down);
    GetButton(IDC_EDIT_SCRIPTS)->Enable(b.editScripts);
}

bool CGlobalIncludesScriptFilesPage::IsEnabled(int id) {
    m_list->PullSelection();
    // The clipboard is examined on every call, so the paste state follows its present content and
    // not what it held when the page opened.
    const auto m =
        m_list->IncludeModel().GetMenuStates(ClipboardHasXmlRoot(GetWxClipboard(), CIncludeScriptListModel::kClipboardRoot));
    switch (id) {
    case ID_UNDO: return m.undo;
    case ID_REDO: return m.redo;
    case ID_CUT: return m.cut;
    case ID_COPY: return m.copy;
    case ID_PASTE: return m.paste;
    case ID_SELECT_ALL: return m.selectAll;
    case ID_DESELECT_ALL: return m.deselectAll;
    case ID_ADD: return m.add;
    case ID_REMOVE: return m.remove;
    case ID_MOVE_UP: return m.up;
    case ID_MOVE_DOWN: return m.down;
    case ID_PROPERTIES: return m.properties;
    default: return false;
    }
}

// Returns false for a disabled or unknown command. True means only that the handler ran, not that
// anything changed: cancelling the Add dialog still gives true.
bool CGlobalIncludesScriptFilesPage::RunCommand(int id) {
    if (!IsEnabled(id)) return false;
    switch (id) {
    case ID_UNDO:
    case ID_REDO:
        if (id == ID_UNDO) m_list->Undo();
        else m_list->Redo();
        UpdateButtons();
        return true;
    case ID_CUT:
        // Copying has to come first, since removal takes away the very rows that the copy reads.
        OnCopy();
        OnRemove();
        return true;
    case ID_COPY:
        OnCopy();
        return true;
    case ID_PASTE:
        OnPaste();
        return true;
    case ID_SELECT_ALL:
    case ID_DESELECT_ALL:
        if (id == ID_SELECT_ALL) m_list->SelectAll();
        else m_list->DeselectAll();
        UpdateButtons();
        return true;
    case ID_ADD:
        OnAdd();
        return true;
    case ID_REMOVE:
        OnRemove();
        return true;
    case ID_MOVE_UP:
    case ID_MOVE_DOWN:
        OnMove(id == ID_MOVE_UP);
        return true;
    case ID_PROPERTIES:
        OnProperties();
        return true;
    default:
        return false;
    }
}

void CGlobalIncludesScriptFilesPage::OnAdd() {
    if (!m_doc) return;
    CGlobalScriptFilePropDlg dlg(this, m_doc);
    // This must precede ShowModal, because the dialog copies Configs into its tree when it
    // initialises.
    SetConfigSetToAll(dlg.Configs);
    dlg.IncludeList = &m_doc->GlobalIncludes;
    if (dlg.ShowModal() != wxID_OK) return;
    // Record changes on this page run inside EditRows; moves are the exception, as they go through
    // the list's own methods.
    m_list->EditRows([&](CListRows&) {
        m_list->IncludeModel().AddRecord(dlg.Filename, dlg.Configs, dlg.ReplaceRecord);
    });
    m_list->SetFocus();
    UpdateButtons();
}

void CGlobalIncludesScriptFilesPage::OnProperties() {
    // The cast gives null for no selection as well as for a record of another type, and both end
    // the call quietly. That matters for double clicks, which arrive here without passing through
    // IsEnabled.
    auto* record = dynamic_cast<CGlobalIncludeLuaFile*>(m_list->GetSingleSelection());
    if (!record || !m_doc) return;
    CGlobalScriptFilePropDlg dlg(this, m_doc);
    dlg.Filename = record->Filename;
    dlg.Configs = record->BuildConfigs;
    dlg.IncludeList = &m_doc->GlobalIncludes;
    // Identifies the record being edited to the duplicate search, which would otherwise have no
    // way to tell its own unchanged name from a clash.
    dlg.EditedRecord = record;
    if (dlg.ShowModal() != wxID_OK) return;
    m_list->EditRows([&](CListRows&) {
        m_list->IncludeModel().ApplyProperties(record, dlg.Filename, dlg.Configs, dlg.ReplaceRecord);
    });
    UpdateButtons();
}

void CGlobalIncludesScriptFilesPage::OnRemove() {
    // EditRows hands back the count from RemoveSelected, so the buttons are refreshed only when at
    // least one record went.
    if (m_list->EditRows([&](CListRows&) { return m_list->IncludeModel().RemoveSelected(); }) > 0) UpdateButtons();
}

void CGlobalIncludesScriptFilesPage::OnMove(bool up) {
    const bool moved = up ? m_list->MoveSelectedItemUp() : m_list->MoveSelectedItemDown();
    // A move that did not happen, such as one at the end of the list, takes no snapshot and so
    // adds no empty step to the history.
    if (!moved) return;
    m_list->IncludeModel().TakeSnapshot();
    m_list->SetFocus();
    UpdateButtons();
}

void CGlobalIncludesScriptFilesPage::OnCopy() {
    m_list->PullSelection();
    const std::string text = m_list->IncludeModel().CopySelectedToText();
    // With nothing to copy, the clipboard keeps what it had.
    if (!text.empty()) CopyTextToClipboard(GetWxClipboard(), text, true);
}

void CGlobalIncludesScriptFilesPage::OnPaste() {
    IClipboard& clip = GetWxClipboard();
    // Other programs share the clipboard and can change it at any time, so its root element is
    // checked again right before the text is read.
    if (!ClipboardHasXmlRoot(clip, CIncludeScriptListModel::kClipboardRoot)) return;
    const std::string text = GetClipboardText(clip);
    m_list->EditRows([&](CListRows&) { return m_list->IncludeModel().PasteFromText(text); });
    UpdateButtons();
}

void CGlobalIncludesScriptFilesPage::OnEditScripts() {
    if (!m_doc) return;
    m_list->PullSelection();
    // The constants have to be built first, because the arguments on the next line are worked out
    // from them.
    m_doc->BuildDesignTimeConstants();
    const std::vector<std::string> args = m_list->IncludeModel().EditScriptArguments(m_doc->DesignTimeConstants);
    if (args.empty()) return;
    const std::string program = pf::StripTrailingBackslashes(m_doc->GetProgramFolder()) + "\\QXScriptEditor.exe";
    // Each file is one argument of its own; a missing editor does nothing.
    if (!pf::PathExists(program)) return;
    pf::ChildProcess child;
    pf::ProcessStart start;
    start.program = program;
    start.args = args;
    // The process object is local to this function, so a started editor is detached from it before
    // it goes out of scope. A failed start is passed over without a message.
    if (child.Start(start) == pf::kProcessOk) child.Detach();
}

// Returns true when the duplicate check passes. On failure the list is handed back through the
// pointer as the field at fault; on success the pointer is left untouched.
bool CGlobalIncludesScriptFilesPage::OnValidatePage(wxWindow** field) {
    if (m_list->EditRows([&](CListRows&) { return m_list->IncludeModel().CheckDuplicates(); })) return true;
    *field = m_list;
    return false;
}

std::unique_ptr<wxMenu> CGlobalIncludesScriptFilesPage::BuildContextMenu() {
    return BuildListContextMenu([this](int id) { return IsEnabled(id); });
}

void CGlobalIncludesScriptFilesPage::TrackPopup(wxMenu& menu, const wxPoint& at) { m_list->PopupMenu(&menu, at); }

void CGlobalIncludesScriptFilesPage::ShowContextMenu(const wxPoint& at) {
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    // The chosen item comes back as a menu event to the page.
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(CommandOfItemId(e.GetId())); });
    // PopupMenu returns only after the menu has closed, so the menu can be owned by this function
    // and destroyed at its end.
    TrackPopup(*menu, at);
}

void CGlobalIncludesScriptFilesPage::OnKeyDown(wxKeyEvent& e) {
    const int id = ListCommandForKey(e.GetKeyCode(), e.GetModifiers());
    // Zero means the key stands for no list command. Skipping the event lets it go on to the list;
    // otherwise keys such as the arrows would stop working there.
    if (id == 0) {
        e.Skip();
        return;
    }
    // After the list's own handling has settled the selection.
    CallAfter([this, id] { RunCommand(id); });
}
