#pragma once
// The cancel protection of script pages: every editor of a sheet is
// recorded with the text it started with, and cancelling the sheet asks the
// user once when any of them now holds another text.
//
// The list holds weak references to the editors: an editor that is gone
// counts as unchanged, and clearing the list never touches an editor.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PreferencesData;

// What the list and the pages read of one embedded editor.
class IScriptEditorState {
public:
    virtual ~IScriptEditorState() = default;
    // False once the editor's window is gone.
    virtual bool IsAlive() const = 0;
    // The whole text, bytes as the editor holds them.
    virtual std::string GetWholeText() const = 0;
    // The start of the selection (line, column from 0).
    virtual void GetSelectionStart(int32_t& line, int32_t& column) const = 0;
    // The bookmarked lines.
    virtual std::vector<int32_t> GetBookmarkLines() const = 0;
};

class CScriptChangeData : public CArchivable {
    DECLARE_SERIAL(CScriptChangeData)
public:
    CScriptChangeData() = default;
    CScriptChangeData(std::string initialText, std::weak_ptr<const IScriptEditorState> editor)
        : InitialText(std::move(initialText)), Editor(std::move(editor)) {}

    // False for no editor or one that is gone; otherwise whether its text
    // differs from InitialText, byte for byte.
    bool IsChanged() const;

    std::string InitialText;
    std::weak_ptr<const IScriptEditorState> Editor;
};

class ScriptChangeList {
public:
    static constexpr const char* kConfirmText =
        "You made changes to one or more of the scripts.\r\nAre you sure that you want to cancel?\r\n\r\n"
        "Note: You can turn this confirmation off from\r\nEdit > Preferences.";
    static constexpr const char* kConfirmCaption = "Confirm";

    void Add(const std::string& initialText, std::weak_ptr<const IScriptEditorState> editor);
    // True at the first entry that changed.
    bool AnyChanged() const;
    // 0 (cancel allowed) when the preference ConfirmScriptCancel is off or
    // no script changed; otherwise asks Yes/No through the services and
    // answers non-zero unless the answer was Yes. Without preferences the
    // confirmation counts as on.
    int ConfirmCancel(const PreferencesData* preferences) const;

    void RemoveAll() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CScriptChangeData& GetAt(int index) const { return *m_entries[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CScriptChangeData>> m_entries;
};
