#pragma once
// Helpers that keep list rows and the owner's object list in step, and the
// clipboard data layer of copy and paste (plain text holding XML, and whole
// object lists in archive form under a format registered by name).
#include "controls/ListRows.h"
#include "controls/ObjectListAdapter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CXmlDocument;

// ---- Object lists and rows.
void DeleteObListObjects(IObjectList& list);
void RemoveObjectFromList(IObjectList& list, CArchivable* object);
// Empties the target and fills it with a deep copy of the source made
// through the archive form; nothing for a missing source or target. False
// when the copy could not be made (the target is then empty).
bool CloneObListBySerialize(const CArchivable* source, IObjectList* target);
bool CloneObListBySerialize(IObjectList* source, IObjectList* target);
void ListCtrlInsertRow(CListRows& rows, CArchivable* object, int index);
int ListCtrlRefill(CListRows& rows, const IObjectList& list);
// 1 when the single selected row moved, else 0.
int ListCtrlMoveSelectionUp(CListRows& rows, IObjectList& list);
int ListCtrlMoveSelectionDown(CListRows& rows, IObjectList& list);
// Deletes the selected rows with their objects, then selects and focuses
// the row at the first deleted index (or the last row); returns the count.
int ListCtrlDeleteSelection(CListRows& rows, IObjectList& list);
void ListCtrlDeselectAll(CListRows& rows);
void ListCtrlSelectObject(CListRows& rows, const CArchivable* object);

// ---- Clipboard.
// The clipboard as the helpers use it. The window layer implements it over
// the system clipboard; CMemoryClipboard keeps the data in memory.
class IClipboard {
public:
    using Format = uint32_t;
    static constexpr Format kTextFormat = 1;  // plain text, UTF-8
    virtual ~IClipboard() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void Empty() = 0;
    // The id of a format registered by name (the same id for the same
    // name); 0 for an empty name.
    virtual Format RegisterFormat(const std::string& name) = 0;
    virtual bool HasFormat(Format format) const = 0;
    virtual bool GetData(Format format, std::string& bytes) const = 0;
    virtual bool SetData(Format format, const std::string& bytes) = 0;
    // At most the first maxBytes of GetData's bytes; a clipboard that can
    // reads no more than that.
    virtual bool GetDataHead(Format format, size_t maxBytes, std::string& bytes) const {
        if (!GetData(format, bytes)) return false;
        if (bytes.size() > maxBytes) bytes.resize(maxBytes);
        return true;
    }
};

class CMemoryClipboard : public IClipboard {
public:
    bool Open() override;
    void Close() override { m_open = false; }
    void Empty() override { m_data.clear(); }
    Format RegisterFormat(const std::string& name) override;
    bool HasFormat(Format format) const override { return m_data.count(format) != 0; }
    bool GetData(Format format, std::string& bytes) const override;
    bool SetData(Format format, const std::string& bytes) override;
    bool GetDataHead(Format format, size_t maxBytes, std::string& bytes) const override;

    bool failOpen = false;  // tests: the clipboard cannot be opened
    bool IsOpen() const { return m_open; }

private:
    std::map<Format, std::string> m_data;
    std::map<std::string, Format> m_formats;
    bool m_open = false;
};

inline constexpr size_t kClipboardHeadLimit = 1024;
inline constexpr size_t kXmlRootSearchLength = 72;

bool CopyTextToClipboard(IClipboard& clip, const std::string& text, bool emptyFirst);
// The XML text of copied rows: a `rootName` element holding what
// `writeRow` writes for each row; empty when no row wrote anything.
std::string RowsToXmlText(const std::string& rootName, const std::vector<int>& rows,
                          const std::function<bool(int row, CXmlDocument& xml)>& writeRow);
std::string GetClipboardText(IClipboard& clip);
// At most maxCount characters; empty above 1,024.
std::string GetClipboardTextHead(IClipboard& clip, size_t maxCount);
// "<NAME>" within the first 72 characters of the plain text, both sides in
// upper case.
bool ClipboardHasXmlRoot(IClipboard& clip, const std::string& rootName);
// mode 0 copies text under the format (empties the clipboard first); mode 1
// appends the format's data to text.
bool ClipboardTextWithFormat(IClipboard& clip, int mode, std::string& text, const std::string& formatName);
// mode 0 stores a non-empty list under the format; mode 1 appends the
// stored objects to the list. Data that do not load completely append
// nothing and give false.
bool ClipboardSerializeList(IClipboard& clip, int mode, IObjectList* list, const std::string& formatName,
                            bool emptyFirst);
bool ClipboardSerializeListReplacing(IClipboard& clip, int mode, IObjectList* list,
                                     const std::string& formatName);
bool IsRegisteredFormatAvailable(IClipboard& clip, const std::string& formatName);
