/*
 * Decides whether cancelling may discard script edits: ConfirmCancel checks the preference first,
 * then the editors, and asks the user only if both leave the question open.
 */
#include "scripting/ScriptChangeList.h"

#include "platform/Services.h"
#include "project/PreferencesData.h"

using namespace qv::platform;

IMPLEMENT_SERIAL(CScriptChangeData, CArchivable, VERSIONABLE_SCHEMA | 1)

bool CScriptChangeData::IsChanged() const {
    // The lock holds the editor object for the whole comparison; IsAlive is tested as well because
    // the object can outlast its window.
    const std::shared_ptr<const IScriptEditorState> editor = Editor.lock();
    if (!editor || !editor->IsAlive()) return false;
    return editor->GetWholeText() != InitialText;
}

void ScriptChangeList::Add(const std::string& initialText, std::weak_ptr<const IScriptEditorState> editor) {
    m_entries.push_back(std::make_unique<CScriptChangeData>(initialText, std::move(editor)));
}

bool ScriptChangeList::AnyChanged() const {
    for (const auto& entry : m_entries)
        if (entry->IsChanged()) return true;
    return false;
}

int ScriptChangeList::ConfirmCancel(const PreferencesData* preferences) const {
    if (preferences && !preferences->ConfirmScriptCancel) return 0;
    if (!AnyChanged()) return 0;
    PromptRequest request;
    request.text = kConfirmText;
    request.caption = kConfirmCaption;
    request.buttons = PromptButtons::YesNo;
    request.icon = PromptIcon::Warning;
    request.defaultAnswer = kIdYes;
    // Any answer but Yes, such as No, gives 1.
    return GetServices().Ask(request) == kIdYes ? 0 : 1;
}
