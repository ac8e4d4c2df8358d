#pragma once
// Font services with fixed metrics, for layouts without a display (tests
// and tools): every code point is |h| / 2 pixels wide and a line is
// |h| + 2 pixels high, h being the font's height; weight, face and style
// do not matter. The default GUI font is height -11, weight 400.

#include "core/QXFont.h"

class CFixedFontObject : public CQXFontObject {
public:
    bool HasFont() const override { return m_has; }
    void DeleteFont() override { m_has = false; }
    bool Create(const QXLogFont&) override {
        m_has = true;
        return true;
    }
    bool IsClearTypeSmoothing() const override { return false; }

private:
    bool m_has = false;
};

class CFixedFontServices : public IFontServices {
public:
    std::unique_ptr<CQXFontObject> CreateFontObject() override { return std::make_unique<CFixedFontObject>(); }
    QXLogFont GetDefaultGuiFont() override;
    int32_t GetTextWidth(const QXLogFont& font, const std::string& line) override;
    int32_t GetLineHeight(const QXLogFont& font) override;
    int32_t GetAverageCharWidth(const QXLogFont& font) override;
};
