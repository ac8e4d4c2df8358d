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
class CScopedPreviewHost : public qv::platform::ForwardingServices {
public:
    explicit CScopedPreviewHost(IPreviewHost* host);
    ~CScopedPreviewHost() override;
    CScopedPreviewHost(const CScopedPreviewHost&) = delete;
    CScopedPreviewHost& operator=(const CScopedPreviewHost&) = delete;

    IPreviewHost* PreviewHost() override { return m_host; }

private:
    IPreviewHost* m_host;
    std::unique_ptr<qv::platform::ScopedServices> m_scope;
};

// Fills the image with the screen at its client size (the style's
// ScreenW x ScreenH, 497 x 362 where it has none), 24 bits per pixel. The
// image is left empty when the screen cannot be copied or has no size the
// platform can make. window: the window asking (unused by the drawn
// surface; kept for the callers' symmetry with the live preview).
void RenderScreenImage(void* window, const CKLNScreenBase* screen, CImageObject& image);
