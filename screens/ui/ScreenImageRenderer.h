#pragma once
// Rendering a screen into a picture, for thumbnails and the command line:
// a copy of the screen is expanded and put in the document's current
// language, laid out on a drawn surface of its own size and painted into a
// 24-bit picture. The given screen never changes.

#include "platform/Services.h"

#include <memory>

class CImageObject;
class CKLNScreenBase;
class IPreviewHost;

// The installed services with another preview host, for as long as the
// object lives.
class CScopedPreviewHost : public qv::platform::Services {
public:
    explicit CScopedPreviewHost(IPreviewHost* host);
    ~CScopedPreviewHost() override;
    CScopedPreviewHost(const CScopedPreviewHost&) = delete;
    CScopedPreviewHost& operator=(const CScopedPreviewHost&) = delete;

    int Ask(const qv::platform::PromptRequest& request) override { return m_inner.Ask(request); }
    qv::platform::PickerAnswer Pick(const qv::platform::PickerRequest& request) override {
        return m_inner.Pick(request);
    }
    std::unique_ptr<qv::platform::IProgressWindow> OpenProgressWindow(const std::string& caption) override {
        return m_inner.OpenProgressWindow(caption);
    }
    std::unique_ptr<qv::platform::IWorkingWindow> OpenWorkingWindow(
        const qv::platform::WorkingRequest& request) override {
        return m_inner.OpenWorkingWindow(request);
    }
    void ShowWaitCursor(bool show) override { m_inner.ShowWaitCursor(show); }
    void Pump(qv::platform::PumpMode mode) override { m_inner.Pump(mode); }
    uint32_t ShellOpen(const std::string& target, const std::string& verb) override {
        return m_inner.ShellOpen(target, verb);
    }
    bool PrintHtml(const std::string& winPath) override { return m_inner.PrintHtml(winPath); }
    bool MoveToRecycleBin(const std::string& winPath) override { return m_inner.MoveToRecycleBin(winPath); }
    bool ShowHelp(const qv::platform::HelpRequest& request) override { return m_inner.ShowHelp(request); }
    void Warn(const std::string& text) override { m_inner.Warn(text); }
    IImageDrawServices* ImageDrawing() override { return m_inner.ImageDrawing(); }
    IFontServices* Fonts() override { return m_inner.Fonts(); }
    IPreviewHost* PreviewHost() override { return m_host; }

private:
    qv::platform::Services& m_inner;
    IPreviewHost* m_host;
    std::unique_ptr<qv::platform::ScopedServices> m_scope;
};

// Fills the image with the screen at its client size (the style's
// ScreenW x ScreenH, 497 x 362 where it has none), 24 bits per pixel. The
// image is left empty when the screen cannot be copied or has no size the
// platform can make. window: the window asking (unused by the drawn
// surface; kept for the callers' symmetry with the live preview).
void RenderScreenImage(void* window, const CKLNScreenBase* screen, CImageObject& image);
