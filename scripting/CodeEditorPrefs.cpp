/*
 * Reads and writes the editor's settings record as an XML file with one section per group of
 * settings, and holds the editor's own default hot keys. Loading clears the record, checks the
 * root and then visits the sections one by one, leaving unset whatever is absent, so that a caller
 * can tell a missing value from a zero. Saving walks the same groups and skips unset values,
 * except that macros and the hot-key table get an element even when empty. The name tables are
 * shared by both directions and tie each array index to its element name.
 */
#include "scripting/CodeEditorPrefs.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char kRoot[] = "CodePreferences";

// The file lists the font styles in this order of record bytes.
const size_t kFontStyleFileOrder[CCodeEditorPrefs::kFontStyleCount] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Enters the root's child section; false when there is none.
bool EnterSection(CXmlDocument& doc, int rootParent, int root, const char* name) {
    // Each search starts again from the root, because the section read before left the position
    // inside itself. This also lets loading go on after a missing section without any step back
    // out.
    doc.SetPosition(rootParent, root, 0);
    return XmlSeekChild(doc, name) && doc.EnterElement();
}

// Adds a section and steps into it, so that the values written next become its children. The
// caller has to leave the element before adding another section, or that one would end up nested
// in this one.
void AddSection(CXmlDocument& doc, const char* name) {
    doc.AddElement(name, nullptr, false, true);
    doc.EnterElement();
}

// A buffer's bytes: its BuffSize (a count above 0 and at most the limit)
// cut to the bytes the text decodes to. Absent otherwise, and when the text
// decodes to no bytes at all.
std::optional<std::string> ReadBuffer(CXmlDocument& doc, const std::string& name) {
    if (!XmlSeekChild(doc, name)) return std::nullopt;
    const std::string sizeText = doc.GetChildAttribute("BuffSize");
    char* end = nullptr;
    // A missing or non-numeric size parses as 0 and is refused by the next test, as is a negative
    // one. A number too large for the type comes back as its largest value, which the upper limit
    // then catches.
    const long long size = std::strtoll(sizeText.c_str(), &end, 10);
    if (size <= 0 || size > CCodeEditorPrefs::kMaxBufferSize) return std::nullopt;
    const std::string text = doc.GetChildText();
    // The first call passes no buffer and only asks how many bytes the text needs; the second
    // decodes into a string of that size.
    const int room = CXmlDocument::Base64TextToBytes(text, nullptr, 0);
    std::string bytes(static_cast<size_t>(room > 0 ? room : 0), '\0');
    const int got = bytes.empty() ? 0 : CXmlDocument::Base64TextToBytes(text, bytes.data(), room);
    if (got <= 0) return std::nullopt;
    // The smaller count wins: with 8 decoded bytes, a BuffSize of 5 keeps the first 5, and a
    // BuffSize of 20 keeps all 8 rather than padding.
    bytes.resize(static_cast<size_t>(std::min<long long>(size, got)));
    return bytes;
}

// Unset and empty buffers are written alike, as an element without text and a BuffSize of 0.
// ReadBuffer refuses that size, so an empty string that is saved comes back as unset.
void WriteBuffer(CXmlDocument& doc, const std::string& name, const std::optional<std::string>& bytes) {
    const size_t size = bytes ? bytes->size() : 0;
    const std::string text = size ? CXmlDocument::BytesToBase64Text(bytes->data(), size) : std::string();
    doc.AddElement(name, text, false, true);
    doc.SetAttributeAt(doc.GetChildIndex(), "BuffSize", std::to_string(size));
}

} // namespace

// The position in this list is the property's number: Load and Save use it for the
// WindowProperties slot, and the control's property enumeration is cast from the same index.
// Moving a name would attach its stored value to another property, and changing one would leave
// the value in existing files unread.
const std::array<const char*, CCodeEditorPrefs::kWindowPropertyCount> CCodeEditorPrefs::kWindowPropertyNames = {
    "COLORSYNTAX",  "HSPLITTER",     "VSPLITTER",  "HSCROLLBAR",      "VSCROLLBAR",   "WHOLEWORD",
    "AUTOINDENTMODE", "SMOOTHSCROLLING", "LINETOOLTIPS", "LEFTMARGIN", "COLUMNSEL",   "DRAGDROP",
    "CASESENSITIVE", "PRESERVECASE", "TABEXPAND",  "TABSIZE",         "NORMALIZECASE", "SELBOUNDS",
};

