/*
 * Answers a layout's window queries from a list of registered sizes, so that screens can be laid
 * out and their static texts painted without a display.
 */
#include "screens/HeadlessPreviewHost.h"

#include "screens/KLNCtrlStaticText.h"

void* CHeadlessPreviewHost::AddSurface(int32_t width, int32_t height) {
    // A list never moves its elements, so an element's address can serve as the handle while
    // others are added or removed.
    m_surfaces.push_back({width, height});
    return &m_surfaces.back();
}

void CHeadlessPreviewHost::RemoveSurface(void* surface) {
    m_surfaces.remove_if([&](const Surface& s) { return &s == surface; });
}

CHeadlessPreviewHost::Surface* CHeadlessPreviewHost::Find(void* window) {
    for (Surface& s : m_surfaces)
        if (&s == window) return &s;
    return nullptr;
}

QVRect CHeadlessPreviewHost::GetClientRect(void* window) {
    const Surface* s = Find(window);
    return s ? QVRect{0, 0, s->width, s->height} : QVRect{};
}

void CHeadlessPreviewHost::DrawControl(CKLNCtrlBase& control, void*, IScreenCanvas* dc, QVPoint offset) {
    if (auto* text = dynamic_cast<CKLNCtrlStaticText*>(&control); text && dc) text->PaintText(*dc, offset);
}
