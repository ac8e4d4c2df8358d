#include "shell/ui/MainFrame.h"

#include "builder/OutputPaneBuilder.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WorkingDialog.h"
#include "core/SettingsStore.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "shell/FileListFilterTexts.h"
#include "shell/FrameCommands.h"
#include "shell/ProgramStart.h"
#include "shell/ui/CustomizeDialog.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/FileInfoDlg.h"
#include "shell/ui/MainTabbedView.h"
#include "controls/ui/OutputLogEdit.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>

using qv::platform::PromptIcon;

namespace {

const char* const kOutputPaneName = "Output";
constexpr int kOutputPaneLines = 10;
// How far a window manager's frame may shift a window from where it asked.
constexpr int kDecorationRoom = 40;
constexpr int kOutputPaneMargins = 12;  // the log's frame and its text's margins
const char* const kTasksPaneName = "Tasks";

// One square image of a picture strip with its transparent colour; a blank
// one when the strip is missing or too short.
wxBitmap StripImage(int32_t resource, int32_t index, int32_t size, const wxColour& transparent) {
    const wxBitmap strip = LoadUiBitmap(resource);
    if (index >= 0 && strip.IsOk() && strip.GetHeight() == size && strip.GetWidth() >= (index + 1) * size) {
        wxBitmap image = strip.GetSubBitmap(wxRect(index * size, 0, size, size));
        image.SetMask(new wxMask(image, transparent));
        return image;
    }
    wxImage blank(size, size);
    blank.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) blank.SetAlpha(x, y, 0);
    return wxBitmap(blank);
}

const wxColour kStripMagenta(255, 0, 255);
const wxColour kStripGrey(0xCC, 0xCC, 0xCC);

// The status bar with an icon in front of the SIZE and ITEMS texts.
class CFrameStatusBar : public wxStatusBar {
public:
    explicit CFrameStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE) {
        SetFieldsCount(3);
        m_icons[1] = StripImage(kStatusBitmap, 0, 16, kStripGrey);
        m_icons[2] = StripImage(kStatusBitmap, 1, 16, kStripGrey);
    }
    const wxBitmap& Icon(int field) const { return m_icons[field >= 0 && field < 3 ? field : 0]; }
    // SIZE and ITEMS keep their 150 pixels, and grow to show their whole
    // text after the icon.
    void FitFieldsToTexts() {
        int widths[3] = {-1, kFieldWidth, kFieldWidth};
        for (int i = 1; i < 3; ++i) {
            int room = GetTextExtent(GetStatusText(i)).x + kIconRoom + kTextMargins;
            // The last field gives the size grip its square.
            if (i == 2 && HasFlag(wxSTB_SIZEGRIP)) room += GetSize().y;
            widths[i] = std::max(kFieldWidth, room);
        }
        if (widths[1] == m_widths[1] && widths[2] == m_widths[2]) return;
        m_widths[1] = widths[1];
        m_widths[2] = widths[2];
        SetStatusWidths(3, widths);
    }
    static constexpr int kFieldWidth = 150;

protected:
    void DrawFieldText(wxDC& dc, const wxRect& rc, int i, int textHeight) override {
        if (i < 1 || i > 2 || !m_icons[i].IsOk()) {
            wxStatusBar::DrawFieldText(dc, rc, i, textHeight);
            return;
        }
        dc.DrawBitmap(m_icons[i], rc.x + 2, rc.y + (rc.height - 16) / 2, true);
        wxRect rest = rc;
        rest.x += kIconRoom;
        rest.width -= kIconRoom;
        wxStatusBar::DrawFieldText(dc, rest, i, textHeight);
    }

private:
    static constexpr int kIconRoom = 20;
    // The status bar's own margins around a field's text.
    static constexpr int kTextMargins = 12;
    wxBitmap m_icons[3];
    int m_widths[3] = {-1, kFieldWidth, kFieldWidth};
};

// A picture shrunk to 16 x 16 by area averaging: a pixel is transparent
// when less than half of what it covers is opaque, else the mean of the
// opaque part.
wxBitmap ShrinkPicture(const wxBitmap& picture, const wxColour& transparent) {
    constexpr int kSize = 16;
    const wxImage source = picture.ConvertToImage();
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (width == kSize && height == kSize) return picture;
    wxImage out(kSize, kSize);
    const double sx = static_cast<double>(width) / kSize;
    const double sy = static_cast<double>(height) / kSize;
    for (int ty = 0; ty < kSize; ++ty)
        for (int tx = 0; tx < kSize; ++tx) {
            double r = 0, g = 0, b = 0, opaque = 0, total = 0;
            const double y0 = ty * sy, y1 = (ty + 1) * sy, x0 = tx * sx, x1 = (tx + 1) * sx;
            for (int y = static_cast<int>(y0); y < height && y < y1; ++y)
                for (int x = static_cast<int>(x0); x < width && x < x1; ++x) {
                    const double w = (std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y))) *
                                     (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x)));
                    total += w;
                    const unsigned char pr = source.GetRed(x, y), pg = source.GetGreen(x, y),
                                        pb = source.GetBlue(x, y);
                    if (pr == transparent.Red() && pg == transparent.Green() && pb == transparent.Blue()) continue;
                    r += w * pr;
                    g += w * pg;
                    b += w * pb;
                    opaque += w;
                }
            if (opaque * 2 < total || opaque <= 0) {
                out.SetRGB(tx, ty, transparent.Red(), transparent.Green(), transparent.Blue());
                continue;
            }
            auto channel = [&](double sum) { return static_cast<unsigned char>(std::lround(sum / opaque)); };
            unsigned char cr = channel(r), cg = channel(g), cb = channel(b);
            // A mean that happens to be the transparent colour stays visible.
            if (cr == transparent.Red() && cg == transparent.Green() && cb == transparent.Blue())
                cg = static_cast<unsigned char>(cg == 255 ? 254 : cg + 1);
            out.SetRGB(tx, ty, cr, cg, cb);
        }
    out.SetMaskColour(transparent.Red(), transparent.Green(), transparent.Blue());
    return wxBitmap(out);
}

// The menu picture of a command: its toolbar picture at 16 x 16; none for
// a command on no toolbar. The Project menu's Settings opens the sheet of
// the toolbar's Project Settings and shows its picture.
wxBitmap MenuPicture(int32_t id) {
    if (id == cmd::ProjectSettings) id = cmd::ProjectSettingsTool;
    for (const ToolbarSpec& spec : GetToolbars()) {
        const int32_t index = id == cmd::FilterCombo ? -1 : ToolbarImageIndex(spec, id);
        if (index < 0) continue;
        const wxBitmap strip = LoadUiBitmap(spec.bitmap);
        if (!strip.IsOk() || strip.GetHeight() != spec.imageSize || strip.GetWidth() < (index + 1) * spec.imageSize)
            return wxNullBitmap;
        const wxBitmap tile = strip.GetSubBitmap(wxRect(index * spec.imageSize, 0, spec.imageSize, spec.imageSize));
        return ShrinkPicture(tile, kStripMagenta);
    }
    return wxNullBitmap;
}

} // namespace

