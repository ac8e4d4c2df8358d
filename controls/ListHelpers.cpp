/*
 * Applies moves and deletions to list rows and to the object list behind them together, and
 * carries text and object lists through a clipboard. Rows and list are tied by object pointer, so
 * an edit takes the object from the row and lets the list find it, whatever its index there.
 * Copied and pasted lists travel as archive bytes in a memory file, and loading appends objects
 * only when the whole load succeeds. Functions that transfer clipboard data hold it open through a
 * scoped session, which closes it on every return path.
 */
#include "controls/ListHelpers.h"

#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "platform/WinPath.h"

#include <algorithm>

void DeleteObListObjects(IObjectList& list) { list.Clear(); }

// The list deletes the object, so the caller's pointer is dead afterwards. Rows that still hold it
// are not touched here.
void RemoveObjectFromList(IObjectList& list, CArchivable* object) { list.RemoveObject(object); }

bool CloneObListBySerialize(const CArchivable* source, IObjectList* target) {
    // A null argument returns before Clear, so the target keeps its objects in that case.
    if (!source || !target) return false;
    target->Clear();
    CMemFile file(32768);
    {
        // The storing archive is closed and destroyed before the file is rewound, so the load
        // below reads complete data from offset 0.
        CArchive ar(file, CArchive::store, 4096);
        ar.SerializeObject(const_cast<CArchivable&>(*source));  // storing leaves it unchanged
        if (!ar.Close()) return false;
    }
    file.Seek(0, CFile::begin);
    CArchive ar(file, CArchive::load, 4096);
    return target->LoadAppend(ar) && ar.Close();
}

bool CloneObListBySerialize(IObjectList* source, IObjectList* target) {
    // Source and target must differ, because Clear would delete the objects that are about to be
    // stored.
    if (!source || !target || source == target) return false;
    target->Clear();
    CMemFile file(32768);
    {
        CArchive ar(file, CArchive::store, 4096);
        source->Serialize(ar);
        if (!ar.Close()) return false;
    }
    file.Seek(0, CFile::begin);
    CArchive ar(file, CArchive::load, 4096);
    return target->LoadAppend(ar) && ar.Close();
}

void ListCtrlInsertRow(CListRows& rows, CArchivable* object, int index) { rows.InsertRow(index, object); }

int ListCtrlRefill(CListRows& rows, const IObjectList& list) {
    // Dropping the rows also drops their selection and focus states. Afterwards row i holds list
    // object i.
    rows.DeleteAll();
    for (size_t i = 0; i < list.Count(); ++i) ListCtrlInsertRow(rows, list.At(i), static_cast<int>(i));
    return rows.GetCount();
}

namespace {

// Exchanges the selected row's object with its neighbour's in both the list and the rows. With
// rows A, B, C and B selected, a delta of -1 gives B, A, C with row 0 selected. Returns 0 and
// changes nothing when the selection is not exactly one row or the neighbour would lie outside the
// rows.
int MoveSelection(CListRows& rows, IObjectList& list, int delta) {
    if (rows.GetSelectedCount() != 1) return 0;
    const int i = rows.GetFirstSelected();
    const int j = i + delta;
    if (!rows.IsValid(j)) return 0;
    CArchivable* a = rows.GetItemData(i);
    CArchivable* b = rows.GetItemData(j);
    list.SwapObjects(a, b);
    rows.SetItemData(i, b);
    rows.SetItemData(j, a);
    // The selected and focused states stay with the row index when item data is exchanged, so they
    // have to be moved to j by hand.
    rows.SelectAndFocus(j);
    rows.SetSelected(i, false);
    rows.SetFocused(i, false);
    rows.EnsureVisible(j);
    return 1;
}

} // namespace

int ListCtrlMoveSelectionUp(CListRows& rows, IObjectList& list) { return MoveSelection(rows, list, -1); }
int ListCtrlMoveSelectionDown(CListRows& rows, IObjectList& list) { return MoveSelection(rows, list, 1); }

