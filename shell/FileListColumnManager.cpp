/*
 * Keeps the file list's column layout and supplies the cell texts and row order that go with it.
 * Load fills Definitions from the user's XML file or, failing that, from the defaults;
 * BuildColumns then creates host columns for the visible ones and ties each to its definition by
 * pointer. Texts, sorting and header lookups all go through that pointer, so they do not depend on
 * a column's position. CaptureLayout brings visibility and widths back from the host, and should
 * run before Save if the user's changes are to be written.
 */
#include "shell/FileListColumnManager.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "document/DesignViewModel.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/ConfigNameSet.h"
#include "project/OSConditionNames.h"
#include "shell/FileInfo.h"

#include <cstdio>
#include <ctime>

using qv::platform::PromptIcon;

namespace {

void ShowError(const std::string& text) {
    qv::platform::PromptRequest request;
    request.text = text;
    request.caption = "Error";
    request.icon = PromptIcon::Warning;
    qv::platform::GetServices().Ask(request);
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Compares instead of subtracting, because a difference of unsigned sizes or version numbers would
// wrap.
template <class T> int CompareValues(T a, T b) { return a < b ? -1 : b < a ? 1 : 0; }

// Reduced to -1, 0 or 1, so CompareEntries can negate it for a descending sort without overflow.
int CompareText(const std::string& a, const std::string& b) { return Sign(qv::platform::CompareNoCase(a, b)); }

std::string VersionText(uint8_t useTrueVer, uint32_t ms, uint32_t ls) {
    if (!useTrueVer) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    return text;
}

// Gives local dates such as "05-Mar-2024". The month names come from the table, so they stay
// English whatever the locale.
std::string DateText(uint32_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local)) return {};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d", local.tm_mday, kMonths[local.tm_mon % 12],
                  local.tm_year + 1900);
    return text;
}

