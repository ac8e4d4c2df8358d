#pragma once
// "Project Wizard": the new-project wizard over the wizard model.

class CDesignDoc;
class wxWindow;

// Runs the wizard on a fresh document; true when it ended with Finish.
bool RunProjectWizard(wxWindow* frame, CDesignDoc& doc);
