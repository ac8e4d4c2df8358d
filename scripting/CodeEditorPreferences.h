#pragma once
// Moving the editor settings between a control and `_codeprefs.xml`.

#include "scripting/CodeEditorControl.h"
#include "scripting/CodeEditorPrefs.h"

#include <string>

// The tab sizes a control and its settings dialog accept.
inline constexpr int32_t kCodeEditorMinTabSize = 1;
inline constexpr int32_t kCodeEditorMaxTabSize = 64;

// The control's current settings, macros and hot-key table as a record.
CCodeEditorPrefs ReadPreferences(const ICodeEditorControl& control);
// Writes the control's settings to the file; true when saved.
bool SavePreferences(const ICodeEditorControl& control, const std::string& winPath);

// Gives the control what the file holds, by the load result: no file, the
// default hot keys; no HotKeys element, the control's defaults plus Ctrl+A
// for select all; a root of another name, nothing. Values out of range are
// clamped (tab size) or left out.
CCodeEditorPrefs::LoadResult LoadPreferences(ICodeEditorControl& control, const std::string& winPath);
void ApplyPreferences(ICodeEditorControl& control, const CCodeEditorPrefs& prefs, CCodeEditorPrefs::LoadResult result);

// The control's defaults, then the editor's own keys in table order.
void InstallDefaultHotKeys(ICodeEditorControl& control);
