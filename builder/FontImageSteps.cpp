// The fonts and pictures a patch draws its screens with: the fonts go into
// the embedded font collection, every picture is converted into a
// temporary file of the build that goes into the archive.

#include "builder/PatchBuilder.h"

#include "builder/BuildDocument.h"
#include "builder/ZipArchive.h"
#include "core/BuildImageConverter.h"
#include "core/FileDeleteEngine.h"
#include "core/QXFont.h"
#include "platform/FileAttributes.h"
#include "project/PreferencesData.h"
#include "platform/HostFile.h"
#include "screens/KLNScreenBase.h"

#include <algorithm>

namespace {

// Gathers the fonts and pictures the project's screens name and turns them into build material.
// CollectFonts fills EmbeddedFonts from the background window and, through CollectScreenFonts,
// from the three screen lists. BuildImageFiles has CollectScreenImages put picture paths into
// Images and measure the largest screen, then converts each picture and notes the result in its
// ConvertedPath. AddImagesToArchive reads those paths, so it has to run after BuildImageFiles. The
// steps return 0 to go on and another value to end the build step, and they ask PollCancel between
// items.
CQXTTFInfo FontTemplate(const CQXFont& font) {
    CQXTTFInfo info;
    info.FontName = font.FontName;
    info.Weight = font.Weight;
    info.Italic = font.Italic;
    info.CharacterSet = font.CharacterSet;
    return info;
}

} // namespace

// ---- Fonts -----------------------------------------------------------------

int32_t CPatchBuilder::CollectFonts() {
    Log("Collecting fonts...", kLogStatus);
    // Clear empties ExcludedNames as well, so the exclusions are read after it, and before the
    // first AddFont, which checks them.
    EmbeddedFonts.Clear();
    if (Document) Document->GetPreferences().GetExcludedFonts(EmbeddedFonts.ExcludedNames);

    const CMainWindowSettingsData& window = ProjectData->MainWindowSettings;
    // The window's three fonts matter only when the window is shown, and a line with no text needs
    // no font.
    if (window.ShowBackGroundWindow) {
        const std::pair<const std::string*, const CQXFont*> texts[] = {
            {&window.Headline, &window.HeadingFont},
            {&window.SubHeading, &window.SubHeadingFont},
            {&window.Footer, &window.FooterFont},
        };
        for (const auto& [text, font] : texts) {
            // False from AddFont is no error here: a duplicate or an excluded face simply gets no
            // log line.
            if (!text->empty() && EmbeddedFonts.AddFont(FontTemplate(*font)))
                Log("> Font added: " + font->FontName, kLogDetail);
        }
    }

    int32_t result = 0;
    for (const CKLNScreenList* screens : {&BeforeScreens, &DuringScreens.Screens, &AfterScreens}) {
        // The poll runs only when the list itself gave 0, so an error from CollectScreenFonts is
        // returned as it is.
        if ((result = CollectScreenFonts(screens)) || (result = PollCancel(0))) return result;
    }
    return 0;
}

int32_t CPatchBuilder::CollectScreenFonts(const CKLNScreenList* screens) {
    if (!screens) return 1010;
    // The body font first: it is the one most screens show.
    static constexpr int kFontOrder[] = {2, 0, 1, 3, 4};
    for (const auto& screen : *screens) {
        // A screen without the CstFnts flag adds nothing, whatever its Fonts hold.
        if (screen && screen->StyleData.CstFnts) {
            for (int index : kFontOrder) {
                const CQXFont& font = screen->StyleData.Fonts[static_cast<size_t>(index)];
                if (EmbeddedFonts.AddFont(FontTemplate(font))) Log("> Font added: " + font.FontName, kLogDetail);
            }
        }
        if (int32_t result = PollCancel(0)) return result;
    }
    return 0;
}

// ---- Images ----------------------------------------------------------------

