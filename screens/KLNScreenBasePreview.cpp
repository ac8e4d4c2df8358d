// The screen's part in the preview: making the control windows in tab
// order, the default push button, keyboard moves between the windows, and
// the banner and body pictures.

#include "screens/KLNScreenBase.h"

#include "core/BuildImageConverter.h"
#include "core/CreateDirectoryPath.h"
#include "core/FileDeleteEngine.h"
#include "core/ProjectContext.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "project/PreferencesData.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/PreviewHost.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard buttons, in the order they become the default button.
constexpr int32_t kDefaultButtonOrder[] = {100, 102, 101, 103};
// Buttons outside this range, such as those a screen adds for its items, do not take the default
// style even while they have the focus.
constexpr int32_t kFirstStandardButton = 100;
constexpr int32_t kLastStandardButton = 103;
// Radio buttons a Tab into a group may land on.
constexpr int32_t kFirstRadioId = 600;
// MoveFocus looks for a checked button in this range of IDs, so a radio button numbered outside it
// is not found that way.
constexpr int32_t kLastRadioId = 635;
// Tab stops stepped over at most to leave a radio group.
constexpr int kMaxRadioSteps = 33;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyUp = 38;

IPreviewHost* Host() { return qv::platform::GetServices().PreviewHost(); }

// Null stands for a control whose window has not been made; callers must test for it before
// passing the handle to the host.
void* HandleOf(const CKLNCtrlBase& control) {
    CPreviewWindow* w = control.GetControlWindow();
    return w ? w->Handle() : nullptr;
}

// The folder is a real folder (not a link) of this user, so that emptying
// it never reaches someone else's files through a shared temporary folder.
bool IsOwnFolder(const std::string& folder) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. Owner and type are
    // then read from the open descriptor, so they belong to the very folder that was opened.
    const int fd = qv::platform::OpenFd(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool own = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    close(fd);
    return own;
}

// A file that cannot be deleted does not stop the rest, and the folder itself stays because the
// new pictures are written into it.
void DeleteMatching(const std::string& folder, const char* pattern) {
    CFileDeleteEngine del;
    del.m_source = folder + "\\" + pattern;
    del.m_recurse = false;
    del.m_continueAfterFailure = true;
    del.m_removeEmptiedFolders = false;
    del.Run(false);
}

} // namespace

// Builds a separate sorted list and leaves Controls in its own order. Each control goes in before
// the first one with a greater tab order, so equal values keep their list order: 3, 1, 3, 2
// becomes 1, 2, then the two 3s as they stood. Every control has its reading direction before the
// first window is made.
void CKLNScreenBase::CreateControlWindows(void* parent, QVPoint areaOffset, QVPoint scrollOffset) {
    RTL = MsgStore.GetCurrentRTL();
    std::vector<CKLNCtrlBase*> order;
    order.reserve(Controls.size());
    for (auto& c : Controls) {
        if (!c) continue;
        c->SetRTL(RTL != 0);
        auto later = std::find_if(order.begin(), order.end(),
                                  [&](const CKLNCtrlBase* o) { return o->TabOrder > c->TabOrder; });
        order.insert(later, c.get());
    }
    for (CKLNCtrlBase* c : order) c->CreateControlWindow(parent, this, areaOffset, scrollOffset);
}

// Reorders Controls itself, which also changes the painting order. The sort is stable, so controls
// with equal tab orders keep their places; an empty entry counts as 0.
void CKLNScreenBase::SortControlsByTabOrder() {
    if (Controls.size() < 2) return;
    std::stable_sort(Controls.begin(), Controls.end(), [](const auto& a, const auto& b) {
        return (a ? a->TabOrder : 0) < (b ? b->TabOrder : 0);
    });
}

// The first loop sets or clears the style on every button that has a window, so an earlier default
// button loses it. A focused standard button wins; otherwise the first visible and enabled one is
// chosen. With the focus on an edit field, 100 hidden and 102 disabled, that is 101.
void CKLNScreenBase::UpdateDefaultButton() {
    IPreviewHost* host = Host();
    if (!host) return;
    void* focus = host->GetFocusWindow();
    bool standardHasFocus = false;
    for (auto& c : Controls) {
        if (!c || c->Type != kCtrlButton) continue;
        void* w = HandleOf(*c);
        if (!w) continue;
        const bool isDefault = focus && w == focus && c->ID >= kFirstStandardButton && c->ID <= kLastStandardButton;
        if (isDefault) standardHasFocus = true;
        host->SetDefaultButtonStyle(w, isDefault);
    }
    if (standardHasFocus) return;
    for (int32_t id : kDefaultButtonOrder) {
        CKLNCtrlBase* c = FindControlById(id);
        void* w = c && c->Type == kCtrlButton ? HandleOf(*c) : nullptr;
        if (w && host->IsWindowVisible(w) && host->IsWindowEnabled(w)) {
            host->SetDefaultButtonStyle(w, true);
            return;
        }
    }
}

