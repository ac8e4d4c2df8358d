/*
 * Adds a picture preview to the toolkit's file dialog and converts between Windows and toolkit
 * forms of paths and filters. A change of selection reaches the panel as an update event, which
 * leads to PreviewFile; that loads the picture, sets the labels, shrinks the picture to the frame
 * and asks for a repaint. The paint handler then only centres and draws what was prepared. The
 * panel remembers the last path even while the preview is hidden, so it can be loaded when the box
 * is checked again.
 */
#include "settings/ui/ImagePreviewFileDlg.h"

#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxDrawing.h"
#include "core/ImageObject.h"
#include "core/SettingsStore.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace pf = qv::platform;

// The smaller of the two whole percentages is used for both sides, which keeps the proportions. A
// 400 x 300 picture in a 100 x 100 frame gives 25 and 33, so scale 25 and a size of 100 x 75.
PreviewFit FitPreview(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) {
    PreviewFit fit{pictureWidth, pictureHeight, 0};
    if ((pictureWidth > frameWidth || pictureHeight > frameHeight) && pictureWidth != 0 && pictureHeight != 0) {
        const int byWidth = static_cast<int>(static_cast<double>(frameWidth) / pictureWidth * 100.0);
        const int byHeight = static_cast<int>(static_cast<double>(frameHeight) / pictureHeight * 100.0);
        const int scale = std::min(byWidth, byHeight);
        // A percentage below 1 truncates to 0, as for a width of 20000 in a frame of 100; the
        // result then keeps the picture's own size and scale 0.
        if (scale > 0) {
            fit.scale = scale;
            // The added 1 makes up for the truncated percentage: a width of 101 in a frame of 100
            // gives scale 99, and 99 * 102 / 100 is 100 instead of 99.
            fit.width = scale * (pictureWidth + 1) / 100;
            fit.height = scale * (pictureHeight + 1) / 100;
        }
    }
    return fit;
}

// For 100 x 75 in a 100 x 100 frame at the origin this gives (0, 12). A size larger than the frame
// gives a negative offset, which cuts both edges about equally.
wxPoint CentrePreview(const wxRect& frame, const wxSize& shown) {
    return {frame.x + (frame.width - shown.x) / 2, frame.y + (frame.height - shown.y) / 2};
}

std::string ColorDepthText(uint32_t bits) {
    switch (bits) {
    case 1: return "1 bit (Monochrome)";
    case 4: return "4 bit (16 Colors)";
    case 8: return "8 bit (256 Colors)";
    case 16: return "16 bit (65536 Colors)";
    case 24: return "24 bit (16M Colors)";
    case 32: return "32 bit (4 Billion Colors)";
    default: return "Unknown";
    }
}

// ---- CImagePreviewPanel ----------------------------------------------------------

CImagePreviewPanel::CImagePreviewPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY), m_image(std::make_unique<CImageObject>()) {
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, "Image Preview");
    wxWindow* box = group->GetStaticBox();
    m_frame = new wxWindow(box, IDC_FRAME, wxDefaultPosition, ConvertDialogToPixels(wxSize(90, 70)), wxBORDER_SUNKEN);
    // The paint handler clears the whole frame itself, so the toolkit need not erase the
    // background first.
    m_frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_frame->Bind(wxEVT_PAINT, &CImagePreviewPanel::OnPaintFrame, this);
    group->Add(m_frame, 0, wxALL, 4);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    m_width = new wxStaticText(box, IDC_WIDTH, "Width:");
    m_height = new wxStaticText(box, IDC_HEIGHT, "Height:");
    m_depthLabel = new wxStaticText(box, IDC_DEPTH_LABEL, "Color Depth:");
    m_depth = new wxStaticText(box, IDC_DEPTH, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(90, -1)));
    m_show = new wxCheckBox(box, IDC_SHOW, "Show Preview");
    for (wxWindow* w : {static_cast<wxWindow*>(m_width), static_cast<wxWindow*>(m_height),
                        static_cast<wxWindow*>(m_depthLabel), static_cast<wxWindow*>(m_depth)})
        texts->Add(w, 0, wxALL, 2);
    texts->AddStretchSpacer();
    texts->Add(m_show, 0, wxALL, 2);
    group->Add(texts, 1, wxEXPAND | wxALL, 4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, 1, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);

    m_show->SetValue(GetSettingsStore().GetProfileInt("Prefs", "ShowImagePreview", 1) != 0);
    m_show->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateVisibility(); });
    // The dialog tells its extra control of every change of selection.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        // In a window other than a file dialog the cast gives null and the event does nothing.
        if (auto* dlg = dynamic_cast<wxFileDialog*>(wxGetTopLevelParent(this))) {
            const std::string host = FromWx(dlg->GetCurrentlySelectedFilename());
            const std::string win = host.empty() ? std::string() : qv::platform::HostToWinPath(host);
            // Update events also arrive when the selection is unchanged; the comparison keeps each
            // of them from loading the file again.
            if (win != m_previewed) PreviewFile(win);
        }
        e.Skip();
    });
    UpdateVisibility();
}

