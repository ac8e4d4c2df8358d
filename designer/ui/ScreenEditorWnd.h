#pragma once
// The free-layout editor window of a custom screen: the screen at its real
// size inside a drawn dialog frame, with its controls as drawn stand-ins.
// The mouse inserts (rubber band), selects, moves and resizes controls and
// the frame under mouse capture; the keys nudge, delete, copy, cut and
// paste; the context menu inserts, arranges and edits. Every rule lives in
// CCustomScreenEditorModel; this window paints, scrolls and tells its
// parent (posted window messages 1058, 1059 and 1049).

#include "designer/CustomScreenEditorModel.h"
#include "designer/EditorScrollHelper.h"
#include "screens/ui/DrawnPreviewHost.h"

#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

class CDesignDoc;
namespace qv::platform {
class Services;
}
class CKLNScreenCustom;
class wxMenu;

class CScreenEditorWnd : public wxWindow, private CEditorScrollHelper::IScrollTarget {
public:
    // What the editor posts to its parent (first value, second value).
    static constexpr uint32_t kMsgSelectionChanged = 1058;  // control or 0, list changed
    static constexpr uint32_t kMsgControlMoved = 1059;      // control, 0
    static constexpr uint32_t kMsgDialogClosed = 1049;      // 0, 0
    // Posted to itself: a new frame, a new screen size (1: redraw now).
    static constexpr uint32_t kMsgFrameReady = 1026;
    static constexpr uint32_t kMsgSizeChanged = 1068;
    static constexpr int kWindowId = 454;

    // Context menu commands (the insert commands are the page's 43092 on).
    enum Command : int32_t {
        kCmdForward = 43114,
        kCmdBringToFront = 43115,
        kCmdBackward = 43116,
        kCmdSendToBack = 43117,
        kCmdEdit = 43118,
        kCmdCut = 43120,
        kCmdCopy = 43121,
        kCmdPaste = 43122,
        kCmdRemove = 43123,
    };

    // The window is made at once, a child of parent; doc: the document
    // whose current language the screen shows (the program's when null).
    CScreenEditorWnd(wxWindow* parent, CKLNScreenCustom* screen, CDesignDoc* doc, int32_t width = 497,
                     int32_t height = 362);
    ~CScreenEditorWnd() override;

    CCustomScreenEditorModel& Model() { return m_model; }
    CKLNScreenCustom* GetScreen() const { return m_screen; }

    void SetInsertType(const std::string& name);
    CKLNCtrlBase* InsertControl(const QVRect& rect, int32_t type);
    bool EditControlProperties(CKLNCtrlBase* control);
    bool EditSelectedProperties();
    void DeleteSelected();
    void CopySelected();
    void CutSelected();
    void Paste(bool atRightClickPoint);
    void DeselectAll();
    CKLNCtrlBase* GetSelectedControl() const { return m_model.GetSelectedControl(); }
    bool SelectControlByName(const std::string& name);
    std::vector<std::string> ListControls() const { return m_model.ListControls(); }
    void NudgeSelection(int32_t direction, int32_t step);
    void RefreshLanguage();
    void SetScreenSize(int32_t width, int32_t height);
    // A browser window of a control finished loading (control ids 100 to
    // 4000).
    void OnBrowserDocumentComplete(int32_t controlId);

    // Runs one context-menu command (insert commands 43092 on included):
    // true when the command is the editor's.
    bool RunCommand(int32_t command);
    // The context menu as it would show now: items with the commands'
    // menu ids, enabled by the selection and the clipboard.
    std::unique_ptr<wxMenu> MakeContextMenu();

    // The window point of a point in screen-area coordinates, and the
    // current scroll position.
    wxPoint WindowPointOf(int32_t x, int32_t y) const;
    QVPoint GetScrollPosition() const { return m_model.GetScrollPosition(); }
    // The document size the scroll bars cover.
    const CEditorScrollHelper& Scroller() const { return m_scroller; }
    // The stand-ins of the controls, in painting order.
    const CDrawnPreviewHost& DrawnHost() const;

private:
    class EditorHost;
    // The editor's own preview host for as long as one call runs: the
    // controls make their stand-ins and post their selection through it.
    class HostScope;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    // The tracker follows the pointer at p (client coordinates).
    void TrackTo(const wxPoint& p);
    void OnLeftUp(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnScrollWin(wxScrollWinEvent& event);

    // Ends a drag: applies it unless cancelled.
    void EndTracking(bool cancelled);
    void PaintFrame(wxDC& dc);
    void PaintTracker(wxDC& dc, const CScreenEditorTracker& tracker);
    // Posts the model's notices to the parent, in order.
    void FlushNotices();
    void UpdateScrollSize();
    void SyncScrollPosition();
    CCustomScreenEditorModel::DialogRunner Runner();

    // IScrollTarget
    bool Exists() const override { return true; }
    void GetClientSize(int32_t& width, int32_t& height) const override;
    bool HasBar(CEditorScrollHelper::Axis axis) const override;
    int32_t BarExtent(CEditorScrollHelper::Axis axis) const override;
    void SetBar(CEditorScrollHelper::Axis axis, const CEditorScrollHelper::Bar& bar) override;
    int32_t GetBarPos(CEditorScrollHelper::Axis axis) const override;
    int32_t GetTrackPos(CEditorScrollHelper::Axis) const override { return m_trackPos; }
    void ScrollContents(int32_t dx, int32_t dy) override;

    enum class Drag { None, Band, Control, Frame };

    CKLNScreenCustom* m_screen;
    CDesignDoc* m_doc;
    std::unique_ptr<EditorHost> m_host;
    void* m_surface = nullptr;
    CCustomScreenEditorModel m_model;
    CEditorScrollHelper m_scroller;
    std::string m_title;
    int32_t m_trackPos = 0;
    bool m_rubberBand = false;
    // The drag under way.
    Drag m_drag = Drag::None;
    wxPoint m_pressPoint;
    CScreenEditorTracker m_tracker;
    CScreenEditorTracker::Hit m_part = CScreenEditorTracker::kHitNothing;
    QVRect m_startRect;
    // The program's services while a control dialog runs from the editor.
    qv::platform::Services* m_outerServices = nullptr;
};