// A radio group counts as one stop for the Tab key. Any previous other than 0 moves backwards. If
// the host finds no next item, FocusWindow becomes null and the focus is not moved, but the
// default button is still brought up to date.
void CKLNScreenBase::MoveFocus(int32_t previous, void* window) {
    IPreviewHost* host = Host();
    if (!host || !ParentWindow || !host->IsWindow(ParentWindow)) return;
    const bool back = previous != 0;
    void* candidate = host->GetNextTabItem(ParentWindow, window, back);
    if (candidate && host->IsPreviewRadioButton(candidate)) {
        if (window && host->IsPreviewRadioButton(window)) {
            // Out of the group: the rest of it is stepped over.
            void* step = candidate;
            // The limit ends the walk on a screen whose tab stops are all radio buttons, where it
            // could go round without end. If no other kind of window turns up, the candidate stays
            // the neighbouring radio button.
            for (int i = 0; i < kMaxRadioSteps; ++i) {
                step = host->GetNextTabItem(ParentWindow, step, back);
                if (!step) break;
                if (!host->IsPreviewRadioButton(step)) {
                    candidate = step;
                    break;
                }
            }
        } else {
            // Into a group: at its checked button.
            const int32_t id = host->GetCheckedRadioButton(ParentWindow, kFirstRadioId, kLastRadioId);
            void* checked = id ? host->GetDialogItem(ParentWindow, id) : nullptr;
            if (checked && host->IsWindow(checked)) candidate = checked;
        }
    }
    FocusWindow = candidate;
    if (candidate) host->SetFocusWindow(candidate);
    UpdateDefaultButton();
}

// Left and up go back, every other key goes forward. When the next tab item is not a radio button
// nothing changes, so the arrow keys do not leave the group.
void CKLNScreenBase::MoveRadioSelection(int32_t key, void* window) {
    IPreviewHost* host = Host();
    if (!host || !ParentWindow || !host->IsWindow(ParentWindow)) return;
    const bool back = key == kKeyLeft || key == kKeyUp;
    void* item = host->GetNextTabItem(ParentWindow, window, back);
    if (!item || !host->IsPreviewRadioButton(item)) return;
    CKLNCtrlRadioButton* radio = nullptr;
    // The host knows windows and not controls, so the control is found by comparing handles.
    for (auto& c : Controls) {
        if (c && c->Type == kCtrlRadioButton && HandleOf(*c) == item) {
            radio = dynamic_cast<CKLNCtrlRadioButton*>(c.get());
            if (radio) break;
        }
    }
    if (!radio) return;
    FocusWindow = item;
    // Checking comes before the message is built, because the message reports the state read back
    // from the window. A control without a window reports false.
    radio->SetChecked(1);
    host->SetFocusWindow(item);
    CPreviewWindow* w = radio->GetControlWindow();
    CCtrlMessage message(radio->ID, kCtrlMsgClick);
    message.AddDetail(CCtrlMessageDetail::kBoolean, "Checked", w && w->GetChecked() ? "true" : "false");
    radio->SendCtrlMessage(message);
    UpdateDefaultButton();
}

std::string CKLNScreenBase::GetPreviewImageFolder() {
    const IProjectContext* ctx = GetProjectContext();
    const PreferencesData* prefs = ctx ? ctx->GetPreferences() : nullptr;
    std::string base = prefs && !prefs->TempFilesFolder.empty() ? prefs->TempFilesFolder : GetSystemTempFolder();
    // Stripping first keeps the join to one backslash, whether or not the folder was entered with
    // one at its end.
    return qv::platform::StripTrailingBackslashes(base) + "\\qv2scrn_preview_data";
}

// Old pictures go first, then the folder is made, checked and emptied, and only then are new ones
// converted into it. If the folder cannot be used the pictures stay empty, yet ImagesLoaded
// remains 1, so the same failure is not repeated until they are freed.
void CKLNScreenBase::LoadPreviewImages() {
    FreePreviewImages();
    // Prepared from here on, whatever each picture gives: the designer asks
    // again once they are freed (a theme applied, an image setting changed).
    ImagesLoaded = 1;

    const std::string folder = GetPreviewImageFolder();
    if (!CreateDirectoryPath(folder)) return;
    if (!IsOwnFolder(folder)) {
        qv::platform::Warn("The preview pictures are not shown: " + folder + " is not a folder of this user.");
        return;
    }
    // This has to follow the ownership check, since it deletes every matching file, whoever put it
    // there.
    DeleteMatching(folder, "*.jpg");
    DeleteMatching(folder, "*.bmp");

    CBuildImageConverter converter;
    converter.SetOutputFolder(folder);
    const IProjectContext* ctx = GetProjectContext();
    const uint32_t maxWidth = static_cast<uint32_t>(StyleData.ScreenW);
    const uint32_t maxHeight = static_cast<uint32_t>(StyleData.ScreenH);
    // A picture that cannot be converted or loaded is left empty and does not stop the others;
    // DrawAreas skips empty pictures.
    auto prepare = [&](const std::string& name, int kind, CImageFileLoader& into) {
        const std::string path = ctx ? ctx->ResolveThemeFile(name, OverrideProjTheme != 0) : name;
        std::string converted;
        if (!converter.Convert(path, converted, kind, maxWidth, maxHeight)) return;
        if (into.Load(converted) != CImageFileLoader::kLoaded) into.Clear();
    };
    // A banner picture is prepared just for the style that shows it, matching the tests in
    // DrawAreas. The body picture is asked for in a different kind when BDFILL is set, the case in
    // which the footer is not filled over it.
    if (!StyleData.TBIMG.empty() && BannerStyle == 2) prepare(StyleData.TBIMG, 1, TopBannerImage);
    if (!StyleData.SBIMG.empty() && BannerStyle == 1) prepare(StyleData.SBIMG, 2, SideBannerImage);
    if (!StyleData.BDIMG.empty()) prepare(StyleData.BDIMG, StyleData.BDFILL ? 4 : 3, BodyImage);
}

// Clearing the flag with the pictures is what lets them be prepared again.
void CKLNScreenBase::FreePreviewImages() {
    TopBannerImage.Clear();
    SideBannerImage.Clear();
    BodyImage.Clear();
    ImagesLoaded = 0;
}
