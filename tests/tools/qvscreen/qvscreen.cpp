// qv-screen: lays a screen out without a display and prints its areas and
// controls, with the fixed font metrics and a surface of the screen's size.
//
//   qv-screen layout PROJECT --screen NAME [--list before|during|after]
//   qv-screen layout TEMPLATE.dat       a saved screen, in a new project's languages
//   qv-screen layout --new TYPE         a new screen of a type (code or name)
//   any of them with --rect L,T,R,B     laid out into that rectangle (design mode)
//   qv-screen render INPUT [--screen NAME] [--list ...] --out FILE.png [--thumb WxH]
//                                       the screen's picture at its size, or the
//                                       thumbnail control's client image of WxH
//                                       ("x" or "×"); INPUT as for layout. Only
//                                       render starts the toolkit (it needs a display).
//
// Output: "banner", "body", "control" and "footer", each with L,T,R,B, then
// one line per control in list order: ID TYPE L,T,R,B VISIBLE ENABLED
// TABORDER. Paths are host paths.
//
//   qv-screen export-lang PROJECT --screen NAME --lang LANGUAGE --out FILE
//   qv-screen import-lang PROJECT --screen NAME FILE --save OUT [--yes]
// export-lang writes one language of a screen as an exported-strings file;
// import-lang reads one into the screen's language and saves the project
// as OUT (the question about another screen type is answered No unless
// --yes is given; nothing is saved when the import is refused).
//
//   qv-screen gallery-list [--mask N]
//   qv-screen gallery-add PROJECT --screen NAME --name N --desc TEXT --stages before,while,after
// gallery-list prints "NAME<TAB>PATH" for each gallery template the mask
// (default 15) offers, in the gallery's order; gallery-add writes a
// project's screen into the per-user gallery (the stages list may name one,
// two or all three groups, or be empty).
//
// Exit status: 0 done, 1 failure (the reason on standard error), 64 bad usage.

#include "core/StringMatch.h"
#include "designer/ScreenGallery.h"
#include "designer/ScreenLanguageExport.h"
#include "settings/SettingsDialogChecks.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "screens/FixedFontServices.h"
#include "screens/HeadlessPreviewHost.h"
#include "screens/KLNScreenBase.h"
#include "screens/ScreenLanguages.h"

#include "controls/ui/WxDrawing.h"
#include "core/ImageObject.h"
#include "screens/ui/ScreenImageRenderer.h"
#include "screens/ui/ScreenPreviewCtrl.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

int Usage() {
    std::fputs("usage: qv-screen layout PROJECT --screen NAME [--list before|during|after] [--rect L,T,R,B]\n"
               "       qv-screen layout TEMPLATE.dat [--rect L,T,R,B]\n"
               "       qv-screen layout --new TYPE [--rect L,T,R,B]\n"
               "       qv-screen export-lang PROJECT --screen NAME --lang LANGUAGE --out FILE\n"
               "       qv-screen import-lang PROJECT --screen NAME FILE --save OUT [--yes]\n"
               "       qv-screen gallery-list [--mask N]\n"
               "       qv-screen gallery-add PROJECT --screen NAME --name N --desc TEXT --stages before,while,after\n"
               "       qv-screen render INPUT|--new TYPE [--screen NAME] [--list L] --out FILE.png [--thumb WxH]\n",
               stderr);
    return kExitUsage;
}

int Failed(const std::string& text) {
    std::fprintf(stderr, "qv-screen: %s\n", text.c_str());
    return kExitFailure;
}

// Console services with the fixed fonts and the headless host.
class LayoutServices : public qv::platform::ConsoleServices {
public:
    IFontServices* Fonts() override { return &fonts; }
    IPreviewHost* PreviewHost() override { return &host; }
    CFixedFontServices fonts;
    CHeadlessPreviewHost host;
};

// Console services with the toolkit's fonts and pictures, for rendering.
class RenderServices : public qv::platform::ConsoleServices {
public:
    IFontServices* Fonts() override { return &fonts; }
    IImageDrawServices* ImageDrawing() override { return &drawing; }
    CWxFontServices fonts;
    CWxImageDrawServices drawing;
};

bool ParseInt(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ParseRect(const std::string& s, QVRect& r) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(',', start);
        parts.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts.size() == 4 && ParseInt(parts[0], r.left) && ParseInt(parts[1], r.top) &&
           ParseInt(parts[2], r.right) && ParseInt(parts[3], r.bottom);
}

