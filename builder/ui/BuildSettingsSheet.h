#pragma once
// The Build Settings sheet: the six pages over one run of the sheet
// (builder/BuildSettingsRun.h), and the command's run of it.

#include "controls/ui/QXResizePropSheet.h"

#include <cstdint>
#include <string>

class CBuildSettingsRun;
class CDesignDoc;

class CBuildSettingsPropertySheet : public CQXResizePropSheet {
public:
    static constexpr int kTabBitmap = 660;
    static constexpr uint32_t kTabMask = 0xC0C0C0;
    enum Page { kOutput, kConstants, kCodeSigning, kResources, kPrePostBuild, kOptimizations, kPageCount };

    // The sheet with its six pages, starting on the given page (0 when out
    // of range), no Apply button.
    CBuildSettingsPropertySheet(const std::string& caption, wxWindow* parent, int32_t startPage,
                                CBuildSettingsRun& run);

    CBuildSettingsRun& Run() { return m_run; }

private:
    CBuildSettingsRun& m_run;
};

// The Build Settings command: the sheet over the document, modal, owned by
// parent; OK or Cancel as the run says. Answers the page that was active
// when the sheet closed, or the start page after Cancel.
int32_t ShowBuildSettingsDialog(wxWindow* parent, CDesignDoc& doc, int32_t startPage);
