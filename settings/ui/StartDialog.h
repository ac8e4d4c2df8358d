#pragma once
// The start dialog: a picture window with four choices over the main
// window.

#include "core/ImageObject.h"
#include "settings/StartDialogLayout.h"

#include <wx/cursor.h>
#include <wx/dialog.h>

#include <array>
#include <string>

class wxWindow;
class CHoverBitmapButton;

// The choice made (0-3), or -1 when the dialog could not be shown or was
// closed. pictures is the picture archive; lastProject the most recent
// project, empty without one.
int RunStartDialog(wxWindow* parent, const std::string& pictures, const std::string& lastProject);

// A borderless window showing the archive's background picture with the
// four picture buttons. Its pictures are read while it is made; a failure
// is shown once, naming the entry, and the window then keeps its resource
// size. The archive's password is AppData.ini [Settings] IntroPassword.
class CStartDialog : public wxDialog {
public:
    // archive: Windows form; lastProject empty when there is none.
    CStartDialog(wxWindow* parent, const std::string& archive, const std::string& lastProject);
    ~CStartDialog() override;

    // 0 Create, 1 Open, 2 Restore, 3 Exit; -1 until a button was clicked.
    int GetChoice() const { return m_choice; }
    bool PicturesLoaded() const { return m_loaded.ok(); }
    const start_dialog::LoadResult& LoadOutcome() const { return m_loaded; }
    const CImageObject& Background() const { return m_background; }
    // Create, Open, Restore, Exit.
    CHoverBitmapButton* GetButton(int index) const { return m_buttons[size_t(index)]; }
    bool IsDragging() const { return m_dragging; }

private:
    start_dialog::PictureFailure ReadPicture(const std::string& entry, CImageObject& target);
    void LoadPictures();
    void OnPaint(wxPaintEvent& e);
    void OnButton(wxCommandEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void EndDrag();
    // Centred over the main window where the window system has it now.
    void PlaceOverParent();

    std::string m_archive;
    std::string m_password;
    std::string m_lastProject;
    CImageObject m_background;
    // Every picture in reading order, the background's slot unused.
    std::array<CImageObject*, 17> m_targets{};
    std::array<CHoverBitmapButton*, 4> m_buttons{};
    start_dialog::LoadResult m_loaded;
    int m_choice = -1;
    bool m_dragging = false;
    wxPoint m_dragStart;
    wxCursor m_savedCursor;
    // Where the window was put over the main window; it follows the main
    // window until the user drags it.
    wxRect m_placed;
    bool m_placedSeen = false;
    int m_placeTries = 0;
    bool m_followParent = true;
};
