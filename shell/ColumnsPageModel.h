#pragma once
// The rules of the Columns page over the column manager it edits: the rows
// of its check list (one per definition, in column order), the checks
// taken back into the definitions, the buttons' states, moves, check and
// uncheck all, and the return to the default column file.

#include "shell/FileListColumnManager.h"

#include <string>
#include <vector>

class CColumnsPageModel {
public:
    struct Row {
        std::string text;
        bool checked = false;
        CColumnDefinition* definition = nullptr;
        bool operator==(const Row&) const = default;
    };
    struct Buttons {
        bool up = false, down = false, checkAll = false, uncheckAll = false;
        bool operator==(const Buttons&) const = default;
    };

    explicit CColumnsPageModel(CFileListColumnManager& columns) : m_columns(columns) {}

    CFileListColumnManager& Columns() { return m_columns; }
    std::vector<Row> GetRows() const;
    // Row i's check becomes definition i's visibility; rows past the
    // definitions are ignored.
    void TakeChecks(const std::vector<bool>& checks);
    // Up and Down need a selected row that is not the first (the last).
    // Check All is off when every row is checked, Uncheck All when every
    // row is unchecked (both with no rows).
    static Buttons GetButtons(int selected, const std::vector<bool>& checks);
    void SetAllVisible(bool visible);
    // Moves the definition of the row one place; its new row, or -1 when
    // it cannot move.
    int Move(int row, bool up);
    // Deletes the user's column file and loads the definitions again (from
    // the default file now).
    void RestoreDefaults();

private:
    CFileListColumnManager& m_columns;
};