void CMainFrame::AppendMenuItems(wxMenu* menu, const std::vector<MenuItemSpec>& items) {
    for (const MenuItemSpec& item : items) {
        if (!item.items.empty()) {
            auto* sub = new wxMenu;
            AppendMenuItems(sub, item.items);
            menu->AppendSubMenu(sub, wxString::FromUTF8(item.text));
        } else if (item.id == 0) {
            menu->AppendSeparator();
        } else if (item.id == cmd::RecentFirst) {
            m_fileMenu = menu;
            m_recentPosition = menu->GetMenuItemCount();
        } else {
            const CommandInfo* info = FindCommand(item.id);
            const bool check = info && (info->rule == UpdateRule::TasksPane || info->rule == UpdateRule::OutputPane ||
                                        info->rule == UpdateRule::StatusBar);
            const wxString text = wxString::FromUTF8(item.text);
            auto* entry = new wxMenuItem(menu, ItemIdOfCommand(item.id), text, wxEmptyString,
                                         check ? wxITEM_CHECK : wxITEM_NORMAL);
            // GTK takes a picture only before the item is in its menu.
            const wxBitmap picture = check ? wxNullBitmap : MenuPicture(item.id);
            if (picture.IsOk()) entry->SetBitmap(picture);
            menu->Append(entry);
            m_menuItems[item.id] = {entry, text};
        }
    }
}

namespace {

// The sheets whose start page is remembered, by command.
int SheetSlot(int32_t id) {
    switch (id) {
    case cmd::Preferences: return 0;
    case cmd::ProjectSettings: case cmd::ProjectSettingsTool: return 1;
    case cmd::Screens: return 2;
    case cmd::Actions: return 3;
    case cmd::Resources: return 4;
    case cmd::BuildSettings: return 5;
    default: return -1;
    }
}

} // namespace

CMainFrame::CMainFrame(CDesignDoc* document, wxImageList* smallFileImages)
    : wxFrame(nullptr, wxID_ANY, "Quorvane", wxDefaultPosition, wxSize(800, 600)), m_doc(document),
      m_autosave(this, kAutoSaveTimerId) {
    m_aui.SetManagedWindow(this);
    // Window ids stop below 32767: the command ids above that are kept
    // beside the windows.
    SetStatusBar(new CFrameStatusBar(this));
    // The first field stretches from its 25 pixels; SIZE and ITEMS follow.
    const int widths[] = {-1, CFrameStatusBar::kFieldWidth, CFrameStatusBar::kFieldWidth};
    GetStatusBar()->SetStatusWidths(3, widths);
    GetStatusBar()->SetMinHeight(20);

    BuildMenus();
    BuildToolbars();
    BuildTaskPanel();
    m_output = new COutputLogEdit(this, cmd::OutputLog);
    m_output->m_bAllowFocus = 1;
    m_tabs = new CMainTabbedView(this, m_doc, smallFileImages);
    BuildPanes();
    ApplyThemes();
    m_aui.Update();
    m_defaultLayout = m_aui.SavePerspective().utf8_string();
    LoadLayout();
    m_shortcuts.Load();
    ApplyShortcuts();

    m_recent.Load();
    UpdateRecentMenu();

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUi, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this, kAutoSaveTimerId);
    if (m_doc) m_doc->SetHost(this);
    SetStatusText(std::string("Ready"));
}

CMainFrame::~CMainFrame() {
    m_autosave.Stop();
    if (m_working) {
        m_working->Destroy();
        m_working = nullptr;
    }
    if (m_doc && m_doc->GetHost() == this) m_doc->SetHost(nullptr);
    m_aui.UnInit();
}

// ---- Construction.

void CMainFrame::BuildMenus() {
    auto* bar = new wxMenuBar;
    for (const MenuItemSpec& top : GetMainMenu()) {
        auto* menu = new wxMenu;
        AppendMenuItems(menu, top.items);
        bar->Append(menu, wxString::FromUTF8(top.text));
    }
    SetMenuBar(bar);
}

void CMainFrame::BuildToolbars() {
    for (const ToolbarSpec& spec : GetToolbars()) {
        auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL);
        const wxSize imageSize(spec.imageSize, spec.imageSize);
        bar->SetToolBitmapSize(imageSize);
        for (int32_t id : spec.ids) {
            if (id == 0) {
                bar->AddSeparator();
            } else if (id == cmd::FilterCombo) {
                bar->AddLabel(wxID_ANY, "Filter:");
                m_filterCombo = new wxChoice(bar, wxID_ANY, wxDefaultPosition, wxSize(200, -1));
                bar->AddControl(m_filterCombo);
            } else {
                const CommandInfo* info = FindCommand(id);
                const wxString tip = info ? wxString::FromUTF8(CommandTooltip(*info)) : wxString();
                const wxBitmap bitmap =
                    StripImage(spec.bitmap, ToolbarImageIndex(spec, id), spec.imageSize, kStripMagenta);
                if (id == cmd::EditFilters) {
                    bar->AddTool(ItemIdOfCommand(id), "Filters...", bitmap, "Edit filters");
                } else if (id == cmd::ToggleFilter) {
                    bar->AddTool(ItemIdOfCommand(id), wxEmptyString, bitmap, tip, wxITEM_CHECK);
                } else {
                    bar->AddTool(ItemIdOfCommand(id), wxEmptyString, bitmap, tip);
                }
            }
        }
        if (std::string(spec.name) == "Filters") bar->SetToolTextOrientation(wxAUI_TBTOOL_TEXT_RIGHT);
        bar->Realize();
        m_toolbars[spec.name] = bar;
    }
    if (m_filterCombo) m_filterCombo->Bind(wxEVT_CHOICE, &CMainFrame::OnFilterSelected, this);
    int row = 0;
    int position = 0;
    for (const ToolbarSpec& spec : GetToolbars()) {
        wxAuiToolBar* bar = m_toolbars[spec.name];
        wxAuiPaneInfo info;
        info.Name(spec.name).Caption(spec.name).ToolbarPane().Top().Row(row).Position(position++);
        if (!spec.shownAtFirst) info.Hide();
        m_aui.AddPane(bar, info);
    }
}

