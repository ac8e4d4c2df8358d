#pragma once
// The script editor's settings file `_codeprefs.xml` (one per user, beside
// the settings store): display options, colours, font styles, font, line
// numbering, undo depth, the ten recorded macros and the hot-key table.
// The record holds what the file holds; a value the file lacks is absent,
// and the editor window keeps the control's own value for it. Macro and
// hot-key bytes are the editor control's own and are kept uninterpreted.
//
//   <?xml version="1.0" encoding="iso-8859-1"?>   ("UTF-8" when the face name is not ASCII)
//   <CodePreferences>
//     <WindowProperties><COLORSYNTAX>1</COLORSYNTAX>...</WindowProperties>
//     <ColorInfo><WindowBackground>16777215</WindowBackground>...</ColorInfo>
//     <FontStyleInfo><NumericLiteral>0</NumericLiteral><PlainText>0</PlainText>...</FontStyleInfo>
//     <Font><lfHeight>-12</lfHeight>...<lfFaceName>Courier New</lfFaceName></Font>
//     <LineNumbering><Enabled>1</Enabled><StartAt>1</StartAt><Style>10</Style></LineNumbering>
//     <UndoLevels><UndoLimit>-1</UndoLimit></UndoLevels>
//     <Macros><Macro0 BuffSize="0"></Macro0>...<Macro9 BuffSize="12">Base64</Macro9></Macros>
//     <HotKeys><HOTKEYS BuffSize="32">Base64</HOTKEYS></HotKeys>
//   </CodePreferences>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CodeEditorFont {
    int32_t lfHeight = -12;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    uint32_t lfWeight = 400;
    int32_t lfItalic = 0;
    int32_t lfUnderline = 0;
    int32_t lfStrikeOut = 0;
    int32_t lfCharSet = 0;
    int32_t lfOutPrecision = 2;
    int32_t lfClipPrecision = 3;
    int32_t lfQuality = 1;
    int32_t lfPitchAndFamily = 0x31;
    std::string lfFaceName = "Courier New";

    bool operator==(const CodeEditorFont&) const = default;
};

struct CodeEditorLineNumbering {
    std::optional<int32_t> Enabled;
    std::optional<int32_t> StartAt;
    std::optional<uint32_t> Style;

    bool operator==(const CodeEditorLineNumbering&) const = default;
};

// One default hot key: a 16-byte record of the control (modifier byte at 0,
// virtual-key code at 4, an empty second chord at 8 and 12).
struct DefaultHotKey {
    uint8_t Modifiers;    // 1 Shift, 2 Ctrl, 4 Alt
    uint32_t VirtualKey;
    int32_t Command;
    bool UnbindCommandFirst;  // every hot key of the command goes first
    bool UnbindChordFirst;    // the chord itself goes first

    std::array<uint8_t, 16> Record() const;
};

class CCodeEditorPrefs {
public:
    static constexpr size_t kWindowPropertyCount = 18;
    static constexpr size_t kColorCount = 31;
    static constexpr size_t kFontStyleCount = 12;
    static constexpr size_t kMacroCount = 10;
    // A macro or hot-key table claiming more bytes than this counts as absent.
    static constexpr int64_t kMaxBufferSize = 1 << 20;

    // Element names, in record order.
    static const std::array<const char*, kWindowPropertyCount> kWindowPropertyNames;
    static const std::array<const char*, kColorCount> kColorNames;
    // By byte of the font-style record (the file writes byte 1 before byte 0).
    static const std::array<const char*, kFontStyleCount> kFontStyleNames;

    enum LoadResult {
        kNoFile,         // missing or not parsable: install the default hot keys
        kWrongRoot,      // no CodePreferences root: apply nothing
        kNoHotKeys,      // loaded, no HotKeys element: the control's defaults plus Ctrl+A
        kLoaded,
    };

    // The file's path in the settings folder.
    static std::string PathInFolder(const std::string& folder);

    // The whole record replaced by what the file holds.
    LoadResult Load(const std::string& path);
    // Writes every present value; the macros and the hot-key table always
    // (empty text and BuffSize 0 when absent). True when saved; false, with
    // nothing written, for a face name holding a zero byte.
    bool Save(const std::string& path) const;

    // Bound in this order after the control's own defaults are restored.
    static const std::vector<DefaultHotKey>& DefaultHotKeys();

    std::array<std::optional<int32_t>, kWindowPropertyCount> WindowProperties;
    std::optional<std::array<std::optional<uint32_t>, kColorCount>> Colors;
    std::optional<std::array<std::optional<uint8_t>, kFontStyleCount>> FontStyles;
    std::optional<CodeEditorFont> Font;
    std::optional<CodeEditorLineNumbering> LineNumbering;
    std::optional<int32_t> UndoLimit;
    std::array<std::optional<std::string>, kMacroCount> Macros;  // bytes
    std::optional<std::string> HotKeys;                          // bytes
};
