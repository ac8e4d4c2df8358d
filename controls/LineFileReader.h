#pragma once
// Reads a text file into the token list of a string tokenizer, one token per
// line, so the caller walks the lines with GetCount and GetToken.
//
// Text comes out as UTF-8: a UTF-16 file (either byte order, told by its
// byte-order mark) is converted, a byte-order mark is dropped, and other
// files are decoded as the text files of the program are (see
// core/TextFile.h). Lines end at a line feed; the last line counts also
// without one. Each line loses its trailing white space (so a carriage
// return goes); leading white space stays.

#include "controls/ProgressText.h"
#include "core/StringTokenizer.h"

#include <cstdint>
#include <string>

class CLineFileReader : public CStringTokenizer {
public:
    CLineFileReader();
    ~CLineFileReader() override = default;

    // 1 when the file was read, 0 when it could not be opened or read (the
    // token list is then empty). The tokenizer's text becomes empty and its
    // delimiter "\r\n".
    int ReadFile(const std::string& winPath);

    // True when the file opens and its first two bytes, read as a
    // little-endian word, are 0xFEFF or 0xFFFE.
    static bool HasUtf16ByteOrderMark(const std::string& winPath);

    // Bytes that make 100 %; 0 shows no progress.
    void SetTotal(double total) { m_total = total; }
    double GetTotal() const { return m_total; }
    // Bytes accounted for: every line's length plus 2.
    double GetProcessed() const { return m_processed; }
    // The caller's flag (not owned; may be null); non-zero asks to stop.
    void SetCancelFlag(int32_t* flag) { m_cancelFlag = flag; }
    // Where progress texts go (not owned; may be null).
    void SetProgressDialog(IProgressText* dialog) { m_progress = dialog; }

    // The cancel flag's value; false without a flag. The reader never asks
    // it; callers do between their own steps.
    bool IsCancelled() override { return m_cancelFlag && *m_cancelFlag != 0; }

protected:
    // The progress step, for each line.
    void OnToken(std::string token) override;
    virtual void SetProgressText(const std::string& text);

private:
    double m_total = 0;
    double m_processed = 0;
    int32_t m_dotCount = 0;
    int32_t* m_cancelFlag = nullptr;
    IProgressText* m_progress = nullptr;
};