// A type code, or a type's name ("Check Boxes", case ignored).
std::optional<uint32_t> ParseType(const std::string& s) {
    int32_t code = 0;
    if (ParseInt(s, code)) return static_cast<uint32_t>(code);
    for (uint32_t t = 100; t <= 175; t += 5)
        if (qv::platform::EqualsNoCase(CKLNScreenBase::ScreenTypeName(t), s)) return t;
    return std::nullopt;
}

std::string Rect(const QVRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void SelectDocumentLanguage(const CDesignDoc& doc, CKLNScreenBase& screen) {
    if (doc.CurrentLanguage.Primary != -1 &&
        screen.MsgStore.SelectLanguage(doc.CurrentLanguage.Primary, doc.CurrentLanguage.Secondary, false))
        return;
    if (!screen.Languages.empty() && screen.Languages.front())
        screen.MsgStore.SelectLanguage(screen.Languages.front()->Language.Primary,
                                       screen.Languages.front()->Language.Secondary, false);
}

CKLNScreenBase* FindByName(CKLNScreenList& list, const std::string& name) {
    for (auto& s : list)
        if (s && qv::platform::EqualsNoCase(s->Name, name)) return s.get();
    return nullptr;
}

void PrintLayout(CKLNScreenBase& screen) {
    std::string out;
    out += "banner " + Rect(screen.BannerRect) + "\n";
    out += "body " + Rect(screen.BodyRect) + "\n";
    out += "control " + Rect(screen.ControlArea) + "\n";
    out += "footer " + Rect(screen.FooterRect) + "\n";
    for (const auto& c : screen.Controls) {
        if (!c) continue;
        out += std::to_string(c->ID) + " " + std::to_string(c->Type) + " " + Rect(c->Rect) + " " +
               std::to_string(c->Visible) + " " + std::to_string(c->Enabled) + " " + std::to_string(c->TabOrder) +
               "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// ---- export-lang and import-lang.

struct LanguageArgs {
    std::string project;
    std::string file;  // import-lang: the file to read
    std::optional<std::string> screen, lang, out, save;
    bool yes = false;
};

bool ParseLanguageArgs(const std::vector<std::string>& args, LanguageArgs& la) {
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* option = a == "--screen" ? &la.screen
                                             : a == "--lang"  ? &la.lang
                                             : a == "--out"   ? &la.out
                                             : a == "--save"  ? &la.save
                                                              : nullptr;
        if (option) {
            if (option->has_value() || i + 1 >= args.size()) return false;
            *option = args[++i];
        } else if (a == "--yes") {
            la.yes = true;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || !la.screen) return false;
    la.project = positional[0];
    if (args[0] == "export-lang") return positional.size() == 1 && la.lang && la.out && !la.save && !la.yes;
    if (positional.size() != 2 || !la.save || la.lang || la.out) return false;
    la.file = positional[1];
    return true;
}

CKLNScreenBase* FindProjectScreen(CDesignDoc& doc, const std::string& name) {
    for (CKLNScreenList* list : {&doc.BeforeScreens, &doc.DuringScreens.Screens, &doc.AfterScreens})
        if (CKLNScreenBase* s = FindByName(*list, name)) return s;
    return nullptr;
}

int LanguageCommand(const std::vector<std::string>& args) {
    LanguageArgs la;
    if (!ParseLanguageArgs(args, la)) return Usage();
    qv::platform::ConsoleServices services;
    qv::platform::ScopedServices scope(&services);
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    if (!doc.OnOpenDocument(qv::platform::HostToWinPath(la.project))) return Failed("cannot open " + la.project);
    CKLNScreenBase* screen = FindProjectScreen(doc, *la.screen);
    if (!screen) return Failed("no screen named " + *la.screen);

    if (args[0] == "export-lang") {
        for (size_t k = 0; k < screen->Languages.size(); ++k) {
            if (!screen->Languages[k] || !qv::platform::EqualsNoCase(screen->Languages[k]->Language.Name, *la.lang))
                continue;
            const LanguageExportResult r = ExportScreenLanguage(*screen, k, qv::platform::HostToWinPath(*la.out));
            return r == LanguageExportResult::Exported ? 0 : kExitFailure;
        }
        return Failed("the screen has no language named " + *la.lang);
    }
    // Without --yes the console asks, which answers No and logs the question.
    ConfirmOtherScreenType confirm;
    if (la.yes) confirm = [] { return true; };
    const LanguageImportResult r = ImportScreenLanguage(*screen, qv::platform::HostToWinPath(la.file), confirm);
    if (r == LanguageImportResult::NotOpened) return Failed("cannot read " + la.file);
    if (r != LanguageImportResult::Imported) return kExitFailure;
    if (!doc.OnSaveDocument(qv::platform::HostToWinPath(*la.save))) return Failed("cannot save " + *la.save);
    return 0;
}

// ---- gallery-list and gallery-add.

int GalleryCommand(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<std::string> mask, screenName, name, desc, stages;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* option = a == "--mask"     ? &mask
                                             : a == "--screen" ? &screenName
                                             : a == "--name"   ? &name
                                             : a == "--desc"   ? &desc
                                             : a == "--stages" ? &stages
                                                               : nullptr;
        if (!option) {
            if (a.rfind("--", 0) == 0) return Usage();
            positional.push_back(a);
            continue;
        }
        if (option->has_value() || i + 1 >= args.size()) return Usage();
        *option = args[++i];
    }
    qv::platform::ConsoleServices services;
    qv::platform::ScopedServices scope(&services);
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);

    if (args[0] == "gallery-list") {
        int32_t bits = kGalleryAll;
        if (!positional.empty() || screenName || name || desc || stages) return Usage();
        if (mask && !ParseInt(*mask, bits)) return Usage();
        doc.OnNewDocument();
        const auto entries =
            ScanGallery(GalleryRoots(doc.Paths.ProgramFolder, doc.Paths.SharedScreensFolder), bits, doc);
        std::string out;
        for (const auto& e : entries) {
            std::string host;
            if (!qv::platform::WinToHostPath(e.Path, host)) host = e.Path;
            out += e.Name + "\t" + host + "\n";
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }

    if (positional.size() != 1 || mask || !screenName || !name || !desc || !stages) return Usage();
    bool before = false, during = false, after = false;
    size_t start = 0;
    while (start < stages->size()) {
        const size_t comma = stages->find(',', start);
        const std::string stage = stages->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (stage == "before") before = true;
        else if (stage == "while") during = true;
        else if (stage == "after") after = true;
        else return Usage();
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!doc.OnOpenDocument(qv::platform::HostToWinPath(positional[0]))) return Failed("cannot open " + positional[0]);
    CKLNScreenBase* screen = FindProjectScreen(doc, *screenName);
    if (!screen) return Failed("no screen named " + *screenName);
    if (!CheckAddToGallery(*name, before, during, after, doc.Paths.SharedScreensFolder).Accepted())
        return kExitFailure;
    const GalleryWriteResult r = WriteGalleryTemplate(*screen, doc.Paths.SharedScreensFolder, *name, *desc,
                                                      GalleryVisibilityBits(before, during, after));
    return r == GalleryWriteResult::Written ? 0 : kExitFailure;
}

// "640x480" or "640×480", each side 1 to 4096.
bool ParseThumbSize(const std::string& s, int32_t& w, int32_t& h) {
    size_t at = s.find('x');
    size_t len = 1;
    if (at == std::string::npos) {
        at = s.find("\xC3\x97");
        len = 2;
    }
    if (at == std::string::npos) return false;
    return ParseInt(s.substr(0, at), w) && ParseInt(s.substr(at + len), h) && w >= 1 && h >= 1 && w <= 4096 &&
           h <= 4096;
}

// The picture into a PNG file (host path), through the image object's
// atomic save.
int SavePicture(CImageObject& image, const std::string& out) {
    if (image.IsEmpty()) return Failed("the screen gave no picture");
    if (image.SaveFile(qv::platform::HostToWinPath(out), CImageObject::kTypePng) != 0)
        return Failed("cannot write " + out);
    return 0;
}

int Render(CKLNScreenBase& screen, const std::string& out, const std::optional<std::string>& thumb) {
    int32_t tw = 0, th = 0;
    if (thumb && !ParseThumbSize(*thumb, tw, th)) return Usage();
    int argc = 1;
    char name[] = "qv-screen";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());  // a GUI application, so the toolkit's display is opened
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return Failed("cannot start the window toolkit (no display?)");
    wxInitAllImageHandlers();
    RenderServices services;
    qv::platform::ScopedServices scope(&services);
    CImageObject image;
    if (!thumb) {
        RenderScreenImage(nullptr, &screen, image);
        return SavePicture(image, out);
    }
    // The thumbnail control's client area, painted off screen.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "qv-screen");
    auto* ctrl = new ScreenPreviewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(tw, th));
    ctrl->OnShowScreen(&screen);
    wxBitmap bitmap(tw, th, 24);
    {
        wxMemoryDC dc(bitmap);
        ctrl->PaintTo(dc, wxSize(tw, th));
        dc.SelectObject(wxNullBitmap);
    }
    frame->Destroy();
    const wxImage pixels = bitmap.ConvertToImage();
    if (!pixels.IsOk() || image.Create(static_cast<uint32_t>(tw), static_cast<uint32_t>(th), 24) != 0)
        return Failed("cannot make the thumbnail picture");
    for (int32_t y = 0; y < th; ++y)
        std::memcpy(image.GetBits() + static_cast<size_t>(y) * image.GetRowBytes(),
                    pixels.GetData() + static_cast<size_t>(y) * tw * 3, static_cast<size_t>(tw) * 3);
    return SavePicture(image, out);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "export-lang" || args[0] == "import-lang")) return LanguageCommand(args);
    if (!args.empty() && (args[0] == "gallery-list" || args[0] == "gallery-add")) return GalleryCommand(args);
    if (args.empty() || (args[0] != "layout" && args[0] != "render")) return Usage();
    const bool render = args[0] == "render";
    std::vector<std::string> positional;
    std::optional<std::string> screenName, listName, newType, rectText, outPath, thumbText;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* option = a == "--screen" ? &screenName
                                             : a == "--list" ? &listName
                                             : a == "--new"  ? &newType
                                             : a == "--rect" ? &rectText
                                             : a == "--out" && render   ? &outPath
                                             : a == "--thumb" && render ? &thumbText
                                                             : nullptr;
        if (option) {
            if (option->has_value() || i + 1 >= args.size()) return Usage();
            *option = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    QVRect given;
    if (rectText && (render || !ParseRect(*rectText, given))) return Usage();
    if (render && !outPath) return Usage();
    if (listName && *listName != "before" && *listName != "during" && *listName != "after") return Usage();
    if (newType ? (!positional.empty() || screenName || listName) : positional.size() != 1) return Usage();
    if (!newType && !screenName && listName) return Usage();

    LayoutServices services;
    qv::platform::ScopedServices scope(&services);
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);

    std::unique_ptr<CKLNScreenBase> owned;
    CKLNScreenList loaded;
    CKLNScreenBase* screen = nullptr;
    if (newType) {
        const std::optional<uint32_t> type = ParseType(*newType);
        if (!type) return Usage();
        doc.OnNewDocument();
        owned = CreateScreenByType(*type);
        if (!owned) return Failed("no screen class for type " + *newType);
        SyncScreenLanguages(*owned, &doc.ProjectLanguages, doc.Paths.SharedScreensFolder);
        owned->EnsureItemMessages();
        screen = owned.get();
    } else if (screenName) {
        if (!doc.OnOpenDocument(qv::platform::HostToWinPath(positional[0])))
            return Failed("cannot open " + positional[0]);
        CKLNScreenList* lists[3] = {&doc.BeforeScreens, &doc.DuringScreens.Screens, &doc.AfterScreens};
        const char* names[3] = {"before", "during", "after"};
        for (int i = 0; i < 3 && !screen; ++i)
            if (!listName || *listName == names[i]) screen = FindByName(*lists[i], *screenName);
        if (!screen) return Failed("no screen named " + *screenName);
    } else {
        doc.OnNewDocument();
        if (!doc.LoadScreenFile(&loaded, qv::platform::HostToWinPath(positional[0])) || loaded.empty() ||
            !loaded.back())
            return Failed("cannot read the screen file " + positional[0]);
        screen = loaded.back().get();
    }
    SelectDocumentLanguage(doc, *screen);
    if (render) return Render(*screen, *outPath, thumbText);

    void* surface = services.host.AddSurface(screen->StyleData.ScreenW, screen->StyleData.ScreenH);
    screen->LayoutScreen(surface, rectText.has_value(), given.left, given.top, given.right, given.bottom, 0);
    PrintLayout(*screen);
    return 0;
}
