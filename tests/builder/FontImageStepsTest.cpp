/*
 * Covers two gathering steps of the patch builder, first called directly and then, for images,
 * through a whole build. CollectFonts walks the main window and the screen lists and fills
 * EmbeddedFonts. BuildImageFiles clears old converted pictures, collects the pictures the screens
 * and the background window name, and writes bounded copies to a temporary folder;
 * AddImagesToArchive then passes those copies to the archive writer. The tests fill the builder's
 * screens and settings by hand, and read the results from its lists, its log and the folder.
 */
#include "FontFixture.h"
#include "GatherFixtures.h"

#include "builder/ZipArchive.h"
#include "core/Archive.h"
#include "core/ImageObject.h"
#include "core/MemFile.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace buildtest;

namespace {

// A font as a screen or window setting names it. It carries no font data; finding the file is the
// work of CollectFonts.
CQXFont Face(const std::string& name, int32_t weight = 400, uint8_t italic = 0) {
    CQXFont f;
    f.FontName = name;
    f.Weight = weight;
    f.Italic = italic;
    return f;
}

// A screen whose own fonts are the given five (index 0 to 4).
std::unique_ptr<CKLNScreenBase> FontScreen(int32_t custom, std::array<CQXFont, kStyleFontCount> fonts) {
    // CstFnts decides whether the five fonts count at all: with 0 they are still stored in the
    // screen but must be ignored.
    auto s = MakeScreen(kScreenStaticText, "Fonts");
    s->StyleData.CstFnts = custom;
    s->StyleData.Fonts = std::move(fonts);
    return s;
}

// Keeps the lines that begin with the prefix, in log order; rfind with position 0 can match only
// at the start of the line.
std::vector<std::string> AddedLines(const CPatchBuilder& b) {
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(b.GetLogText()))
        if (l.rfind("> Font added: ", 0) == 0) lines.push_back(l);
    return lines;
}

} // namespace

