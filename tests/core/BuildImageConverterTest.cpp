#include "core/BuildImageConverter.h"

#include "core/ImageObject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// A picture whose blue byte is x / 4 and green byte y, so a crop shows
// which columns and rows it kept. Depth 8 gets a grey palette.
bool MakePicture(const std::string& winPath, uint32_t w, uint32_t h, uint32_t depth, uint32_t type) {
    CImageObject img;
    if (img.Create(w, h, depth) != CImageObject::kOk) return false;
    if (depth == 8) {
        ImageRgbQuad pal[256];
        for (int i = 0; i < 256; ++i)
            pal[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        img.SetPalette(pal, 256);
    }
    const uint32_t bpp = depth / 8;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits() + size_t(y) * img.GetRowBytes();
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = row + size_t(x) * bpp;
            p[0] = uint8_t(x / 4);
            if (bpp >= 3) {
                p[1] = uint8_t(y);
                p[2] = 0x40;
            }
            if (bpp == 4) p[3] = uint8_t(x % 2 ? 0x80 : 0xFF);
        }
    }
    return img.SaveFile(winPath, type) == CImageObject::kOk;
}

std::string Extension(const std::string& path) { return path.substr(path.rfind('.') + 1); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

struct KindCase {
    const char* name;
    uint32_t depth;
    uint32_t saveType;
    int mode;
    const char* ext;
    uint32_t outDepth; // when read back keeping alpha
};

} // namespace

TEST(BuildImageConverter, OutputKindAndNamePerPictureAndMode) {
    const KindCase cases[] = {
        {"a.png", 32, CImageObject::kTypePng32, 6, "PNG", 32},
        {"a.png", 32, CImageObject::kTypePng32, 5, "BMP", 24},
        {"a.bmp", 24, CImageObject::kTypeBmp, 6, "BMP", 24},
        {"a.bmp", 8, CImageObject::kTypeBmp8, 3, "BMP", 24},
        {"a.jpg", 24, CImageObject::kTypeJpeg, 1, "JPG", 24},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        qvtest::TempDir src, out;
        ASSERT_TRUE(MakePicture(src.winPath(c.name), 40, 30, c.depth, c.saveType));
        CBuildImageConverter conv;
        conv.SetOutputFolder(out.win() + "\\");
        std::string path;
        ASSERT_EQ(conv.Convert(src.winPath(c.name), path, c.mode, 100, 100), 1) << conv.GetLastErrorText();
        EXPECT_EQ(path, out.win() + "\\QXIMG1." + c.ext);
        CImageObject back;
        ASSERT_EQ(back.LoadFile(path, true), CImageObject::kOk);
        EXPECT_EQ(back.GetDepth(), c.outDepth);
        EXPECT_EQ(back.GetWidth(), 40u);
        EXPECT_EQ(back.GetHeight(), 30u);
    }
}

TEST(BuildImageConverter, NamesStepOverTakenNumbersAndNeverShareAFile) {
    qvtest::TempDir src, out;
    ASSERT_TRUE(MakePicture(src.winPath("a.bmp"), 8, 8, 24, CImageObject::kTypeBmp));
    ASSERT_TRUE(qvtest::WriteHostFile(out.hostPath("QXIMG1.BMP"), "someone else's"));
    CBuildImageConverter one, two;
    one.SetOutputFolder(out.win());
    two.SetOutputFolder(out.win());
    std::string a, b, c;
    ASSERT_EQ(one.Convert(src.winPath("a.bmp"), a, 5, 100, 100), 1);
    ASSERT_EQ(two.Convert(src.winPath("a.bmp"), b, 5, 100, 100), 1);
    ASSERT_EQ(one.Convert(src.winPath("a.bmp"), c, 5, 100, 100), 1);
    EXPECT_EQ(NameOf(a), "QXIMG2.BMP");
    EXPECT_EQ(NameOf(b), "QXIMG3.BMP");
    EXPECT_EQ(NameOf(c), "QXIMG4.BMP");
    EXPECT_EQ(qvtest::ReadHostFile(out.hostPath("QXIMG1.BMP")), "someone else's");
}

TEST(BuildImageConverter, MissingOrEmptyOutputFolderMeansTheTemporaryFolder) {
    qvtest::TempDir src, tmp;
    qvtest::ScopedEnv env("TMPDIR", tmp.host().c_str());
    ASSERT_TRUE(MakePicture(src.winPath("a.bmp"), 8, 8, 24, CImageObject::kTypeBmp));
    for (const std::string& folder : {std::string(), src.winPath("missing")}) {
        CBuildImageConverter conv;
        conv.SetOutputFolder(folder);
        std::string path;
        ASSERT_EQ(conv.Convert(src.winPath("a.bmp"), path, 5, 100, 100), 1);
        EXPECT_EQ(path.substr(0, path.rfind('\\')), tmp.win());
    }
}

