#include "settings/ui/ProjectWizard.h"

#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"
#include "document/ProjectWizardFinish.h"
#include "settings/ui/ProjectWizardPages.h"

bool RunProjectWizard(wxWindow* frame, CDesignDoc& doc) {
    const ProjectWizardResult result = RunProjectWizard(
        doc,
        [&](CProjectWizardModel& model) {
            CProjectWizardPropertySheet sheet(frame, doc, model);
            return sheet.RunWizard();
        },
        GetSettingsStore());
    // Finish may have made new versions, Cancel a new project: the tabs
    // show what the document now holds.
    if (result != ProjectWizardResult::NotShown)
        if (IDocumentHost* host = doc.GetHost()) host->RefreshViews(true, true);
    return result == ProjectWizardResult::Finished;
}