// Colours are indexed the same way, and the index is also the one used in the control's own colour
// array.
const std::array<const char*, CCodeEditorPrefs::kColorCount> CCodeEditorPrefs::kColorNames = {
    "WindowBackground",           "LeftMarginBackground",      "BookmarkForeground",
    "BookmarkBackground",         "PlainTextForeground",       "PlainTextBackground",
    "NumericLiteralForeground",   "NumericLiteralBackground",  "KeywordForeground",
    "KeywordBackground",          "OperatorForeground",        "OperatorBackground",
    "ScopeKeywordForeground",     "ScopeKeywordBackground",    "CommentForeground",
    "CommentBackground",          "StringForeground",          "StringBackground",
    "PlainTagTextForeground",     "PlainTagTextBackground",    "TagEntityForeground",
    "TagEntityBackground",        "TagElementNameForeground",  "TagElementNameBackground",
    "TagAttributeNameForeground", "TagAttributeNameBackground", "LineNumberForeground",
    "LineNumberBackground",       "LineNumberSeparateLine",    "LeftMarginSeparateLine",
    "LighlightedLine",
};

// The index here is the style's byte in the control's record. The order in which Save writes the
// styles is set apart from it, by kFontStyleFileOrder.
const std::array<const char*, CCodeEditorPrefs::kFontStyleCount> CCodeEditorPrefs::kFontStyleNames = {
    "PlainText", "NumericLiteral", "Keyword", "Operator", "ScopeKeyword", "Comment",
    "String", "TagText", "TagEntity", "TagElementName", "TagAttributeName", "LineNumber",
};

// Builds the 16-byte hot-key form: modifiers at byte 0 and the key at bytes 4 to 7, lowest byte
// first. Key 0x7B with no modifiers gives 0x7B at byte 4 and zeros elsewhere. Bytes 8 to 15 stay
// zero, which marks a hot key of one chord.
std::array<uint8_t, 16> DefaultHotKey::Record() const {
    std::array<uint8_t, 16> r{};
    r[0] = Modifiers;
    for (int i = 0; i < 4; ++i) r[4 + i] = static_cast<uint8_t>(VirtualKey >> (8 * i));
    return r;
}

// The list is built once, on the first call, and shared afterwards. Its order matters, since
// InstallDefaultHotKeys works through the rows in turn and a later row can undo an earlier one.
// Commands from 1001 up belong to the editor window; the lower ones are run by the control itself.
// Key 0x20 is the space bar and 0x7B is F12.
const std::vector<DefaultHotKey>& CCodeEditorPrefs::DefaultHotKeys() {
    // Modifiers: 2 Ctrl, 3 Ctrl+Shift, 0 none.
    static const std::vector<DefaultHotKey> keys = {
        {2, 'A', 137, true, true},     {2, 'Z', 129, false, false},  {3, 0x20, 243, false, false},
        {3, 'F', 176, false, false},   {2, 'E', 1001, false, false}, {2, 'W', 1012, false, false},
        {2, 'B', 1009, false, false},  {2, 'I', 1010, false, false}, {2, 'D', 1011, false, false},
        {2, 'K', 1013, false, false},  {2, 'X', 197, true, false},   {2, 'C', 198, true, false},
        {2, 'V', 140, true, false},    {2, 'Y', 139, true, false},   {0, 0x7B, 1002, false, false},
        {2, 'O', 1006, false, false},  {2, 'S', 1007, false, false}, {2, 'P', 1008, false, false},
        {2, 'H', 169, true, false},
    };
    return keys;
}

// Adds the separator only when the folder does not already end in a backslash. The emptiness test
// has to come first, because an empty string has no last character to look at.
std::string CCodeEditorPrefs::PathInFolder(const std::string& folder) {
    if (!folder.empty() && folder.back() == '\\') return folder + "_codeprefs.xml";
    return folder + "\\_codeprefs.xml";
}

