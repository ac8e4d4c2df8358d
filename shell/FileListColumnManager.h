#pragma once
// The columns of one file list: which columns it shows, in which order, how
// wide, and which way each sorts next; the text of an entry in a column and
// the comparison of two entries. The definitions live in the user's column
// file, else in the default file beside the program.
//
// Column file: <Columns> with one <ColumnData> per definition in column
// order, children Text, SortAsc, Visible and Width; a missing child keeps
// its field's default.
//
// The manager works on a column host: the list window's header, or the
// in-memory host below that the tests and tools use. A header column is
// tied to its definition through its item data only, never its position.

#include "project/SetupFileData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDesignViewModel;

struct CColumnDefinition {
    int32_t SortAsc = 1;
    int32_t Visible = 1;
    std::string Text;
    int32_t Width = 100;
};

class IFileListColumnHost {
public:
    using Compare = std::function<int(const CSetupFileData&, const CSetupFileData&)>;
    virtual ~IFileListColumnHost() = default;
    // False when the list has no window or header.
    virtual bool HasHeader() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual void DeleteAllColumns() = 0;
    // Appends a left-aligned column at index; returns its index.
    virtual int InsertColumn(int index, const std::string& text, int width) = 0;
    virtual CColumnDefinition* GetColumnData(int index) const = 0;
    virtual void SetColumnData(int index, CColumnDefinition* definition) = 0;
    virtual int GetColumnWidth(int index) const = 0;
    virtual void SetColumnWidth(int index, int width) = 0;
    // Reorders the rows; rows that compare equal keep their order.
    virtual void SortRows(const Compare& compare) = 0;
};

class CFileListColumnManager {
public:
    CFileListColumnManager() = default;
    virtual ~CFileListColumnManager() = default;
    CFileListColumnManager(const CFileListColumnManager&) = delete;
    CFileListColumnManager& operator=(const CFileListColumnManager&) = delete;

    void SetFiles(const std::string& userFile, const std::string& defaultFile) {
        UserColumnFile = userFile;
        DefaultColumnFile = defaultFile;
    }

    void RemoveAll() { Definitions.clear(); }
    // The user's file when it reads, else the default file; a missing or
    // unreadable default file is reported and leaves no definitions.
    void Load();
    // Writes the definitions to the user's file, replacing it only once the
    // new one is whole; a failure is reported. True when written.
    bool Save();

    void BuildColumns(IFileListColumnHost& host);
    void CaptureLayout(IFileListColumnHost& host);
    void ApplyWidths(IFileListColumnHost& host);
    int FindHeaderIndex(const IFileListColumnHost* host, const CColumnDefinition* definition) const;
    std::string GetColumnText(const CSetupFileData* entry, int column, const IFileListColumnHost* host) const;
    // Sorts by the clicked column's definition, then flips its direction.
    void SortByColumn(IFileListColumnHost& host, int column);

    // The text of an entry in a column of that name; empty for a name that
    // is none of the program's.
    static std::string GetEntryText(const CSetupFileData& entry, const std::string& columnText);
    // -1, 0 or 1 by the definition's column, negated when SortAsc is 0; 0
    // without a definition.
    static int CompareEntries(const CSetupFileData& a, const CSetupFileData& b, const CColumnDefinition* definition);
    static std::string BoolText(bool flag) { return flag ? "TRUE" : "FALSE"; }

    std::vector<std::unique_ptr<CColumnDefinition>> Definitions;
    std::string UserColumnFile;
    std::string DefaultColumnFile;

private:
    bool ReadFile(const std::string& path);
};

// A column host in memory over a file list model: columns with texts,
// widths and definitions, and sorting of the model's rows.
class CModelColumnHost : public IFileListColumnHost {
public:
    struct Column {
        std::string text;
        int width = 0;
        CColumnDefinition* definition = nullptr;
    };

    explicit CModelColumnHost(CDesignViewModel* model = nullptr) : m_model(model) {}
    bool HasHeader() const override { return hasHeader; }
    int GetColumnCount() const override { return static_cast<int>(columns.size()); }
    void DeleteAllColumns() override { columns.clear(); }
    int InsertColumn(int index, const std::string& text, int width) override;
    CColumnDefinition* GetColumnData(int index) const override;
    void SetColumnData(int index, CColumnDefinition* definition) override;
    int GetColumnWidth(int index) const override;
    void SetColumnWidth(int index, int width) override;
    void SortRows(const Compare& compare) override;

    std::vector<Column> columns;
    bool hasHeader = true;

private:
    CDesignViewModel* m_model;
};