TEST(CollectFonts, MainWindowAndScreenFontsInTheirOrder) {
    FontFixture fx;
    ASSERT_TRUE(fx.ok);
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    GatherBuilder g;
    CPatchBuilder& b = g.builder;
    auto& window = b.ProjectData->MainWindowSettings;
    window.ShowBackGroundWindow = 1;
    window.Headline = "Title";
    window.HeadingFont = Face("DejaVu Sans");
    window.SubHeading = "";  // no text: its font is not needed
    // DejaVu Serif at weight 700 marks the fonts that must stay out. It is used here and in the
    // screen with the theme's fonts, so if either were counted, a fifth entry would turn up.
    window.SubHeadingFont = Face("DejaVu Serif", 700);
    window.Footer = "Footer";
    window.FooterFont = Face("DejaVu Sans");
    // Index 2 first, then 0, 1, 3, 4.
    b.BeforeScreens.push_back(FontScreen(1, {Face("DejaVu Sans"), Face("DejaVu Serif"), Face("DejaVu Sans", 700),
                                             Face("No Such Face"), Face("DejaVu Sans", 700)}));
    // A screen with the theme's fonts adds none of its own.
    b.BeforeScreens.push_back(FontScreen(0, {Face("DejaVu Serif", 700), Face("DejaVu Serif", 700),
                                             Face("DejaVu Serif", 700), Face("DejaVu Serif", 700),
                                             Face("DejaVu Serif", 700)}));
    // The progress screens count whatever the progress type.
    b.DuringScreens.Progresstype = 0;
    // The italic face at index 2 appears nowhere else, so its entry proves that these screens are
    // visited even with progress type 0.
    b.DuringScreens.Screens.push_back(FontScreen(1, {Face("DejaVu Sans"), Face("DejaVu Sans"),
                                                     Face("DejaVu Sans", 400, 1), Face("DejaVu Sans"),
                                                     Face("DejaVu Sans")}));
    // The serif is already in the collection by now; this screen is visited last and must add
    // nothing.
    b.AfterScreens.push_back(FontScreen(1, {Face("DejaVu Serif"), Face("DejaVu Serif"), Face("DejaVu Serif"),
                                            Face("DejaVu Serif"), Face("DejaVu Serif")}));

    ASSERT_EQ(b.CollectFonts(), 0);
    EXPECT_EQ(b.StatusText, "Collecting fonts...");
    // The heading gives Sans 400 and the footer repeats it. The first screen gives Sans 700 from
    // index 2, repeats Sans 400 at index 0, gives Serif at 1, fails to find the face at 3 and
    // repeats Sans 700 at 4. The progress screen adds the italic Sans, for which the fixture has
    // only the upright file.
    const struct {
        const char* name;
        int32_t weight;
        uint8_t italic;
        const std::string* data;
    } expected[] = {
        {"DejaVu Sans", 400, 0, &fx.sans},
        {"DejaVu Sans", 700, 0, &fx.sansBold},
        {"DejaVu Serif", 400, 0, &fx.serif},
        {"DejaVu Sans", 400, 1, &fx.sans},
    };
    ASSERT_EQ(b.EmbeddedFonts.Fonts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CQXTTFInfo& f = *b.EmbeddedFonts.Fonts[i];
        EXPECT_EQ(f.FontName, expected[i].name);
        EXPECT_EQ(f.Weight, expected[i].weight);
        EXPECT_EQ(f.Italic, expected[i].italic);
        EXPECT_TRUE(f.FontData == *expected[i].data);
    }
    // The log line has the name without weight or slant, so the three Sans entries look alike and
    // only their number and place can be checked.
    EXPECT_EQ(AddedLines(b), (std::vector<std::string>{"> Font added: DejaVu Sans", "> Font added: DejaVu Sans",
                                                      "> Font added: DejaVu Serif", "> Font added: DejaVu Sans"}));
    EXPECT_TRUE(rec.prompts.empty());

    // The collection travels in the configuration file: read back, it holds
    // the same fonts and writes the same bytes.
    CMemFile out;
    {
        CArchive ar(out, CArchive::store);
        b.EmbeddedFonts.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    CEmbeddedFontCollection back;
    {
        CMemFile in(out.GetData());
        CArchive ar(in, CArchive::load);
        back.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    ASSERT_EQ(back.Fonts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_TRUE(back.Fonts[i]->FontData == *expected[i].data) << i;
    CMemFile again;
    {
        CArchive ar(again, CArchive::store);
        back.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    // Equal bytes after a second writing show that loading lost no field, also those the loop
    // above does not compare.
    EXPECT_TRUE(again.GetData() == out.GetData());

    // Without the background window its texts need no fonts; a second run
    // starts from an empty collection.
    window.ShowBackGroundWindow = 0;
    b.BeforeScreens.clear();
    b.DuringScreens.Screens.clear();
    b.AfterScreens.clear();
    // The collection still holds four fonts from the first run, so an empty result proves that the
    // step clears it before collecting.
    ASSERT_EQ(b.CollectFonts(), 0);
    EXPECT_TRUE(b.EmbeddedFonts.Fonts.empty());
}

TEST(CollectFonts, ExcludedAndRestrictedFaces) {
    FontFixture fx(0x0002);  // DejaVu Serif may not be embedded
    ASSERT_TRUE(fx.ok);
    const std::string refusal = "Cannot include font \"DejaVu Serif\" with this application.\r\n"
                                "It is a non-embeddable font.";
    const struct {
        const char* exclude;
        size_t prompts;
        std::vector<std::string> added;
    } cases[] = {
        {"", 1, {"DejaVu Sans"}},
        {"Arial, dejavu SERIF", 0, {"DejaVu Sans"}},  // excluded in other case: never looked at
        {"DEJAVU SANS", 1, {}},
    };
    // In the first case Sans is added and Serif is refused with one prompt. In the second the
    // exclusion comes before the licence check, so there is no prompt. In the third Sans is
    // excluded and Serif is still refused, which leaves nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exclude);
        qv::platform::RecordingServices rec;
        qv::platform::ScopedServices scope(&rec);
        GatherBuilder g;
        // Names are separated by commas; the second case also has a space after the comma, which
        // must not become part of the name.
        g.doc.prefs.ExcludeFonts = c.exclude;
        CPatchBuilder& b = g.builder;
        b.BeforeScreens.push_back(FontScreen(1, {Face("DejaVu Sans"), Face("DejaVu Sans"), Face("DejaVu Serif"),
                                                 Face("DejaVu Sans"), Face("DejaVu Sans")}));
        ASSERT_EQ(b.CollectFonts(), 0);
        std::vector<std::string> names;
        for (const auto& f : b.EmbeddedFonts.Fonts) names.push_back(f->FontName);
        EXPECT_EQ(names, c.added);
        ASSERT_EQ(rec.prompts.size(), c.prompts);
        if (c.prompts) {
            EXPECT_EQ(rec.prompts[0].text, refusal);
        }
        // A refused font is reported by the prompt alone: the step returns 0 and the build's
        // counters stay untouched.
        EXPECT_EQ(b.ErrorCount + b.WarningCount, 0);
    }
}

// ---- Images -------------------------------------------------------------------

namespace {

// A 24-bit BMP whose blue byte is x / 4, so a crop shows the columns kept.
bool MakePicture(const std::string& winPath, uint32_t w, uint32_t h) {
    CImageObject img;
    if (img.Create(w, h, 24) != CImageObject::kOk) return false;
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are stepped by the image's own row size, since BMP rows are padded to four bytes:
        // 150 pixels take 450 bytes but occupy 452.
        uint8_t* row = img.GetBits() + size_t(y) * img.GetRowBytes();
        for (uint32_t x = 0; x < w; ++x) {
            // The widest picture has 1000 columns, and 999 / 4 is 249, so the value fits in a
            // byte. It does not depend on y, so a reader gets the same answer from whichever row
            // comes first in memory.
            row[x * 3] = uint8_t(x / 4);
            row[x * 3 + 1] = uint8_t(y);
            row[x * 3 + 2] = 0x40;
        }
    }
    return img.SaveFile(winPath, CImageObject::kTypeBmp) == CImageObject::kOk;
}

// Zeros mean that the picture could not be loaded, so a missing file fails the size checks instead
// of stopping the test.
struct PictureSize {
    uint32_t width = 0, height = 0, firstBlue = 0;
};
PictureSize SizeOf(const std::string& winPath) {
    CImageObject img;
    PictureSize s;
    if (img.LoadFile(winPath, true) != CImageObject::kOk) return s;
    s.width = img.GetWidth();
    s.height = img.GetHeight();
    // The first byte is the blue of the leftmost pixel. Multiplied by 4 it tells how many columns
    // were cut off on the left.
    s.firstBlue = img.GetBits()[0];
    return s;
}

// In these tests banner style 2 shows the top picture, 1 the side picture and 0 neither. Which of
// the three paths is needed, and which warning a missing one gives, depends on that style.
std::unique_ptr<CKLNScreenBase> ImageScreen(const std::string& name, int32_t banner, int32_t w, int32_t h,
                                            const std::string& top, const std::string& side = {},
                                            const std::string& body = {}, int32_t fill = 0) {
    auto s = MakeScreen(kScreenStaticText, name);
    s->BannerStyle = banner;
    s->StyleData.ScreenW = w;
    s->StyleData.ScreenH = h;
    s->StyleData.TBIMG = top;
    s->StyleData.SBIMG = side;
    s->StyleData.BDIMG = body;
    s->StyleData.BDFILL = fill;
    return s;
}

// Pairs of path and kind in the order of collection, so one comparison covers order, duplicates
// and the kind given to each picture.
std::vector<std::pair<std::string, int32_t>> Entries(const CPatchBuilder& b) {
    std::vector<std::pair<std::string, int32_t>> entries;
    for (const auto& i : b.Images.GetList()) entries.emplace_back(i->Path, i->Kind);
    return entries;
}

class ImageSteps : public ::testing::Test {
protected:
    // The top banner is put in the theme folder only, so its bare name can be found only by way of
    // the theme. The sizes are chosen to exceed the screens: 800 columns for the top banner, 500
    // rows for the side banner, and both directions for the background.
    void SetUp() override {
        for (const char* folder : {"tmp", "theme", "pics"})
            ASSERT_TRUE(qv::platform::MakeDirectory(dir.winPath(folder)));
        ASSERT_TRUE(MakePicture(dir.winPath("theme/top.bmp"), 800, 60));
        ASSERT_TRUE(MakePicture(dir.winPath("pics/side.bmp"), 150, 500));
        ASSERT_TRUE(MakePicture(dir.winPath("pics/body.bmp"), 300, 200));
        ASSERT_TRUE(MakePicture(dir.winPath("pics/bg.bmp"), 1000, 900));
        g.doc.themeFolder = dir.winPath("theme");
    }
    std::string Pic(const char* name) const { return dir.winPath(std::string("pics/") + name); }

    qvtest::TempDir dir;
    GatherBuilder g;
};

} // namespace

// Screens with good, missing and unnamed pictures are mixed in one run, to show that a problem
// with one screen does not keep the others from being collected and converted.
TEST_F(ImageSteps, CollectedConvertedAndReportedWithTheirCodes) {
    CPatchBuilder& b = g.builder;
    const std::string top = dir.winPath("theme/top.bmp");
    b.BeforeScreens.push_back(ImageScreen("Top One", 2, 497, 362, "top.bmp"));
    b.BeforeScreens.push_back(ImageScreen("Top Two", 2, 640, 300, "top.bmp"));  // the same picture
    b.BeforeScreens.push_back(ImageScreen("Own Look", 2, 497, 362, "top.bmp"));
    // With the theme overridden the bare name stays as it is, no such file is found, and the
    // screen gives error 2053 and no entry.
    b.BeforeScreens.back()->OverrideProjTheme = 1;  // not resolved against the theme
    b.BeforeScreens.push_back(ImageScreen("No Top", 2, 497, 362, ""));
    // A picture the banner style does not use is collected even when missing.
    b.BeforeScreens.push_back(ImageScreen("No Side", 1, 497, 362, Pic("missing.bmp")));
    // This screen sets the height limit of 400. Its body picture is used with BDFILL 1, which
    // makes it kind 4.
    b.AfterScreens.push_back(ImageScreen("Side", 1, 497, 400, "", Pic("side.bmp"), Pic("body.bmp"), 1));
    b.AfterScreens.push_back(ImageScreen("Body", 0, 497, 362, "", "", Pic("gone.bmp")));
    // The same body picture with BDFILL 0 becomes kind 3. Path and kind together identify an
    // entry, so the file is listed and converted twice.
    b.AfterScreens.push_back(ImageScreen("Plain", 0, 497, 362, "", "", Pic("body.bmp"), 0));
    auto& window = b.ProjectData->MainWindowSettings;
    window.ShowBackGroundWindow = 1;
    window.WindowAppearance = 2;
    window.ImageFile = Pic("bg.bmp");

    // The result is 0 although three errors are counted: problems with screen pictures are
    // reported without ending the step.
    ASSERT_EQ(b.BuildImageFiles(dir.winPath("tmp")), 0);
    using E = std::pair<std::string, int32_t>;
    // The second screen's top.bmp is dropped as a duplicate. The unused missing.bmp gets an entry
    // because its absence is noticed only at conversion, while gone.bmp, missing from a body, is
    // reported during collection and gets none.
    EXPECT_EQ(Entries(b), (std::vector<E>{{top, 1}, {Pic("missing.bmp"), 1}, {Pic("side.bmp"), 2},
                                          {Pic("body.bmp"), 4}, {Pic("body.bmp"), 3}, {Pic("bg.bmp"), 5}}));
    // The resolved path is stored in the screen.
    EXPECT_EQ(b.BeforeScreens[0]->StyleData.TBIMG, top);
    EXPECT_EQ(b.BeforeScreens[2]->StyleData.TBIMG, "top.bmp");

    for (const std::string& line : {
             std::string("Error 2053: Image file not found (screen: Own Look): top.bmp"),
             "Error 2057: Error saving converted image: " + Pic("missing.bmp") + " :: File not found.",
             "Error 2053: Image file not found (screen: Body): " + Pic("gone.bmp"),
         })
        EXPECT_TRUE(HasLine(b.GetErrorsText(), line)) << line << "\n" << b.GetErrorsText();
    for (const char* line : {
             "Warning 7000: Screen \"No Top\" uses top banner style but no image file specified",
             "Warning 7001: Screen \"No Side\" uses side banner style but no image file specified",
         })
        EXPECT_TRUE(HasLine(b.GetWarningsText(), line)) << line << "\n" << b.GetWarningsText();
    // Error 2053 for Own Look and for Body, and 2057 for the failed conversion of missing.bmp.
    EXPECT_EQ(b.ErrorCount, 3);
    EXPECT_EQ(b.WarningCount, 2);

    // Every conversion is bounded by the widest (640) and tallest (400)
    // screen: the top banner keeps its right-hand part, the side banner its
    // top, the background is never cropped.
    const struct {
        size_t entry;
        uint32_t width, height, firstBlue;
    } sizes[] = {
        {0, 640, 60, 160 / 4}, {2, 150, 400, 0}, {3, 300, 200, 0}, {4, 300, 200, 0}, {5, 1000, 900, 0},
    };
    std::vector<std::string> converted;
    // The top banner is 800 wide and the limit 640, so 160 columns go from the left and the first
    // one kept has blue 160 / 4 = 40. The side banner goes from 500 rows to 400. Entry 1 is not in
    // the table, as it has no converted file.
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.entry);
        const CImageInfo& image = *b.Images.GetAt(s.entry);
        ASSERT_FALSE(image.ConvertedPath.empty());
        EXPECT_EQ(image.ConvertedPath.rfind(dir.winPath("tmp") + "\\QXIMG", 0), 0u) << image.ConvertedPath;
        const PictureSize got = SizeOf(image.ConvertedPath);
        EXPECT_EQ(got.width, s.width);
        EXPECT_EQ(got.height, s.height);
        EXPECT_EQ(got.firstBlue, s.firstBlue);
        converted.push_back(image.ConvertedPath);
    }
    EXPECT_TRUE(b.Images.GetAt(1)->ConvertedPath.empty());
    // Each converted file is listed for later deletion, in the order of conversion.
    EXPECT_EQ(b.TempFiles, converted);
    // The folder holds as many files as were converted, so the failed conversion left nothing
    // behind.
    EXPECT_EQ(ListHost(dir.hostPath("tmp")).size(), converted.size());

    const std::string log = b.GetLogText();
    for (const std::string& line : {std::string("> Deleting temporary image files from previous builds..."),
                                    std::string("> Collecting images from Before Patching Screens"),
                                    std::string("> Collecting images from After Patching Screens"),
                                    std::string("> Collecting other images"), std::string("> Converting images..."),
                                    ">> Image: " + top, ">> Image: " + Pic("bg.bmp")})
        EXPECT_TRUE(HasLine(log, line)) << line;

    // Only pictures with a converted file go into the archive.
    CZipArchiveWriter writer;
    // Five files for six entries: the entry whose conversion failed is passed over without an
    // error.
    ASSERT_EQ(b.AddImagesToArchive(&writer), 0);
    EXPECT_EQ(writer.Files(), converted);
    EXPECT_EQ(b.AddImagesToArchive(nullptr), 1010);
}