CCodeEditorPrefs::LoadResult CCodeEditorPrefs::Load(const std::string& path) {
    *this = CCodeEditorPrefs();
    CXmlDocument doc;
    // A file that loads but has no root element counts as no file, so the caller installs the
    // default hot keys. A root with another name is reported separately, and the record is then
    // left at its defaults.
    if (!doc.LoadFile(path) || !doc.HasRootElement()) return kNoFile;
    if (!doc.FindElement(kRoot)) return kWrongRoot;
    const int rootParent = doc.GetParentIndex();
    const int root = doc.GetCurrentIndex();

    if (EnterSection(doc, rootParent, root, "WindowProperties")) {
        for (size_t i = 0; i < kWindowPropertyCount; ++i) {
            int32_t v = 0;
            if (XmlReadInt(doc, kWindowPropertyNames[i], &v)) WindowProperties[i] = v;
        }
    }
    if (EnterSection(doc, rootParent, root, "ColorInfo")) {
        // Set as soon as the section exists, even if no colour in it can be read; the single
        // entries then stay unset and the control's colours are kept.
        Colors.emplace();
        for (size_t i = 0; i < kColorCount; ++i) {
            uint32_t v = 0;
            if (XmlReadDword(doc, kColorNames[i], &v)) (*Colors)[i] = v;
        }
    }
    if (EnterSection(doc, rootParent, root, "FontStyleInfo")) {
        FontStyles.emplace();
        for (size_t i = 0; i < kFontStyleCount; ++i) {
            int32_t v = 0;
            if (XmlReadInt(doc, kFontStyleNames[i], &v)) (*FontStyles)[i] = static_cast<uint8_t>(v);
        }
    }
    if (EnterSection(doc, rootParent, root, "Font")) {
        CodeEditorFont f;
        XmlReadInt(doc, "lfHeight", &f.lfHeight);
        XmlReadInt(doc, "lfWidth", &f.lfWidth);
        XmlReadInt(doc, "lfEscapement", &f.lfEscapement);
        XmlReadInt(doc, "lfOrientation", &f.lfOrientation);
        XmlReadDword(doc, "lfWeight", &f.lfWeight);
        XmlReadInt(doc, "lfItalic", &f.lfItalic);
        XmlReadInt(doc, "lfUnderline", &f.lfUnderline);
        XmlReadInt(doc, "lfStrikeOut", &f.lfStrikeOut);
        XmlReadInt(doc, "lfCharSet", &f.lfCharSet);
        XmlReadInt(doc, "lfOutPrecision", &f.lfOutPrecision);
        XmlReadInt(doc, "lfClipPrecision", &f.lfClipPrecision);
        XmlReadInt(doc, "lfQuality", &f.lfQuality);
        XmlReadInt(doc, "lfPitchAndFamily", &f.lfPitchAndFamily);
        // A face name ends at its first zero byte in the font record; one
        // holding a zero byte is not taken (the default face stays).
        std::string face;
        if (XmlReadString(doc, "lfFaceName", &face) && face.find('\0') == std::string::npos) f.lfFaceName = face;
        Font = f;
    }
    if (EnterSection(doc, rootParent, root, "LineNumbering")) {
        CodeEditorLineNumbering n;
        int32_t i = 0;
        uint32_t u = 0;
        // The two integers share one variable, which is safe to reuse because a value is taken
        // only when its own read succeeds.
        if (XmlReadInt(doc, "Enabled", &i)) n.Enabled = i;
        if (XmlReadInt(doc, "StartAt", &i)) n.StartAt = i;
        if (XmlReadDword(doc, "Style", &u)) n.Style = u;
        LineNumbering = n;
    }
    if (EnterSection(doc, rootParent, root, "UndoLevels")) {
        int32_t v = 0;
        if (XmlReadInt(doc, "UndoLimit", &v)) UndoLimit = v;
    }
    if (EnterSection(doc, rootParent, root, "Macros")) {
        for (size_t i = 0; i < kMacroCount; ++i) Macros[i] = ReadBuffer(doc, "Macro" + std::to_string(i));
    }
    // Tested last, so the other settings are already filled in when this result is returned. A
    // section whose table is missing or refused still counts as loaded, with HotKeys left unset.
    if (!EnterSection(doc, rootParent, root, "HotKeys")) return kNoHotKeys;
    HotKeys = ReadBuffer(doc, "HOTKEYS");
    return kLoaded;
}

