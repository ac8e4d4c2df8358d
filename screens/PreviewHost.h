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
class IScreenCanvas;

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
    // Combo boxes: the height of the selection field and of one list item.
    virtual int32_t GetSelectionFieldHeight() const { return 0; }
    virtual int32_t GetListItemHeight() const { return 0; }
    // The width of the client area.
    virtual int32_t GetClientWidth() const { return 0; }
    // Gives the window a new size, its top-left corner staying put.
    virtual void Resize(int32_t /*width*/, int32_t /*height*/) {}
    // The platform window as the host's window queries name it; by default
    // the object itself.
    virtual void* Handle() const { return const_cast<CPreviewWindow*>(this); }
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
    // HTML scrolling text in design mode) into a canvas; for a static text
    // the host calls CKLNCtrlStaticText::PaintText.
    virtual void DrawControl(CKLNCtrlBase&, void* /*window*/, IScreenCanvas* /*dc*/, QVPoint /*offset*/) {}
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

    // ---- Window queries of the preview's keyboard handling. Windows are
    // handles as CPreviewWindow::Handle gives them; without a designer
    // every query answers "none".
    // The window still exists.
    virtual bool IsWindow(void* window) { return window != nullptr; }
    // The client area of a window (left and top 0); empty for no window.
    virtual QVRect GetClientRect(void*) { return {}; }
    virtual bool IsWindowVisible(void*) { return false; }
    virtual bool IsWindowEnabled(void*) { return false; }
    // The window with the keyboard focus, or nullptr; and moving it there.
    virtual void* GetFocusWindow() { return nullptr; }
    virtual void SetFocusWindow(void*) {}
    // The next (previous) tab stop among the parent's children after the
    // current window, wrapping around; nullptr when there is none.
    virtual void* GetNextTabItem(void* /*parent*/, void* /*current*/, bool /*previous*/) { return nullptr; }
    // The parent's child with that dialog ID, or nullptr.
    virtual void* GetDialogItem(void* /*parent*/, int32_t /*id*/) { return nullptr; }
    // The ID of the first checked radio button among the parent's children
    // with IDs first to last; 0 when none is checked.
    virtual int32_t GetCheckedRadioButton(void* /*parent*/, int32_t /*first*/, int32_t /*last*/) { return 0; }
    // The window is a preview radio button.
    virtual bool IsPreviewRadioButton(void*) { return false; }
    // Gives a push button the default or the plain push-button style and
    // redraws it.
    virtual void SetDefaultButtonStyle(void* /*window*/, bool /*isDefault*/) {}
};

// Window message posted to the screen's parent window when a control
// becomes selected (first parameter the control).
inline constexpr uint32_t kMsgControlSelected = 0x0422;
