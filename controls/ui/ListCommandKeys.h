#pragma once
// The commands of an item list, shared by the pages that edit one, and
// their keys: Alt+Up and Alt+Down move the selection, Insert adds, Delete
// removes, and Control with A, C, P, U, V, X, Y and Z selects all, copies,
// opens the properties, deselects, pastes, cuts, redoes and undoes.

#include <wx/defs.h>

// The commands' ids, as the pages' menus carry them. A page derives from
// this to name them as its own (CScreenListPage::ID_UNDO).
struct CListCommandIds {
    enum : int {
        ID_UNDO = 32906,
        ID_REDO = 32907,
        ID_CUT = 33055,
        ID_COPY = 33056,
        ID_PASTE = 33057,
        ID_SELECT_ALL = 33058,
        ID_DESELECT_ALL = 33059,
        ID_ADD = 33060,
        ID_REMOVE = 33061,
        ID_MOVE_UP = 33062,
        ID_MOVE_DOWN = 33063,
        ID_PROPERTIES = 33064,
    };
};

// The command of a key code pressed with exactly these modifiers
// (wxMOD_* bits), or 0 when the key is not one of the list's.
inline int ListCommandForKey(int keyCode, int modifiers) {
    using C = CListCommandIds;
    struct Entry {
        int key;
        int modifiers;
        int command;
    };
    static constexpr Entry kKeys[] = {
        {WXK_UP, wxMOD_ALT, C::ID_MOVE_UP},          {WXK_DOWN, wxMOD_ALT, C::ID_MOVE_DOWN},
        {WXK_INSERT, wxMOD_NONE, C::ID_ADD},         {WXK_DELETE, wxMOD_NONE, C::ID_REMOVE},
        {'A', wxMOD_CONTROL, C::ID_SELECT_ALL},      {'C', wxMOD_CONTROL, C::ID_COPY},
        {'P', wxMOD_CONTROL, C::ID_PROPERTIES},      {'U', wxMOD_CONTROL, C::ID_DESELECT_ALL},
        {'V', wxMOD_CONTROL, C::ID_PASTE},           {'X', wxMOD_CONTROL, C::ID_CUT},
        {'Y', wxMOD_CONTROL, C::ID_REDO},            {'Z', wxMOD_CONTROL, C::ID_UNDO},
    };
    for (const Entry& e : kKeys)
        if (e.key == keyCode && e.modifiers == modifiers) return e.command;
    return 0;
}
