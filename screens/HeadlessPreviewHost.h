#pragma once
// A preview host for layouts without a display: it makes no windows, and
// answers the window queries of a layout for the surfaces registered with
// it (a surface is a window with a client area of a given size).

#include "screens/PreviewHost.h"

#include <list>

class CHeadlessPreviewHost : public IPreviewHost {
public:
    // A surface of the size; the handle stays valid until it is removed.
    void* AddSurface(int32_t width, int32_t height);
    void RemoveSurface(void* surface);

    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase&, CKLNScreenBase&, void*, QVPoint) override {
        return nullptr;
    }
    void PostWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override {}
    bool IsWindow(void* window) override { return Find(window) != nullptr; }
    QVRect GetClientRect(void* window) override;
    // Static texts paint themselves into the canvas; nothing else is drawn.
    void DrawControl(CKLNCtrlBase& control, void* window, IScreenCanvas* dc, QVPoint offset) override;

private:
    struct Surface {
        int32_t width = 0;
        int32_t height = 0;
    };
    Surface* Find(void* window);
    std::list<Surface> m_surfaces;
};