// The progress screens matter in two ways here: their pictures are collected, and their size
// counts towards the limits. Unlike fonts, both depend on the progress type, and only type 2
// brings them in.
TEST_F(ImageSteps, ProgressScreensCountOnlyWithProgressScreens) {
    ASSERT_TRUE(MakePicture(dir.winPath("pics/prog.bmp"), 50, 20));
    const struct {
        int32_t type;
        bool collected;
        uint32_t topWidth;  // the top banner bounded by the widest collected screen
    } cases[] = {{2, true, 800}, {1, false, 497}, {0, false, 497}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case needs a new builder, as screens, images and log would carry over. The theme
        // folder has to be set again because the fixture sets it only for its own builder.
        GatherBuilder run;
        run.doc.themeFolder = dir.winPath("theme");
        CPatchBuilder& b = run.builder;
        b.BeforeScreens.push_back(ImageScreen("Top", 2, 497, 362, "top.bmp"));
        b.DuringScreens.Progresstype = c.type;
        // The screen is 900 wide and the top banner 800, so with this screen counted the banner is
        // kept whole; without it the limit is the 497 of the other screen.
        b.DuringScreens.Screens.push_back(ImageScreen("Progress", 2, 900, 362, Pic("prog.bmp")));
        ASSERT_EQ(b.BuildImageFiles(dir.winPath("tmp")), 0);
        ASSERT_EQ(b.Images.GetCount(), c.collected ? 2u : 1u);
        EXPECT_EQ(b.Images.Contains(Pic("prog.bmp"), 1), c.collected);
        EXPECT_EQ(HasLine(b.GetLogText(), "> Collecting images from Progress Screens"), c.collected);
        EXPECT_EQ(SizeOf(b.Images.GetAt(0)->ConvertedPath).width, c.topWidth);
        // The cases share one folder, so each removes the pictures it made.
        for (const std::string& f : b.TempFiles) qv::platform::RemoveFile(f);
    }
}