TEST(BuildImageConverter, UnchangedJpegIsCopiedAndACroppedOneReencoded) {
    qvtest::TempDir src, out;
    ASSERT_TRUE(MakePicture(src.winPath("p.jpg"), 64, 32, 24, CImageObject::kTypeJpeg));
    const std::string original = qvtest::ReadHostFile(src.hostPath("p.jpg"));
    CBuildImageConverter conv;
    conv.SetOutputFolder(out.win());
    std::string path;
    ASSERT_EQ(conv.Convert(src.winPath("p.jpg"), path, 2, 64, 32), 1);
    EXPECT_EQ(qvtest::ReadHostFile(out.hostPath(NameOf(path))), original);

    ASSERT_EQ(conv.Convert(src.winPath("p.jpg"), path, 2, 40, 32), 1);
    EXPECT_EQ(Extension(path), "JPG");
    CImageObject back;
    ASSERT_EQ(back.LoadFile(path), CImageObject::kOk);
    EXPECT_EQ(back.GetWidth(), 40u);
    EXPECT_NE(qvtest::ReadHostFile(out.hostPath(NameOf(path))), original);
}

TEST(BuildImageConverter, CropsPerMode) {
    qvtest::TempDir src, out;
    ASSERT_TRUE(MakePicture(src.winPath("wide.bmp"), 800, 20, 24, CImageObject::kTypeBmp));
    CImageObject source;
    ASSERT_EQ(source.LoadFile(src.winPath("wide.bmp")), CImageObject::kOk);
    struct {
        int mode;
        uint32_t width, height;
        uint32_t firstColumn; // of the source
    } cases[] = {
        {1, 500, 10, 300}, {2, 500, 10, 0}, {3, 500, 10, 0}, {4, 500, 10, 0},
        {5, 800, 20, 0},   {0, 800, 20, 0}, {6, 800, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        CBuildImageConverter conv;
        conv.SetOutputFolder(out.win());
        std::string path;
        ASSERT_EQ(conv.Convert(src.winPath("wide.bmp"), path, c.mode, 500, 10), 1);
        CImageObject back;
        ASSERT_EQ(back.LoadFile(path), CImageObject::kOk);
        ASSERT_EQ(back.GetWidth(), c.width);
        ASSERT_EQ(back.GetHeight(), c.height);
        // The kept part is the source's rows from the top, from firstColumn on.
        for (uint32_t y = 0; y < c.height; ++y) {
            const uint8_t* got = back.GetBits() + size_t(y) * back.GetRowBytes();
            const uint8_t* want = source.GetBits() + size_t(y) * source.GetRowBytes() + 3 * c.firstColumn;
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(got), 3 * c.width),
                      std::string(reinterpret_cast<const char*>(want), 3 * c.width))
                << "row " << y;
        }
    }
}

TEST(BuildImageConverter, FailuresGiveNoFileAndTheirText) {
    qvtest::TempDir src, out;
    ASSERT_TRUE(qvtest::WriteHostFile(src.hostPath("broken.bmp"), "BM not a picture"));
    CBuildImageConverter conv;
    conv.SetOutputFolder(out.win());
    std::string path = "left over";
    EXPECT_EQ(conv.Convert("", path, 5, 100, 100), 0);
    EXPECT_EQ(path, "");
    EXPECT_EQ(conv.GetLastErrorText(), "Source path is empty.");
    EXPECT_EQ(conv.Convert(src.winPath("none.bmp"), path, 5, 100, 100), 0);
    EXPECT_EQ(conv.GetLastErrorText(), "File not found.");
    EXPECT_EQ(conv.Convert(src.winPath("broken.bmp"), path, 5, 100, 100), 0);
    EXPECT_EQ(conv.GetLastErrorText().rfind("Failed to load image. Code ", 0), 0u) << conv.GetLastErrorText();
    EXPECT_EQ(path, "");
    EXPECT_FALSE(qvtest::HostExists(out.hostPath("QXIMG1.BMP")));
}

TEST(BuildImageConverter, FailedSaveGivesZeroAndLeavesNoFile) {
    qvtest::TempDir src, out;
    ASSERT_TRUE(MakePicture(src.winPath("a.bmp"), 64, 64, 24, CImageObject::kTypeBmp));
    CBuildImageConverter conv;
    conv.SetOutputFolder(out.win());
    std::string path;
    EXPECT_EQ(conv.Convert("", path, 5, 100, 100), 0);
    // Writes larger than a few bytes fail for the length of the call, even as root.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = conv.Convert(src.winPath("a.bmp"), path, 5, 100, 100);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(path, "");
    // No stale text from the earlier failure.
    EXPECT_EQ(conv.GetLastErrorText(), "");
    EXPECT_FALSE(qvtest::HostExists(out.hostPath("QXIMG1.BMP")));
}
