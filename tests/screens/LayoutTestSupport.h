#pragma once
// Helpers of the layout and drawing tests: the fixed fonts and the headless
// host installed for a test, a screen language filled with the type's
// default texts, and a canvas that records what is painted.

#include "platform/Services.h"
#include "screens/FixedFontServices.h"
#include "screens/HeadlessPreviewHost.h"
#include "screens/KLNScreenBase.h"
#include "screens/ScreenCanvas.h"

#include <memory>
#include <string>
#include <vector>

namespace screentest {

// Fixed fonts (the default GUI font: 5 pixels a character, 13 a line) and
// a headless host with one 497 x 362 surface.
struct HeadlessLayout {
    CFixedFontServices fonts;
    CHeadlessPreviewHost host;
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope;
    void* surface;
    HeadlessLayout() : scope(Install(services, fonts, host)), surface(host.AddSurface(497, 362)) {}

    // A layout into the surface, or into the given rectangle.
    void Layout(CKLNScreenBase& s) { s.LayoutScreen(surface, false, 0, 0, 0, 0, 0); }
    void LayoutInto(CKLNScreenBase& s, QVRect r) { s.LayoutScreen(surface, true, r.left, r.top, r.right, r.bottom, 0); }

private:
    static qv::platform::Services* Install(qv::platform::RecordingServices& s, CFixedFontServices& f,
                                           CHeadlessPreviewHost& h) {
        s.fonts = &f;
        s.previewHost = &h;
        return &s;
    }
};

// One language (primary 9) with the screen type's default messages,
// selected; rtl marks it a right-to-left language.
inline CKLNLanguageFile& GiveLanguage(CKLNScreenBase& s, bool rtl = false, int32_t primary = 9) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = "Lang" + std::to_string(primary);
    f->Language.Primary = primary;
    f->Language.Default = s.Languages.empty() ? 1 : 0;
    f->Language.RTL = rtl ? 1 : 0;
    s.AddDefaultMessages(&f->Messages);
    CKLNLanguageFile& ref = *f;
    s.Languages.push_back(std::move(f));
    s.MsgStore.SelectLanguage(primary, {}, false);
    return ref;
}

// Sets a message of every language of the screen.
inline void SetText(CKLNScreenBase& s, const std::string& id, const std::string& text) {
    for (auto& f : s.Languages) SetOrAddMessage(&f->Messages, id, text);
}

inline QVRect RectOf(const CKLNScreenBase& s, int32_t id) {
    const CKLNCtrlBase* c = s.FindControlById(id);
    return c ? c->Rect : QVRect{-1, -1, -1, -1};
}
inline int32_t VisibleOf(const CKLNScreenBase& s, int32_t id) {
    const CKLNCtrlBase* c = s.FindControlById(id);
    return c ? c->Visible : -1;
}

// n characters of "x" in words of five, so a text wraps at blanks.
inline std::string Words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i % 6 == 5) ? ' ' : 'x';
    return s;
}
// n lines of "x".
inline std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? "\r\nx" : "x";
    return s;
}

// What a canvas was asked to do, in order.
struct CanvasOp {
    enum Kind { Fill, Line, Picture, Text, Font, Color, Transparent } kind;
    QVRect rect;        // Fill, Text; Line: from (left, top) to (right, bottom); Picture: at (left, top)
    uint32_t value = 0; // colour, flags, transparent flag
    std::string text;
    const CQXFontObject* font = nullptr;
};

struct RecordingCanvas : IScreenCanvas {
    std::vector<CanvasOp> ops;
    const CQXFontObject* font = nullptr;
    uint32_t color = 0;
    bool transparent = false;

    void FillRect(const QVRect& r, uint32_t c) override { ops.push_back({CanvasOp::Fill, r, c, {}, nullptr}); }
    void DrawLine(QVPoint a, QVPoint b, uint32_t c) override {
        ops.push_back({CanvasOp::Line, {a.x, a.y, b.x, b.y}, c, {}, nullptr});
    }
    void DrawPicture(const CImageFileLoader&, QVPoint at) override {
        ops.push_back({CanvasOp::Picture, {at.x, at.y, at.x, at.y}, 0, {}, nullptr});
    }
    void DrawText(const std::string& t, const QVRect& r, uint32_t flags) override {
        ops.push_back({CanvasOp::Text, r, flags, t, font});
        ops.back().value = flags;
        textColors.push_back(color);
        textTransparent.push_back(transparent);
    }
    const CQXFontObject* SelectFont(const CQXFontObject* f) override {
        ops.push_back({CanvasOp::Font, {}, 0, {}, f});
        std::swap(font, f);
        return f;
    }
    uint32_t SetTextColor(uint32_t c) override {
        ops.push_back({CanvasOp::Color, {}, c, {}, nullptr});
        std::swap(color, c);
        return c;
    }
    bool SetTransparent(bool t) override {
        ops.push_back({CanvasOp::Transparent, {}, t ? 1u : 0u, {}, nullptr});
        std::swap(transparent, t);
        return t;
    }
    std::vector<uint32_t> textColors;
    std::vector<bool> textTransparent;

    std::vector<CanvasOp> Of(CanvasOp::Kind k) const {
        std::vector<CanvasOp> out;
        for (const auto& o : ops)
            if (o.kind == k) out.push_back(o);
        return out;
    }
};

} // namespace screentest