// Each case starts with planted leftovers and checks both the handling of the background picture
// and what remains in the folder. The picture matters only with the window shown and appearance 2.
TEST_F(ImageSteps, BackgroundImageAndEarlierTemporaryImages) {
    const std::string bg = Pic("bg.bmp"), missing = Pic("nothing.bmp");
    const struct {
        uint8_t show;
        int32_t appearance;
        std::string file;
        int32_t result;
    } cases[] = {
        {0, 2, missing, 0},  // no background window: its picture is not needed
        {1, 1, missing, 0},  // a window without a picture
        {1, 2, bg, 0},
        {1, 2, missing, 2054},
        {1, 2, "", 2054},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.show) + std::to_string(c.appearance));
        // Pictures of an earlier build go; other files stay.
        for (const char* planted : {"QXIMG3.bmp", "qximg4.JPG", "QXIMG5.png", "other.bmp"})
            ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(std::string("tmp/") + planted), "old"));
        GatherBuilder run;
        CPatchBuilder& b = run.builder;
        auto& window = b.ProjectData->MainWindowSettings;
        window.ShowBackGroundWindow = c.show;
        window.WindowAppearance = c.appearance;
        window.ImageFile = c.file;
        EXPECT_EQ(b.BuildImageFiles(dir.winPath("tmp")), c.result);
        // The first two planted files go: the name is matched ignoring case, for the endings bmp
        // and jpg. The png stays although its name begins the same way, and so does the file with
        // another name.
        std::vector<std::string> left = {"QXIMG5.png", "other.bmp"};
        // The converted background is numbered from 1 again, whatever numbers the old files had.
        // It goes to the front because the listing is compared in name order.
        if (c.file == bg && c.show) left.insert(left.begin(), "QXIMG1.BMP");
        EXPECT_EQ(ListHost(dir.hostPath("tmp")), left);
        // Unlike a missing screen picture, a missing background ends the step with 2054. An empty
        // file name is treated the same way, with nothing after the colon in the message. The old
        // pictures are gone even then, so the clearing comes first.
        if (c.result) {
            EXPECT_TRUE(HasLine(b.GetErrorsText(), "Error 2054: Background image was not found: " + c.file))
                << b.GetErrorsText();
            EXPECT_EQ(b.Images.GetCount(), 0u);
        }
        for (const std::string& f : b.TempFiles) qv::platform::RemoveFile(f);
    }
}

