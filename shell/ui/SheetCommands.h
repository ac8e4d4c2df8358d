#pragma once
// The main window's sheets by command: each row runs its sheet from a
// start page and answers the page that was active when it closed (the
// start page after Cancel). Sheets without a remembered page get 0 and
// their answer is dropped.

#include <cstdint>
#include <functional>
#include <map>

class CMainFrame;

class CSheetCommands {
public:
    using Run = std::function<int32_t(CMainFrame& frame, int32_t startPage)>;

    // Every sheet the program has.
    static CSheetCommands Standard();

    void Add(int32_t command, Run run);
    bool Has(int32_t command) const { return m_rows.count(command) != 0; }
    // The start page back when the command has no sheet.
    int32_t Open(CMainFrame& frame, int32_t command, int32_t startPage) const;
    // The frame's sheet hook runs this table.
    void Install(CMainFrame& frame) const;

private:
    std::map<int32_t, Run> m_rows;
};
