/*
 * Builds the context menus of the list pages from command ids, shows them and turns the chosen
 * menu item back into a command. A list of ids becomes a vector of menu items, and MakeWxMenu
 * makes the menu from it. Both ways of showing a menu go through one gate with a flag shared by
 * the whole program, so a second request straight after a menu has closed shows nothing.
 */
#include "controls/ui/ListContextMenu.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/ContextMenuEdit.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/window.h>

const char* ListCommandText(int command) {
    using C = CListCommandIds;
    switch (command) {
    case C::ID_UNDO: return "&Undo\tCtrl+Z";
    case C::ID_REDO: return "&Redo\tCtrl+Y";
    case C::ID_CUT: return "Cu&t\tCtrl+X";
    case C::ID_COPY: return "&Copy\tCtrl+C";
    case C::ID_PASTE: return "&Paste\tCtrl+V";
    case C::ID_SELECT_ALL: return "&Select All\tCtrl+A";
    case C::ID_DESELECT_ALL: return "&Deselect All\tCtrl+U";
    case C::ID_ADD: return "&Add...\tIns";
    case C::ID_REMOVE: return "R&emove\tDel";
    case C::ID_MOVE_UP: return "&Move Up\tAlt+Up";
    // One mnemonic a label: the toolkit takes the first, and M is Move Up's.
    case C::ID_MOVE_DOWN: return "Move Dow&n\tAlt+Down";
    case C::ID_PROPERTIES: return "Pr&operties\tCtrl+P";
    default: return "";
    }
}

std::unique_ptr<wxMenu> BuildCommandMenu(std::initializer_list<int> commands, const std::function<bool(int)>& isEnabled,
                                         std::initializer_list<std::pair<int, const char*>> ownTexts) {
    std::vector<EditMenuItem> items;
    for (int command : commands) {
        // Zero is no command here: a default-made item stands for the separator, and isEnabled is
        // not asked about it.
        if (command == 0) {
            items.emplace_back();
            continue;
        }
        const char* text = ListCommandText(command);
        // An own text wins over the standard one. For a page's own command the standard text is
        // empty, so its label has to come from here; if an id is listed twice, the last text
        // counts.
        for (const auto& [id, own] : ownTexts)
            if (id == command) text = own;
        items.push_back(MenuItem(command, text, isEnabled(command)));
    }
    return MakeWxMenu(items);
}

std::unique_ptr<wxMenu> BuildListContextMenu(const std::function<bool(int)>& isEnabled, bool withMoves) {
    using C = CListCommandIds;
    // The two lists differ only in the moves and one separator, so a command added to one belongs
    // in the other too.
    if (withMoves)
        return BuildCommandMenu({C::ID_UNDO, C::ID_REDO, 0, C::ID_CUT, C::ID_COPY, C::ID_PASTE, C::ID_SELECT_ALL,
                                 C::ID_DESELECT_ALL, 0, C::ID_ADD, C::ID_REMOVE, 0, C::ID_MOVE_UP, C::ID_MOVE_DOWN, 0,
                                 C::ID_PROPERTIES},
                                isEnabled);
    return BuildCommandMenu({C::ID_UNDO, C::ID_REDO, 0, C::ID_CUT, C::ID_COPY, C::ID_PASTE, C::ID_SELECT_ALL,
                             C::ID_DESELECT_ALL, 0, C::ID_ADD, C::ID_REMOVE, 0, C::ID_PROPERTIES},
                            isEnabled);
}

namespace {

// One right click may reach a list twice: the toolkit reports it once more
// when the menu it opened has closed, before the program next goes idle.
// A menu asked for in that time is that second report, and is not shown.
bool g_menuJustClosed = false;

template <typename Show>
void ShowOncePerClick(Show show) {
    if (g_menuJustClosed) return;
    show();
    // Set only after show() has returned, which is when the menu has closed. The queued call
    // clears it once pending events run; queued before show(), it could run in the menu's own
    // event loop and be spent too early.
    g_menuJustClosed = true;
    wxTheApp->CallAfter([] { g_menuJustClosed = false; });
}

} // namespace

void PopupCommandMenu(wxWindow& window, wxMenu& menu, const wxPoint& at, const std::function<void(int)>& run) {
    menu.Bind(wxEVT_MENU, [run](wxCommandEvent& e) { run(CommandOfItemId(e.GetId())); });
    ShowOncePerClick([&] { window.PopupMenu(&menu, at); });
}

int ChooseFromCommandMenu(wxWindow& window, const std::vector<EditMenuItem>& items, const wxPoint& at) {
    std::unique_ptr<wxMenu> menu = MakeWxMenu(items);
    int chosen = wxID_NONE;
    ShowOncePerClick([&] { chosen = window.GetPopupMenuSelectionFromUser(*menu, at); });
    // wxID_NONE is left both when the user closes the menu without choosing and when the gate
    // shows no menu, so callers get 0 for either.
    return chosen == wxID_NONE ? 0 : CommandOfItemId(chosen);
}
