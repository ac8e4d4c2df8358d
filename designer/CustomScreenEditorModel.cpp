/*
 * Holds the editing logic for a custom screen drawn as a framed window: hit testing, selection,
 * inserting, moving, stacking, clipboard work and resizing. Control rectangles are relative to the
 * client area; adding the area offset gives document coordinates, and the scroll offset then gives
 * window coordinates, in which mouse points arrive. Mouse and key handlers change the controls
 * owned by m_screen and queue notices, which the caller collects with TakeNotices. Changes that
 * need a new layout clear m_laidOut, and LayOut sets it again. ScreenRect must be current before a
 * control is kept inside the screen.
 */
#include "designer/CustomScreenEditorModel.h"

#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "designer/ControlDialogModels.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenCustom.h"
#include "screens/SystemMetrics.h"

#include <algorithm>
#include <iterator>

namespace {

// Added on all four sides of the area NudgeSelection returns, because a selected control's handles
// reach outside its rectangle.
constexpr int32_t kNudgeMargin = 10;
// Moves a pasted control right and down when its ID is already taken, so that it does not cover
// the original exactly.
constexpr int32_t kPasteShift = 6;


QVRect Union(const QVRect& a, const QVRect& b) {
    // A null rectangle is the empty start of an accumulation. Without this test, {0,0,0,0} joined
    // with {50,40,90,60} would give {0,0,90,60} and stretch the redraw area to the origin.
    if (a.Width() <= 0 && a.Height() <= 0 && a.IsNull()) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The navigation buttons and the banner picture keep their own places.
bool KeepsOwnPlace(int32_t id) { return (id >= 100 && id <= 103) || id == 110; }

} // namespace

// Matches the exact, case-sensitive name. An unknown name gives 0. SelectionTree does get a type
// here, but CreateControlOfType has no case for it, so choosing it inserts nothing.
int32_t ControlTypeFromToolboxName(const std::string& name) {
    static const struct {
        const char* name;
        int32_t type;
    } kNames[] = {{"PushButton", kCtrlButton},   {"Text", kCtrlStaticText},      {"ScrollableText", kCtrlScrollingText},
                  {"ComboBox", kCtrlComboBox},   {"RadioButton", kCtrlRadioButton}, {"Edit", kCtrlEditField},
                  {"ProgressBar", kCtrlProgressBar}, {"SelectionTree", kCtrlSelectPackages},
                  {"CheckBox", kCtrlCheckBox},   {"ListBox", kCtrlListBox},      {"GroupBox", kCtrlGroupBox}};
    for (const auto& n : kNames)
        if (name == n.name) return n.type;
    return 0;
}

// Acts as the editor's list of permitted types: InsertControl and Paste both create through it, so
// a type without a case here can neither be drawn nor pasted. The caller must handle nullptr.
std::unique_ptr<CKLNCtrlBase> CreateControlOfType(int32_t type) {
    switch (type) {
    case kCtrlButton:
    case kCtrlStaticText:
    case kCtrlScrollingText:
    case kCtrlComboBox:
    case kCtrlRadioButton:
    case kCtrlEditField:
    case kCtrlProgressBar:
    case kCtrlCheckBox:
    case kCtrlListBox:
    case kCtrlGroupBox: return CreateControlByType(type);
    default: return nullptr;
    }
}

// The command number minus 43092 is the index into the table, so the entries must stay in command
// order. For example, 43106 gives index 14, PushButton; the last valid command is 43113. Numbers
// outside the range give an empty string.
std::string InsertCommandKindName(int32_t command) {
    static const char* const kKinds[] = {"Bitmap",       "CheckBox",       "ComboBox",      "DirectoryCombo",
                                         "DirectoryList", "Edit",          "GroupBox",      "Icon",
                                         "Line",         "ListBox",        "ListView",      "MaskedEdit",
                                         "PathEdit",     "ProgressBar",    "PushButton",    "RadioButtonGroup",
                                         "RadioButton",  "ScrollableText", "SelectionTree", "Text",
                                         "VolumeCostList", "VolumeSelectCombo"};
    constexpr int32_t kFirst = 43092;
    if (command < kFirst || command >= kFirst + static_cast<int32_t>(std::size(kKinds))) return {};
    return kKinds[command - kFirst];
}

std::vector<std::string> ControlListEntries(const std::vector<std::string>& names) {
    std::vector<std::string> entries = names;
    std::sort(entries.begin(), entries.end());
    // Inserted after the sort so that the prompt stays at index 0 whatever the names are;
    // ControlListIndexOf depends on this.
    entries.insert(entries.begin(), "<Select a control>");
    return entries;
}

size_t ControlListIndexOf(const std::vector<std::string>& entries, const std::string& name) {
    // Starts at 1 to pass over the prompt. A name that is not found falls back to 0, which selects
    // the prompt.
    for (size_t n = 1; n < entries.size(); ++n)
        if (entries[n] == name) return n;
    return 0;
}

// Without a rectangle the labels come back with no numbers and the last member is false. Width and
// height are subtracted in 64 bits, because the edges can be so far apart that the difference
// overflows 32 bits, as with -2000000000 and 2000000000.
ControlReadout MakeControlReadout(const QVRect* rect) {
    if (!rect) return {"X: ", "Y: ", "W: ", "H: ", false};
    return {"X: " + std::to_string(rect->left), "Y: " + std::to_string(rect->top),
            "W: " + std::to_string(static_cast<int64_t>(rect->right) - rect->left),
            "H: " + std::to_string(static_cast<int64_t>(rect->bottom) - rect->top), true};
}

CCustomScreenEditorModel::CCustomScreenEditorModel(CKLNScreenCustom& screen, int32_t width, int32_t height)
    : m_screen(screen), m_width(width), m_height(height) {
    // Sets the bound at once, so that it exists even before the first LayOut.
    UpdateScreenRect();
}

// The outer window with its corner at the document origin. With a frame of 3 and a caption of 19,
// say, a 400 by 300 screen gives {0,0,406,325}, and GetClientRect gives {3,22,403,322}.
// FinishFrameTrack reverses this sum, so the two must change together.
QVRect CCustomScreenEditorModel::GetFrameRect() const {
    return {0, 0, m_width + 2 * kMetricDialogFrame, m_height + kMetricCaption + 2 * kMetricDialogFrame};
}

QVRect CCustomScreenEditorModel::GetClientRect() const {
    return {kMetricDialogFrame, kMetricDialogFrame + kMetricCaption, m_width + kMetricDialogFrame,
            m_height + kMetricCaption + kMetricDialogFrame};
}

void CCustomScreenEditorModel::UpdateScreenRect() {
    // The rectangle the screen is laid out in: the bound that keeping a
    // control inside the screen uses.
    m_screen.ScreenRect = GetClientRect();
}

// A null control or one of another class gives false. Buttons that pass are left out of painting
// order, hit testing and the control list, so the mouse cannot pick them.
bool CCustomScreenEditorModel::IsFixedButton(const CKLNCtrlBase* control) const {
    const auto* button = dynamic_cast<const CKLNCtrlButton*>(control);
    return button && button->Type == kCtrlButton && button->FTButton != 0;
}

void CCustomScreenEditorModel::LayOut(void* parentWindow) {
    m_laidOut = true;
    UpdateScreenRect();
    const QVRect c = GetClientRect();
    const QVPoint offset = GetScrollOffset();
    m_screen.LayoutScreen(parentWindow, true, c.left, c.top, c.right, c.bottom, offset.y);
    // Without a layout window the screen lays out nothing; the records
    // still give the controls their places and tab order.
    if (!CKLNScreenBase::IsLayoutWindow(parentWindow)) {
        m_screen.LayoutCustomControls(offset);
        // Set again after the layout calls, so that keeping controls inside the screen is still
        // bounded by the client area.
        m_screen.ScreenRect = c;
    }
    // Follows the layout, which settles the places, and comes before the visibility pass, which
    // applies each control's own Visible setting.
    m_screen.CreateControlWindows(parentWindow, GetAreaOffset(), offset);
    for (auto it = m_screen.Controls.rbegin(); it != m_screen.Controls.rend(); ++it)
        if (*it) (*it)->SetVisible((*it)->Visible);
}

// Lists the controls from bottom to top. Records give the order, a record without a control is
// skipped, and a repeated one counts once. With controls A, B, C and records for C, A the result
// is B, C, A, so HitTest tries A first.
std::vector<CKLNCtrlBase*> CCustomScreenEditorModel::PaintingOrder() const {
    std::vector<CKLNCtrlBase*> order;
    for (const auto& record : m_screen.CustomCtrlList) {
        CKLNCtrlBase* c = record ? m_screen.FindControlById(record->ID) : nullptr;
        if (c && !IsFixedButton(c) && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    }
    // Controls without a record come first: their windows are made before
    // the recorded ones.
    std::vector<CKLNCtrlBase*> rest;
    for (const auto& c : m_screen.Controls)
        if (c && !IsFixedButton(c.get()) && std::find(order.begin(), order.end(), c.get()) == order.end())
            rest.push_back(c.get());
    rest.insert(rest.end(), order.begin(), order.end());
    return rest;
}

// Both the control and its bound are shifted into window coordinates, since the tracker is tested
// against raw mouse points. The cast is needed because the tracker takes a non-const control
// pointer.
CScreenEditorTracker CCustomScreenEditorModel::ControlTracker(const CKLNCtrlBase& control) const {
    const QVPoint off = GetScrollOffset();
    CScreenEditorTracker t(control.GetRect().Offset(GetAreaOffset()).Offset(off), GetClientRect().Offset(off),
                           const_cast<CKLNCtrlBase*>(&control));
    return t;
}

CScreenEditorTracker CCustomScreenEditorModel::FrameTracker() const {
    return CScreenEditorTracker(GetFrameRect().Offset(GetScrollOffset()), QVRect{});
}

CCustomScreenEditorModel::HitResult CCustomScreenEditorModel::HitTest(QVPoint windowPoint) const {
    // Rectangles of controls, client area and frame are compared with this document point, while
    // trackers, already shifted by the scroll offset, take windowPoint. Mixing the two breaks hits
    // as soon as the view is scrolled.
    const QVPoint doc{windowPoint.x + m_scroll.x, windowPoint.y + m_scroll.y};
    HitResult result;
    // The control seen on top wins: the painting order walked backwards.
    const std::vector<CKLNCtrlBase*> order = PaintingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CKLNCtrlBase* c = *it;
        if (c->GetRect().Offset(GetAreaOffset()).Contains(doc)) {
            result = {kHitControl, c};
            break;
        }
        // Reached only when the point is outside the control's rectangle, so kHitSelected means a
        // handle beyond its edge, while a point inside a selected control is still kHitControl.
        if (c->IsSelected() && ControlTracker(*c).HitsTracker(windowPoint)) {
            result = {kHitSelected, c};
            break;
        }
    }
    // Handles of a selected frame win over any control found above. The tracker's middle is
    // ignored, because it covers the whole screen and would hide everything inside it.
    if (m_frameSelected) {
        const CScreenEditorTracker frame = FrameTracker();
        const auto hit = frame.HitTest(windowPoint);
        if (hit != CScreenEditorTracker::kHitNothing && hit != CScreenEditorTracker::kHitMiddle)
            return {kHitFrameHandle, nullptr};
    }
    if (result.code != kHitNone) return result;
    // The client area lies within the frame rectangle, so it has to be tested first.
    if (GetClientRect().Contains(doc)) return {kHitScreenArea, nullptr};
    if (GetFrameRect().Contains(doc)) return {kHitFrame, nullptr};
    return {};
}

namespace {
CCustomScreenEditorModel::Cursor FromTracker(CScreenEditorTracker::Cursor c) {
    using M = CCustomScreenEditorModel;
    switch (c) {
    case CScreenEditorTracker::kCursorSizeNWSE: return M::kCursorSizeNWSE;
    case CScreenEditorTracker::kCursorSizeNESW: return M::kCursorSizeNESW;
    case CScreenEditorTracker::kCursorSizeNS: return M::kCursorSizeNS;
    case CScreenEditorTracker::kCursorSizeWE: return M::kCursorSizeWE;
    case CScreenEditorTracker::kCursorMove: return M::kCursorMove;
    default: return M::kCursorSizeAll;
    }
}
} // namespace

CCustomScreenEditorModel::Cursor CCustomScreenEditorModel::CursorAt(QVPoint windowPoint) const {
    // While a control is being inserted the cross shows everywhere, whatever lies below the
    // pointer.
    if (m_insertMode) return kCursorCross;
    const HitResult hit = HitTest(windowPoint);
    switch (hit.code) {
    case kHitControl: return kCursorHand;
    case kHitSelected:
        // The tracker is built afresh and asked again, because HitTest reports only that a handle
        // was hit, not which one.
        return FromTracker(CScreenEditorTracker::CursorFor(ControlTracker(*hit.control).HitTest(windowPoint)));
    case kHitFrameHandle: return FromTracker(CScreenEditorTracker::CursorFor(FrameTracker().HitTest(windowPoint)));
    default: return kCursorDefault;
    }
}

// Any name except Pointer starts insert mode, even one the toolbox lookup does not know; the
// rubber band then ends without a new control.
void CCustomScreenEditorModel::SetInsertType(const std::string& name) {
    m_insertType = name;
    m_insertMode = name != "Pointer";
}

void CCustomScreenEditorModel::Notify(Notice::Kind kind, CKLNCtrlBase* control, int32_t listChanged) {
    // The notice holds a bare pointer, which is good only as long as the control lives.
    m_notices.push_back(Notice{kind, control, listChanged});
}

std::vector<CCustomScreenEditorModel::Notice> CCustomScreenEditorModel::TakeNotices() {
    std::vector<Notice> out;
    // The swap empties the queue, so each notice is handed out once.
    out.swap(m_notices);
    return out;
}

// ---------------------------------------------------------------- mouse

CKLNCtrlBase* CCustomScreenEditorModel::FinishRubberBand(const QVRect& bandWindowRect) {
    // Insert mode ends after one band, even if no control results from it.
    m_insertMode = false;
    const QVPoint area = GetAreaOffset();
    // Goes from window to document to client area coordinates. With a scroll of {0,50} and an area
    // offset of {3,22}, a band corner at {103,72} becomes {100,100}.
    const QVRect r = bandWindowRect.Offset(m_scroll).Offset(-area.x, -area.y);
    return InsertControl(r, ControlTypeFromToolboxName(m_insertType));
}

void CCustomScreenEditorModel::SelectForTracking(CKLNCtrlBase* control) {
    m_frameSelected = false;
    DeselectAll();
    if (control) control->SetSelected(true);
}

void CCustomScreenEditorModel::FinishControlTrack(CKLNCtrlBase* control, const QVRect& trackedWindowRect) {
    if (!control) return;
    const QVRect display = trackedWindowRect.Offset(m_scroll);
    // The rectangle is written only when it differs, but the notice below is sent even for a track
    // that ended where it began.
    if (display != control->GetDisplayRect({0, 0})) control->SetDisplayRect(display, m_scroll);
    Notify(Notice::kControlMoved, control, 0);
}

bool CCustomScreenEditorModel::FinishFrameTrack(const QVRect& trackedWindowRect) {
    // Only a screen that overrides the project theme has a size of its own; otherwise the frame
    // just loses its selection.
    if (!m_screen.OverrideProjTheme) {
        m_frameSelected = false;
        return false;
    }
    // Takes frame and caption off again. With a frame of 3 and a caption of 19, a tracked 506 by
    // 425 gives a 500 by 400 screen. SetScreenSize raises a negative result to 0.
    const int32_t w = trackedWindowRect.Width() - 2 * kMetricDialogFrame;
    const int32_t h = trackedWindowRect.Height() - kMetricCaption - 2 * kMetricDialogFrame;
    if (w == m_width && h == m_height) return false;
    SetScreenSize(w, h);
    return true;
}

void CCustomScreenEditorModel::ClickSelect(QVPoint windowPoint) {
    // Must come before the selection is cleared, since HitTest counts handles only for selected
    // controls and a selected frame.
    const HitResult hit = HitTest(windowPoint);
    m_frameSelected = false;
    DeselectAll();
    if ((hit.code == kHitControl || hit.code == kHitSelected) && hit.control) hit.control->SetSelected(true);
    if (hit.code == kHitScreenArea) m_frameSelected = true;
}

void CCustomScreenEditorModel::RightButtonDown(QVPoint windowPoint) {
    // Kept in window coordinates; Paste and InsertAtRightClickPoint convert it with the scroll
    // position at the time they run.
    m_rightClick = windowPoint;
    m_insertMode = false;
    ClickSelect(windowPoint);
}

// ---------------------------------------------------------------- controls

CKLNCtrlBase* CCustomScreenEditorModel::PlaceNewControl(std::unique_ptr<CKLNCtrlBase> control, const QVRect& rect) {
    // Expects a rectangle in client area coordinates. The screen takes ownership of the control,
    // and the returned pointer stays valid only while the screen keeps it.
    const QVPoint offset = GetScrollOffset();
    control->SetRect(rect, offset);
    CKLNCtrlBase* c = m_screen.AddControl(std::move(control));
    // Texts are loaded once the control is in the screen, because AddControl may give it a new ID
    // and messages go by item number.
    c->LoadTexts(m_screen.MsgStore);
    c->SetDesignMode(true);
    c->Visible = 1;
    c->CreateControlWindow(ParentWindow, &m_screen, GetAreaOffset(), offset);
    // The window made, the control has its screen and area offset.
    c->Screen = &m_screen;
    c->AreaOffset = GetAreaOffset();
    UpdateScreenRect();
    // Needs the control's Screen and AreaOffset and a current ScreenRect, which is why those are
    // set first.
    c->KeepInsideScreen(m_scroll);
    c->SetVisible(1);
    DeselectAll();
    c->SetSelected(true);
    m_frameSelected = false;
    Notify(Notice::kSelectionChanged, nullptr, 1);
    return c;
}

CKLNCtrlBase* CCustomScreenEditorModel::InsertControl(const QVRect& rect, int32_t type) {
    std::unique_ptr<CKLNCtrlBase> control = CreateControlOfType(type);
    if (!control) return nullptr;
    QVRect r = rect;
    // A band of at most one pixel both ways counts as a click and gets the default size. Otherwise
    // each side is raised to its minimum and the top left corner stays: a 200 by 1 band with a
    // minimum of 50 by 14 becomes 200 by 14.
    if (r.Width() > 1 || r.Height() > 1) {
        const QVSize min = control->GetMinimumSize();
        r.right = r.left + std::max(r.Width(), min.cx);
        r.bottom = r.top + std::max(r.Height(), min.cy);
    } else {
        const QVSize def = control->GetDefaultSize();
        r = {rect.left, rect.top, rect.left + def.cx, rect.top + def.cy};
    }
    return PlaceNewControl(std::move(control), r);
}

bool CCustomScreenEditorModel::EditControlProperties(CKLNCtrlBase* control, const DialogRunner& runner) {
    if (!control) return false;
    // The whole screen is stored before the dialog opens. The dialog can save texts into the
    // message store before OK, for instance when its language list drops down, so merely skipping
    // ApplyToControl would not undo a cancelled edit.
    CMemFile snapshot;
    bool taken = false;
    {
        CArchive ar(snapshot, CArchive::store);
        m_screen.Serialize(ar);
        taken = ar.Close();
    }
    std::unique_ptr<CControlDialogModel> dialog = CreateControlDialogModel(*control, m_screen);
    // Stays true for a control without a dialog. A missing runner counts as cancel.
    bool ok = true;
    if (dialog) {
        ok = runner ? runner(*dialog) : false;
        if (ok) dialog->ApplyToControl(*control);
    }
    if (!ok && taken) {
        // Destroys the old controls, so after a cancelled dialog the control pointer passed in is
        // dangling, as is any other pointer to a control that the caller kept.
        m_screen.Clear();
        snapshot.Seek(0, CFile::begin);
        CArchive ar(snapshot, CArchive::load);
        m_screen.Serialize(ar);
        ar.Close();
        // The restored controls are new objects: give them their screen
        // and places again.
        for (auto& c : m_screen.Controls)
            if (c) {
                c->Screen = &m_screen;
                c->AreaOffset = GetAreaOffset();
                c->SetDesignMode(true);
            }
        m_screen.LayoutCustomControls(GetScrollOffset());
    }
    Notify(Notice::kDialogClosed, nullptr, 0);
    // The dialog may have switched the store to another language, so the editor's own is chosen
    // again after both OK and cancel.
    if (SelectCurrentLanguage) SelectCurrentLanguage(m_screen.MsgStore);
    m_laidOut = false;
    if (ok) Notify(Notice::kSelectionChanged, control, 1);
    return ok;
}

bool CCustomScreenEditorModel::EditSelectedProperties(const DialogRunner& runner) {
    CKLNCtrlBase* c = GetSelectedControl();
    return c ? EditControlProperties(c, runner) : false;
}

bool CCustomScreenEditorModel::DeleteSelected() {
    auto& list = m_screen.Controls;
    bool removed = false;
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (size_t n = list.size(); n-- > 0;) {
        if (!list[n] || !list[n]->IsSelected()) continue;
        // Keeps the object alive until the end of this pass, because the window and the screen's
        // bookkeeping still need it after it has left the list.
        std::unique_ptr<CKLNCtrlBase> c = std::move(list[n]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(n));
        c->DestroyControlWindow();
        m_screen.RemoveControl(c.get());
        removed = true;
    }
    if (removed) Notify(Notice::kSelectionChanged, nullptr, 1);
    return removed;
}

bool CCustomScreenEditorModel::CopySelected(IClipboard& clipboard) {
    // Takes the first selected control in the list, so the clipboard holds at most one.
    const CKLNCtrlBase* c = GetSelectedControl();
    if (!c) return false;
    CXmlDocument xml;
    if (!xml.AddElement(kControlClipboardRoot) || !c->WriteXml(xml, true)) return false;
    return CopyTextToClipboard(clipboard, xml.GetDocument(), true);
}

bool CCustomScreenEditorModel::CutSelected(IClipboard& clipboard) {
    if (!GetSelectedControl()) return false;
    CopySelected(clipboard);
    return DeleteSelected();
}

int32_t CCustomScreenEditorModel::Paste(IClipboard& clipboard, bool atRightClickPoint) {
    CXmlDocument xml;
    const std::string text = GetClipboardText(clipboard);
    if (text.empty() || !xml.SetDocument(text) || !xml.FindElement(kControlClipboardRoot)) return 0;
    int32_t pasted = 0;
    while (xml.FindChildElement("Control")) {
        // Remembers the place of this Control element. Reading moves the position, so it is
        // restored before ReadXml and again afterwards; otherwise the search for the next Control
        // would go on from inside this one.
        const int parent = xml.GetParentIndex(), current = xml.GetCurrentIndex(), child = xml.GetChildIndex();
        if (!xml.EnterElement()) break;
        int32_t type = 0;
        const bool hasType = XmlReadInt(xml, "Type", &type) != 0;
        xml.SetPosition(parent, current, child);
        if (!hasType) continue;
        std::unique_ptr<CKLNCtrlBase> control = CreateControlOfType(type);
        if (!control) continue;
        // The type is compared again because ReadXml may set it, and it must still fit the class
        // just created.
        const bool ok = control->ReadXml(xml) && control->Type == type;
        xml.SetPosition(parent, current, child);
        if (!ok) continue;

        QVRect r = control->GetRect();
        // A rectangle from elsewhere may be anything: at least the minimum
        // size, at most the screen (kept inside below).
        const QVSize min = control->GetMinimumSize();
        // The upper limit is at least the minimum, since clamp requires ordered limits even on a
        // tiny screen. On a 400 wide screen a width of 5000 becomes 400. The 64-bit subtraction
        // keeps extreme edges from overflowing.
        const int64_t w = std::clamp<int64_t>(static_cast<int64_t>(r.right) - r.left, min.cx, std::max(m_width, min.cx));
        const int64_t h = std::clamp<int64_t>(static_cast<int64_t>(r.bottom) - r.top, min.cy, std::max(m_height, min.cy));
        r.left = ClampLayoutCoordinate(r.left);
        r.top = ClampLayoutCoordinate(r.top);
        if (atRightClickPoint) {
            const QVPoint area = GetAreaOffset();
            r.left = m_rightClick.x + m_scroll.x - area.x;
            r.top = m_rightClick.y + m_scroll.y - area.y;
        }
        if (m_screen.FindControlById(control->ID)) {
            // Zero asks for a free ID. A copy of a control at left 20 lands at 26.
            control->ID = 0;
            r.left += kPasteShift;
            r.top += kPasteShift;
        } else if (control->ID != 0 && control->GetItemNumber() < 1) {
            // An ID below its type's range would give the control a message
            // and a script name of no item: it gets a free one of its type.
            control->ID = 0;
        }
        // Computed last, so that the size survives the click point and the shift.
        r.right = r.left + static_cast<int32_t>(w);
        r.bottom = r.top + static_cast<int32_t>(h);
        PlaceNewControl(std::move(control), r);
        ++pasted;
    }
    return pasted;
}

// Moves all selected controls and returns the window area to redraw, or an empty rectangle when
// nothing is selected or the direction is unknown.
QVRect CCustomScreenEditorModel::NudgeSelection(int32_t direction, int32_t step) {
    int32_t dx = 0, dy = 0;
    switch (direction) {
    case kUp: dy = -step; break;
    case kRight: dx = step; break;
    case kDown: dy = step; break;
    case kLeft: dx = -step; break;
    default: return {};
    }
    QVRect redraw;
    CKLNCtrlBase* first = nullptr;
    for (auto& c : m_screen.Controls) {
        if (!c || !c->IsSelected()) continue;
        const QVRect old = c->GetRect();
        QVRect r = old.Offset(dx, dy);
        // Each far edge is corrected before the near one, so a control larger than the screen ends
        // at 0. On a 400 wide screen, a right edge pushed from 398 to 408 is pulled back to 400.
        if (r.right > m_width) r = r.Offset(m_width - r.right, 0);
        if (r.left < 0) r = r.Offset(-r.left, 0);
        if (r.bottom > m_height) r = r.Offset(0, m_height - r.bottom);
        if (r.top < 0) r = r.Offset(0, -r.top);
        c->SetRect(r, GetScrollOffset());
        if (!first) first = c.get();
        // Covers both the old and the new place, so that the old image is erased too.
        redraw = Union(Union(redraw, old), r);
    }
    if (!first) return {};
    Notify(Notice::kControlMoved, first, 0);
    const QVPoint area = GetAreaOffset();
    const QVRect w = redraw.Offset(area).Offset(GetScrollOffset());
    return {w.left - kNudgeMargin, w.top - kNudgeMargin, w.right + kNudgeMargin, w.bottom + kNudgeMargin};
}

bool CCustomScreenEditorModel::ChangeStacking(Stacking command) {
    CKLNCtrlBase* selected = GetSelectedControl();
    auto& list = m_screen.Controls;
    if (!selected || list.empty()) return false;
    // Always finds an entry, because the selected control was taken from this same list.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == selected; });
    const int32_t id = selected->ID;
    switch (command) {
    case kForward:
        // Controls runs from front to back, while later records lie on top, so the list and the
        // record calls move in opposite directions. Both must change together.
        if (it != list.begin()) std::iter_swap(it, it - 1);
        m_screen.MoveControlLater(id);
        break;
    case kBringToFront:
        // Moves one entry and keeps the order of the others: bringing C to the front turns A, B, C
        // into C, A, B. Sending A to the back gives B, C, A.
        std::rotate(list.begin(), it, it + 1);
        m_screen.MoveControlToEnd(id);
        break;
    case kBackward:
        if (it + 1 != list.end()) std::iter_swap(it, it + 1);
        m_screen.MoveControlEarlier(id);
        break;
    case kSendToBack:
        std::rotate(it, it + 1, list.end());
        m_screen.MoveControlToFront(id);
        break;
    default: return false;
    }
    m_laidOut = false;
    return true;
}

// ---------------------------------------------------------------- selection

void CCustomScreenEditorModel::DeselectAll() {
    // Leaves m_frameSelected alone; callers that want the frame deselected as well clear it
    // themselves.
    for (auto& c : m_screen.Controls)
        if (c) c->SetSelected(false);
}

CKLNCtrlBase* CCustomScreenEditorModel::GetSelectedControl() const {
    for (const auto& c : m_screen.Controls)
        if (c && c->IsSelected()) return c.get();
    return nullptr;
}

bool CCustomScreenEditorModel::SelectControlByName(const std::string& name) {
    // Done before the search, so an unknown name leaves no control selected.
    DeselectAll();
    for (auto& c : m_screen.Controls)
        if (c && c->GetScriptConstantName() == name) {
            c->SetSelected(true);
            return true;
        }
    return false;
}

std::vector<std::string> CCustomScreenEditorModel::ListControls() const {
    std::vector<std::string> names;
    for (const auto& c : m_screen.Controls) {
        if (!c || IsFixedButton(c.get())) continue;
        std::string name = c->GetScriptConstantName();
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// ---------------------------------------------------------------- keyboard

bool CCustomScreenEditorModel::TakesKey(Key key, bool ctrl) {
    // Arrows are claimed with or without Ctrl, letters only with it. Delete is not claimed here,
    // since HandleKey accepts it only when the editor has the focus, which this function is not
    // told.
    switch (key) {
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    case kKeyLeft: return true;
    case kKeyC:
    case kKeyV:
    case kKeyX: return ctrl;
    default: return false;
    }
}

// True means the key was used up, even if nothing was selected or pasted. Shift makes an arrow
// step 10 instead of 1.
bool CCustomScreenEditorModel::HandleKey(Key key, bool shift, bool ctrl, bool editorHasFocus, IClipboard& clipboard) {
    const int32_t step = shift ? 10 : 1;
    switch (key) {
    case kKeyUp: NudgeSelection(kUp, step); return true;
    case kKeyRight: NudgeSelection(kRight, step); return true;
    case kKeyDown: NudgeSelection(kDown, step); return true;
    case kKeyLeft: NudgeSelection(kLeft, step); return true;
    case kKeyDelete:
        if (!editorHasFocus) return false;
        DeleteSelected();
        return true;
    case kKeyC:
        if (!ctrl) return false;
        CopySelected(clipboard);
        return true;
    case kKeyX:
        if (!ctrl) return false;
        CutSelected(clipboard);
        return true;
    case kKeyV:
        if (!ctrl) return false;
        Paste(clipboard, false);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- commands

bool CCustomScreenEditorModel::DoubleClick(QVPoint windowPoint, const DialogRunner& runner) {
    // Tested before deselecting, or a double click on a selected control's handle would miss it.
    const HitResult hit = HitTest(windowPoint);
    DeselectAll();
    if ((hit.code != kHitControl && hit.code != kHitSelected) || !hit.control) return false;
    hit.control->SetSelected(true);
    return EditControlProperties(hit.control, runner);
}

CKLNCtrlBase* CCustomScreenEditorModel::InsertAtRightClickPoint(int32_t type) {
    const QVPoint area = GetAreaOffset();
    const int32_t x = m_rightClick.x + m_scroll.x - area.x, y = m_rightClick.y + m_scroll.y - area.y;
    // The empty rectangle makes InsertControl use the type's default size.
    return InsertControl({x, y, x, y}, type);
}

bool CCustomScreenEditorModel::CanPaste(IClipboard& clipboard) {
    // Checks only the root element, so Paste can still return 0 when no control inside can be
    // read.
    return ClipboardHasXmlRoot(clipboard, kControlClipboardRoot);
}

void CCustomScreenEditorModel::RefreshLanguage() {
    if (SelectCurrentLanguage) SelectCurrentLanguage(m_screen.MsgStore);
    // Asks for a new layout so that the controls show the texts of the chosen language.
    m_laidOut = false;
}

// Leaves 20 units of room beyond the frame: 406 by 325 gives 426 by 345. On false the outputs are
// unchanged.
bool CCustomScreenEditorModel::GetDocumentSize(int32_t& width, int32_t& height) const {
    const QVRect f = GetFrameRect();
    if (f.Width() <= 0 || f.Height() <= 0) return false;
    width = f.Width() + 20;
    height = f.Height() + 20;
    return true;
}

CKLNCtrlBase* CCustomScreenEditorModel::OnBrowserDocumentComplete(int32_t controlId) {
    if (controlId < 100 || controlId > 4000) return nullptr;
    for (auto& c : m_screen.Controls) {
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(c.get());
        // The ID alone is not enough: only a scrolling text that shows HTML is told that its
        // document is complete. Empty entries drop out because the cast of null gives null.
        if (!text || text->Type != kCtrlScrollingText || text->ID != controlId || !text->IsHTML) continue;
        text->OnDocumentComplete();
        return text;
    }
    return nullptr;
}

// ---------------------------------------------------------------- size

void CCustomScreenEditorModel::SetScreenSize(int32_t width, int32_t height) {
    // Both sides are limited first, and the stored style then takes the limited values, so the
    // model and the screen agree.
    m_width = std::clamp(width, 0, kMaxWindowExtent);
    m_height = std::clamp(height, 0, kMaxWindowExtent);
    m_screen.StyleData.ScreenW = m_width;
    m_screen.StyleData.ScreenH = m_height;
    // Must precede the loop, which would otherwise keep controls inside the old size.
    UpdateScreenRect();
    for (auto it = m_screen.Controls.rbegin(); it != m_screen.Controls.rend(); ++it) {
        CKLNCtrlBase* c = it->get();
        // Navigation buttons and the banner, IDs 100 to 103 and 110, are not pulled in by a
        // smaller screen.
        if (!c || KeepsOwnPlace(c->ID)) continue;
        c->Screen = &m_screen;
        c->AreaOffset = GetAreaOffset();
        c->KeepInsideScreen(m_scroll);
    }
    m_laidOut = false;
    m_frameStale = true;
}