void CMainFrame::BuildTaskPanel() {
    m_taskPanel = new wxScrolledWindow(this, cmd::TaskPanel, wxDefaultPosition, wxSize(200, 120),
                                       wxVSCROLL | wxCLIP_CHILDREN);
    m_taskPanel->SetScrollRate(0, 10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (const TaskGroupSpec& group : GetTaskGroups()) {
        auto* pane = new wxCollapsiblePane(m_taskPanel, wxID_ANY, wxString::FromUTF8(group.caption),
                                           wxDefaultPosition, wxDefaultSize, wxCP_DEFAULT_STYLE | wxCP_NO_TLW_RESIZE);
        auto* inner = new wxBoxSizer(wxVERTICAL);
        for (const TaskItemSpec& item : group.items) {
            auto* button = new wxButton(pane->GetPane(), wxID_ANY, wxString::FromUTF8(item.text), wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT | wxBU_LEFT | wxBORDER_NONE);
            button->SetBitmap(StripImage(kTaskPanelBitmap, item.image, 16, kStripGrey));
            button->SetBitmapMargins(4, 0);
            const int32_t id = item.id;
            button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnTaskItem(id); });
            m_taskButtons[id] = button;
            inner->Add(button, 0, wxEXPAND | wxLEFT, 8);
        }
        pane->GetPane()->SetSizer(inner);
        const int state = GetSettingsStore().GetProfileInt("TaskPanelStates", TaskGroupKey(group.id), -1);
        pane->Collapse(state == 0);
        pane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent&) {
            m_taskPanel->FitInside();
            m_taskPanel->Layout();
        });
        sizer->Add(pane, 0, wxEXPAND | wxALL, 2);
        m_taskGroups[group.id] = pane;
    }
    m_taskPanel->SetSizer(sizer);
    m_taskPanel->FitInside();
}

void CMainFrame::BuildPanes() {
    m_aui.AddPane(m_tabs, wxAuiPaneInfo().Name("Versions View").CenterPane().PaneBorder(false));
    // The Output pane opens showing ten lines of the log.
    const int outputHeight = kOutputPaneLines * m_output->GetCharHeight() + kOutputPaneMargins;
    m_aui.AddPane(m_output, wxAuiPaneInfo()
                                .Name(kOutputPaneName)
                                .Caption("Output")
                                .Bottom()
                                .BestSize(200, outputHeight)
                                .MinSize(100, 60)
                                .CloseButton(true)
                                .Hide());
    m_aui.AddPane(m_taskPanel, wxAuiPaneInfo()
                                   .Name(kTasksPaneName)
                                   .Caption("Tasks")
                                   .Left()
                                   .BestSize(200, 120)
                                   .MinSize(150, 60)
                                   .CloseButton(true));
}

void CMainFrame::LoadLayout() {
    const std::string saved = GetSettingsStore().GetProfileString("NormalLayout", "Perspective");
    bool applied = false;
    if (saved.rfind("layout2|", 0) == 0 && saved.find("name=Output;") != std::string::npos &&
        saved.find("name=Tasks;") != std::string::npos)
        applied = m_aui.LoadPerspective(wxString::FromUTF8(saved), false);
    if (!applied) m_aui.LoadPerspective(wxString::FromUTF8(m_defaultLayout), false);
    for (const ToolbarSpec& spec : GetToolbars()) {
        const int shown = GetSettingsStore().GetProfileInt("CommandBars", spec.name, -1);
        if (shown >= 0) m_aui.GetPane(spec.name).Show(shown != 0);
    }
    m_aui.Update();
}

void CMainFrame::ApplyThemes() {
    // One look for the panes; the preferences are read for their numbers only.
    if (m_doc) {
        (void)MapPaintTheme(m_doc->Preferences.GUIPaintTheme);
    }
    m_aui.Update();
    Refresh();
}

// ---- Placement and state.