int ListCtrlDeleteSelection(CListRows& rows, IObjectList& list) {
    int first = rows.GetFirstSelected();
    int count = 0;
    if (first < 0) {
        first = 0;
    } else {
        // Each deletion shifts the later rows down by one, so the search for a selected row starts
        // afresh every time. With rows 1 and 3 of five selected, row 1 goes, old row 3 is then
        // found at 2, and row 1 ends up selected with a count of 2.
        for (int row = first; row >= 0; row = rows.GetFirstSelected()) {
            list.RemoveObject(rows.GetItemData(row));
            // The row goes right after its object, since its item data now points to a deleted
            // object.
            rows.DeleteRow(row);
            ++count;
        }
    }
    // With no selection at the start, first is 0 and the top row gets selected although nothing
    // was deleted. With no rows left, first becomes -1 and nothing is selected.
    if (first > rows.GetCount() - 1) first = rows.GetCount() - 1;
    if (first >= 0) rows.SelectAndFocus(first);
    return count;
}

void ListCtrlDeselectAll(CListRows& rows) {
    for (int i = 0; i < rows.GetCount(); ++i) {
        rows.SetSelected(i, false);
        rows.SetFocused(i, false);
    }
}

// Does not stop at the first match: all rows holding the object become selected, and the last of
// them keeps the focus. Rows selected earlier stay selected.
void ListCtrlSelectObject(CListRows& rows, const CArchivable* object) {
    for (int i = 0; i < rows.GetCount(); ++i) {
        if (rows.GetItemData(i) != object) continue;
        rows.SelectAndFocus(i);
        rows.EnsureVisible(i);
    }
}

// ---- Clipboard.

bool CMemoryClipboard::Open() {
    // Opening does not nest; a second Open fails until Close is called.
    if (failOpen || m_open) return false;
    m_open = true;
    return true;
}

IClipboard::Format CMemoryClipboard::RegisterFormat(const std::string& name) {
    if (name.empty()) return 0;
    auto it = m_formats.find(name);
    if (it != m_formats.end()) return it->second;
    // Names are never removed, not even by Empty, so the map size gives an unused id: 0xC000 for
    // the first name, 0xC001 for the second.
    const Format id = 0xC000u + static_cast<Format>(m_formats.size());
    m_formats.emplace(name, id);
    return id;
}

bool CMemoryClipboard::GetData(Format format, std::string& bytes) const {
    auto it = m_data.find(format);
    if (it == m_data.end()) return false;
    bytes = it->second;
    return true;
}

bool CMemoryClipboard::GetDataHead(Format format, size_t maxBytes, std::string& bytes) const {
    auto it = m_data.find(format);
    if (it == m_data.end()) return false;
    bytes.assign(it->second, 0, std::min(maxBytes, it->second.size()));
    return true;
}

bool CMemoryClipboard::SetData(Format format, const std::string& bytes) {
    if (!m_open || format == 0) return false;
    m_data[format] = bytes;
    return true;
}

namespace {

// Closes the clipboard only if its own Open succeeded, so a failed attempt does not close a
// session held elsewhere.
class ClipboardSession {
public:
    explicit ClipboardSession(IClipboard& clip) : m_clip(clip), m_open(clip.Open()) {}
    ~ClipboardSession() { if (m_open) m_clip.Close(); }
    bool IsOpen() const { return m_open; }
private:
    IClipboard& m_clip;
    bool m_open;
};

} // namespace

bool CopyTextToClipboard(IClipboard& clip, const std::string& text, bool emptyFirst) {
    ClipboardSession session(clip);
    if (!session.IsOpen()) return false;
    if (emptyFirst) clip.Empty();
    return clip.SetData(IClipboard::kTextFormat, text);
}

std::string GetClipboardText(IClipboard& clip) {
    ClipboardSession session(clip);
    std::string text;
    if (!session.IsOpen() || !clip.GetData(IClipboard::kTextFormat, text)) return {};
    return text;
}

