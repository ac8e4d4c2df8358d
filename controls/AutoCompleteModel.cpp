/*
 * Holds the entries, the filtered list, the selection and the scroll position of an autocomplete
 * list, apart from any window. OnTextChanged narrows the entries to what was typed, by word, whole
 * text or path, and in path mode has ScanFolder load them from disk first. HandleKey moves the
 * selection and returns the text and caret the field should take. m_all is the full stock, m_list
 * the part on offer, and m_selection and m_first index into m_list.
 */
#include "controls/AutoCompleteModel.h"

#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>

namespace pf = qv::platform;

namespace {

// The stable sort keeps entries that differ in case alone in their given order.
void SortNoCase(std::vector<std::string>& v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const std::string& a, const std::string& b) { return pf::CompareNoCase(a, b) < 0; });
}

// Drive and folder of a path, with its trailing backslash.
std::string DriveAndFolder(const std::string& path) {
    // "C:\Dir\fi" gives "C:\Dir\", "C:fi" gives "C:" and "fi" gives an empty string.
    const size_t slash = path.rfind('\\');
    if (slash != std::string::npos) return path.substr(0, slash + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return "";
}

} // namespace

void CAutoCompleteModel::SetMode(int32_t flags) {
    // Show-all on its own would open a list whose choice HandleKey has no branch to insert, so
    // whole-text mode is added.
    m_mode = flags == kAcShowAllOnKeys ? (kAcShowAllOnKeys | kAcWholeText) : flags;
    if (m_mode & kAcPath) m_separators = "\\";
}

void CAutoCompleteModel::RemoveAll() {
    m_all.clear();
    m_list.clear();
}

// The list on offer stays as it is until the next Filter or ShowAll.
void CAutoCompleteModel::SetCompletionStrings(const std::vector<std::string>& entries) {
    m_all = entries;
    SortNoCase(m_all);
}

// m_list is left filled; what is reset is the visibility, the selection and the scroll position.
void CAutoCompleteModel::Hide() {
    m_shown = false;
    m_selection = -1;
    m_first = 0;
}

// Tests entries after index start, so -1 covers them all. Returns -1 when start is too large or
// the text is empty, otherwise 1, even if nothing matched and the list was hidden. With showAll,
// m_list is taken as the caller filled it.
int CAutoCompleteModel::Filter(int start, const std::string& text, bool showAll) {
    const size_t before = m_list.size();
    if (!showAll) {
        if (start > static_cast<int>(m_all.size()) || text.empty()) {
            Hide();
            return -1;
        }
        m_list.clear();
        const std::string upper = pf::ToUpperAscii(text);
        for (size_t i = static_cast<size_t>(std::max(start + 1, 0)); i < m_all.size(); ++i) {
            const std::string entry = pf::ToUpperAscii(m_all[i]);
            const bool match = (m_mode & kAcMatchAnywhere) ? entry.find(upper) != std::string::npos
                                                           : entry.compare(0, upper.size(), upper) == 0;
            if (match) m_list.push_back(m_all[i]);
        }
    }
    if (m_list.empty()) {
        Hide();
        return 1;
    }
    m_shown = true;
    // A list of another length drops the selection; one of equal length keeps the selected row
    // number.
    if (m_list.size() != before) m_selection = -1;
    SortNoCase(m_list);
    // With 12 entries and 10 rows the last valid top row is 2, so an m_first of 5 goes back to 0.
    if (m_first > static_cast<int>(m_list.size()) - VisibleRows()) m_first = 0;
    return 1;
}

void CAutoCompleteModel::ShowAll() {
    m_list = m_all;
    Filter(-1, "", true);
}

int CAutoCompleteModel::VisibleRows() const {
    if (m_sizedRows > 0) return m_sizedRows;
    return std::min(static_cast<int>(m_list.size()), kMaxRows);
}

// Scrolls as little as needed and tells whether it moved. With 20 entries, 8 rows and top row 0,
// index 10 makes the top row 3, showing 3 to 10.
bool CAutoCompleteModel::EnsureVisible(int index) {
    const int rows = std::max(VisibleRows(), 1);
    const int lastFirst = std::max(static_cast<int>(m_list.size()) - rows, 0);
    const int old = m_first;
    if (index < m_first) m_first = std::max(index, 0);
    else if (index >= m_first + rows) m_first = std::min(index - rows + 1, lastFirst);
    return m_first != old;
}

// An index past the end is ignored; a negative one keeps the selection and just scrolls to it.
void CAutoCompleteModel::SelectIndex(int index) {
    if (index >= static_cast<int>(m_list.size())) return;
    if (index >= 0) m_selection = index;
    EnsureVisible(m_selection);
}

std::string CAutoCompleteModel::Navigate(AcKey key) {
    const int count = static_cast<int>(m_list.size());
    const int last = count - 1;
    int sel = m_selection;
    switch (key) {
    case AcKey::PageUp: sel = std::max(sel - VisibleRows(), 0); break;
    case AcKey::PageDown: sel = std::min(sel + VisibleRows(), last); break;
    case AcKey::End: sel = last; break;
    case AcKey::Home: sel = 0; break;
    case AcKey::Up: sel -= 1; break;
    case AcKey::Down: sel += 1; break;
    default: break;
    }
    // Up and Down wrap round, while the page keys stop at the ends. With nothing selected (-1),
    // Down gives row 0, and Up gives -2 and so the last row.
    if (sel < 0) sel = last;
    if (sel > last) sel = 0;
    m_selection = sel;
    EnsureVisible(sel);
    return GetSelectedText();
}

