/*
 * Copies the editor's settings both ways between a live control and the settings record, and
 * through that record to and from disk. Saving reads the control into a fresh record and writes
 * it; loading fills a record from the file and passes it on with the load result, which decides
 * how much is applied. A field left unset in the record keeps what the control already has. Both
 * sides are matched by index, so they must number properties, colours, styles and macros alike.
 */
#include "scripting/CodeEditorPreferences.h"

#include <algorithm>

namespace {

CodeEditorHotKey HotKeyOf(const DefaultHotKey& k) { return CodeEditorHotKey::One(k.Modifiers, k.VirtualKey); }

int32_t ClampProperty(CodeEditorProperty property, int32_t value) {
    // Only the tab size is bounded: 0 becomes 1 and 100 becomes 64, while other properties pass as
    // read.
    if (property == CodeEditorProperty::TabSize) return std::clamp(value, kCodeEditorMinTabSize, kCodeEditorMaxTabSize);
    return value;
}

} // namespace

void InstallDefaultHotKeys(ICodeEditorControl& control) {
    control.RestoreDefaultHotKeys();
    for (const DefaultHotKey& k : CCodeEditorPrefs::DefaultHotKeys()) {
        // Old keys go before the new one is bound, or this loop would remove the binding just
        // made. For Ctrl+A, select all first loses its other keys, then the chord is freed, and
        // only then are the two joined.
        if (k.UnbindCommandFirst)
            for (const CodeEditorHotKey& old : control.GetHotKeys(k.Command)) control.UnbindHotKey(old);
        if (k.UnbindChordFirst) control.UnbindHotKey(HotKeyOf(k));
        control.BindHotKey(HotKeyOf(k), k.Command);
    }
}

CCodeEditorPrefs ReadPreferences(const ICodeEditorControl& control) {
    CCodeEditorPrefs p;
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i)
        p.WindowProperties[i] = control.GetProperty(static_cast<CodeEditorProperty>(i));
    const CodeEditorColors colors = control.GetColors();
    p.Colors.emplace();
    for (size_t i = 0; i < colors.size(); ++i) (*p.Colors)[i] = colors[i];
    const CodeEditorFontStyles styles = control.GetFontStyles();
    p.FontStyles.emplace();
    for (size_t i = 0; i < styles.size(); ++i) (*p.FontStyles)[i] = styles[i];
    p.Font = control.GetFont();
    const CodeEditorLineNumbers n = control.GetLineNumbers();
    p.LineNumbering = CodeEditorLineNumbering{n.Enabled, n.StartAt, n.Style};
    p.UndoLimit = control.GetUndoLimit();
    for (int i = 0; i < static_cast<int>(CCodeEditorPrefs::kMacroCount); ++i) {
        std::string bytes = control.GetMacro(i);
        // An empty macro stays unset, so applying this record leaves that slot of the control
        // alone.
        if (!bytes.empty()) p.Macros[static_cast<size_t>(i)] = std::move(bytes);
    }
    std::string table = control.GetHotKeyTable();
    if (!table.empty()) p.HotKeys = std::move(table);
    return p;
}

bool SavePreferences(const ICodeEditorControl& control, const std::string& winPath) {
    return ReadPreferences(control).Save(winPath);
}

void ApplyPreferences(ICodeEditorControl& control, const CCodeEditorPrefs& p, CCodeEditorPrefs::LoadResult result) {
    if (result == CCodeEditorPrefs::kNoFile) {
        InstallDefaultHotKeys(control);
        return;
    }
    if (result == CCodeEditorPrefs::kWrongRoot) return;

    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) {
        if (!p.WindowProperties[i]) continue;
        const auto property = static_cast<CodeEditorProperty>(i);
        control.SetProperty(property, ClampProperty(property, *p.WindowProperties[i]));
    }
    if (p.Colors) {
        // A colour the file lacks keeps the control's.
        CodeEditorColors colors = control.GetColors();
        for (size_t i = 0; i < colors.size(); ++i)
            if ((*p.Colors)[i]) colors[i] = *(*p.Colors)[i];
        control.SetColors(colors);
    }
    if (p.FontStyles) {
        CodeEditorFontStyles styles = control.GetFontStyles();
        for (size_t i = 0; i < styles.size(); ++i)
            if ((*p.FontStyles)[i]) styles[i] = *(*p.FontStyles)[i];
        control.SetFontStyles(styles);
    }
    // Starts from the control's current values because the setter takes all three at once, while
    // the file may hold only some of them.
    if (p.LineNumbering) {
        CodeEditorLineNumbers n = control.GetLineNumbers();
        if (p.LineNumbering->Enabled) n.Enabled = *p.LineNumbering->Enabled;
        if (p.LineNumbering->StartAt) n.StartAt = *p.LineNumbering->StartAt;
        if (p.LineNumbering->Style) n.Style = *p.LineNumbering->Style;
        control.SetLineNumbers(n);
    }
    if (p.Font) control.SetFont(*p.Font);
    if (p.UndoLimit) control.SetUndoLimit(*p.UndoLimit);
    for (size_t i = 0; i < CCodeEditorPrefs::kMacroCount; ++i)
        if (p.Macros[i] && !p.Macros[i]->empty()) control.LoadMacro(static_cast<int>(i), *p.Macros[i]);
    // This case adds a single key to the control's defaults, not the whole list that a missing
    // file installs. When the section exists but its table could not be read, neither branch runs
    // and the control keeps its present keys.
    if (result == CCodeEditorPrefs::kNoHotKeys) {
        control.RestoreDefaultHotKeys();
        control.BindHotKey(CodeEditorHotKey::One(kHotKeyCtrl, 'A'), kCmdSelectAll);
    } else if (p.HotKeys && !p.HotKeys->empty()) {
        control.LoadHotKeyTable(*p.HotKeys);
    }
}

CCodeEditorPrefs::LoadResult LoadPreferences(ICodeEditorControl& control, const std::string& winPath) {
    CCodeEditorPrefs p;
    const CCodeEditorPrefs::LoadResult result = p.Load(winPath);
    ApplyPreferences(control, p, result);
    return result;
}
