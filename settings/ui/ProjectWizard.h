#pragma once
// "Project Wizard": the new-project wizard over the wizard model.

class CDesignDoc;
class wxWindow;

// Runs the wizard on a fresh document; true when it ended with Finish.
// Nothing happens (false) while the ShowProjWizard preference is 0; Cancel
// leaves a new default project. The version tabs follow the document
// through its host, the main window.
bool RunProjectWizard(wxWindow* frame, CDesignDoc& doc);
