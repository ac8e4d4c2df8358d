#pragma once
// Fills an HTML template with values. Fields are comments "<!--*Name*-->";
// a repeat block "<!--*REPEAT:Name=...*-->" keeps a row pattern whose cells
// are written "*Key*". Generated rows go above the block, which stays in the
// page.

#include <string>
#include <vector>

class CHtmlTemplate {
public:
    struct Cell {
        std::string key;
        std::string value;
    };

    CHtmlTemplate() = default;
    virtual ~CHtmlTemplate() = default;

    // Reads the file at m_templatePath into the text (at most 2000000
    // bytes); true on success. A failed load leaves the text unchanged.
    bool LoadTemplate();
    // Writes the text to m_outputPath; true on success. A failed save
    // leaves any existing file whole.
    bool Save();
    // Save, then hand the page to the services' shell open or HTML print;
    // true when both succeed (the file stays written either way).
    bool SaveAndOpen();
    bool SaveAndPrint();

    // Replaces every field tag of that name (matched ignoring case).
    void ReplaceField(const std::string& name, const std::string& value);
    // The row pattern of the repeat block of that name (the name matched
    // with case); empty when there is none.
    std::string GetRepeatBlock(const std::string& name) const;
    // Fills a copy of rowPattern with the cells (placeholders matched
    // ignoring case; unknown ones stay) and inserts it right before the
    // repeat block of that name, or at the start when there is none.
    void InsertRepeat(const std::string& rowPattern, const std::vector<Cell>& cells,
                      const std::string& name);

    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

    // Replaces the first occurrence of find at or after start, ignoring
    // (ASCII) case; true when one was replaced.
    static bool ReplaceFirstNoCase(std::string& text, const std::string& find,
                                   const std::string& replacement, size_t start = 0);
    // 0 read, 1 missing, 2 cannot be opened or read, 3 larger than
    // 2000000 bytes. Read as every text file is (see core/TextFile.h).
    static int LoadTextFile(const std::string& winPath, std::string& text);
    // 0 written, 1 the file cannot be created.
    static int WriteTextFile(const std::string& winPath, const std::string& text);

    std::string m_outputPath;
    std::string m_templatePath;

private:
    static size_t ReplaceAllNoCase(std::string& text, const std::string& find,
                                   const std::string& replacement);

    std::string m_text;
};
