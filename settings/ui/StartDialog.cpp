#include "settings/ui/StartDialog.h"

#include "builder/ZipArchive.h"
#include "controls/ui/HoverButtons.h"
#include "controls/ui/WxDrawing.h"
#include "core/SettingsStore.h"
#include "platform/Services.h"

#include <wx/dcbuffer.h>
#include <wx/tooltip.h>

#include <dlfcn.h>

#include <vector>

using namespace start_dialog;

namespace {

// The toolkit's calls for a window's frame as the window system has it,
// found by name in the loaded libraries.
struct FrameCalls {
    struct Rectangle {
        int x, y, width, height;
    };
    using WindowOf = void* (*)(void*);
    using Extents = void (*)(void*, Rectangle*);
    using Viewable = int (*)(void*);
    WindowOf windowOf = reinterpret_cast<WindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    Extents extents = reinterpret_cast<Extents>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    Viewable viewable = reinterpret_cast<Viewable>(dlsym(RTLD_DEFAULT, "gdk_window_is_viewable"));
    static const FrameCalls& Get() {
        static const FrameCalls calls;
        return calls;
    }
};

// The top-level window's outer rectangle on the screen, its frame
// included: asked of the window system once the window is on the screen
// (the toolkit's own idea lags behind a window manager's placing), the
// toolkit's before.
wxRect OuterRect(wxWindow* window) {
    const FrameCalls& calls = FrameCalls::Get();
    void* gdk = calls.windowOf && calls.extents && calls.viewable && window->GetHandle()
                    ? calls.windowOf(window->GetHandle())
                    : nullptr;
    if (gdk && calls.viewable(gdk)) {
        FrameCalls::Rectangle r{0, 0, 0, 0};
        calls.extents(gdk, &r);
        if (r.width > 0 && r.height > 0) return wxRect(r.x, r.y, r.width, r.height);
    }
    return window->GetScreenRect();
}

// The dialog's resource size in pixels for the parent's font.
wxSize ResourceSize(wxWindow* parent) {
    const wxSize dlu(kDialogWidthDlu, kDialogHeightDlu);
    return parent ? parent->ConvertDialogToPixels(dlu) : wxSize(kDialogWidthDlu * 2, kDialogHeightDlu * 2);
}

} // namespace

CStartDialog::CStartDialog(wxWindow* parent, const std::string& archive, const std::string& lastProject)
    : m_archive(archive), m_lastProject(lastProject) {
    m_password = GetSettingsStore().GetProfileString(kPasswordSection, kPasswordKey, kDefaultPassword);
    // The buttons exist before the pictures are read into them.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxPoint pos = wxDefaultPosition;
    wxSize size = ResourceSize(parent);
    Create(parent, kDialogId, wxEmptyString, pos, size, wxBORDER_NONE);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const wxSize buttonSize = ConvertDialogToPixels(wxSize(kButtonWidthDlu, kButtonHeightDlu));
        const wxPoint resourcePlace = ConvertDialogToPixels(wxPoint(kButtonXDlu, kButtons[i].yDlu));
        m_buttons[i] = new CHoverBitmapButton(this, kButtons[i].id, resourcePlace, buttonSize);
        m_buttons[i]->SetName(kButtons[i].text);
        m_buttons[i]->m_pOwnerBackground = &m_background;
        CImageObject* states[4] = {&m_buttons[i]->m_imgNormal, &m_buttons[i]->m_imgHot,
                                   &m_buttons[i]->m_imgPressed, &m_buttons[i]->m_imgDisabled};
        for (size_t s = 0; s < 4; ++s) m_targets[1 + i * 4 + s] = states[s];
    }
    m_targets[0] = &m_background;
    LoadPictures();

    // Restore stays disabled for the dialog's life without a recent project,
    // whatever else loaded.
    const RestoreLook restore = RestoreFor(m_lastProject);
    CHoverBitmapButton* restoreButton = m_buttons[kRestoreIndex];
    if (restore.disabled) restoreButton->SetState(CHoverBitmapButton::kStateDisabled);
    else restoreButton->SetToolTip(wxString::FromUTF8(restore.tooltip));
    wxToolTip::Enable(true);

    if (m_loaded.ok() && !m_background.IsEmpty()) {
        if (parent) {
            PlaceOverParent();
            // The main window may still be on its way to its place: a window
            // manager frames and places it in its own time, which may come
            // after this window is up. Until the user moves this window it
            // follows the main window's place as the window system tells it.
            Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
                e.Skip();
                if (!m_followParent) return;
                if (m_dragging) {
                    m_followParent = false;
                    return;
                }
                PlaceOverParent();
            });
        } else {
            SetSize(int(m_background.GetWidth()), int(m_background.GetHeight()));
            Centre();
        }
    } else {
        CentreOnParent();
    }
    // The buttons at their pixel places, keeping their sizes (a button
    // takes its picture's size when it paints).
    for (size_t i = 0; i < kButtons.size(); ++i) {
        CImageObject& normal = m_buttons[i]->m_imgNormal;
        if (!normal.IsEmpty()) m_buttons[i]->SetSize(int(normal.GetWidth()), int(normal.GetHeight()));
        m_buttons[i]->Move(kButtonXPixels, kButtons[i].yPixels);
    }

    Bind(wxEVT_PAINT, &CStartDialog::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_BUTTON, &CStartDialog::OnButton, this);
    Bind(wxEVT_LEFT_DOWN, &CStartDialog::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CStartDialog::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CStartDialog::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { EndDrag(); });
    // Esc closes without a choice, though the window has no Cancel button.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_ESCAPE) {
            e.Skip();
            return;
        }
        if (IsModal()) EndModal(wxID_CANCEL);
        else Hide();
    });
}

