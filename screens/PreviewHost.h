#pragma once
// How the screen model reaches windows. The model decides what a control
// shows and keeps its data; the screen designer's GUI layer provides a host
// that makes the preview windows and paints what the windows do not show,
// reached through the services (qv::platform::GetServices().PreviewHost());
// fonts come from the services' font group. Without a host no window is
// made: window creation answers false and the model keeps working on its
// data.
//
// Windows and device contexts are the GUI's own objects, passed through
// the model as opaque pointers.

#include "core/QXFont.h"
#include "screens/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKLNCtrlBase;
class CKLNScreenBase;

// One item of a list-like preview window: its text, the index of its value
// in the control's value array (0: none), and its states.
struct PreviewListItem {
    std::string text;
    uint32_t data = 0;
    bool selected = false;
    bool checked = false;
};

// The preview window of one control, owned by the control.
class CPreviewWindow {
public:
    virtual ~CPreviewWindow() = default;
    // The platform window still exists.
    virtual bool Exists() const = 0;
    // Hides and destroys the platform window.
    virtual void Destroy() = 0;
    virtual void Show(bool show) = 0;
    virtual void Enable(bool enable) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    // Moves the window to the rectangle (in its parent) and repaints it.
    virtual void Move(const QVRect& rect) = 0;
    virtual void SetFocus() {}
    // Posts a click to the window (push buttons, check boxes, radio buttons).
    virtual void PostClick() {}
    // Check boxes and radio buttons.
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool) {}
    // Radio buttons: checks this button among the parent's buttons first..last.
    virtual void CheckInGroup(int32_t, int32_t) {}
    // Combo boxes and list boxes.
    virtual void SetListItems(const std::vector<PreviewListItem>&, bool /*reset*/) {}
    virtual std::vector<PreviewListItem> GetListItems() const { return {}; }
    virtual void SelectItem(int32_t) {}
    // Edit windows.
    virtual void SetReadOnly(bool) {}
    virtual void SetFocusAndSelect(int32_t, int32_t, bool) {}
    // Browser windows: show an HTML text, or go to an address.
    virtual void ShowHtml(const std::string&) {}
    virtual void Navigate(const std::string&) {}
};

class IPreviewHost {
public:
    virtual ~IPreviewHost() = default;
    // Makes the control's window, hidden, as a child of parent, from the
    // control's fields and the screen's style; nullptr when the platform
    // refuses it.
    virtual std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase& control, CKLNScreenBase& screen,
                                                                void* parent, QVPoint scrollOffset) = 0;
    virtual void PostWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Invalidates a rectangle of a window, erasing the background when asked.
    virtual void InvalidateRect(void*, const QVRect&, bool) {}
    // Paints what a control draws itself (static text, progress bar, an
    // HTML scrolling text in design mode) into a device context.
    virtual void DrawControl(CKLNCtrlBase&, void* /*window*/, void* /*dc*/, QVPoint /*offset*/) {}
    // Runs an event script of the previewed screen (display name, the
    // script's argument prelude, the script). The design environment runs
    // none, so by default nothing happens.
    virtual void RunEventScript(const std::string& /*displayName*/, const std::string& /*argPrefix*/,
                                const std::string& /*script*/) {}
    // Runs the modal preview session over the screens (in order, starting
    // at the one named, the first when the name is empty), its windows
    // children of parent. Without the designer nothing is shown.
    virtual void RunPreviewSession(const std::vector<CKLNScreenBase*>& /*screens*/, void* /*parent*/,
                                   const std::string& /*startScreen*/) {}
};

// Window message posted to the screen's parent window when a control
// becomes selected (first parameter the control).
inline constexpr uint32_t kMsgControlSelected = 0x0422;
