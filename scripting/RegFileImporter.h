#pragma once
// Turns a registry export file (.reg) into Lua lines that call the patch
// runtime's registry actions: one Registry.SetValue per value and one
// Registry.CreateKey per key without values.
//
// The lines go to the editor (each preceded by CR LF, after a header line,
// with one CR LF at the end) or, without an editor, to Output (each
// followed by CR LF). Only sections under the five HKEY_ roots are
// imported; a section naming anything else, and a deletion ("[-...]" or a
// value set to "-"), writes nothing and is reported as a warning.

#include "controls/LineFileReader.h"
#include "controls/ProgressText.h"

#include <cstdint>
#include <string>

// Where the editor takes inserted text: at the caret, leaving the caret
// after it.
class IScriptInsertTarget {
public:
    virtual ~IScriptInsertTarget() = default;
    virtual void InsertTextAtCaret(const std::string& text) = 0;
};

class CRegFileImporter {
public:
    CRegFileImporter() = default;
    virtual ~CRegFileImporter() = default;
    CRegFileImporter(const CRegFileImporter&) = delete;
    CRegFileImporter& operator=(const CRegFileImporter&) = delete;

    // Non-zero on success; on failure ErrorText says why. Lines written
    // before a failure stay written.
    int Import(const std::string& path);
    const std::string& GetErrorText() const { return ErrorText; }

    // At most 4 leading characters: codes 42 to 63 count their low 4 bits,
    // a-f and A-F 10 to 15, anything else ends the number.
    static int HexToInt(const std::string& token);
    // The 32-bit strtoul of base 16: leading white space, a sign (a "-"
    // negates modulo 2^32), an optional 0x; overflow gives 0xFFFFFFFF.
    static uint32_t ParseDword(const std::string& text);

    int32_t CancelFlag = 0;                     // set by the working dialog's Cancel
    IProgressText* ProgressDialog = nullptr;    // not owned, may be null
    IScriptInsertTarget* Editor = nullptr;      // not owned, may be null
    int32_t IsVersion5 = 0;                     // 0 REGEDIT4, 1 version 5.00
    std::string Output;
    std::string ErrorText;
    CLineFileReader Lines;

protected:
    // The section that starts at the line; 0 when the walk saw Cancel.
    virtual int ImportSection(int index);
    // One collected entry (an empty text writes the key); always 1.
    virtual int ImportValueLine(const std::string& rootName, const std::string& keyPath,
                                const std::string& valueText);
    // The data after "=" as a registry type name and the value's text.
    virtual void ParseValueData(const std::string& data, std::string& type, std::string& value);

private:
    bool Cancelled() const { return CancelFlag != 0; }
    void Pump();
    void ShowText(const std::string& text);
    void WriteLine(const std::string& line);
    std::string LineAt(int index) const;

    size_t m_written = 0;  // lines written for the current section
};