std::string CAutoCompleteModel::GetSelectedText() const {
    if (m_list.empty()) return "";
    // With no valid selection the first entry stands in.
    if (m_selection < 0 || m_selection >= static_cast<int>(m_list.size())) return m_list[0];
    return m_list[static_cast<size_t>(m_selection)];
}

// Looks backwards from pos, that character included. Callers pass caret - 1, so a separator just
// before the caret starts a new, empty word.
size_t CAutoCompleteModel::FindWordStart(const std::string& text, int64_t pos) const {
    if (text.empty()) return 0;
    int64_t p = std::min<int64_t>(pos, static_cast<int64_t>(text.size()) - 1);
    for (; p >= 0; --p)
        if (m_separators.find(text[static_cast<size_t>(p)]) != std::string::npos) return static_cast<size_t>(p) + 1;
    return 0;
}

size_t CAutoCompleteModel::FindWordEnd(const std::string& text, int64_t pos) const {
    size_t p = static_cast<size_t>(std::clamp<int64_t>(pos, 0, static_cast<int64_t>(text.size())));
    while (p < text.size() && m_separators.find(text[p]) == std::string::npos) ++p;
    return p;
}

bool CAutoCompleteModel::OnTextChanged(const std::string& text, int64_t caret, bool hasFocus) {
    if (!hasFocus) {
        Hide();
        return true;
    }
    if (!m_completing && (m_mode & (kAcPath | kAcStartFolder))) {
        if (m_mode & kAcStartFolder) {
            if (!text.empty()) Filter(-1, text);
            else Hide();
        } else if (text.size() > 2 && caret == static_cast<int64_t>(text.size())) {
            // Reached with the caret at the end of at least three characters, so "C:\" is enough
            // to list a drive. Filter gets the whole text because the entries are full paths.
            const std::string folder = DriveAndFolder(text);
            if (!folder.empty() && pf::IsDirectory(folder)) ScanFolder(text);
            Filter(-1, text);
        } else {
            Hide();
        }
    }
    if (!m_completing && (m_mode & kAcWord)) {
        const size_t start = FindWordStart(text, caret - 1);
        const size_t end = FindWordEnd(text, caret);
        // An empty word makes Filter hide the list.
        Filter(-1, end > start ? text.substr(start, end - start) : "");
    }
    if (!m_completing && (m_mode & kAcWholeText)) Filter(-1, text);
    return true;
}

CAutoCompleteModel::KeyResult CAutoCompleteModel::HandleKey(AcKey key, bool fromList, const std::string& text,
                                                           int64_t caret) {
    KeyResult r;
    // Enter has nothing to insert: each move through the list has already returned its text for
    // the field.
    if (key == AcKey::Enter || key == AcKey::Escape) {
        Hide();
        r.handled = true;
        return r;
    }
    if (key == AcKey::Left || key == AcKey::Right || key == AcKey::Other) return r;
    if (!m_shown && (m_mode & kAcShowAllOnKeys) && text.empty()) {
        ShowAll();
        r.handled = true;
        return r;
    }
    if (m_shown && (m_mode & (kAcWholeText | kAcPath | kAcStartFolder))) {
        m_completing = true;
        std::string chosen = fromList ? GetSelectedText() : Navigate(key);
        // Folder entries end in a backslash. Leaving it off lets the user type it, and that change
        // makes OnTextChanged list the folder's contents.
        if ((m_mode & kAcPath) && !chosen.empty() && chosen.back() == '\\') chosen.pop_back();
        EnsureVisible(m_selection);
        r.handled = r.textSet = r.notifyCompleted = true;
        r.text = chosen;
        r.selStart = r.selEnd = static_cast<int64_t>(chosen.size());
        m_completing = false;
        return r;
    }
    if (m_shown && (m_mode & kAcWord)) {
        m_completing = true;
        const size_t start = FindWordStart(text, caret - 1);
        const size_t end = std::max(FindWordEnd(text, caret), start);
        const std::string entry = fromList ? GetSelectedText() : Navigate(key);
        r.handled = r.textSet = r.notifyCompleted = true;
        // With a space as separator, "foo ba", caret 6 and entry "bar" give start 4, end 6 and
        // "foo bar", with 4 to 7 selected.
        r.text = text.substr(0, start) + entry + text.substr(end);
        r.selStart = static_cast<int64_t>(start);
        r.selEnd = static_cast<int64_t>(start + entry.size());
        m_completing = false;
        return r;
    }
    return r;
}

void CAutoCompleteModel::ScanFolder(const std::string& path) {
    std::string folder = path;
    if (folder.empty() || folder.back() != '\\') folder = DriveAndFolder(folder);
    if (folder.empty()) return;
    folder[0] = pf::ToUpperAscii(folder[0]);
    folder = pf::AddTrailingBackslash(folder);
    // Typing on within one folder reuses the entries instead of reading the disk at each key.
    if (pf::EqualsNoCase(folder, m_lastFolder) && !m_all.empty()) return;
    m_lastFolder = folder;
    std::vector<pf::FindData> found;
    if (!pf::FindFiles(folder + "*.*", found) || found.empty()) return;
    RemoveAll();
    for (const pf::FindData& e : found) {
        if (e.attributes & (pf::kFileAttributeHidden | pf::kFileAttributeSystem)) continue;
        std::string name = e.name;
        if (e.attributes & pf::kFileAttributeDirectory) {
            if (name == "." || name == ".." || (m_mode & kAcSkipFolders)) continue;
            name += "\\";
        } else if (m_mode & kAcSkipFiles) {
            continue;
        }
        // Start-folder mode matches bare names; otherwise the folder is put in front so that the
        // typed path is a prefix of the entry. Order does not matter here, as Filter sorts its
        // result.
        m_all.push_back((m_mode & kAcStartFolder) ? name : folder + name);
    }
}
