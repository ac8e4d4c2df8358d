#pragma once
// The free-layout editor of a custom screen, without its window: the frame
// and client rectangles, hit codes and cursors, inserting, editing,
// deleting, nudging, copying and pasting controls, their stacking order,
// selection, the control list and the screen size. Every change goes
// straight into the screen object. The window forwards mouse and key input
// here, paints what the model says, and drains the notices for its parent.
//
// Coordinates: window (the editor's client area), document (window plus
// the scroll position) and screen area (document minus the client
// rectangle's top-left). Control rectangles are in screen-area coordinates.

#include "designer/ScreenEditorTracker.h"
#include "screens/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CControlDialogModel;
class CKLNCtrlBase;
class CKLNScreenCustom;
class IClipboard;
class MessageStore;

// The clipboard root of one copied control.
inline constexpr const char* kControlClipboardRoot = "KLN80_CB_CONTROL";

// The control type of a toolbox name (exact, case-sensitive); 0 for a
// name without a control class.
int32_t ControlTypeFromToolboxName(const std::string& name);
// A new control object of the type; nullptr for a type without a class.
std::unique_ptr<CKLNCtrlBase> CreateControlOfType(int32_t type);

// The kind name an insert command of the page carries (commands 43092 to
// 43113); empty for any other command.
std::string InsertCommandKindName(int32_t command);

// The page's control list: "<Select a control>" first, then the names
// sorted. The entry of a control's name, or 0 when it has none listed.
std::vector<std::string> ControlListEntries(const std::vector<std::string>& names);
size_t ControlListIndexOf(const std::vector<std::string>& entries, const std::string& name);
// The page's readout of a rectangle (screen area): "X: %d", "Y: %d",
// "W: %d", "H: %d"; without one the bare labels, shown disabled.
struct ControlReadout {
    std::string x, y, w, h;
    bool enabled = false;
};
ControlReadout MakeControlReadout(const QVRect* rect);