namespace {

// A function of the toolkit's libraries, found by name in the loaded ones.
template <typename F>
F LoadedFunction(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The toolkit's own signal calls, found in the loaded library: the frame's
// widget says when the X server has mapped its window.
struct MapSignal {
    using Connect = unsigned long (*)(void*, const char*, void (*)(), void*, void*, int);
    using Disconnect = void (*)(void*, unsigned long);
    Connect connect = LoadedFunction<Connect>("g_signal_connect_data");
    Disconnect disconnect = LoadedFunction<Disconnect>("g_signal_handler_disconnect");
    static const MapSignal& Get() {
        static const MapSignal calls;
        return calls;
    }
};

} // namespace

void CMainFrame::WatchFirstMap() {
    const MapSignal& calls = MapSignal::Get();
    if (!calls.connect || !calls.disconnect || !GetHandle()) {
        // Without the signal the first idle pass after the show looks.
        m_mapped = true;
        return;
    }
    using Handler = int (*)(void*, void*, CMainFrame*);
    const Handler handler = [](void* widget, void*, CMainFrame* frame) {
        frame->m_mapped = true;
        if (frame->m_mapSignal) MapSignal::Get().disconnect(widget, frame->m_mapSignal);
        frame->m_mapSignal = 0;
        // Wakes the idle pass that looks at the place.
        wxWakeUpIdle();
        return 0;
    };
    m_mapSignal = calls.connect(GetHandle(), "map-event", reinterpret_cast<void (*)()>(handler), this, nullptr, 0);
    if (!m_mapSignal) m_mapped = true;
}

void CMainFrame::RestoreWindowPlacement() {
    WindowPlacementRecord record;
    bool maximize = false;
    bool firstStart = false;
    if (LoadFramePlacement(record)) {
        m_normalRect = wxRect(record.normal.left, record.normal.top, record.normal.Width(), record.normal.Height());
        maximize = record.showCmd == kShowMaximized;
    } else {
        const wxRect area = WorkArea();
        const PlacementRect r = DefaultFramePlacement({area.x, area.y, area.x + area.width, area.y + area.height});
        m_normalRect = wxRect(r.left, r.top, r.Width(), r.Height());
        // Taller where the Tasks pane would cut off its last group; the
        // window's frame is not known yet, so it is looked at again once
        // the window is mapped.
        SetSize(m_normalRect);
        GrowForTasksPane();
        m_normalRect = GetRect();
        firstStart = true;
    }
    SetSize(m_normalRect);
    // A window manager may place a new window where it likes, and frames it
    // only once it gets to it, which a slow start may delay by seconds. When
    // the window is mapped it has been placed, and nobody could have dragged
    // it yet: found well away from its place then (more than its frame's
    // decorations), it goes back there, once.
    if (!maximize) {
        m_keptPlace = m_normalRect.GetPosition();
        m_askedRect = m_normalRect;
        m_fitTasksOnMap = firstStart;
        WatchFirstMap();
    }
    // Until the window manager has maximised the window, its size is not
    // the normal one to keep.
    m_maximizing = maximize;
    Show();
    if (maximize) Maximize();
}

namespace {

// The toolkit's calls for the rectangle of a window's frame on the screen.
struct FrameExtentsCalls {
    struct Rectangle {
        int x, y, width, height;
    };
    using WindowOf = void* (*)(void*);
    using Extents = void (*)(void*, Rectangle*);
    using Query = int (*)(void*);
    WindowOf windowOf = LoadedFunction<WindowOf>("gtk_widget_get_window");
    Extents extents = LoadedFunction<Extents>("gdk_window_get_frame_extents");
    Query viewable = LoadedFunction<Query>("gdk_window_is_viewable");
    Query width = LoadedFunction<Query>("gdk_window_get_width");
    Query height = LoadedFunction<Query>("gdk_window_get_height");
    // Xlib's, for the state the window manager has given the window.
    using XidOf = unsigned long (*)(void*);
    using DisplayOf = void* (*)(void*);
    using DefaultDisplay = void* (*)();
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using GetProperty = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
                                int*, unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    XidOf xidOf = LoadedFunction<XidOf>("gdk_x11_window_get_xid");
    DisplayOf xDisplayOf = LoadedFunction<DisplayOf>("gdk_x11_display_get_xdisplay");
    DefaultDisplay defaultDisplay = LoadedFunction<DefaultDisplay>("gdk_display_get_default");
    InternAtom internAtom = LoadedFunction<InternAtom>("XInternAtom");
    GetProperty getProperty = LoadedFunction<GetProperty>("XGetWindowProperty");
    Free xFree = LoadedFunction<Free>("XFree");
    static const FrameExtentsCalls& Get() {
        static const FrameExtentsCalls calls;
        return calls;
    }
    // The window manager has put the window in a maximised state, which
    // the toolkit may not have heard yet.
    bool ManagerMaximized(const wxWindow& of) const {
        if (!windowOf || !xidOf || !xDisplayOf || !defaultDisplay || !internAtom || !getProperty || !xFree ||
            !of.GetHandle())
            return false;
        void* window = windowOf(of.GetHandle());
        void* gdkDisplay = defaultDisplay();
        void* display = gdkDisplay ? xDisplayOf(gdkDisplay) : nullptr;
        if (!window || !display) return false;
        constexpr unsigned long kAnyPropertyType = 0;
        unsigned long type = 0, count = 0, after = 0;
        int format = 0;
        unsigned char* data = nullptr;
        bool maximized = false;
        if (getProperty(display, xidOf(window), internAtom(display, "_NET_WM_STATE", 0), 0, 64, 0, kAnyPropertyType,
                        &type, &format, &count, &after, &data) == 0 &&
            data && format == 32) {
            const unsigned long vert = internAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", 0);
            const unsigned long horz = internAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", 0);
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) maximized |= atoms[i] == vert || atoms[i] == horz;
        }
        if (data) xFree(data);
        return maximized;
    }
    // The window's frame on the screen and whether a window manager drew
    // one round it; false while the window is not on the screen.
    bool Frame(const wxWindow& of, wxRect& frame, bool& framed) const {
        if (!windowOf || !extents || !viewable || !width || !height || !of.GetHandle()) return false;
        void* window = windowOf(of.GetHandle());
        if (!window || !viewable(window)) return false;
        Rectangle r{0, 0, 0, 0};
        extents(window, &r);
        // Shown but not yet on the screen (the window manager has not got
        // to the window), the answer is no frame: none is smaller than the
        // window it holds.
        if (r.width < width(window) || r.height < height(window) || r.width <= 0 || r.height <= 0) return false;
        frame = wxRect(r.x, r.y, r.width, r.height);
        framed = r.width > width(window) || r.height > height(window);
        return true;
    }
};

} // namespace

wxRect CMainFrame::FrameRect() const {
    // The toolkit reckons a frame's place from the window's own place less
    // the decoration it has seen on windows of its kind; before it has seen
    // this kind framed (another window of ours was framed first) that is
    // the window's own place, the title bar's height below the frame. The
    // window system's answer is the frame as drawn, the place a move puts
    // back.
    wxRect frame;
    bool framed = false;
    return FrameExtentsCalls::Get().Frame(*this, frame, framed) ? frame : GetRect();
}

bool CMainFrame::IsFramedAsAsked() const {
    wxRect frame;
    bool framed = false;
    return FrameExtentsCalls::Get().Frame(*this, frame, framed) && framed && frame.GetSize() == GetSize();
}

wxRect CMainFrame::WorkArea() const {
    const int display = wxDisplay::GetFromWindow(this);
    return wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
}

void CMainFrame::GrowForTasksPane() {
    m_aui.Update();
    const int missing = m_taskPanel->GetSizer()->GetMinSize().y - m_taskPanel->GetClientSize().y;
    const wxRect area = WorkArea();
    wxRect rect = FrameRect();
    if (missing <= 0 || rect.height >= area.height) return;
    rect.height = std::min(area.height, rect.height + missing);
    rect.y = area.y + (area.height - rect.height) / 2;
    SetSize(rect);
    m_aui.Update();
}

void CMainFrame::SaveFrameState() {
    for (const auto& [id, pane] : m_taskGroups)
        GetSettingsStore().WriteProfileInt("TaskPanelStates", TaskGroupKey(id), pane->IsExpanded() ? 1 : 0);
    for (const ToolbarSpec& spec : GetToolbars())
        GetSettingsStore().WriteProfileInt("CommandBars", spec.name, m_aui.GetPane(spec.name).IsShown() ? 1 : 0);
    m_shortcuts.Save();
    GetSettingsStore().WriteProfileString("NormalLayout", "Perspective", m_aui.SavePerspective().utf8_string());
    WindowPlacementRecord record;
    const wxRect rect = IsMaximized() || IsIconized() || m_normalRect.IsEmpty() ? m_normalRect : FrameRect();
    record.normal = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    record.showCmd = IsMaximized() ? kShowMaximized : kShowNormal;
    if (record.normal.Width() > 0 && record.normal.Height() > 0) SaveFramePlacement(record);
    m_stateSaved = true;
}

// ---- The document's host.

