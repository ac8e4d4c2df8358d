#pragma once
// "Screen Properties": the sheet that edits one wizard screen (settings,
// attributes, style and events pages by the screen's type), with Preview,
// and the launcher that snapshots the screen so that Cancel restores it.

#include "controls/ui/QXResizePropSheet.h"

#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class CImageButton;
class CKLNScreenBase;
class CQVPage;
class wxWindow;

// The sheet: a resizable property sheet with a Preview button at the left
// of the OK row that runs the screen, as the pages have it, in the preview.
class CScreenPropsPropertySheet : public CQXResizePropSheet {
public:
    static constexpr int kPreviewButtonId = 777;
    static constexpr int kPreviewIcon = 677;
    static constexpr int kPreviewLeft = 7;

    CScreenPropsPropertySheet(const std::string& caption, wxWindow* parent, int selectPage, int resizeFlags);

    // The screen to preview (not owned) and the document that previews it.
    CKLNScreenBase* m_pScreen = nullptr;
    CDesignDoc* m_pDoc = nullptr;
    // Set while a preview runs: Preview does nothing then.
    int m_bInPreview = 0;

    int ShowModal() override;
    bool Show(bool show = true) override;

    // Makes the Preview button once (after the sheet's buttons exist).
    void CreatePreviewButton();
    CImageButton* GetPreviewButton() const { return m_preview; }
    // Back at the left edge on the OK button's row, with its size.
    void PlacePreviewButton();
    void OnPreview();

private:
    CImageButton* m_preview = nullptr;
};

class ScreenPropertiesLauncher {
public:
    virtual ~ScreenPropertiesLauncher() = default;

    // Screen IDs of the edited screen's list (its own included), for the
    // attributes page's duplicate check; filled by the caller.
    std::vector<std::string> m_names;

    // 1 (OK) or 2 (Cancel); 2 without a window for a null screen.
    int ShowProperties(CKLNScreenBase* screen, wxWindow* parent, CDesignDoc* doc);

    // The settings and attributes pages of the screen's type (parent the
    // sheet's book), or nullptr for a type without one.
    CQVPage* CreateSettingsPage(wxWindow* parent, CDesignDoc* doc) const;
    CQVPage* CreateAttributesPage(wxWindow* parent, CDesignDoc* doc) const;

    // The events page's help topic for the screen's type.
    static std::string EventsHelpTopic(uint32_t type);

protected:
    CKLNScreenBase* m_pScreen = nullptr;
};
