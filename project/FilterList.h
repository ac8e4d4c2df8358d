#pragma once
// The user's file-list filters, in file order, with the file they were last
// loaded from or saved to. Filter list file: root <KLNListFilters> with one
// <Filter> per filter.

#include "project/FilesFilter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFilterList {
public:
    using List = std::vector<std::unique_ptr<CKLNFilesFilter>>;

    CFilterList() = default;
    virtual ~CFilterList() = default;
    CFilterList(const CFilterList&) = delete;
    CFilterList& operator=(const CFilterList&) = delete;

    // The first filter of that name ignoring case, or nullptr.
    CKLNFilesFilter* FindFilter(const std::string& name) const;
    // 0 when the name is taken; else appends the filter and returns 1.
    int AddFilter(const std::string& name, int32_t property, int32_t rule, const std::string& criteria);
    void RemoveFilter(const std::string& name);
    void RemoveAll() { Filters.clear(); }

    // 1 when the file was read; 0, with the list unchanged, when it is
    // missing, unreadable or has another root. Filters of a name already
    // read are dropped.
    int LoadFromFile(const std::string& path);
    // Writes the list to the path (FileName when empty), replacing the file
    // only once the new one is written whole; FileName becomes the target.
    // Returns 1 on success.
    int SaveToFile(const std::string& path = {});

    List Filters;
    std::string FileName;
};
