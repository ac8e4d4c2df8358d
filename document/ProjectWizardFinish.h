#pragma once
// The new-project wizard's run over the document: the answers filled from
// the settings store, the sheet shown (by the caller's function, so the
// windows stay out of here), then Finish or Cancel applied to the project.

#include "settings/ProjectWizardModel.h"

#include <functional>

class CDesignDoc;
class CSettingsStore;

enum class ProjectWizardResult { NotShown, Finished, Cancelled };

// Finish: remembers the answers in the store and writes them into the
// project (session variables, interface type with its screens and scripts,
// main window, options, theme, start-up script, log file, then the
// versions with their files when rows were defined). The undo history then
// starts over and the project is modified.
void FinishProjectWizard(CDesignDoc& doc, CProjectWizardModel& wizard, CSettingsStore& store);
// Cancel: a new default project, modified; nothing is remembered.
void CancelProjectWizard(CDesignDoc& doc);

// Nothing (NotShown) while the ShowProjWizard preference is 0. Otherwise the
// answers are filled from the store and showSheet runs the sheet (true for
// Finish), which is then applied.
ProjectWizardResult RunProjectWizard(CDesignDoc& doc, const std::function<bool(CProjectWizardModel&)>& showSheet,
                                     CSettingsStore& store);