std::string GetClipboardTextHead(IClipboard& clip, size_t maxCount) {
    // A request above the limit is refused, not shortened: 1024 is served, 1025 gives an empty
    // string without opening the clipboard.
    if (maxCount > kClipboardHeadLimit) return {};
    ClipboardSession session(clip);
    std::string text;
    if (!session.IsOpen() || !clip.GetDataHead(IClipboard::kTextFormat, maxCount, text)) return {};
    return text;
}

bool ClipboardHasXmlRoot(IClipboard& clip, const std::string& rootName) {
    std::string head = GetClipboardTextHead(clip, kXmlRootSearchLength);
    if (head.empty()) return false;
    // The closing bracket is part of the search, so a root element with attributes does not match.
    // The whole tag must lie in the head: "<ROWS>" has 6 characters and can start no later than
    // offset 66 of the 72.
    const std::string tag = "<" + qv::platform::ToUpperAscii(rootName) + ">";
    return qv::platform::ToUpperAscii(head).find(tag) != std::string::npos;
}

bool ClipboardTextWithFormat(IClipboard& clip, int mode, std::string& text, const std::string& formatName) {
    if ((mode != 0 && mode != 1) || formatName.empty()) return false;
    const IClipboard::Format format = clip.RegisterFormat(formatName);
    if (format == 0) return false;
    // Empty text is refused before the clipboard is opened, so its present contents survive.
    if (mode == 0 && text.empty()) return false;
    ClipboardSession session(clip);
    if (!session.IsOpen()) return false;
    if (mode == 0) {
        clip.Empty();
        return clip.SetData(format, text);
    }
    std::string data;
    if (!clip.HasFormat(format) || !clip.GetData(format, data)) return false;
    text += data;
    return true;
}

bool ClipboardSerializeList(IClipboard& clip, int mode, IObjectList* list, const std::string& formatName,
                            bool emptyFirst) {
    if ((mode != 0 && mode != 1) || !list || formatName.empty()) return false;
    const IClipboard::Format format = clip.RegisterFormat(formatName);
    if (format == 0) return false;
    if (mode == 0) {
        if (list->Count() == 0) return false;
        // The list is archived before the clipboard is opened, so a failed store leaves the old
        // contents in place and the clipboard is held only for the handover.
        CMemFile file(4096);
        {
            CArchive ar(file, CArchive::store, 4096);
            list->Serialize(ar);
            if (!ar.Close()) return false;
        }
        ClipboardSession session(clip);
        if (!session.IsOpen()) return false;
        if (emptyFirst) clip.Empty();
        return clip.SetData(format, file.GetData());
    }
    std::string data;
    {
        // The bytes are copied out and the session ends before the objects are loaded, so loading
        // does not keep the clipboard open.
        ClipboardSession session(clip);
        if (!session.IsOpen()) return false;
        if (!clip.HasFormat(format) || !clip.GetData(format, data)) return false;
    }
    CMemFile file(std::move(data));
    CArchive ar(file, CArchive::load, 4096);
    return list->LoadAppend(ar);
}

bool ClipboardSerializeListReplacing(IClipboard& clip, int mode, IObjectList* list,
                                     const std::string& formatName) {
    return ClipboardSerializeList(clip, mode, list, formatName, true);
}

bool IsRegisteredFormatAvailable(IClipboard& clip, const std::string& formatName) {
    // Asking registers the name as a side effect. An empty name gives format 0 and so false.
    const IClipboard::Format format = clip.RegisterFormat(formatName);
    return format != 0 && clip.HasFormat(format);
}

std::string RowsToXmlText(const std::string& rootName, const std::vector<int>& rows,
                          const std::function<bool(int row, CXmlDocument& xml)>& writeRow) {
    if (rows.empty()) return {};
    CXmlDocument xml;
    if (!xml.AddElement(rootName)) return {};
    // Counts the rows that wrote something. When it stays 0 the result is an empty string, not a
    // bare root element.
    int written = 0;
    for (int row : rows)
        if (writeRow(row, xml)) ++written;
    // Megabytes for a large selection: handed over, not copied.
    return written ? xml.TakeDocument() : std::string();
}