int32_t CPatchBuilder::CollectScreenImages(CKLNScreenList* screens, const std::string& label, int32_t& widest,
                                           int32_t& tallest) {
    if (!screens) return 1010;
    Log("> Collecting images from " + label, kLogDetail);
    for (auto& screen : *screens) {
        if (!screen) continue;
        CStyleData& style = screen->StyleData;
        // Both sizes are only raised, so calls for several lists share one maximum: from 0,
        // screens 500 and 620 wide leave widest at 620.
        widest = std::max(widest, style.ScreenW);
        tallest = std::max(tallest, style.ScreenH);
        const bool keep = screen->OverrideProjTheme != 0;
        // The resolved path is written back into the screen's style, so the screen keeps it after
        // this step. Without a document the path stays as it was.
        const auto resolve = [&](std::string& path) {
            path = Document ? Document->ResolveThemeFile(path, keep) : path;
            return path;
        };

        // A picture the banner style uses must exist; one it does not use is
        // still collected, and its conversion reports it.
        const std::string top = resolve(style.TBIMG);
        if (!top.empty()) {
            // With BannerStyle 1, a missing TBIMG file still goes to AddImage, while a missing
            // SBIMG file is reported below. Report's value is not used, so the screen's other
            // pictures are still looked at.
            if (screen->BannerStyle == 2 && !qv::platform::IsExistingFile(top))
                Report(BuildMessage::ScreenImageMissing, screen->Name, top);
            else Images.AddImage(top, CImageInfo::kTopBanner);
        } else if (screen->BannerStyle == 2) {
            Report(BuildMessage::TopBannerNoImage, screen->Name);
        }

        const std::string side = resolve(style.SBIMG);
        if (!side.empty()) {
            if (screen->BannerStyle == 1 && !qv::platform::IsExistingFile(side))
                Report(BuildMessage::ScreenImageMissing, screen->Name, side);
            else Images.AddImage(side, CImageInfo::kSideBanner);
        } else if (screen->BannerStyle == 1) {
            Report(BuildMessage::SideBannerNoImage, screen->Name);
        }

        const std::string body = resolve(style.BDIMG);
        // An empty body path is passed over in silence, unlike an empty path for the banner the
        // style uses. BDFILL only picks the kind, which becomes the crop mode at conversion.
        if (!body.empty()) {
            if (screen->BannerStyle == 0 && !qv::platform::IsExistingFile(body))
                Report(BuildMessage::ScreenImageMissing, screen->Name, body);
            else Images.AddImage(body, style.BDFILL ? CImageInfo::kBodyFill : CImageInfo::kBody);
        }

        if (int32_t result = PollCancel(0)) return result;
    }
    return 0;
}

int32_t CPatchBuilder::BuildImageFiles(const std::string& tempFolder) {
    Log("Building graphic image files into patch...", kLogStatus);
    // Starts from an empty list, so that a repeated build does not convert the pictures of the one
    // before.
    Images.RemoveAll();

    Log("> Deleting temporary image files from previous builds...", kLogDetail);
    int32_t result = 0;
    for (const char* pattern : {"\\QXIMG*.jpg", "\\QXIMG*.bmp"}) {
        CFileDeleteEngine engine;
        // The pattern brings its own leading backslash, so tempFolder is expected without one at
        // its end.
        engine.m_source = tempFolder + pattern;
        engine.m_continueAfterFailure = true;
        engine.Run(false);
        if ((result = PollCancel(0))) return result;
    }

    int32_t widest = 0, tallest = 0;
    if ((result = CollectScreenImages(&BeforeScreens, "Before Patching Screens", widest, tallest))) return result;
    // Progress screens count, for pictures and for the largest size, only when the project shows
    // them; otherwise the call is skipped and result stays 0.
    if (DuringScreens.Progresstype == CDuringInstallingScreenData::kProgressScreen &&
        (result = CollectScreenImages(&DuringScreens.Screens, "Progress Screens", widest, tallest)))
        return result;
    if ((result = CollectScreenImages(&AfterScreens, "After Patching Screens", widest, tallest))) return result;

    Log("> Collecting other images", kLogDetail);
    const CMainWindowSettingsData& window = ProjectData->MainWindowSettings;
    if (window.ShowBackGroundWindow && window.WindowAppearance == 2) {
        // Here Report's value is returned, so a missing background picture ends the step before
        // anything is converted.
        if (qv::platform::IsExistingFile(window.ImageFile))
            Images.AddImage(window.ImageFile, CImageInfo::kBackgroundWindow);
        else return Report(BuildMessage::BackgroundImageMissing, window.ImageFile);
    }

    Log("> Converting images...", kLogDetail);
    CBuildImageConverter converter;
    converter.SetOutputFolder(tempFolder);
    for (const auto& image : Images.GetList()) {
        Log(">> Image: " + image->Path, kLogDetail);
        // The kind is the crop mode; background pictures (5) are never cropped.
        std::string converted;
        // Each picture is converted with the same two limits, the maxima over all collected
        // screens. That is why conversion waits until the last list has been walked.
        if (converter.Convert(image->Path, converted, image->Kind, static_cast<uint32_t>(std::max(widest, 0)),
                              static_cast<uint32_t>(std::max(tallest, 0)))) {
            // Set on success only; AddImagesToArchive takes an empty ConvertedPath as a picture
            // with nothing to add.
            image->ConvertedPath = converted;
            TempFiles.push_back(converted);
        } else {
            // One failed picture does not stop the loop; the others are still converted.
            Report(BuildMessage::ConvertedImageSaveFailed, image->Path, converter.GetLastErrorText());
        }
        if ((result = PollCancel(0))) return result;
    }
    return 0;
}

int32_t CPatchBuilder::AddImagesToArchive(CZipArchiveWriter* writer) {
    if (!writer) return 1010;
    for (const auto& image : Images.GetList()) {
        // A picture whose conversion failed was reported already and has no
        // file to add.
        if (!image->ConvertedPath.empty()) writer->AddFile(image->ConvertedPath);
        if (int32_t result = PollCancel(0)) return result;
    }
    return 0;
}