void CStartDialog::PlaceOverParent() {
    wxWindow* parent = GetParent();
    if (!parent) return;
    if (wxWindow* top = wxGetTopLevelParent(parent)) parent = top;
    const wxRect main = OuterRect(parent);
    const Rect r = PlaceOverMainWindow(Rect{main.x, main.y, main.width, main.height}, int(m_background.GetWidth()),
                                       int(m_background.GetHeight()));
    const wxRect target(r.x, r.y, r.width, r.height);
    if (target != m_placed) {
        m_placed = target;
        m_placedSeen = false;
        m_placeTries = 0;
        SetSize(target);
        return;
    }
    // A window manager may put a window elsewhere when it shows it: put
    // back a few times, until the window is seen where it was put; after
    // that a different place is the user's doing.
    if (m_placedSeen || !IsShownOnScreen()) return;
    if (OuterRect(this) == target) m_placedSeen = true;
    else if (++m_placeTries <= 3) SetSize(target);
}

CStartDialog::~CStartDialog() {
    if (HasCapture()) ReleaseMouse();
}

PictureFailure CStartDialog::ReadPicture(const std::string& entry, CImageObject& target) {
    CZipEntryList list;
    if (list.ReadArchive(m_archive, "*", true) != 0) return PictureFailure::OpenArchive;
    const CZipEntryInfo* info = list.FindEntry(entry);
    if (!info) return PictureFailure::FindEntry;
    std::vector<unsigned char> buffer(info->Size);
    CZipMemoryExtractor extractor;
    extractor.Quiet = true;
    // The library may need more than one go at an entry.
    int rc = -1;
    for (int attempt = 0; attempt < 3 && rc != 0; ++attempt)
        rc = extractor.ExtractEntry(m_archive, entry, buffer.data(), buffer.size(), m_password.c_str());
    if (rc != 0) return PictureFailure::Extract;
    target.Clear();
    if (buffer.empty() || target.LoadMemory(buffer.data(), buffer.size()) != CImageObject::kOk) {
        target.Clear();
        return PictureFailure::LoadPicture;
    }
    return PictureFailure::None;
}

void CStartDialog::LoadPictures() {
    size_t index = 0;
    m_loaded = ReadPictures([&](const std::string& entry) { return ReadPicture(entry, *m_targets[index++]); });
    if (!m_loaded.ok())
        qv::platform::ShowPrompt(FailureMessage(m_loaded.failure, m_loaded.entry), "Quorvane",
                                 qv::platform::PromptButtons::Ok, qv::platform::PromptIcon::Error);
}

void CStartDialog::OnPaint(wxPaintEvent&) {
    // Drawn off screen and copied at the end.
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!m_background.IsEmpty()) {
        const wxImage image = ImageObjectToWxImage(m_background);
        if (image.IsOk()) dc.DrawBitmap(wxBitmap(image), 0, 0, false);
    }
}

void CStartDialog::OnButton(wxCommandEvent& e) {
    const StartButton* button = FindButton(e.GetId());
    if (!button) {
        e.Skip();
        return;
    }
    m_choice = button->choice;
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
}

void CStartDialog::OnLeftDown(wxMouseEvent& e) {
    // Only the dialog's own surface: the buttons take their own clicks.
    m_dragStart = e.GetPosition();
    m_dragging = true;
    m_savedCursor = GetCursor();
    SetCursor(wxCursor(wxCURSOR_SIZING));
    if (!HasCapture()) CaptureMouse();
}

void CStartDialog::OnMotion(wxMouseEvent& e) {
    if (!m_dragging) return;
    // The point under the pointer stays where the drag took it.
    const wxPoint by = e.GetPosition() - m_dragStart;
    if (by != wxPoint(0, 0)) Move(GetPosition() + by);
}

void CStartDialog::OnLeftUp(wxMouseEvent&) {
    if (!m_dragging) return;
    if (HasCapture()) ReleaseMouse();
    EndDrag();
}

void CStartDialog::EndDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    SetCursor(m_savedCursor.IsOk() ? m_savedCursor : wxCursor(wxCURSOR_ARROW));
}

int RunStartDialog(wxWindow* parent, const std::string& pictures, const std::string& lastProject) {
    CStartDialog dialog(parent, pictures, lastProject);
    // Without its pictures the window would be an empty grey box with
    // invisible buttons: the failure was shown, nothing more is.
    if (!dialog.PicturesLoaded()) return -1;
    dialog.ShowModal();
    return dialog.GetChoice();
}
