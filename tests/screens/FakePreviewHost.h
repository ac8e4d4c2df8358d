/*
 * Plays the preview's windows, fonts and host services in memory, so that a test can set what the
 * code under test will see and read back what it asked for. FakeHost hands each window to its
 * caller and keeps bare pointers in two lists: windows keeps an entry for good, while live loses
 * it when the window is deleted. The queries go through live, so a deleted window is never read.
 * Windows write to the host's counters and live list through pointers, so the host must outlive
 * them. ScopedFakeHost registers one host as both preview host and font services.
 */
#pragma once
// A preview host for tests: windows and fonts that only keep their state.

#include "platform/Services.h"
#include "screens/KLNCtrlBase.h"
#include "screens/PreviewHost.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace screentest {

// Destroy and deletion are separate events: Destroy clears exists while the object stays in live,
// and the destructor takes it out. The code that looks windows up therefore tests exists as well.
struct FakeWindow : CPreviewWindow {
    int* destroyed = nullptr;  // counts Destroy calls and deletions
    int* deleted = nullptr;
    std::vector<FakeWindow*>* live = nullptr;  // the host's list of windows not yet deleted
    ~FakeWindow() override {
        if (deleted) ++*deleted;
        if (live) live->erase(std::remove(live->begin(), live->end(), this), live->end());
    }
    // What the host's window queries see.
    void* parent = nullptr;
    int32_t id = 0;
    bool radio = false;
    bool defaultStyle = false;
    int styleChanges = 0;
    bool exists = true;
    bool shown = false;
    bool enabled = true;
    bool readOnly = false;
    bool checked = false;
    bool focused = false;
    int clicks = 0;
    int moves = 0;
    // Neither -1 nor an index, so SelectItem(-1) can be told from no call at all.
    int32_t selectedItem = -2;
    int32_t groupFirst = 0, groupLast = 0;
    std::string text;
    std::string html;
    std::string navigated;
    QVRect rect;
    std::vector<PreviewListItem> items;
    QVPoint createdScroll;
    // A combo box's window heights, and the sizes it was given.
    int32_t fieldHeight = 0;
    int32_t itemHeight = 0;
    int32_t clientWidth = 0;
    std::vector<QVSize> resizes;

    bool Exists() const override { return exists; }
    void Destroy() override {
        exists = false;
        if (destroyed) ++*destroyed;
    }
    void Show(bool s) override { shown = s; }
    void Enable(bool e) override { enabled = e; }
    void SetText(const std::string& t) override { text = t; }
    std::string GetText() const override { return text; }
    void Move(const QVRect& r) override {
        rect = r;
        ++moves;
    }
    // Sets the window's own flag; GetFocusWindow goes by the host's focus, which this leaves as it
    // is.
    void SetFocus() override { focused = true; }
    int32_t GetSelectionFieldHeight() const override { return fieldHeight; }
    int32_t GetListItemHeight() const override { return itemHeight; }
    int32_t GetClientWidth() const override { return clientWidth; }
    // Keeps the top left corner and does not count as a move: a window at left 10 resized to width
    // 60 ends at right 70, with moves unchanged.
    void Resize(int32_t w, int32_t h) override {
        resizes.push_back({w, h});
        rect.right = rect.left + w;
        rect.bottom = rect.top + h;
    }
    void PostClick() override { ++clicks; }
    bool GetChecked() const override { return checked; }
    void SetChecked(bool c) override { checked = c; }
    void CheckInGroup(int32_t first, int32_t last) override {
        checked = true;
        groupFirst = first;
        groupLast = last;
    }
    void SetListItems(const std::vector<PreviewListItem>& list, bool reset) override {
        if (reset) items.clear();
        items.insert(items.end(), list.begin(), list.end());
    }
    std::vector<PreviewListItem> GetListItems() const override { return items; }
    // An index outside the list, such as -1, is recorded but marks no item. Marks from earlier
    // calls stay.
    void SelectItem(int32_t i) override {
        selectedItem = i;
        if (i >= 0 && static_cast<size_t>(i) < items.size()) items[static_cast<size_t>(i)].selected = true;
    }
    void SetReadOnly(bool r) override { readOnly = r; }
    void SetFocusAndSelect(int32_t, int32_t, bool) override { focused = true; }
    void ShowHtml(const std::string& h) override { html = h; }
    void Navigate(const std::string& u) override { navigated = u; }
};

// DeleteFont clears the flag but leaves made, so the last font asked for can still be read
// afterwards.
struct FakeFont : CQXFontObject {
    bool has = false;
    QXLogFont made;
    bool HasFont() const override { return has; }
    void DeleteFont() override { has = false; }
    bool Create(const QXLogFont& f) override {
        made = f;
        has = true;
        return true;
    }
    bool IsClearTypeSmoothing() const override { return false; }
};

struct FakeHost : IPreviewHost, IFontServices {
    bool refuse = false;
    int destroyed = 0;
    int deleted = 0;
    std::vector<FakeWindow*> windows;  // owned by the controls; only the live ones may be used
    std::vector<FakeWindow*> live;     // in creation order, which is the tab order
    void* focus = nullptr;
    std::vector<FakeFont*> fonts;      // owned by the controls
    struct Post {
        void* window;
        uint32_t message;
        uintptr_t wParam;
    };
    std::vector<Post> posts;
    std::vector<QVRect> invalidated;
    int draws = 0;