bool CCodeEditorPrefs::Save(const std::string& path) const {
    // A face name with a zero byte in it could only be written cut short.
    if (Font && Font->lfFaceName.find('\0') != std::string::npos) return false;
    // The face name is the file's only text; the declaration names the
    // encoding its bytes are in (UTF-8 as soon as one is not ASCII).
    const bool ascii = !Font || std::all_of(Font->lfFaceName.begin(), Font->lfFaceName.end(),
                                            [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    CXmlDocument doc;
    doc.SetDocument(ascii ? "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                          : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    if (!doc.AddElement(kRoot)) return false;

    AddSection(doc, "WindowProperties");
    for (size_t i = 0; i < kWindowPropertyCount; ++i)
        if (WindowProperties[i]) XmlWriteInt(doc, kWindowPropertyNames[i], *WindowProperties[i]);
    doc.LeaveElement();

    if (Colors) {
        AddSection(doc, "ColorInfo");
        for (size_t i = 0; i < kColorCount; ++i)
            if ((*Colors)[i]) XmlWriteDword(doc, kColorNames[i], *(*Colors)[i]);
        doc.LeaveElement();
    }
    if (FontStyles) {
        AddSection(doc, "FontStyleInfo");
        // Name and value are picked by the same byte index, so this order changes only where a
        // style stands in the file, not which value belongs to it.
        for (size_t byte : kFontStyleFileOrder)
            if ((*FontStyles)[byte]) XmlWriteInt(doc, kFontStyleNames[byte], *(*FontStyles)[byte]);
        doc.LeaveElement();
    }
    if (Font) {
        AddSection(doc, "Font");
        XmlWriteInt(doc, "lfHeight", Font->lfHeight);
        XmlWriteInt(doc, "lfWidth", Font->lfWidth);
        XmlWriteInt(doc, "lfEscapement", Font->lfEscapement);
        XmlWriteInt(doc, "lfOrientation", Font->lfOrientation);
        XmlWriteDword(doc, "lfWeight", Font->lfWeight);
        XmlWriteInt(doc, "lfItalic", Font->lfItalic);
        XmlWriteInt(doc, "lfUnderline", Font->lfUnderline);
        XmlWriteInt(doc, "lfStrikeOut", Font->lfStrikeOut);
        XmlWriteInt(doc, "lfCharSet", Font->lfCharSet);
        XmlWriteInt(doc, "lfOutPrecision", Font->lfOutPrecision);
        XmlWriteInt(doc, "lfClipPrecision", Font->lfClipPrecision);
        XmlWriteInt(doc, "lfQuality", Font->lfQuality);
        XmlWriteInt(doc, "lfPitchAndFamily", Font->lfPitchAndFamily);
        XmlWriteString(doc, "lfFaceName", Font->lfFaceName);
        doc.LeaveElement();
    }
    if (LineNumbering) {
        AddSection(doc, "LineNumbering");
        if (LineNumbering->Enabled) XmlWriteInt(doc, "Enabled", *LineNumbering->Enabled);
        if (LineNumbering->StartAt) XmlWriteInt(doc, "StartAt", *LineNumbering->StartAt);
        if (LineNumbering->Style) XmlWriteDword(doc, "Style", *LineNumbering->Style);
        doc.LeaveElement();
    }
    if (UndoLimit) {
        AddSection(doc, "UndoLevels");
        XmlWriteInt(doc, "UndoLimit", *UndoLimit);
        doc.LeaveElement();
    }
    AddSection(doc, "Macros");
    for (size_t i = 0; i < kMacroCount; ++i) WriteBuffer(doc, "Macro" + std::to_string(i), Macros[i]);
    doc.LeaveElement();
    // Written even without a table, so a file saved here loads as kLoaded and not as kNoHotKeys,
    // and loading it does not reset the control's hot keys to the defaults.
    AddSection(doc, "HotKeys");
    WriteBuffer(doc, "HOTKEYS", HotKeys);
    doc.LeaveElement();
    return doc.SaveFile(path);
}
