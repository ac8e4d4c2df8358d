#pragma once
// The names the script editors offer besides the actions: the design-time
// constants and control IDs, and the global variables of the patch
// runtime, read from the data files beside the program.
//
//   <Constants>                         _constants.xml, _ctrl_IDs.xml
//     <Constant><Name>MB_OK</Name><Value>0</Value></Constant>
//   </Constants>
//   <Globals>                           _globalvars.xml
//     <GlobalVar><Name>_SourceFolder</Name><Hint>...</Hint></GlobalVar>
//   </Globals>
//
// Each entry gives (name, name) or (name, name "=" value or hint); only the
// first Name and the first Value or Hint count, in any order; an entry
// without a Name is skipped. A missing or malformed file gives nothing.

#include "scripting/CodeCompletion.h"

#include <string>
#include <vector>

class CQXCodeEditor;

// A Constants file (Windows-form path).
std::vector<CodeListEntry> ReadConstantsFile(const std::string& winPath);
// A Globals file (Windows-form path).
std::vector<CodeListEntry> ReadGlobalVariablesFile(const std::string& winPath);

// Gives the editor the constants of \Data\_constants.xml, then those of
// \Data\_ctrl_IDs.xml, then the globals of \Data\_globalvars.xml under the
// program folder, and builds its word lists.
void LoadScriptEditorDataFiles(CQXCodeEditor& editor, const std::string& programFolder);
