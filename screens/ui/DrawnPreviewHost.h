#pragma once
// The preview host of drawn surfaces (the screen editor and the
// thumbnails): no platform windows are made. Each control gets a stand-in
// that keeps the state a window would (text, checks, items, visibility,
// place), and a surface paints the screen and then its stand-ins in
// creation order (the tab order), later ones on top, with the same
// routines the live windows paint with.

#include "screens/PreviewHost.h"
#include "screens/ui/RuntimeLookPainter.h"

#include <list>
#include <memory>
#include <vector>

class CDrawnPreviewWindow;
class CQXFontObject;
class CWxScreenCanvas;
class wxDC;

// The colours of a screen's runtime-look controls (custom or the
// system's), and the progress bar's (its own defaults without custom
// colours).
RuntimeLookColors ColorsOf(const CKLNScreenBase& screen);
RuntimeLookColors ProgressColorsOf(const CKLNScreenBase& screen);
// The control font of the style (custom fonts) or the default GUI font;
// nullptr without font services.
std::unique_ptr<CQXFontObject> ControlFont(const CKLNScreenBase& screen);
// What both hosts paint for controls without a window of their own: static
// texts, progress bars, and an HTML scrolling text in design mode.
void DrawWindowlessControl(CKLNCtrlBase& control, IScreenCanvas* dc, QVPoint offset);

class CDrawnPreviewHost : public IPreviewHost {
public:
    CDrawnPreviewHost();
    ~CDrawnPreviewHost() override;
    CDrawnPreviewHost(const CDrawnPreviewHost&) = delete;
    CDrawnPreviewHost& operator=(const CDrawnPreviewHost&) = delete;

    // A memory surface of the size; the handle stays valid until removed.
    void* AddSurface(int32_t width, int32_t height);
    void RemoveSurface(void* surface);
    // Paints the screen laid out on the surface, then the stand-ins made
    // on it.
    void PaintSurface(void* surface, CKLNScreenBase& screen, wxDC& dc);

    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase& control, CKLNScreenBase& screen, void* parent,
                                                        QVPoint scrollOffset) override;
    void PostWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override {}
    void DrawControl(CKLNCtrlBase& control, void* window, IScreenCanvas* dc, QVPoint offset) override;

    bool IsWindow(void* window) override;
    QVRect GetClientRect(void* window) override;
    bool IsWindowVisible(void* window) override;
    bool IsWindowEnabled(void* window) override;
    void* GetFocusWindow() override { return m_focus; }
    void SetFocusWindow(void* window) override;
    void* GetNextTabItem(void* parent, void* current, bool previous) override;
    void* GetDialogItem(void* parent, int32_t id) override;
    int32_t GetCheckedRadioButton(void* parent, int32_t first, int32_t last) override;
    bool IsPreviewRadioButton(void* window) override;
    void SetDefaultButtonStyle(void* window, bool isDefault) override;

    // The stand-ins alive, in creation order (for the host's painting and
    // for tests).
    const std::vector<CDrawnPreviewWindow*>& Windows() const { return m_windows; }
    // Called by a stand-in as it goes.
    void Forget(CDrawnPreviewWindow* window);

private:
    struct Surface {
        int32_t width = 0;
        int32_t height = 0;
    };
    Surface* FindSurface(void* handle);
    CDrawnPreviewWindow* FindWindow(void* handle) const;

    std::list<Surface> m_surfaces;
    std::vector<CDrawnPreviewWindow*> m_windows;
    void* m_focus = nullptr;
};

// One stand-in: the state of a runtime-look window without the window.
class CDrawnPreviewWindow : public CPreviewWindow {
public:
    CDrawnPreviewWindow(CDrawnPreviewHost& host, CKLNCtrlBase& owner, CKLNScreenBase& screen, void* parent,
                        const QVRect& rect);
    ~CDrawnPreviewWindow() override;

    bool Exists() const override { return m_exists; }
    void Destroy() override;
    void Show(bool show) override { m_visible = show; }
    void Enable(bool enable) override { m_enabled = enable; }
    void SetText(const std::string& text) override { m_text = text; }
    std::string GetText() const override { return m_text; }
    void Move(const QVRect& rect) override { m_rect = rect; }
    void SetFocus() override;
    void PostClick() override;
    bool GetChecked() const override { return m_checked; }
    void SetChecked(bool checked) override { m_checked = checked; }
    void CheckInGroup(int32_t first, int32_t last) override;
    void SetListItems(const std::vector<PreviewListItem>& items, bool reset) override;
    std::vector<PreviewListItem> GetListItems() const override { return m_items; }
    void SelectItem(int32_t index) override;
    void SetReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    void SetFocusAndSelect(int32_t, int32_t, bool) override { SetFocus(); }
    void ShowHtml(const std::string& html) override { m_text = html; }
    void Navigate(const std::string&) override {}
    int32_t GetSelectionFieldHeight() const override;
    int32_t GetListItemHeight() const override;
    int32_t GetClientWidth() const override { return m_rect.Width(); }
    void Resize(int32_t width, int32_t height) override;

    // Paints the stand-in at its place into the surface's canvas.
    void Paint(CWxScreenCanvas& dc);

    int32_t Type() const { return m_type; }
    int32_t Id() const { return m_id; }
    void* Parent() const { return m_parent; }
    QVRect Rect() const { return m_rect; }
    bool Visible() const { return m_visible; }
    bool Enabled() const { return m_enabled; }
    bool IsDefault() const { return m_default; }
    void SetDefault(bool isDefault) { m_default = isDefault; }
    int32_t SelectedItem() const { return m_selected; }
    // A progress bar's position (its lower bound until set).
    void SetPosition(int32_t position) { m_position = position; }

private:
    CDrawnPreviewHost& m_host;
    CKLNCtrlBase& m_owner;
    CKLNScreenBase& m_screen;
    void* m_parent;
    QVRect m_rect;
    int32_t m_type;
    int32_t m_id;
    bool m_exists = true;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_readOnly = false;
    bool m_default = false;
    std::string m_text;
    std::vector<PreviewListItem> m_items;
    int32_t m_selected = -1;
    int32_t m_position;
};