    // Returns null while refuse is set and then records nothing. Otherwise the window's address
    // goes into both lists before ownership passes to the caller; moving the unique_ptr does not
    // change that address.
    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase& control, CKLNScreenBase&, void* parent,
                                                        QVPoint scroll) override {
        if (refuse) return nullptr;
        auto w = std::make_unique<FakeWindow>();
        w->rect = control.GetWindowRect(scroll);
        w->createdScroll = scroll;
        w->destroyed = &destroyed;
        w->deleted = &deleted;
        w->live = &live;
        w->parent = parent;
        w->id = control.ID;
        w->radio = control.Type == kCtrlRadioButton;
        windows.push_back(w.get());
        live.push_back(w.get());
        return w;
    }

    // Window queries over the live windows that exist.
    FakeWindow* Find(void* handle) const {
        // The handle itself is not followed, since it may be a deleted window or a parent that is
        // no FakeWindow; only entries of live are.
        for (FakeWindow* w : live)
            if (w == handle && w->exists) return w;
        return nullptr;
    }
    bool IsWindow(void* window) override { return window && (Find(window) || !IsControlWindowHandle(window)); }
    bool IsWindowVisible(void* window) override { return Find(window) && Find(window)->shown; }
    bool IsWindowEnabled(void* window) override { return Find(window) && Find(window)->enabled; }
    void* GetFocusWindow() override { return focus; }
    void SetFocusWindow(void* window) override {
        focus = window;
        if (FakeWindow* w = Find(window)) w->focused = true;
    }
    // Walks the parent's existing windows in creation order, hidden and disabled ones included. If
    // current is not among them, the walk starts at the first, or at the last when going back.
    void* GetNextTabItem(void* parent, void* current, bool previous) override {
        std::vector<FakeWindow*> stops;
        for (FakeWindow* w : live)
            if (w->exists && w->parent == parent) stops.push_back(w);
        if (stops.empty()) return nullptr;
        auto at = std::find(stops.begin(), stops.end(), current);
        if (at == stops.end()) return previous ? stops.back() : stops.front();
        const size_t i = static_cast<size_t>(at - stops.begin()), n = stops.size();
        // Wraps at both ends. Adding n before taking 1 keeps the unsigned sum from going below
        // zero: with three stops, back from 0 gives (0 + 3 - 1) % 3 = 2.
        return stops[previous ? (i + n - 1) % n : (i + 1) % n];
    }
    void* GetDialogItem(void* parent, int32_t id) override {
        for (FakeWindow* w : live)
            if (w->exists && w->parent == parent && w->id == id) return w;
        return nullptr;
    }
    int32_t GetCheckedRadioButton(void* parent, int32_t first, int32_t last) override {
        // The lowest checked ID wins, and 0 means none. The radio flag is not looked at, so a
        // checked check box in the range counts too.
        for (int32_t id = first; id <= last; ++id)
            if (auto* w = static_cast<FakeWindow*>(GetDialogItem(parent, id)); w && w->checked) return id;
        return 0;
    }
    bool IsPreviewRadioButton(void* window) override { return Find(window) && Find(window)->radio; }
    void SetDefaultButtonStyle(void* window, bool isDefault) override {
        if (FakeWindow* w = Find(window)) {
            w->defaultStyle = isDefault;
            ++w->styleChanges;
        }
    }
    // The window of the control with that ID, or nullptr.
    FakeWindow* WindowOf(int32_t id) const {
        // Unlike GetDialogItem this ignores the parent, so with the same ID under two parents the
        // window created first is found.
        for (FakeWindow* w : live)
            if (w->exists && w->id == id) return w;
        return nullptr;
    }

private:
    // A handle that once was (or is) a window of this host: a destroyed
    // control window is no window any more; any other handle (a parent the
    // test made) is one.
    bool IsControlWindowHandle(void* window) const {
        // Searches windows rather than live, as a deleted window must still be recognised; the
        // addresses are compared, not followed.
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

public:
    std::unique_ptr<CQXFontObject> CreateFontObject() override {
        auto f = std::make_unique<FakeFont>();
        fonts.push_back(f.get());
        return f;
    }
    QXLogFont GetDefaultGuiFont() override {
        QXLogFont lf;
        lf.FaceName = "GuiFont";
        lf.Height = -11;
        lf.Weight = 400;
        return lf;
    }
    void PostWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t) override {
        posts.push_back({window, message, wParam});
    }
    void InvalidateRect(void*, const QVRect& r, bool) override { invalidated.push_back(r); }
    void DrawControl(CKLNCtrlBase&, void*, IScreenCanvas*, QVPoint) override { ++draws; }
    std::function<void(const std::string&, const std::string&, const std::string&)> onScript;
    void RunEventScript(const std::string& name, const std::string& prefix, const std::string& script) override {
        if (onScript) onScript(name, prefix, script);
    }
    FakeWindow* Last() const { return windows.empty() ? nullptr : windows.back(); }
};

// Installs a fake host (also the font services) for the life of the object.
struct ScopedFakeHost {
    // Members are built in this order and destroyed in reverse: Install needs host and services
    // ready when scope is initialised, and scope must end before the two it refers to.
    FakeHost host;
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope;
    ScopedFakeHost() : scope(Install(services, host)) {}

private:
    static qv::platform::Services* Install(qv::platform::RecordingServices& s, FakeHost& h) {
        s.previewHost = &h;
        s.fonts = &h;
        return &s;
    }
};

} // namespace screentest