CImagePreviewPanel::~CImagePreviewPanel() {
    // The check box still exists here, because child windows are destroyed later, in the base
    // class's destructor.
    GetSettingsStore().WriteProfileInt("Prefs", "ShowImagePreview", m_show->GetValue() ? 1 : 0);
}

bool CImagePreviewPanel::IsShowingPreview() const { return m_show->GetValue(); }

std::string CImagePreviewPanel::GetWidthText() const { return FromWx(m_width->GetLabel()); }
std::string CImagePreviewPanel::GetHeightText() const { return FromWx(m_height->GetLabel()); }
std::string CImagePreviewPanel::GetDepthText() const { return FromWx(m_depth->GetLabel()); }

void CImagePreviewPanel::UpdateVisibility() {
    const bool on = m_show->GetValue();
    for (wxWindow* w : {m_frame, static_cast<wxWindow*>(m_width), static_cast<wxWindow*>(m_height),
                        static_cast<wxWindow*>(m_depthLabel), static_cast<wxWindow*>(m_depth)})
        w->Show(on);
    // Loads the file that was selected while the preview was hidden.
    if (on) PreviewFile(m_previewed);
    Layout();
}

void CImagePreviewPanel::PreviewFile(const std::string& winPath) {
    // Stored before the check below, so that UpdateVisibility can load the file later.
    m_previewed = winPath;
    if (!m_show->GetValue()) return;
    pf::GetServices().ShowWaitCursor(true);
    // LoadFile returns 0 on success. An empty path is never passed to it, and a picture that loads
    // but is empty counts as not loaded.
    m_loaded = !winPath.empty() && m_image->LoadFile(winPath) == 0 && !m_image->IsEmpty();
    if (!m_loaded) {
        m_width->SetLabel("Width:");
        m_height->SetLabel("Height:");
        m_depth->SetLabel(wxEmptyString);
    } else {
        // Read before the resize below, so the labels give the size in the file, not the size
        // shown.
        const int w = static_cast<int>(m_image->GetWidth());
        const int h = static_cast<int>(m_image->GetHeight());
        m_width->SetLabel(wxString::Format("Width: %d", w));
        m_height->SetLabel(wxString::Format("Height: %d", h));
        m_depth->SetLabel(ToWx(ColorDepthText(m_image->GetDepth())));
        const wxSize frame = m_frame->GetClientSize();
        const PreviewFit fit = FitPreview(w, h, frame.x, frame.y);
        if (fit.scale > 0) {
            // This changes the held picture itself, so painting needs no scaling.
            m_image->Resize(ImageSize{static_cast<uint32_t>(fit.width), static_cast<uint32_t>(fit.height)});
            m_shown = wxSize(fit.width, fit.height);
        } else {
            m_shown = wxSize(w, h);
        }
    }
    pf::GetServices().ShowWaitCursor(false);
    m_frame->Refresh();
}

void CImagePreviewPanel::OnPaintFrame(wxPaintEvent&) {
    // The paint DC is needed even when there is nothing to draw, since a paint handler must create
    // one.
    wxPaintDC dc(m_frame);
    dc.SetBackground(wxBrush(m_frame->GetBackgroundColour()));
    dc.Clear();
    if (!m_show->GetValue() || !m_loaded) return;
    const wxImage image = ImageObjectToWxImage(*m_image);
    if (!image.IsOk()) return;
    const wxPoint at = CentrePreview(wxRect(wxPoint(0, 0), m_frame->GetClientSize()), m_shown);
    dc.DrawBitmap(wxBitmap(image), at);
}

// ---- CImagePreviewFileDlg --------------------------------------------------------

wxString CImagePreviewFileDlg::ToWxWildcard(const std::string& filter) {
    // "Pictures|*.bmp; *.png||" becomes "Pictures|*.bmp;*.png": the closing bars go first, then
    // each space directly after a semicolon.
    std::string f = filter;
    while (!f.empty() && f.back() == '|') f.pop_back();
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        // Patterns separated by "; " are separated by ";" for the toolkit.
        if (f[i] == ' ' && i > 0 && f[i - 1] == ';') continue;
        out += f[i];
    }
    return ToWx(out);
}

CImagePreviewFileDlg::CImagePreviewFileDlg(wxWindow* parent, bool open, const std::string& defaultExtension,
                                           const std::string& fileName, const std::string& filter,
                                           const std::string& title, bool explorer)
    : wxFileDialog(parent, ToWx(title.empty() ? std::string(open ? "Open" : "Save As") : title), wxEmptyString,
                   ToWx(fileName), ToWxWildcard(filter),
                   (open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE | wxFD_OVERWRITE_PROMPT)) {
    (void)defaultExtension;
    // The toolkit calls this creator itself when it builds the dialog, so it must be set before
    // the dialog is shown.
    if (explorer) SetExtraControlCreator([](wxWindow* p) -> wxWindow* { return new CImagePreviewPanel(p); });
}

std::string CImagePreviewFileDlg::GetWinPath() const {
    const std::string host = FromWx(GetPath());
    return host.empty() ? std::string() : qv::platform::HostToWinPath(host);
}