void CMainFrame::RebuildVersionTabs() {
    if (!m_doc || !m_tabs) return;
    m_tabs->DeleteAllTabs();
    std::vector<std::string> names;
    for (auto& version : m_doc->Versions) names.push_back(version->VersionName);
    for (const std::string& name : VersionTabOrder(names, m_doc->Preferences.VersionOrder))
        m_tabs->AddVersionTab(m_doc->FindVersion(name));
    if (m_tabs->GetTabCount() > 0) m_tabs->SetSelection(0);
}

void CMainFrame::RefreshViews(bool rebuild, bool reload) {
    if (rebuild) RebuildVersionTabs();
    for (CDesignView* view : GetDesignViews()) view->ReloadList(false);
    if (reload) {
        ShowWorkingDialog(true);
        for (CDesignView* view : GetDesignViews()) {
            view->RefreshAllItems();
            if (m_working && m_working->m_bCancelled) break;
        }
        ShowWorkingDialog(false);
        // The Working window's pump keeps only what it needs: the panes are
        // laid out again for the frame's size now (the window may have been
        // maximised meanwhile), and what the frame draws itself (the panes'
        // captions) is drawn again.
        SendSizeEvent();
        Refresh();
    }
    RefreshFilterCombo();
    UpdateStatusFields();
}

void CMainFrame::DeleteAllVersionTabs() {
    if (m_tabs) m_tabs->DeleteAllTabs();
}

void CMainFrame::SetStatusText(const std::string& text) { wxFrame::SetStatusText(wxString::FromUTF8(text), 0); }

void CMainFrame::AddToRecentFiles(const std::string& path) {
    m_recent.Add(path);
    m_recent.Save();
    UpdateRecentMenu();
}

bool CMainFrame::ShowFileProperties(const std::string& path) { return CFileInfoDlg::ShowFor(this, path); }

bool CMainFrame::IsPreviewSessionRunning() const {
    return m_hooks.isPreviewSessionRunning && m_hooks.isPreviewSessionRunning();
}

IOutputLineSink* CMainFrame::GetOutputPane() { return m_output; }

CDesignView* CMainFrame::GetActiveDesignView() { return m_tabs ? m_tabs->GetActiveDesignView() : nullptr; }

std::vector<CDesignView*> CMainFrame::GetDesignViews() {
    return m_tabs ? m_tabs->GetDesignViews() : std::vector<CDesignView*>();
}

std::string CMainFrame::GetViewVersionName(const CDesignView* view) const {
    return view ? view->GetVersionName() : std::string();
}

CDesignViewModel* CMainFrame::GetFileListModel(const std::string& version) {
    for (CDesignView* view : GetDesignViews())
        if (view->GetModel() && view->GetVersionName() == version) return view->GetModel();
    return nullptr;
}

void CMainFrame::ShowAddingFilesProgress(const std::string& version, bool show) {
    for (CDesignView* view : GetDesignViews())
        if (view->GetVersionName() == version) view->ShowWorkingDialog(show);
}

void CMainFrame::ShowWorkingDialog(bool show) {
    if (show) {
        if (m_working) return;
        auto* dialog = new CWorkingDialog(this);
        if (!dialog->Create(this)) {
            delete dialog;
            return;
        }
        m_working = dialog;
        m_working->CentreOnScreen();
        m_working->Show();
        m_working->SetText("Working...");
    } else if (m_working) {
        m_working->Destroy();
        m_working = nullptr;
    }
}

void CMainFrame::SetAutoSaveTimer(int minutes) {
    m_autosave.Stop();
    if (minutes > 0) m_autosave.Start(minutes * 60000);
}

void CMainFrame::OnTimer(wxTimerEvent& event) {
    if (m_doc) m_doc->AutoSaveProject();
    event.Skip();
}

void CMainFrame::RefreshFilterCombo() {
    if (!m_filterCombo || !m_doc) return;
    m_filterCombo->Clear();
    int selection = -1;
    int index = 0;
    for (auto& filter : m_doc->Filters.Filters) {
        m_filterCombo->Append(wxString::FromUTF8(filter->Name));
        if (selection < 0 && qv::platform::EqualsNoCase(filter->Name, m_doc->CurrentFilter)) selection = index;
        ++index;
    }
    if (selection < 0) selection = 0;
    if (index > 0) m_filterCombo->SetSelection(selection);
    // The choice's selection names the current filter, also when the frame
    // made it.
    if (index > 0) SelectCurrentFilter(*m_doc, m_filterCombo->GetString(selection).utf8_string());
}

void CMainFrame::OnFilterSelected(wxCommandEvent& event) {
    if (!m_doc) return;
    if (SelectCurrentFilter(*m_doc, event.GetString().utf8_string()))
        GetSettingsStore().WriteProfileString("Preferences", "CurrentFilter", m_doc->CurrentFilter);
    if (m_doc->FilterOn) RefreshViews(false, false);
}

void CMainFrame::UpdateStatusFields() {
    CDesignView* view = GetActiveDesignView();
    uint32_t selected = 0;
    uint64_t selectedSize = 0;
    uint64_t total = 0;
    if (view) {
        view->GetSelectionStats(selected, selectedSize);
        int32_t files = 0, refs = 0;
        if (m_doc) m_doc->GetVersionStatistics(view->GetVersionName(), files, refs, total);
    }
    const std::string items =
        FormatItemsStatus(view != nullptr, view ? view->GetRowCount() : 0, selected, m_doc && m_doc->FilterOn);
    const std::string size = FormatSizeStatus(view != nullptr, total, selected > 0, selectedSize);
    if (items != m_itemsText) wxFrame::SetStatusText(wxString::FromUTF8(m_itemsText = items), 2);
    if (size != m_sizeText) wxFrame::SetStatusText(wxString::FromUTF8(m_sizeText = size), 1);
    if (auto* bar = dynamic_cast<CFrameStatusBar*>(GetStatusBar())) bar->FitFieldsToTexts();
}

