/*
 * Checks the image list and the font manager by filling them through their own methods, then
 * comparing what they hold and the exact bytes they are stored as. The expected bytes are put
 * together by hand and then loaded into a second object, so writing and reading are each held to
 * the same form instead of only to each other. The two helpers at the top carry an image list
 * through an archive over a memory file; the font manager goes through the shared Store and Load.
 */
#include "core/Archive.h"
#include "core/MemFile.h"
#include "settings/FontManager.h"
#include "settings/ImageInfo.h"
#include "support/TestSupport.h"

#include "../screens/ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

std::string StoreList(CImageInfoList& list) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    list.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

bool LoadList(CImageInfoList& list, const std::string& bytes) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    list.Serialize(ar);
    // The unread byte count is taken while the archive is still open, and Close stands left of the
    // && so that it runs whatever the count was. Bytes left over count as a failed load.
    bool all = ar.GetBytesLeft() == 0;
    return ar.Close() && all;
}

TEST(ImageInfoList, OneEntryPerPathAndKind) {
    CImageInfoList list;
    list.AddImage("C:\\Art\\Top.bmp", CImageInfo::kTopBanner);
    list.AddImage("c:\\art\\TOP.BMP", CImageInfo::kTopBanner);  // same path in other case
    list.AddImage("C:\\Art\\Top.bmp", CImageInfo::kSideBanner);
    list.AddImage("", CImageInfo::kBody);
    // Four calls leave two entries: the second call repeats a path and kind, the fourth has an
    // empty path. The third stays because its kind differs.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(0)->Path, "C:\\Art\\Top.bmp");
    EXPECT_EQ(list.GetAt(0)->Kind, 1);
    EXPECT_EQ(list.GetAt(0)->ConvertedPath, "");
    EXPECT_EQ(list.GetAt(1)->Kind, 2);
    EXPECT_TRUE(list.Contains("C:\\ART\\top.bmp", 2));
    EXPECT_FALSE(list.Contains("C:\\Art\\Top.bmp", 3));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ImageInfoList, GoldenArchiveBytes) {
    CImageInfoList list;
    list.AddImage("C:\\Art\\Top.bmp", CImageInfo::kTopBanner);
    list.AddImage("C:\\Art\\Body.jpg", CImageInfo::kBodyFill);
    list.GetAt(0)->ConvertedPath = "C:\\Tmp\\QXIMG1.bmp";

    // Count, then each entry class-tagged (schema 0): path, converted path, kind.
    const std::string expected = W(2) + W(0xFFFF) + W(0) + W(10) + "CImageInfo" + T("C:\\Art\\Top.bmp") +
                                 T("C:\\Tmp\\QXIMG1.bmp") + D(1) + W(0x8001) + T("C:\\Art\\Body.jpg") + T("") + D(4);
    EXPECT_EQ(StoreList(list), expected);

    CImageInfoList back;
    back.AddImage("C:\\old.bmp", 1);  // loading replaces the entries
    ASSERT_TRUE(LoadList(back, expected));
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetAt(0)->ConvertedPath, "C:\\Tmp\\QXIMG1.bmp");
    EXPECT_EQ(back.GetAt(1)->Path, "C:\\Art\\Body.jpg");
    EXPECT_EQ(back.GetAt(1)->Kind, 4);

    // Damaged forms fail cleanly.
    for (size_t n = 0; n < expected.size(); ++n) {
        CImageInfoList cut;
        // Each cut from zero bytes up to one byte short must be refused; n in the message tells
        // which length was accepted.
        EXPECT_FALSE(LoadList(cut, expected.substr(0, n))) << n;
    }
}

TEST(FontManager, DefaultsResetAndArchiveForm) {
    CFontManager fonts;
    EXPECT_EQ(fonts.FileNameFormat, "font%d.dat");
    EXPECT_EQ(fonts.Counter, 1);
    EXPECT_EQ(fonts.Platform, 2);  // the NT family
    {
        qvtest::ScopedEnv win9x("QUORVANE_WINVER", "4.10.2222 9x");
        // A manager built under the override gets 1, so the platform is settled while it is
        // constructed. The braces keep the override away from the checks below.
        EXPECT_EQ(CFontManager().Platform, 1);
    }
    fonts.SetFileNameFormat("setup%d.ttf");
    EXPECT_EQ(fonts.FileNameFormat, "setup%d.ttf");

    auto info = std::make_unique<CFontManagerInfo>();
    info->FaceName = "Arial";
    info->FontFilePath = "C:\\Windows\\Fonts\\arial.ttf";
    info->ArchiveFileName = "setup1.ttf";
    fonts.Fonts.push_back(std::move(info));
    fonts.Counter = 2;

    // The entries only, as an object list of versionable schema 1.
    const std::string expected = W(1) + W(0xFFFF) + W(1) + W(16) + "CFontManagerInfo" + T("Arial") +
                                 T("C:\\Windows\\Fonts\\arial.ttf") + T("setup1.ttf");
    // The counter of 2 and the changed name format are absent from these bytes, so a loaded
    // manager does not get them from the archive.
    EXPECT_EQ(Store(fonts), expected);
    CFontManager back;
    ASSERT_TRUE(Load(back, expected));
    ASSERT_EQ(back.Fonts.size(), 1u);
    EXPECT_EQ(back.Fonts[0]->ArchiveFileName, "setup1.ttf");

    fonts.RemoveAll();
    EXPECT_TRUE(fonts.Fonts.empty());
    // The counter goes back from 2 to 1, while the name format set earlier stays.
    EXPECT_EQ(fonts.Counter, 1);
    EXPECT_EQ(fonts.FileNameFormat, "setup%d.ttf");
}

} // namespace
