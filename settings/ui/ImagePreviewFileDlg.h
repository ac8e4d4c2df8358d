#pragma once
// The file-open dialog with a picture preview: the toolkit's file dialog
// with an extra panel under it that shows the selected picture fitted into
// its frame and centred, its width, height and colour depth, and a "Show
// Preview" box kept in the settings store ([Prefs] ShowImagePreview). The
// panel follows the dialog's selection through the update events the
// dialog sends its extra control whenever the selection changes.

#include <wx/filedlg.h>
#include <wx/panel.h>

#include <cstdint>
#include <memory>
#include <string>

class CImageObject;
class wxCheckBox;
class wxStaticText;

// The displayed size of a picture in a frame: fitted when it is wider or
// taller than the frame, else its own size; scale 0 when not resized.
struct PreviewFit {
    int width = 0;
    int height = 0;
    int scale = 0;
};
PreviewFit FitPreview(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight);
// The top-left corner that centres a size in the frame.
wxPoint CentrePreview(const wxRect& frame, const wxSize& shown);
// "24 bit (16M Colors)" and the like; "Unknown" for other bit counts.
std::string ColorDepthText(uint32_t bits);

class CImagePreviewPanel : public wxPanel {
public:
    enum { IDC_GROUP = 1370, IDC_FRAME = 1371, IDC_WIDTH = 1372, IDC_HEIGHT = 1373, IDC_DEPTH = 1374,
           IDC_SHOW = 1375, IDC_DEPTH_LABEL = 1376 };

    explicit CImagePreviewPanel(wxWindow* parent);
    // Writes the state of "Show Preview" back to the settings store.
    ~CImagePreviewPanel() override;

    // Previews a file (Windows form) while "Show Preview" is checked; an
    // empty path or a picture that cannot be loaded leaves the bare labels.
    void PreviewFile(const std::string& winPath);
    // "Show Preview" clicked: the frame and texts shown or hidden.
    void UpdateVisibility();

    bool IsShowingPreview() const;
    bool HasPicture() const { return m_loaded; }
    wxSize GetDisplayedSize() const { return m_shown; }
    wxCheckBox* GetShowBox() const { return m_show; }
    std::string GetWidthText() const;
    std::string GetHeightText() const;
    std::string GetDepthText() const;

private:
    void OnPaintFrame(wxPaintEvent& event);

    std::unique_ptr<CImageObject> m_image;
    bool m_loaded = false;
    wxSize m_shown;
    std::string m_previewed;
    wxWindow* m_frame = nullptr;
    wxStaticText* m_width = nullptr;
    wxStaticText* m_height = nullptr;
    wxStaticText* m_depthLabel = nullptr;
    wxStaticText* m_depth = nullptr;
    wxCheckBox* m_show = nullptr;
};

class CImagePreviewFileDlg : public wxFileDialog {
public:
    // The filter in the Windows form ("Name|*.a; *.b|...||"); explorer
    // false: no preview panel.
    CImagePreviewFileDlg(wxWindow* parent, bool open, const std::string& defaultExtension,
                         const std::string& fileName, const std::string& filter, const std::string& title = {},
                         bool explorer = true);

    // The chosen path in the Windows form.
    std::string GetWinPath() const;
    // The wx form of a Windows filter.
    static wxString ToWxWildcard(const std::string& filter);
};