void CMainFrame::UpdateTitle() {
    const std::string title = (m_doc ? ProjectTitle(*m_doc) : std::string("Untitled")) + " - Quorvane";
    if (title != m_title) SetTitle(wxString::FromUTF8(m_title = title));
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    if (m_keptPlace && m_mapped) {
        const wxPoint at = *m_keptPlace;
        m_keptPlace.reset();
        const wxPoint now = FrameRect().GetPosition();
        const bool away = std::abs(now.x - at.x) > kDecorationRoom || std::abs(now.y - at.y) > kDecorationRoom;
        if (away && !IsMaximized() && !IsIconized()) Move(at);
    }
    // Framed, at the size the toolkit asked for. A window manager slow to
    // answer leaves the toolkit without the frame's size when it shows the
    // window: it then sizes the window's own area as the whole, and the
    // frame comes round it, larger than asked and off its place. The
    // rectangle asked for is given again once, now that the frame is
    // known. Then the first start's window gets the height its frame took
    // from the Tasks pane. Without a window manager there is no frame.
    if ((m_askedRect || m_fitTasksOnMap) && m_mapped && !IsMaximized() && !IsIconized() && IsFramedAsAsked()) {
        if (m_askedRect) {
            const wxRect asked = *m_askedRect;
            m_askedRect.reset();
            if (FrameRect() != asked) {
                // The Tasks pane is measured once the frame has this size.
                SetSize(asked);
            }
        } else {
            m_fitTasksOnMap = false;
            GrowForTasksPane();
        }
    }
    const bool maximized = IsMaximized();
    const bool iconized = IsIconized();
    if (maximized) m_maximizing = false;
    if (!iconized) {
        // Restored from maximised: the window manager gives back the size
        // the window was mapped with, which for a window mapped maximised
        // is its menu bar alone. The normal place and size are ours.
        if (m_wasMaximized && !maximized && !m_normalRect.IsEmpty() && FrameRect() != m_normalRect)
            SetSize(m_normalRect);
        m_wasMaximized = maximized;
    }
    // A window being maximised is moved and sized before the toolkit hears
    // of its new state: such a rectangle is no normal one.
    if (!maximized && !iconized && !m_maximizing && IsShown()) {
        const wxRect now = FrameRect();
        if (now != m_normalRect && !FrameExtentsCalls::Get().ManagerMaximized(*this)) m_normalRect = now;
    }
    UpdateStatusFields();
    UpdateTitle();
    // The menu items take their states by the rules the toolbar's buttons
    // take theirs by, at every idle pass and not only when their menu opens:
    // the item's keys act only while it is enabled.
    for (const auto& [id, entry] : m_menuItems) {
        wxUpdateUIEvent update(ItemIdOfCommand(id));
        update.SetEventObject(this);
        if (!ProcessWindowEvent(update)) continue;
        if (update.GetSetEnabled() && entry.item->IsEnabled() != update.GetEnabled())
            entry.item->Enable(update.GetEnabled());
        if (update.GetSetChecked() && entry.item->IsCheckable() && entry.item->IsChecked() != update.GetChecked())
            entry.item->Check(update.GetChecked());
    }
    // The Tasks pane refuses every item while a build runs, and shows it.
    const bool idle = !(m_doc && m_doc->IsBuilding.load());
    for (const auto& [id, button] : m_taskButtons)
        if (button->IsEnabled() != idle) button->Enable(idle);
    event.Skip();
}

void CMainFrame::UpdateRecentMenu() {
    if (!m_fileMenu) return;
    for (size_t i = 0; i < m_recentShown; ++i) m_fileMenu->Destroy(m_fileMenu->FindItemByPosition(m_recentPosition));
    m_recentShown = 0;
    const auto& entries = m_recent.Entries();
    if (entries.empty()) {
        m_fileMenu->Insert(m_recentPosition, ItemIdOfCommand(cmd::RecentFirst), "Recent File")->Enable(false);
        m_recentShown = 1;
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const wxString text = wxString::Format("&%d %s", static_cast<int>(i + 1), wxString::FromUTF8(entries[i]));
        m_fileMenu->Insert(m_recentPosition + i, ItemIdOfCommand(cmd::RecentFirst + static_cast<int32_t>(i)), text);
    }
    m_recentShown = entries.size();
}

// ---- Panes.

