#pragma once
// A small archivable record for the list windows' tests.
#include "core/Archive.h"
#include "core/RuntimeClass.h"

#include <memory>
#include <string>
#include <vector>

class CListUiRecord : public CArchivable {
    DECLARE_SERIAL(CListUiRecord)
public:
    CListUiRecord() = default;
    explicit CListUiRecord(std::string name) : Name(std::move(name)) {}
    void Serialize(CArchive& ar) override { ar.Text(Name); }
    std::string Name;
};

using UiRecordVector = std::vector<std::unique_ptr<CListUiRecord>>;

inline UiRecordVector MakeUiRecords(int count) {
    UiRecordVector v;
    for (int i = 0; i < count; ++i) v.push_back(std::make_unique<CListUiRecord>("r" + std::to_string(i)));
    return v;
}

inline std::string UiNames(const UiRecordVector& v) {
    std::string s;
    for (const auto& r : v) s += (s.empty() ? "" : ",") + r->Name;
    return s;
}

class wxWindow;
namespace qvtest {
// A real left click (or double click) at a point of a window's client area.
void ClickAt(wxWindow* window, int x, int y, bool twice = false);
}
