#pragma once
// The context menu of the pages that edit an item list: the list commands
// with their texts, each enabled by the page, item ids as the toolkit takes
// them (ItemIdOfCommand) and the chosen command taken back from its id.

#include "controls/EditMenuModel.h"
#include "controls/ui/ListCommandKeys.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class wxMenu;
class wxPoint;
class wxWindow;

// The menu text of a list command ("&Undo\tCtrl+Z"); empty for another id.
const char* ListCommandText(int command);

// A menu of these commands in this order (0: a separator), each enabled as
// isEnabled says; ownTexts give a page's own texts, or its own commands'.
std::unique_ptr<wxMenu> BuildCommandMenu(std::initializer_list<int> commands, const std::function<bool(int)>& isEnabled,
                                         std::initializer_list<std::pair<int, const char*>> ownTexts = {});

// The list pages' general menu: Undo, Redo, -, Cut, Copy, Paste, Select
// All, Deselect All, -, Add, Remove, -, Move Up, Move Down, -, Properties;
// without the moves, their separator goes too.
std::unique_ptr<wxMenu> BuildListContextMenu(const std::function<bool(int)>& isEnabled, bool withMoves = true);

// Shows the menu at a point of the window (client coordinates) and runs
// the chosen command.
void PopupCommandMenu(wxWindow& window, wxMenu& menu, const wxPoint& at, const std::function<void(int)>& run);

// Shows a menu of these items at a point of the window (client
// coordinates) and waits: the chosen command, 0 when none was chosen.
int ChooseFromCommandMenu(wxWindow& window, const std::vector<EditMenuItem>& items, const wxPoint& at);
