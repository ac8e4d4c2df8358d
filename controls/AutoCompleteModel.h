#pragma once
// The rules of the auto-complete edit and its popup, without a window: the
// mode flags, the entries and their filtering, the keys, the word and path
// completion and the folder scan. The window feeds it the control's text,
// caret and focus and shows what it answers.

#include <cstdint>
#include <string>
#include <vector>

enum AutoCompleteMode : int32_t {
    kAcWholeText = 0x1,
    kAcWord = 0x2,
    kAcPath = 0x4,
    kAcStartFolder = 0x8,
    kAcShowAllOnKeys = 0x10,
    kAcMatchAnywhere = 0x20,
    kAcSkipFolders = 0x10000,
    kAcSkipFiles = 0x20000,
};

enum class AcKey { PageUp, PageDown, End, Home, Up, Down, Enter, Escape, Left, Right, Other };

// Notification values of message 2224 to the parent.
enum : int { kAcNotifyCompleted = 256, kAcNotifyChanged = 1024 };

class CAutoCompleteModel {
public:
    static constexpr int kMaxRows = 8;

    // 0x10 alone becomes 0x11; path mode makes "\" the separator.
    void SetMode(int32_t flags);
    int32_t Mode() const { return m_mode; }
    const std::string& Separators() const { return m_separators; }

    void AddString(const std::string& text) { m_all.push_back(text); }
    void RemoveAll();
    // Replaces the entries and sorts them (letter case ignored).
    void SetCompletionStrings(const std::vector<std::string>& entries);
    const std::vector<std::string>& Entries() const { return m_all; }

    // The entries from index start on that match text (at their start, or
    // anywhere with 0x20), sorted; -1 (hidden) without entries, text or a
    // valid start; 1 otherwise, hidden when nothing matched.
    int Filter(int start, const std::string& text, bool showAll = false);
    void ShowAll();
    void Hide();
    bool IsShown() const { return m_shown; }
    const std::vector<std::string>& Shown() const { return m_list; }

    // Rows: the popup's visible rows (at most 8 unless the user sized it)
    // and the first visible one; the selection, -1 for none.
    int VisibleRows() const;
    void SetSizedRows(int rows) { m_sizedRows = rows; }
    int FirstRow() const { return m_first; }
    int Selection() const { return m_selection; }
    void SelectIndex(int index);
    // Moves the selection (wrapping) and answers the selected text.
    std::string Navigate(AcKey key);
    std::string GetSelectedText() const;
    // True when the list scrolled.
    bool EnsureVisible(int index);

    // The word around a position: it starts after the last separator at or
    // before the position and ends before the next separator.
    size_t FindWordStart(const std::string& text, int64_t pos) const;
    size_t FindWordEnd(const std::string& text, int64_t pos) const;

    // The control's text changed: hasFocus false means the program set it.
    // Answers whether the parent is told (always, with 1024).
    bool OnTextChanged(const std::string& text, int64_t caret, bool hasFocus);

    struct KeyResult {
        bool handled = false;
        bool textSet = false;  // the control's text becomes text
        std::string text;
        int64_t selStart = 0, selEnd = 0;
        bool notifyCompleted = false;  // 2224 with 256 to the parent
    };
    // A key in the control (fromList: a row was chosen in the popup).
    KeyResult HandleKey(AcKey key, bool fromList, const std::string& text, int64_t caret);

    // Folder completion: lists the folder that path names ("\"-terminated
    // paths name themselves, others their drive and folder).
    void ScanFolder(const std::string& path);
    void ScanStartFolder(const std::string& path) {
        if (m_mode & kAcStartFolder) ScanFolder(path);
    }
    const std::string& LastFolder() const { return m_lastFolder; }

private:
    int32_t m_mode = kAcWholeText;
    std::string m_separators;
    std::vector<std::string> m_all, m_list;
    std::string m_lastFolder;
    bool m_shown = false, m_completing = false;
    int m_first = 0, m_selection = -1, m_sizedRows = 0;
};
