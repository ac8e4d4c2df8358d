#pragma once
// The property dialogs of a custom screen's controls, one per control
// type, each over its dialog model.

class CControlDialogModel;
class CDesignDoc;
class wxWindow;

// Runs the dialog that fits the model; true on OK (the model then holds
// the edited values), false on Cancel.
bool RunControlDialog(wxWindow* parent, CControlDialogModel& model, CDesignDoc* doc);