class CCustomScreenEditorModel {
public:
    enum HitCode : int32_t {
        kHitNone = 0,
        kHitFrame = 1,          // caption or border
        kHitScreenArea = 2,     // empty screen area
        kHitControl = 3,        // a control's body
        kHitSelected = 4,       // a selected control's tracker
        kHitFrameHandle = 5,    // a handle of the selected frame
    };
    enum Cursor : int32_t { kCursorDefault = 0, kCursorCross, kCursorHand, kCursorMove, kCursorSizeNWSE,
                            kCursorSizeNESW, kCursorSizeNS, kCursorSizeWE, kCursorSizeAll };
    enum Direction : int32_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };
    enum Stacking : int32_t { kForward = 0, kBringToFront = 1, kBackward = 2, kSendToBack = 3 };

    // What the editor tells its parent (posted, so handled in order after
    // the operation): selection changed (control or none, list changed),
    // control moved or resized, a property dialog closed.
    struct Notice {
        enum Kind : int32_t { kSelectionChanged = 1058, kControlMoved = 1059, kDialogClosed = 1049 };
        Kind kind = kSelectionChanged;
        CKLNCtrlBase* control = nullptr;
        int32_t listChanged = 0;
    };

    struct HitResult {
        HitCode code = kHitNone;
        CKLNCtrlBase* control = nullptr;
    };

    // Runs a control's property dialog: true for OK.
    using DialogRunner = std::function<bool(CControlDialogModel& dialog)>;

    CCustomScreenEditorModel(CKLNScreenCustom& screen, int32_t width, int32_t height);

    CKLNScreenCustom& GetScreen() const { return m_screen; }
    int32_t GetScreenWidth() const { return m_width; }
    int32_t GetScreenHeight() const { return m_height; }
    // (0, 0) to the screen size plus the dialog frame and the caption.
    QVRect GetFrameRect() const;
    // The frame less the dialog frame on every side and the caption.
    QVRect GetClientRect() const;
    QVPoint GetAreaOffset() const { QVRect c = GetClientRect(); return {c.left, c.top}; }

    // The scroll position, set by the window from its scroll helper.
    void SetScrollPosition(QVPoint pos) { m_scroll = pos; }
    QVPoint GetScrollPosition() const { return m_scroll; }
    QVPoint GetScrollOffset() const { return {-m_scroll.x, -m_scroll.y}; }

    // Lays the screen out in the client rectangle with the given parent
    // window, makes the control windows and applies each control's Visible
    // flag; the laid-out flag is then set.
    void LayOut(void* parentWindow);
    bool IsLaidOut() const { return m_laidOut; }
    bool IsFrameStale() const { return m_frameStale; }
    void ClearFrameStale() { m_frameStale = false; }

    // The order the control windows are stacked in, bottom first: the
    // placement records' order (which becomes the tab order at layout),
    // then any control without a record. Fixed navigation buttons excluded.
    std::vector<CKLNCtrlBase*> PaintingOrder() const;

    // ---- Hit test and cursor (points in window coordinates).
    HitResult HitTest(QVPoint windowPoint) const;
    Cursor CursorAt(QVPoint windowPoint) const;
    // The trackers of a selected control and of the frame, in window
    // coordinates.
    CScreenEditorTracker ControlTracker(const CKLNCtrlBase& control) const;
    CScreenEditorTracker FrameTracker() const;

    // ---- Insert mode.
    // "Pointer" turns insert mode off; any other name turns it on.
    void SetInsertType(const std::string& name);
    bool IsInsertMode() const { return m_insertMode; }
    const std::string& GetInsertType() const { return m_insertType; }

    // ---- Mouse, given the outcome of the window's tracking.
    // A rubber band drawn in insert mode (window coordinates): insert mode
    // ends and a control of the pending kind is inserted in the band.
    CKLNCtrlBase* FinishRubberBand(const QVRect& bandWindowRect);
    // A press that hit a control (code 3 or 4): it becomes the only
    // selection. Returns its tracker for the window to track.
    void SelectForTracking(CKLNCtrlBase* control);
    // The tracked rectangle (window coordinates) at the end of a drag; an
    // unchanged rectangle changes nothing. The parent hears 1059 either way.
    void FinishControlTrack(CKLNCtrlBase* control, const QVRect& trackedWindowRect);
    // The frame tracker's rectangle (window coordinates) after a drag on a
    // frame handle: only a screen that overrides the project theme takes
    // the new size. True when the size changed.
    bool FinishFrameTrack(const QVRect& trackedWindowRect);
    // Left button up (outside insert mode and rubber band), right button
    // down: the frame and every control are deselected, a hit control is
    // selected, an empty screen area selects the frame.
    void ClickSelect(QVPoint windowPoint);
    void RightButtonDown(QVPoint windowPoint);
    QVPoint GetRightClickPoint() const { return m_rightClick; }
    bool IsFrameSelected() const { return m_frameSelected; }
    void SetFrameSelected(bool on) { m_frameSelected = on; }

    // ---- Controls.
    // Creates a control of the type in the rectangle (screen area): a band
    // wider or higher than 1 px is raised to the minimum size, else the
    // default size at its top-left. The screen gives it an ID and its
    // texts; it is kept inside the screen and becomes the selection.
    CKLNCtrlBase* InsertControl(const QVRect& rect, int32_t type);
    // The property dialog of the control's type, run by the runner, with a
    // snapshot of the whole screen taken first: OK applies the dialog's
    // settings, Cancel restores the screen (the control objects are new
    // then). False when cancelled.
    bool EditControlProperties(CKLNCtrlBase* control, const DialogRunner& runner);
    bool EditSelectedProperties(const DialogRunner& runner);
    // Removes every selected control; true when any went.
    bool DeleteSelected();
    // The selected control as clipboard XML; false without one.
    bool CopySelected(IClipboard& clipboard);
    bool CutSelected(IClipboard& clipboard);
    // Pastes the clipboard's controls, at the right-click point or where
    // they were; a clashing ID is renewed and the control moved 6 px right
    // and down. Returns the number pasted.
    int32_t Paste(IClipboard& clipboard, bool atRightClickPoint);
    // Moves each selected control by the step, kept inside the screen
    // area; returns the redraw rectangle (window coordinates, grown by
    // 10 px) or an empty one when nothing moved.
    QVRect NudgeSelection(int32_t direction, int32_t step);
    // The stacking commands on the selected control (both lists).
    bool ChangeStacking(Stacking command);

    // ---- Selection and list.
    void DeselectAll();
    CKLNCtrlBase* GetSelectedControl() const;
    bool SelectControlByName(const std::string& name);
    // Script constant names in control-list order, without fixed buttons
    // and empty names.
    std::vector<std::string> ListControls() const;

    // ---- Keyboard.
    enum Key : int32_t { kKeyOther = 0, kKeyUp, kKeyRight, kKeyDown, kKeyLeft, kKeyDelete, kKeyC, kKeyV, kKeyX };
    // Whether the editor takes a key pressed in it or in one of its control
    // windows before translation: the arrows always, C, V and X with Ctrl.
    static bool TakesKey(Key key, bool ctrl);
    // Runs a taken key: arrows nudge (10 px with Shift, else 1), Delete
    // deletes when the editor itself has the focus, Ctrl+C, Ctrl+X and
    // Ctrl+V copy, cut and paste (at the copied place). True when handled.
    bool HandleKey(Key key, bool shift, bool ctrl, bool editorHasFocus, IClipboard& clipboard);

    // ---- Commands of the context menu and the page.
    // A double click: the hit control becomes the only selection and its
    // property dialog runs. False when nothing was hit or it was cancelled.
    bool DoubleClick(QVPoint windowPoint, const DialogRunner& runner);
    // The context menu's insert items: a control of the type with its
    // default size at the right-click point.
    CKLNCtrlBase* InsertAtRightClickPoint(int32_t type);
    // The menu's enable rules: inserting only without a selection; arrange,
    // edit, cut, copy and remove with one; paste with a control on the
    // clipboard.
    bool CanInsert() const { return GetSelectedControl() == nullptr; }
    bool HasSelection() const { return GetSelectedControl() != nullptr; }
    static bool CanPaste(IClipboard& clipboard);
    // The document's current language made current again; the next paint
    // lays the screen out.
    void RefreshLanguage();
    // The scroll helper's document size: the frame plus 20 px each way;
    // false (nothing to set) while either extent is 0 or less.
    bool GetDocumentSize(int32_t& width, int32_t& height) const;

    // A browser window of a control finished a document (control ids 100
    // to 4000): the first HTML scrolling text with that ID shows its
    // pending text. Returns that control, or nullptr.
    CKLNCtrlBase* OnBrowserDocumentComplete(int32_t controlId);

    // ---- Screen size.
    // Stores the size in the editor and the screen's style data and keeps
    // every control but the navigation buttons inside the screen.
    void SetScreenSize(int32_t width, int32_t height);

    // ---- Hooks and notices.
    // Makes the document's current language current in a message store.
    std::function<void(MessageStore&)> SelectCurrentLanguage;
    // The parent window handed to new control windows (none headless).
    void* ParentWindow = nullptr;
    std::vector<Notice> TakeNotices();
    const std::vector<Notice>& PeekNotices() const { return m_notices; }

private:
    void Notify(Notice::Kind kind, CKLNCtrlBase* control, int32_t listChanged);
    // Rectangle set, added to the screen, texts, design mode, window, kept
    // inside, shown; then it becomes the only selection.
    CKLNCtrlBase* PlaceNewControl(std::unique_ptr<CKLNCtrlBase> control, const QVRect& rect);
    void UpdateScreenRect();
    bool IsFixedButton(const CKLNCtrlBase* control) const;

    CKLNScreenCustom& m_screen;
    int32_t m_width;
    int32_t m_height;
    QVPoint m_scroll;
    bool m_frameStale = true;
    bool m_laidOut = false;
    bool m_insertMode = false;
    std::string m_insertType;
    bool m_frameSelected = false;
    QVPoint m_rightClick;
    std::vector<Notice> m_notices;
};
