#pragma once
// The keys of the commands of an item list, shared by the pages that edit
// one: Alt+Up and Alt+Down move the selection, Insert adds, Delete
// removes, and Control with A, C, P, U, V, X, Y and Z selects all, copies,
// opens the properties, deselects, pastes, cuts, redoes and undoes.

#include <wx/defs.h>

// The commands' ids, as the pages' menus carry them.
enum : int {
    kListCmdUndo = 32906,
    kListCmdRedo = 32907,
    kListCmdCut = 33055,
    kListCmdCopy = 33056,
    kListCmdPaste = 33057,
    kListCmdSelectAll = 33058,
    kListCmdDeselectAll = 33059,
    kListCmdAdd = 33060,
    kListCmdRemove = 33061,
    kListCmdMoveUp = 33062,
    kListCmdMoveDown = 33063,
    kListCmdProperties = 33064,
};

// The command of a key code pressed with exactly these modifiers
// (wxMOD_* bits), or 0 when the key is not one of the list's.
inline int ListCommandForKey(int keyCode, int modifiers) {
    struct Entry {
        int key;
        int modifiers;
        int command;
    };
    static constexpr Entry kKeys[] = {
        {WXK_UP, wxMOD_ALT, kListCmdMoveUp},         {WXK_DOWN, wxMOD_ALT, kListCmdMoveDown},
        {WXK_INSERT, wxMOD_NONE, kListCmdAdd},       {WXK_DELETE, wxMOD_NONE, kListCmdRemove},
        {'A', wxMOD_CONTROL, kListCmdSelectAll},     {'C', wxMOD_CONTROL, kListCmdCopy},
        {'P', wxMOD_CONTROL, kListCmdProperties},    {'U', wxMOD_CONTROL, kListCmdDeselectAll},
        {'V', wxMOD_CONTROL, kListCmdPaste},         {'X', wxMOD_CONTROL, kListCmdCut},
        {'Y', wxMOD_CONTROL, kListCmdRedo},          {'Z', wxMOD_CONTROL, kListCmdUndo},
    };
    for (const Entry& e : kKeys)
        if (e.key == keyCode && e.modifiers == modifiers) return e.command;
    return 0;
}