bool CMainFrame::IsPaneShown(int32_t paneId) const {
    const char* name = paneId == cmd::OutputPane ? kOutputPaneName : kTasksPaneName;
    wxAuiPaneInfo& pane = const_cast<wxAuiManager&>(m_aui).GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void CMainFrame::ShowPane(int32_t paneId) {
    const char* name = paneId == cmd::OutputPane ? kOutputPaneName : kTasksPaneName;
    wxAuiPaneInfo& pane = m_aui.GetPane(name);
    if (!pane.IsOk() || pane.IsShown()) return;
    pane.Show();
    m_aui.Update();
}

void CMainFrame::TogglePane(int32_t paneId) {
    const char* name = paneId == cmd::OutputPane ? kOutputPaneName : kTasksPaneName;
    wxAuiPaneInfo& pane = m_aui.GetPane(name);
    if (!pane.IsOk()) return;
    pane.Show(!pane.IsShown());
    m_aui.Update();
}

wxBitmap CMainFrame::GetStatusIcon(int field) const {
    auto* bar = dynamic_cast<CFrameStatusBar*>(GetStatusBar());
    return bar ? bar->Icon(field) : wxBitmap();
}

wxAuiToolBar* CMainFrame::GetToolbar(const std::string& name) const {
    auto found = m_toolbars.find(name);
    return found == m_toolbars.end() ? nullptr : found->second;
}

wxButton* CMainFrame::GetTaskButton(int32_t itemId) const {
    auto found = m_taskButtons.find(itemId);
    return found == m_taskButtons.end() ? nullptr : found->second;
}

wxCollapsiblePane* CMainFrame::GetTaskGroup(int32_t groupId) const {
    auto found = m_taskGroups.find(groupId);
    return found == m_taskGroups.end() ? nullptr : found->second;
}

// ---- Commands.

CommandState CMainFrame::GetCommandState() const {
    CommandState s;
    s.hasDocument = m_doc != nullptr;
    if (m_doc) {
        s.building = m_doc->IsBuilding.load() != 0;
        s.modified = m_doc->IsModified();
        s.undoCount = m_doc->GetUndoCount();
        s.redoCount = m_doc->GetRedoCount();
        s.filterOn = m_doc->FilterOn != 0;
    }
    s.tasksShown = IsPaneShown(cmd::TasksPane);
    s.outputShown = IsPaneShown(cmd::OutputPane);
    s.statusBarShown = GetStatusBar() && GetStatusBar()->IsShown();
    s.hasTabbedView = m_tabs != nullptr;
    if (m_tabs) {
        s.currentTab = m_tabs->GetCurSel();
        s.tabCount = m_tabs->GetTabCount();
    }
    return s;
}

CommandUpdate CMainFrame::GetCommandUpdate(int32_t id) const {
    const CommandInfo* info = FindCommand(id);
    return info ? EvaluateUpdateRule(info->rule, GetCommandState()) : CommandUpdate{};
}

void CMainFrame::OnUpdateUi(wxUpdateUIEvent& event) {
    const int32_t id = CommandOfItemId(event.GetId());
    const CommandInfo* info = FindCommand(id);
    if (!info) {
        event.Skip();
        return;
    }
    // The file list's commands follow the active view's rules.
    if (CDesignView::IsViewCommand(id)) {
        CDesignView* view = GetActiveDesignView();
        event.Enable(view && view->IsCommandEnabled(id));
        return;
    }
    const CommandUpdate update = EvaluateUpdateRule(info->rule, GetCommandState());
    if (id == cmd::RecentFirst && m_recent.Entries().empty()) event.Enable(false);
    else event.Enable(update.enabled);
    if (update.checkable) event.Check(update.checked);
}

void CMainFrame::OnMenu(wxCommandEvent& event) {
    const int32_t id = CommandOfItemId(event.GetId());
    if (!FindCommand(id)) {
        event.Skip();
        return;
    }
    RunCommand(id);
}

void CMainFrame::OpenSheet(int32_t command, int32_t* page) {
    if (!m_hooks.openSheet) return;
    const int32_t result = m_hooks.openSheet(command, page ? *page : 0);
    if (page) *page = result;
}

void CMainFrame::RunCommand(int32_t id) {
    if (CDesignView::IsViewCommand(id)) {
        if (CDesignView* view = GetActiveDesignView()) view->RunCommand(id);
        UpdateStatusFields();
        return;
    }
    // Commands a running build leaves enabled are the only ones it runs.
    if (!GetCommandUpdate(id).enabled) return;
    auto askName = [this](std::string& name) {
        CUiApplication* app = CUiApplication::Get();
        if (m_tabs && m_tabs->m_askVersionName) return m_tabs->m_askVersionName(name);
        return app && app->GetDialogServices().EditVersionName(this, name);
    };
    if (id >= cmd::RecentFirst && id <= cmd::RecentLast) {
        const size_t index = static_cast<size_t>(id - cmd::RecentFirst);
        if (index < m_recent.Entries().size()) OpenProjectFile(m_recent.Entries()[index]);
        return;
    }
    const int slot = SheetSlot(id);
    if (slot >= 0) {
        OpenSheet(id, &m_lastPages[slot]);
        return;
    }
    if (id == cmd::ProjectReport) {
        OpenSheet(id, nullptr);
        return;
    }
    switch (id) {
    case cmd::FileNew: NewProject(true); break;
    case cmd::FileOpen: OpenProject(); break;
    case cmd::FileSave:
        if (m_doc) m_doc->DoSave(m_doc->GetPathName());
        break;
    case cmd::FileSaveAs:
        if (m_doc) m_doc->DoSave({});
        break;
    case cmd::AppExit: Close(); break;
    case cmd::Undo:
        if (m_doc) UndoProjectChange(*m_doc);
        break;
    case cmd::Redo:
        if (m_doc) RedoProjectChange(*m_doc);
        break;
    case cmd::AddVersion:
        if (m_tabs) m_tabs->AddVersion();
        break;
    case cmd::RemoveVersion:
        if (m_tabs) RemoveCurrentVersion(*m_tabs);
        break;
    case cmd::RenameVersion:
        if (m_tabs) RenameCurrentVersion(*m_tabs, askName);
        break;
    case cmd::DuplicateVersion:
        if (m_tabs) DuplicateCurrentVersion(*m_tabs);
        break;
    case cmd::Build: OnBuild(); break;
    case cmd::StopBuild: OnStopBuild(); break;
    case cmd::ToggleTasks: TogglePane(cmd::TasksPane); break;
    case cmd::ToggleOutput: TogglePane(cmd::OutputPane); break;
    case cmd::PreviousTab:
        if (m_tabs) m_tabs->SelectTab(m_tabs->GetCurSel() - 1);
        break;
    case cmd::NextTab:
        if (m_tabs) m_tabs->SelectTab(m_tabs->GetCurSel() + 1);
        break;
    case cmd::ToggleFilter:
        if (m_doc) {
            m_doc->FilterOn = m_doc->FilterOn ? 0 : 1;
            GetSettingsStore().WriteProfileInt("Preferences", "FilterOn", m_doc->FilterOn);
            RefreshViews(false, false);
        }
        break;
    case cmd::Refresh: RefreshViews(false, true); break;
    case cmd::ViewStatusBar:
        GetStatusBar()->Show(!GetStatusBar()->IsShown());
        SendSizeEvent();
        break;
    case cmd::HelpContents: ShowHelpTopic("CONTENTS"); break;
    case cmd::WhatsNew: ShowHelpTopic("WHATS_NEW"); break;
    case cmd::UsersGuide:
        if (m_doc) OpenUsersGuide(*m_doc);
        break;
    case cmd::CheckForUpdate:
        if (m_doc) CheckForUpdate();
        break;
    case cmd::ConfigureRuntimes:
        if (m_doc) ConfigureRuntimes(*m_doc);
        break;
    case cmd::About:
        if (CUiApplication* app = CUiApplication::Get()) app->GetDialogServices().ShowAbout(this);
        break;
    case cmd::Customize:
    case cmd::AssignShortcuts:
    case cmd::CustomizeAppearance: OnCustomize(); break;
    case cmd::ViewToolbar: break;
    default:
        // Sheets and the file list view's commands reach their owners
        // through the hook.
        OpenSheet(id, nullptr);
        break;
    }
}

// A command on the menu has its keys through its item: the first written
// after the label's tab, the others as the item's extra keys. GTK registers
// them with the window itself, so they work wherever the focus is, and a
// key in the frame's accelerator table as well would run the command twice.
// The table holds only the keys of commands on no menu item.
void CMainFrame::ApplyShortcuts() {
    std::vector<wxAcceleratorEntry> entries;
    std::map<int32_t, std::vector<wxAcceleratorEntry>> itemKeys;
    for (const auto& [key, id] : m_shortcuts.Entries()) {
        int flags = 0, code = 0;
        if (!AcceleratorOfShortcut(key, flags, code)) continue;
        if (m_menuItems.count(id)) itemKeys[id].emplace_back(flags, code, ItemIdOfCommand(id));
        else entries.emplace_back(flags, code, ItemIdOfCommand(id));
    }
    for (const auto& [id, entry] : m_menuItems) {
        const std::vector<wxAcceleratorEntry>& keys = itemKeys[id];
        const wxString label = keys.empty() ? entry.text : entry.text + "\t" + keys.front().ToRawString();
        entry.item->ClearExtraAccels();
        if (entry.item->GetItemLabel() != label) entry.item->SetItemLabel(label);
        for (size_t i = 1; i < keys.size(); ++i) entry.item->AddExtraAccel(keys[i]);
    }
    SetAcceleratorTable(entries.empty() ? wxNullAcceleratorTable
                                        : wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::SetShortcuts(const CShortcutMap& shortcuts) {
    if (shortcuts == m_shortcuts) return;
    m_shortcuts = shortcuts;
    ApplyShortcuts();
    m_shortcuts.Save();
}

wxMenuItem* CMainFrame::GetMenuItem(int32_t id) const {
    auto found = m_menuItems.find(id);
    return found == m_menuItems.end() ? nullptr : found->second.item;
}

void CMainFrame::OnCustomize() {
    CCustomizeDialog dialog(this, m_shortcuts);
    dialog.ShowModal();
    SetShortcuts(dialog.GetShortcuts());
}

void CMainFrame::OnTaskItem(int32_t id) {
    if (m_doc && m_doc->IsBuilding.load()) return;
    auto post = [this](int32_t command) { wxPostEvent(this, wxCommandEvent(wxEVT_MENU, ItemIdOfCommand(command))); };
    switch (id) {
    case 40049: RunCommand(cmd::AddVersion); break;
    case 40050: RunCommand(cmd::RemoveVersion); break;
    case 40051: RunCommand(cmd::RenameVersion); break;
    case 40052: RunCommand(cmd::DuplicateVersion); break;
    case 40053: RunCommand(cmd::OrganizeVersions); break;
    case 40012: post(cmd::AddFiles); break;
    case 40013: post(cmd::AddReference); break;
    case 40014: post(cmd::Delete); break;
    case 40015: post(cmd::FileProperties); break;
    case 40054: post(cmd::SetKeyfile); break;
    case 40055: post(cmd::ClearKeyfile); break;
    case 40067: OpenSheet(cmd::ProjectSettings, nullptr); break;
    case 40068: OpenSheet(cmd::Resources, nullptr); break;
    case 40069: OpenSheet(cmd::Screens, nullptr); break;
    case 40070: OpenSheet(cmd::Actions, nullptr); break;
    case 40023: OpenSheet(cmd::Languages, nullptr); break;
    case 40058: ShowHelpTopic("CONTENTS"); break;
    case 40059: ShowHelpTopic("SCRIPTING_GUIDE"); break;
    case 40060: RunCommand(cmd::UsersGuide); break;
    case 40064: RunCommand(cmd::CheckForUpdate); break;
    case 40065: RunCommand(cmd::About); break;
    default: break;
    }
}

void CMainFrame::ShowHelpTopic(const std::string& topic) {
    if (!m_doc || m_doc->HelpMap.ShowHelpTopic(topic)) return;
    // No help installed, or no page for the topic: said, not left silent.
    TellUser("Help could not be displayed for that topic.", "Error", PromptIcon::Warning);
}

void CMainFrame::OnBuild() {
    if (!m_doc || m_doc->IsBuilding.load()) return;
    InteractiveBuildHooks hooks;
    hooks.pane = m_output;
    hooks.showOutputPane = [this] { ShowPane(cmd::OutputPane); };
    hooks.clearOutputPane = [this] { m_output->Clear(); };
    hooks.chooseConfiguration = [](const std::vector<std::string>& names, const std::string& last, int& index) {
        CUiApplication* app = CUiApplication::Get();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == last) index = static_cast<int>(i);
        return app && app->GetDialogServices().ChooseBuildConfiguration(nullptr, names, index);
    };
    hooks.runPublishWizard = m_hooks.runPublishWizard;
    hooks.makeBuilder = m_hooks.makeBuilder;
    RunInteractiveBuild(*m_doc, hooks);
}

void CMainFrame::OnStopBuild() {
    if (m_doc) StopBuild(*m_doc);
}

// ---- File New and Open.

void CMainFrame::NewProject(bool runWizard) {
    if (!m_doc || !SaveModifiedProject(*m_doc)) return;
    if (m_tabs) m_tabs->DeleteAllTabs();
    m_doc->OnNewDocument();
    m_doc->SetPathName({});
    m_doc->SetModifiedFlag(false);
    RefreshViews(true, false);
    if (runWizard && m_hooks.runProjectWizard) m_hooks.runProjectWizard();
}

bool CMainFrame::OpenProjectFile(const std::string& path) {
    if (!m_doc) return false;
    // Only a path that names nothing is a new project of that name; one
    // that cannot be a project (a folder, a named pipe, a device, a loop of
    // links, a file too large) is said so and opens nothing, the open
    // project left as it is.
    const std::string why = ProjectPathProblem(path);
    if (!why.empty() && why != qv::platform::kNoSuchFile) {
        TellUser(ProjectPathMessage(path, why), "Error Loading Document", PromptIcon::Error);
        return false;
    }
    if (!SaveModifiedProject(*m_doc)) return false;
    return m_doc->OnOpenDocument(path);
}

void CMainFrame::OpenProject() {
    if (!m_doc) return;
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Open;
    request.title = "Open";
    request.filter = "Project Files (*.qv2)|*.qv2|Quorvane 1.0 Files (*.qv1)|*.qv1|All Files (*.*)|*.*||";
    request.initialName = "*.qv2";
    request.initialFolder = FileOpenStartFolder(*m_doc);
    request.mustExist = true;
    const qv::platform::PickerAnswer answer = qv::platform::GetServices().Pick(request);
    if (answer.cancelled) return;
    RememberFileOpenFolder(answer.path);
    if (!IsLegacyProjectPath(answer.path)) {
        OpenProjectFile(answer.path);
        return;
    }
    OpenLegacyProject(*m_doc, answer.path, [this] { NewProject(false); });
}

// ---- Closing.

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (m_doc && m_doc->IsBuilding.load() && !m_sessionEnding) {
        TellUser("You cannot exit while your patch is being generated.\nSelect Publish | Stop Build to stop the build first.",
                 "Notice", PromptIcon::Warning);
        event.Veto();
        return;
    }
    if (m_sessionEnding) {
        if (m_doc) {
            m_doc->IsBuilding.store(0);
            SaveAtSessionEnd(*m_doc);
        }
    } else if (m_doc && event.CanVeto() && !SaveModifiedProject(*m_doc)) {
        event.Veto();
        return;
    }
    SaveFrameState();
    if (m_doc) CleanPreviewDataFolder(m_doc->Preferences.TempFilesFolder);
    m_autosave.Stop();
    ShowWorkingDialog(false);
    if (m_doc && m_doc->GetHost() == this) m_doc->SetHost(nullptr);
    Destroy();
}

void CMainFrame::DetachDocument() {
    if (m_doc && m_doc->GetHost() == this) m_doc->SetHost(nullptr);
    m_doc = nullptr;
    if (m_tabs) m_tabs->DetachDocument();
}

void CMainFrame::EndSession() {
    m_sessionEnding = true;
    Close(true);
}
