/*
 * Turns a .reg file into Lua script lines that call Registry.CreateKey and Registry.SetValue.
 * Import checks and loads the file, takes the format from its first line, then hands each section
 * to ImportSection. That joins continued lines into whole entries and passes them to
 * ImportValueLine, which splits name from data and has ParseValueData work out the type and text.
 * The generated calls go through WriteLine, into the editor if one is set and otherwise into
 * Output. The format flag must be set before values are parsed, since it decides how hex string
 * bytes are decoded.
 */
#include "scripting/RegFileImporter.h"

#include "core/FileStatus.h"
#include "core/TextEncoding.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/Utf8.h"
#include "platform/WinPath.h"
#include "screens/ControlTypes.h"

#include <vector>

using qv::platform::EqualsNoCase;
using qv::platform::ToUpperAscii;

namespace {

const char kCancelled[] = "Operation cancelled by user";

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::string p(prefix);
    return text.size() >= p.size() && EqualsNoCase(text.substr(0, p.size()), p);
}

bool IsSectionLine(const std::string& line) {
    return !line.empty() && line.front() == '[' && line.back() == ']';
}

// The five roots the runtime knows, in upper case; empty for anything else.
std::string KnownRoot(const std::string& name) {
    static const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                                         "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    // The table's spelling is returned, not the file's, because the result goes into the script as
    // a bare identifier: "hkey_users" yields HKEY_USERS. Short forms such as HKLM are not matched.
    for (const char* root : kRoots)
        if (EqualsNoCase(name, root)) return root;
    return {};
}