std::string OSConditionText(const OSConditionMask& mask) {
    // Built on the first call and shared by later ones, since this runs for each cell drawn in
    // that column.
    static const COSConditionNames names;
    std::vector<std::string> lines;
    names.DescribeMask(mask, lines);
    std::string text;
    for (const std::string& line : lines) text += line + ",";
    while (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

} // namespace

// ---------------------------------------------------------------- files

bool CFileListColumnManager::ReadFile(const std::string& path) {
    CXmlDocument doc;
    // The checks run in order: the document must load before its root element can be found, and
    // the root must be found before its name is read. A failure here leaves Definitions as it was.
    if (!qv::platform::PathExists(path) || !doc.LoadFile(path) || !doc.FindElement() || doc.GetNodeName() != "Columns")
        return false;
    while (doc.FindChildElement("ColumnData")) {
        // Allocated on its own so that its address stays the same while the list grows; the host's
        // columns refer to it by that address.
        auto definition = std::make_unique<CColumnDefinition>();
        if (doc.EnterElement()) {
            XmlReadString(doc, "Text", &definition->Text);
            XmlReadInt(doc, "SortAsc", &definition->SortAsc);
            XmlReadInt(doc, "Visible", &definition->Visible);
            XmlReadInt(doc, "Width", &definition->Width);
            doc.LeaveElement();
        }
        Definitions.push_back(std::move(definition));
    }
    return true;
}

void CFileListColumnManager::Load() {
    // With neither path set there is nothing to read, and the present definitions are kept.
    if (UserColumnFile.empty() && DefaultColumnFile.empty()) return;
    RemoveAll();
    if (!UserColumnFile.empty() && ReadFile(UserColumnFile)) return;
    // ReadFile appends to Definitions, so the list is emptied before the defaults are tried.
    RemoveAll();
    if (!qv::platform::PathExists(DefaultColumnFile)) {
        ShowError("Failed to find column defaults file: " + DefaultColumnFile);
        return;
    }
    if (!ReadFile(DefaultColumnFile)) {
        RemoveAll();
        ShowError("Failed to load column defaults file: " + DefaultColumnFile);
    }
}

bool CFileListColumnManager::Save() {
    // Saving goes only to the user's file. If just the default path is set, the call gets past
    // this test but ends in the error message below.
    if (UserColumnFile.empty() && DefaultColumnFile.empty()) return false;
    CXmlDocument doc;
    bool built = doc.AddElement("Columns");
    for (const auto& d : Definitions) {
        if (!built) break;
        // EnterElement is paired with LeaveElement at the end of the loop body, so that the next
        // ColumnData is added beside this one and not inside it.
        built = doc.AddElement("ColumnData", nullptr, false, true) && doc.EnterElement();
        if (!built) break;
        XmlWriteString(doc, "Text", d->Text);
        XmlWriteInt(doc, "SortAsc", d->SortAsc);
        XmlWriteInt(doc, "Visible", d->Visible);
        XmlWriteInt(doc, "Width", d->Width);
        doc.LeaveElement();
    }
    // The new file replaces the old one only once it is written whole, so a
    // failed save leaves the old layout in place.
    if (built && !UserColumnFile.empty() && doc.SaveFile(UserColumnFile)) return true;
    ShowError("Failed to save column data: " + UserColumnFile);
    return false;
}

// ---------------------------------------------------------------- columns

void CFileListColumnManager::BuildColumns(IFileListColumnHost& host) {
    host.DeleteAllColumns();
    int position = 0;
    for (const auto& d : Definitions) {
        // Hidden definitions do not advance the position, so the host's columns have no gaps: with
        // the second of three definitions hidden, the first and third become columns 0 and 1.
        if (!d->Visible) continue;
        const int index = host.InsertColumn(position, d->Text, d->Width);
        // The index the host returned is used, as it may differ from the one asked for. The host
        // gets a bare pointer while the manager keeps ownership, so the columns must be rebuilt
        // after the definitions are replaced.
        host.SetColumnData(index, d.get());
        ++position;
    }
}

// Matches by the definition's address and not by its text. The result is -1 when the host has no
// header or no column carries the definition.
int CFileListColumnManager::FindHeaderIndex(const IFileListColumnHost* host,
                                            const CColumnDefinition* definition) const {
    if (!host || !host->HasHeader() || !definition) return -1;
    for (int i = 0; i < host->GetColumnCount(); ++i)
        if (host->GetColumnData(i) == definition) return i;
    return -1;
}

// The host must have its header when this runs; without one, each lookup gives -1 and all
// definitions become hidden. A hidden definition keeps its last width for when it is shown again.
// The order of the columns is not captured.
void CFileListColumnManager::CaptureLayout(IFileListColumnHost& host) {
    for (const auto& d : Definitions) {
        const int index = FindHeaderIndex(&host, d.get());
        if (index < 0) {
            d->Visible = 0;
        } else {
            d->Visible = 1;
            d->Width = host.GetColumnWidth(index);
        }
    }
}

// Pairs the visible definitions with the host's columns by position, and ties them together again.
// This relies on the columns standing in the order of Definitions, as BuildColumns creates them.
void CFileListColumnManager::ApplyWidths(IFileListColumnHost& host) {
    int column = 0;
    for (const auto& d : Definitions) {
        if (!d->Visible) continue;
        if (column >= host.GetColumnCount()) break;
        host.SetColumnData(column, d.get());
        // Only the low 16 bits are passed on, as a signed number, so widths from 0 to 32767 arrive
        // unchanged.
        host.SetColumnWidth(column, static_cast<int16_t>(d->Width & 0xFFFF));
        ++column;
    }
}

std::string CFileListColumnManager::GetColumnText(const CSetupFileData* entry, int column,
                                                  const IFileListColumnHost* host) const {
    if (!entry || !host || !host->HasHeader() || column < 0 || column >= host->GetColumnCount()) return {};
    const CColumnDefinition* d = host->GetColumnData(column);
    return d ? GetEntryText(*entry, d->Text) : std::string();
}

void CFileListColumnManager::SortByColumn(IFileListColumnHost& host, int column) {
    if (!host.HasHeader() || column < 0 || column >= host.GetColumnCount()) return;
    CColumnDefinition* d = host.GetColumnData(column);
    if (!d) return;
    qv::platform::GetServices().ShowWaitCursor(true);
    host.SortRows([d](const CSetupFileData& a, const CSetupFileData& b) { return CompareEntries(a, b, d); });
    // The direction flips only after the sort, because the comparison reads SortAsc through the
    // same pointer. A definition with SortAsc 1 thus sorts ascending now and descending next time,
    // and the stored value is the direction of the next sort.
    d->SortAsc = d->SortAsc ? 0 : 1;
    qv::platform::GetServices().ShowWaitCursor(false);
}

// ---------------------------------------------------------------- texts and order

std::string CFileListColumnManager::GetEntryText(const CSetupFileData& e, const std::string& text) {
    // The column is recognized by its exact text, and an unknown text gives an empty cell.
    // CompareEntries tests the same strings, so a renamed column has to be changed in both places
    // and in the column files.
    if (text == "Filename") return e.FldRef && e.MatchMode == 1 ? "NOT(" + e.FileName + ")" : e.FileName;
    if (text == "Source") return e.Source;
    if (text == "Destination") return e.Dest;
    if (text == "Size") return e.FldRef ? std::string() : FormatNumberWithCommas(e.Size);
    if (text == "Date") return DateText(e.TmModify);
    if (text == "Product Ver") return VersionText(e.UseTrueVer, e.ProdVerMS, e.ProdVerLS);
    if (text == "File Ver") return VersionText(e.UseTrueVer, e.FileVerMS, e.FileVerLS);
    if (text == "Build Configurations") return JoinStringList(e.BuildConfigs, ",");
    if (text == "OS Condition") return OSConditionText(e.OSCond);
    if (text == "Script Condition") return e.RTCond;
    if (text == "Status") return e.Missing ? "Missing" : "OK";
    if (text == "Force Install") return e.ForceInstall ? "TRUE" : "";
    if (text == "Extension") return e.Ext;
    if (text == "Keyfile") return e.Key ? "TRUE" : "";
    return {};
}

// Sizes, dates and versions are compared as numbers and not as their cell texts, so 9 comes before
// 10 and version 1.9 before 1.10. For versions the high half decides, and the low half counts only
// when the high halves are equal. A column text without a branch leaves the rows equal.
int CFileListColumnManager::CompareEntries(const CSetupFileData& a, const CSetupFileData& b,
                                           const CColumnDefinition* definition) {
    if (!definition) return 0;
    const std::string& t = definition->Text;
    int result = 0;
    if (t == "Filename")
        result = CompareText(a.FileName, b.FileName);
    else if (t == "Source")
        result = CompareText(a.Source, b.Source);
    else if (t == "Destination")
        result = CompareText(a.Dest, b.Dest);
    else if (t == "Size")
        result = CompareValues(a.Size, b.Size);
    else if (t == "Date")
        result = CompareValues(static_cast<int32_t>(a.TmModify), static_cast<int32_t>(b.TmModify));
    else if (t == "Product Ver")
        result = a.ProdVerMS != b.ProdVerMS ? CompareValues(a.ProdVerMS, b.ProdVerMS)
                                            : CompareValues(a.ProdVerLS, b.ProdVerLS);
    else if (t == "File Ver")
        result = a.FileVerMS != b.FileVerMS ? CompareValues(a.FileVerMS, b.FileVerMS)
                                            : CompareValues(a.FileVerLS, b.FileVerLS);
    else if (t == "Build Configurations" || t == "Script Condition" || t == "Status" || t == "Force Install" ||
             t == "Extension" || t == "Keyfile")
        result = CompareText(GetEntryText(a, t), GetEntryText(b, t));
    // Equal rows stay 0 in both directions, so neither is placed before the other.
    return definition->SortAsc ? result : -result;
}

// ---------------------------------------------------------------- the host in memory

int CModelColumnHost::InsertColumn(int index, const std::string& text, int width) {
    // A position outside the present columns means appending. The index actually used is returned,
    // so that the caller can attach its data to the right column.
    if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
    columns.insert(columns.begin() + index, Column{text, width, nullptr});
    return index;
}

CColumnDefinition* CModelColumnHost::GetColumnData(int index) const {
    // An index out of range gives a null definition, which the manager's callers test for; the
    // other accessors likewise ignore such an index or return 0.
    return index >= 0 && index < GetColumnCount() ? columns[index].definition : nullptr;
}

void CModelColumnHost::SetColumnData(int index, CColumnDefinition* definition) {
    if (index >= 0 && index < GetColumnCount()) columns[index].definition = definition;
}

int CModelColumnHost::GetColumnWidth(int index) const {
    return index >= 0 && index < GetColumnCount() ? columns[index].width : 0;
}

void CModelColumnHost::SetColumnWidth(int index, int width) {
    if (index >= 0 && index < GetColumnCount()) columns[index].width = width;
}

void CModelColumnHost::SortRows(const Compare& compare) {
    // Rows belong to the model, so without one there is nothing to sort.
    if (m_model) m_model->SortRows(compare);
}
