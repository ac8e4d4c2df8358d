#pragma once
// A whole text file (at most 10 MB) as one UTF-8 string and as its lines
// split at CR LF (empty lines kept, so an empty text is one empty line).

#include "core/StringTokenizer.h"

#include <string>

class CTextFileLines {
public:
    CTextFileLines();
    virtual ~CTextFileLines() = default;

    // 0 read, 1 missing, 2 cannot be opened or read, 3 larger than 10 MB.
    // On 0 the path and the text are stored; otherwise the text is emptied
    // and the stored path kept.
    int Load(const std::string& winPath);
    // Writes the text to winPath, or to the stored path when it is empty;
    // 0 written, 1 the file cannot be created.
    int Save(const std::string& winPath = std::string());

    std::string GetText() const { return m_text; }
    void SetText(const std::string& text);
    bool IsEmpty() const { return m_text.empty(); }
    const std::string& GetPath() const { return m_path; }

    int GetLineCount() const { return m_lines.GetCount(); }
    // A copy of the line; empty for an index outside the list.
    std::string GetLine(int index) const { return m_lines.GetToken(index); }
    // 1 for an index outside the list (nothing changed), else 0.
    int RemoveLine(int index);
    // Inserts before the line at index, or appends for -1; 1 for an index
    // below -1 or not below the count, else 0.
    int InsertLine(const std::string& line, int index);
    // The first line from start (and below end unless end is -1) that
    // contains search; -1 when none or start is out of range.
    int FindLine(const std::string& search, int start = 0, bool caseSensitive = true,
                 int end = -1) const;

    // Result codes as Load and Save give them.
    static int ReadTextFile(const std::string& winPath, std::string& text);
    static int WriteTextFile(const std::string& winPath, const std::string& text);

private:
    void Rebuild(const std::vector<std::string>& lines);

    std::string m_path;
    std::string m_text;
    CStringTokenizer m_lines;
};