// ---- Through the driver ----------------------------------------------------------

namespace {

// Notes the folder the driver passes in, since the folder is deleted before the test can look for
// it. The call names CPatchBuilder directly, so the real conversion runs whatever RecordingBuilder
// does for this step.
class ImageBuilder : public RecordingBuilder {
public:
    using RecordingBuilder::RecordingBuilder;
    int32_t BuildImageFiles(const std::string& temp) override {
        steps.push_back("BuildImageFiles");
        imageFolder = temp;
        return CPatchBuilder::BuildImageFiles(temp);
    }
    std::string imageFolder;
};

} // namespace

TEST(ImageBuild, ConvertedInThePrivateFolderAndGoneAfterTheBuild) {
    qvtest::TempDir tmp, out, pics;
    // The build makes its private folder below TMPDIR. Output and pictures have folders of their
    // own, so anything left in this one at the end is something the build failed to remove.
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    ASSERT_TRUE(MakePicture(pics.winPath("top.bmp"), 100, 50));
    FakeDocument doc;
    CBuildConfig config;
    config.Name = "Release";
    config.OutputFolder = out.win();
    CBuildRequest request;
    request.BuildConfig = &config;

    ImageBuilder b(&doc);
    b.BeforeScreens.push_back(ImageScreen("Top", 2, 497, 362, pics.winPath("top.bmp")));
    // A failed conversion is counted; the build goes on.
    b.BeforeScreens.push_back(ImageScreen("Side", 1, 497, 362, pics.winPath("missing.bmp"), pics.winPath("top.bmp")));
    ASSERT_EQ(b.Build(&request), 0) << b.GetErrorsText();
    ASSERT_FALSE(b.imageFolder.empty());
    // The first screen gives top.bmp as a top banner. The second gives missing.bmp as its unused
    // top banner and top.bmp again as a side banner, a separate entry because the kind differs.
    ASSERT_EQ(b.Images.GetCount(), 3u);
    EXPECT_EQ(b.Images.GetAt(0)->ConvertedPath, b.imageFolder + "\\QXIMG1.BMP");
    EXPECT_TRUE(b.Images.GetAt(1)->ConvertedPath.empty());
    // Number 2, not 3: a failed conversion uses up no number, so a file's number can be lower than
    // its place in the list.
    EXPECT_EQ(b.Images.GetAt(2)->ConvertedPath, b.imageFolder + "\\QXIMG2.BMP");
    // The build returns 0 and calls itself successful with one error counted; only the count tells
    // of the failed picture.
    EXPECT_EQ(SplitLines(b.LogText.str()).back(), "Build completed successfully - 1 Error(s), 0 Warning(s)");
    // The list still holds the converted paths after the build, but the files and their folder no
    // longer exist.
    EXPECT_TRUE(ListHost(tmp.host()).empty());
}
