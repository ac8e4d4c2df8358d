/*
 * Builds vectors of named records and joins their names into one string, so a test can check order
 * and content in one comparison.
 */
#pragma once
// A small archivable record for the list tests.
#include "core/Archive.h"
#include "core/RuntimeClass.h"

#include <memory>
#include <string>
#include <vector>

class CListTestRecord : public CArchivable {
    DECLARE_SERIAL(CListTestRecord)
public:
    CListTestRecord() = default;
    explicit CListTestRecord(std::string name) : Name(std::move(name)) {}
    void Serialize(CArchive& ar) override { ar.Text(Name); }
    std::string Name;
};

using RecordVector = std::vector<std::unique_ptr<CListTestRecord>>;

inline RecordVector MakeRecords(int count) {
    RecordVector v;
    for (int i = 0; i < count; ++i) v.push_back(std::make_unique<CListTestRecord>("r" + std::to_string(i)));
    return v;
}

inline std::string Names(const RecordVector& v) {
    std::string s;
    // The comma hangs on s being non-empty, so an empty first name leaves no separator behind it.
    for (const auto& r : v) s += (s.empty() ? "" : ",") + r->Name;
    return s;
}