// A REG string from its opening quote: \\ and \" decoded, up to the closing
// unescaped quote. `end` gets the index after that quote; false when the
// string is not closed.
bool ReadQuoted(const std::string& text, size_t begin, std::string& out, size_t& end) {
    out.clear();
    for (size_t i = begin + 1; i < text.size(); ++i) {
        const char c = text[i];
        // Only these two escapes are decoded; a backslash before another character is kept. So
        // "a\"b" gives a"b, and the escaped quote does not end the string.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out += text[++i];
        } else if (c == '"') {
            end = i + 1;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

size_t SkipBlanks(const std::string& text, size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    return pos;
}

} // namespace

// Reads at most four digits and stops at the first character it cannot use; an empty token gives
// 0.
int CRegFileImporter::HexToInt(const std::string& token) {
    int value = 0;
    for (size_t i = 0; i < token.size() && i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        int digit;
        // The low four bits give the digit: '7' is 0x37, so 7. The range is wider than the decimal
        // digits, so ':' (0x3A) counts as 10.
        if (c >= 42 && c <= 63) digit = c & 0x0F;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * 16 + digit;
    }
    return value;
}

// Reads hex text with optional leading blanks, sign and 0x: "0000001f" gives 31, and text without
// digits gives 0.
uint32_t CRegFileImporter::ParseDword(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The prefix is skipped only when a hex digit follows it; otherwise the 0 is read as the
    // number and the x ends it.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexValue(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int d = hexValue(text[i]);
        if (d < 0) break;
        value = value * 16 + static_cast<uint64_t>(d);
        // Clamping on each round keeps the 64-bit value from wrapping however many digits follow.
        // "1ffffffff" ends as 0xFFFFFFFF, and a minus sign no longer matters then.
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (overflow) return 0xFFFFFFFFu;
    const uint32_t v = static_cast<uint32_t>(value);
    // A negative number wraps modulo 2^32, so "-1" gives 4294967295.
    return negative ? static_cast<uint32_t>(0u - v) : v;
}

void CRegFileImporter::Pump() { qv::platform::PumpPendingMessages(); }

void CRegFileImporter::ShowText(const std::string& text) {
    if (ProgressDialog) ProgressDialog->SetText(text);
}

void CRegFileImporter::WriteLine(const std::string& line) {
    // ImportSection resets this count and reads it afterwards to learn whether the section
    // produced a call.
    ++m_written;
    // The editor gets the line break before the text, so each call starts on a fresh line after
    // whatever is at the caret. Output gets it after the text and stays empty while an editor is
    // set.
    if (Editor) Editor->InsertTextAtCaret("\r\n" + line);
    else Output += line + "\r\n";
}

std::string CRegFileImporter::LineAt(int index) const {
    // The index one past the last line is allowed and reads as an empty line; ImportSection's loop
    // asks for it.
    return index < Lines.GetCount() ? Lines.GetToken(index) : std::string();
}

// Returns 1 on success and 0 with ErrorText set. Lines written before a cancel are not taken back.
int CRegFileImporter::Import(const std::string& path) {
    Output.clear();
    ErrorText.clear();
    ShowText("Loading REG file...");

    if (!qv::platform::PathExists(path)) {
        ErrorText = "The specified file does not exist: " + path;
        return 0;
    }
    Pump();
    if (Cancelled()) {
        ErrorText = kCancelled;
        return 0;
    }
    CFileStatus status;
    if (!GetFileStatus(path, status)) {
        ErrorText = "The failed to get file status: " + path;
        return 0;
    }
    if (Cancelled()) {
        ErrorText = kCancelled;
        return 0;
    }

    Lines.SetCancelFlag(&CancelFlag);
    Lines.SetProgressDialog(ProgressDialog);
    Lines.SetTotal(static_cast<double>(status.m_size));
    if (!Lines.ReadFile(path)) {
        ErrorText = "Failed to read file: " + path;
        return 0;
    }
    if (Lines.GetCount() < 2) {
        ErrorText = "Not a valid REG file.  Must have at least two lines.";
        return 0;
    }
    if (Cancelled()) {
        ErrorText = kCancelled;
        return 0;
    }

    const std::string header = Lines.GetToken(0);
    static const char kV4[] = "REGEDIT4";
    static const char kV5[] = "Windows Registry Editor Version 5.00";
    // The signature matches as the whole line in any case, or anywhere within the line in its
    // exact case, so extra characters around it do no harm.
    if (EqualsNoCase(header, kV4) || header.find(kV4) != std::string::npos) {
        IsVersion5 = 0;
    } else if (EqualsNoCase(header, kV5) || header.find(kV5) != std::string::npos) {
        IsVersion5 = 1;
    } else {
        ErrorText = "Could not identify .REG file format.";
        return 0;
    }

    if (Editor) Editor->InsertTextAtCaret("\r\n--Imported from REG file: " + path);

    ShowText("Locating sections...");
    int result = 1;
    for (int i = 1; i < Lines.GetCount(); ++i) {
        Pump();
        if (Cancelled()) {
            ErrorText = kCancelled;
            result = 0;
            break;
        }
        // ImportSection reads ahead but does not move this index, so the section's own lines pass
        // through here again and are skipped because they are not section lines. Lines before the
        // first section are ignored.
        if (IsSectionLine(Lines.GetToken(i))) {
            result = ImportSection(i);
            if (result == 0) break;
        }
    }

    if (Editor) Editor->InsertTextAtCaret("\r\n");
    return result;
}

int CRegFileImporter::ImportSection(int index) {
    const std::string sectionLine = Lines.GetToken(index);
    std::string section = sectionLine;
    while (!section.empty() && section.back() == ']') section.pop_back();
    size_t lead = section.find_first_not_of('[');
    section.erase(0, lead == std::string::npos ? section.size() : lead);

    // Splits at the first backslash: HKEY_CURRENT_USER\Software\X gives that root and the path
    // Software\X. Without a backslash the path is empty.
    const size_t slash = section.find('\\');
    const std::string rootText = section.substr(0, slash);
    const std::string keyPath = slash == std::string::npos ? std::string() : section.substr(slash + 1);
    const std::string root = KnownRoot(rootText);
    const bool deletion = !rootText.empty() && rootText.front() == '-';
    if (root.empty() || deletion) {
        qv::platform::Warn(deletion ? "REG file: key deletion not imported: " + sectionLine
                                    : "REG file: section outside the registry roots not imported: " + sectionLine);
    }
    // A skipped section is still walked to its end, which keeps progress and cancelling working,
    // but nothing is written for it.
    const bool importing = !root.empty();

    m_written = 0;
    std::string entry;
    bool sawCancel = false;
    const int count = Lines.GetCount();
    for (int j = index + 1; j <= count && !sawCancel; ++j) {
        Pump();
        // Cancelling only raises the flag: the current line is still handled and the pending entry
        // is still written below before 0 is returned.
        if (Cancelled()) {
            ErrorText = kCancelled;
            sawCancel = true;
        }
        std::string line = LineAt(j);
        while (!line.empty() && line.back() == '\\') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        line.erase(0, first == std::string::npos ? line.size() : first);

        if (IsSectionLine(line)) break;
        if (!line.empty() && (line[0] == '"' || line[0] == '@' || line[0] == ';')) {
            // An entry is known to be complete only when the next one starts, so the previous one
            // is written here.
            if (!entry.empty() && importing) ImportValueLine(root, keyPath, entry);
            entry = line;
            const int percent = static_cast<int>(static_cast<double>(j) / count * 100.0);
            ShowText("Importing: " + std::to_string(percent) + "%\r\nSection: " + sectionLine + "\r\nLine: " + line);
        } else {
            entry += line;
        }
    }
    if (importing) {
        // No later line pushes out the last entry, so it is written after the loop.
        if (!entry.empty()) ImportValueLine(root, keyPath, entry);
        // A section that gave no call, being empty or holding only comments, still creates its
        // key; the empty text asks ImportValueLine for CreateKey.
        if (m_written == 0) ImportValueLine(root, keyPath, std::string());
    }
    return sawCancel ? 0 : 1;
}

int CRegFileImporter::ImportValueLine(const std::string& rootName, const std::string& keyPath,
                                      const std::string& valueText) {
    if (valueText.empty()) {
        WriteLine("Registry.CreateKey(" + rootName + ",\"" + EscapeLuaString(keyPath) + "\");");
        return 1;
    }
    if (valueText[0] == ';') return 1;  // a comment

    std::string name, data;
    // The quoted name is read to its closing quote before the equals sign is sought, so "a=b"="c"
    // gives the name a=b. Malformed entries are dropped without a line.
    if (valueText[0] == '"') {
        size_t end = 0;
        if (!ReadQuoted(valueText, 0, name, end)) return 1;
        end = SkipBlanks(valueText, end);
        if (end >= valueText.size() || valueText[end] != '=') return 1;
        data = valueText.substr(end + 1);
    } else if (valueText[0] == '@') {
        // The key's default value: the name stays empty and is written as "".
        const size_t eq = SkipBlanks(valueText, 1);
        if (eq >= valueText.size() || valueText[eq] != '=') return 1;
        data = valueText.substr(eq + 1);
    } else {
        const size_t eq = valueText.find('=');
        if (eq == std::string::npos) return 1;
        name = valueText.substr(0, eq);
        data = valueText.substr(eq + 1);
        size_t nameEnd = name.find_last_not_of(" \t");
        name.resize(nameEnd == std::string::npos ? 0 : nameEnd + 1);
        while (!name.empty() && name.back() == '"') name.pop_back();
        while (!name.empty() && name.front() == '"') name.erase(0, 1);
    }
    const size_t dataStart = data.find_first_not_of(" \t");
    data.erase(0, dataStart == std::string::npos ? data.size() : dataStart);
    if (data == "-") {
        qv::platform::Warn("REG file: value deletion not imported: " + valueText);
        return 1;
    }

    std::string type, value;
    ParseValueData(data, type, value);
    // Path, name and value are escaped because they land inside Lua string literals. Root and type
    // come from fixed sets and go in bare; even a DWORD's value is quoted, in decimal.
    WriteLine("Registry.SetValue(" + rootName + ",\"" + EscapeLuaString(keyPath) + "\",\"" + EscapeLuaString(name) +
              "\",\"" + EscapeLuaString(value) + "\"," + type + ");");
    return 1;
}

void CRegFileImporter::ParseValueData(const std::string& data, std::string& type, std::string& value) {
    value.clear();
    if (data.size() > 6 && StartsWithNoCase(data, "dword:")) {
        type = "REG_DWORD";
        value = std::to_string(ParseDword(data.substr(6)));
        return;
    }
    // String data still has its opening quote here, so a text value that begins with hex does not
    // match.
    if (data.size() > 3 && StartsWithNoCase(data, "hex")) {
        const bool expand = data.size() > 6 && StartsWithNoCase(data, "hex(2):");
        const bool multi = data.size() > 6 && StartsWithNoCase(data, "hex(7):");
        const size_t colon = data.find(':');
        const std::string bytesText = colon == std::string::npos ? data : data.substr(colon + 1);
        // Other hex kinds, hex(b): for example, are also written as REG_BINARY. The bytes stay
        // text, with commas turned to blanks: 0a,ff becomes 0A FF.
        if (!expand && !multi) {
            type = "REG_BINARY";
            if (colon == std::string::npos) {
                value = data;
                return;
            }
            value = bytesText;
            for (char& c : value)
                if (c == ',') c = ' ';
            value = ToUpperAscii(value);
            return;
        }
        type = expand ? "REG_EXPAND_SZ" : "REG_MULTI_SZ";

        std::vector<uint8_t> bytes;
        size_t pos = 0;
        while (pos <= bytesText.size()) {
            size_t comma = bytesText.find(',', pos);
            if (comma == std::string::npos) comma = bytesText.size();
            // Empty pieces, as left by a trailing comma, add no byte.
            if (comma > pos) bytes.push_back(static_cast<uint8_t>(HexToInt(bytesText.substr(pos, comma - pos))));
            pos = comma + 1;
        }
        // Code units: UTF-16 little-endian in a version 5 file, single
        // Windows-1252 bytes in a REGEDIT4 file.
        std::vector<uint32_t> units;
        if (IsVersion5) {
            // The low byte comes first, so 41,00 gives 0x0041; an odd last byte is dropped.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(bytes[i] | (uint32_t(bytes[i + 1]) << 8));
        } else {
            units.assign(bytes.begin(), bytes.end());
        }
        // Text is converted a run at a time, so that a UTF-16 surrogate pair reaches the converter
        // whole.
        std::vector<char16_t> run;  // the text since the last zero
        auto flush = [&]() {
            if (IsVersion5) {
                value += qv::platform::Utf16UnitsToUtf8(run.data(), run.size());
            } else {
                std::string narrow(run.begin(), run.end());
                value += qv::text::Cp1252ToUtf8(narrow);
            }
            run.clear();
        };
        for (uint32_t u : units) {
            // A zero ends an expandable string at once, while in a multi-string it becomes a bar:
            // A, zero, B, zero, zero gives A|B||.
            if (u == 0) {
                flush();
                if (expand) return;
                value += '|';
            } else {
                run.push_back(static_cast<char16_t>(u));
            }
        }
        // Covers text that has no closing zero.
        flush();
        return;
    }

    type = "REG_SZ";
    std::string text = data;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the escaping backslash so that the next character is taken literally: C:\\Temp
        // becomes C:\Temp.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) ++i;
        value += text[i];
    }
}
