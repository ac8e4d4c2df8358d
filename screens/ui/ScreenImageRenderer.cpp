/*
 * Turns a screen into a 24-bit picture without showing a window. RenderScreenImage copies the
 * screen through an in-memory archive, expands the copy and selects its language, then lays it out
 * and paints it on a surface of a drawn preview host. CScopedPreviewHost puts that host in place
 * of the installed one until the function returns, so the copy's controls are made on the surface.
 */
#include "screens/ui/ScreenImageRenderer.h"

#include "core/Archive.h"
#include "core/ImageObject.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "screens/KLNScreenBase.h"
#include "screens/PreviewSessionRules.h"
#include "screens/ui/DrawnPreviewHost.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstring>

// The base takes the services installed at this moment before m_scope installs this object, so
// whatever is not overridden goes to the former services and not back here.
CScopedPreviewHost::CScopedPreviewHost(IPreviewHost* host)
    : ForwardingServices(qv::platform::GetServices()), m_host(host),
      m_scope(std::make_unique<qv::platform::ScopedServices>(this)) {}

CScopedPreviewHost::~CScopedPreviewHost() { m_scope.reset(); }

namespace {

constexpr size_t kArchiveGrowSize = 8192;

std::unique_ptr<CKLNScreenBase> CopyOf(const CKLNScreenBase& screen) {
    std::unique_ptr<CKLNScreenBase> copy = CreateScreenByType(screen.Type);
    if (!copy) return nullptr;
    // Storing only reads the screen.
    CKLNScreenBase& source = const_cast<CKLNScreenBase&>(screen);
    CMemFile file(kArchiveGrowSize);
    {
        // The archive must be closed before the file is rewound and read; a failed close counts as
        // a failed copy.
        CArchive ar(file, CArchive::store);
        if (!ar.SerializeObject(source) || !ar.Close()) return nullptr;
    }
    file.SeekToBegin();
    CArchive ar(file, CArchive::load);
    if (!ar.SerializeObject(*copy) || !ar.Close()) return nullptr;
    return copy;
}

void PrepareForDocument(CKLNScreenBase& copy) {
    CDesignDoc* doc = GetDesignDoc();
    if (doc) {
        doc->BuildDesignTimeConstants();
        copy.ExpandSessionVariables(doc->DesignTimeConstants);
    }
    // A primary language of -1 means none is chosen. Then, or when the store refuses the
    // document's language, the screen's first language is taken.
    if (doc && doc->CurrentLanguage.Primary != -1 &&
        copy.MsgStore.SelectLanguage(doc->CurrentLanguage.Primary, doc->CurrentLanguage.Secondary))
        return;
    if (!copy.Languages.empty() && copy.Languages.front())
        copy.MsgStore.SelectLanguage(copy.Languages.front()->Language.Primary,
                                     copy.Languages.front()->Language.Secondary);
}

} // namespace

void RenderScreenImage(void*, const CKLNScreenBase* screen, CImageObject& image) {
    if (!screen) return;
    std::unique_ptr<CKLNScreenBase> copy = CopyOf(*screen);
    if (!copy) return;
    PrepareForDocument(*copy);
    copy->LoadPreviewImages();

    const QVSize size = PreviewClientSize(copy.get());
    // The product is taken in 64 bits: 70000 x 70000 is 4,900,000,000, which would wrap in 32.
    if (static_cast<uint64_t>(size.cx) * static_cast<uint64_t>(size.cy) > CImageObject::kMaxPixels) return;

    CDrawnPreviewHost host;
    CScopedPreviewHost scope(&host);
    void* surface = host.AddSurface(size.cx, size.cy);
    copy->LayoutScreen(surface, false, 0, 0, 0, 0, 0);
    copy->CreateControlWindows(surface, {}, {});
    for (auto& c : copy->Controls)
        if (c) c->SetVisible(c->Visible);
    copy->UpdateDefaultButton();

    wxBitmap bitmap(size.cx, size.cy, 24);
    if (!bitmap.IsOk()) return;
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        host.PaintSurface(surface, *copy, dc);
        // The bitmap must leave the DC before its pixels are read.
        dc.SelectObject(wxNullBitmap);
    }
    copy->DestroyControlWindows();

    const wxImage pixels = bitmap.ConvertToImage();
    image.Clear();
    if (!pixels.IsOk() || image.Create(static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy), 24) != 0)
        return;
    const unsigned char* src = pixels.GetData();
    // wxImage rows are packed, 1491 bytes for a width of 497, while the target has its own row
    // size, so rows are copied one by one.
    const size_t rowIn = static_cast<size_t>(size.cx) * 3;
    for (int32_t y = 0; y < size.cy; ++y)
        std::memcpy(image.GetBits() + static_cast<size_t>(y) * image.GetRowBytes(), src + y * rowIn, rowIn);
}
