/*
 * Checks how fonts are collected for embedding and how the collection is stored. Requests go
 * through AddFont, which looks the face up in the private fontconfig setup of FontFixture and
 * copies its font file; the results are compared with the bytes the fixture holds. Recorded
 * prompts tell a silent refusal from one the user is told about. The last two tests write the
 * collection through an archive and load it again, whole and cut short.
 */
#include "builder/EmbeddedFontCollection.h"

#include "FontFixture.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using buildtest::FontFixture;

// Builds a request only: FontData stays empty, so data found in the collection later must have
// come from AddFont.
CQXTTFInfo Font(const std::string& name, int32_t weight = 400, uint8_t italic = 0, uint8_t charset = 0) {
    CQXTTFInfo f;
    f.FontName = name;
    f.Weight = weight;
    f.Italic = italic;
    f.CharacterSet = charset;
    return f;
}

} // namespace

TEST(EmbeddedFontCollection, AddsEachFaceOnceWithItsWholeFontFile) {
    FontFixture fx;
    ASSERT_TRUE(fx.ok);
    qv::platform::RecordingServices rec;
    // Declared after the recorder, so it is destroyed first and the recorder outlives its use as
    // the current services.
    qv::platform::ScopedServices scope(&rec);
    CEmbeddedFontCollection c;
    EXPECT_TRUE(c.AddFont(Font("DejaVu Sans")));
    EXPECT_FALSE(c.AddFont(Font("DejaVu Sans")));      // duplicate
    EXPECT_TRUE(c.AddFont(Font("DejaVu Sans", 700)));  // bold is a second font
    EXPECT_FALSE(c.AddFont(Font("DejaVu Sans", 700)));
    ASSERT_EQ(c.Fonts.size(), 2u);
    EXPECT_EQ(c.Fonts[0]->FontName, "DejaVu Sans");
    EXPECT_EQ(c.Fonts[0]->Weight, 400);
    EXPECT_TRUE(c.Fonts[0]->FontData == fx.sans);
    EXPECT_EQ(c.Fonts[1]->Weight, 700);
    EXPECT_TRUE(c.Fonts[1]->FontData == fx.sansBold);
    EXPECT_TRUE(rec.prompts.empty());
}

TEST(EmbeddedFontCollection, ExcludedAndMissingFacesAreNotAddedSilently) {
    FontFixture fx;
    ASSERT_TRUE(fx.ok);
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    CEmbeddedFontCollection c;
    c.ExcludedNames = {"Arial", "dejavu SANS"};
    // The exclusion is written in another case, so this also shows that excluded names are
    // compared ignoring case.
    EXPECT_FALSE(c.AddFont(Font("DejaVu Sans")));
    // fontconfig offers a substitute for any family; that is not the face asked for.
    EXPECT_FALSE(c.AddFont(Font("No Such Family")));
    EXPECT_TRUE(c.Fonts.empty());
    EXPECT_TRUE(rec.prompts.empty());
    // The family is found ignoring case; the name is kept as asked.
    EXPECT_TRUE(c.AddFont(Font("DEJAVU SERIF")));
    ASSERT_EQ(c.Fonts.size(), 1u);
    EXPECT_EQ(c.Fonts[0]->FontName, "DEJAVU SERIF");

    // Clear drops the exclusions too, which is why the face refused at the start of the test is
    // accepted at its end.
    c.Clear();
    EXPECT_TRUE(c.Fonts.empty());
    EXPECT_TRUE(c.ExcludedNames.empty());
    EXPECT_TRUE(c.AddFont(Font("DejaVu Sans")));
}

TEST(EmbeddedFontCollection, OnlyARestrictedLicenceRefusesEmbedding) {
    const struct {
        uint16_t fsType;
        bool added;
    } cases[] = {
        {0x0000, true},  // installable
        {0x0002, false}, // restricted licence
        {0x0302, false}, // restricted, with the subsetting and bitmap bits
        {0x0001, true},  // a reserved bit
        {0x0004, true},  // preview and print
        {0x0008, true},  // editable
    };
    // The cases fit a rule that looks at bit 0x0002 alone: 0x0302 has it set and is refused, while
    // 0x0001, 0x0004 and 0x0008 do not and are added.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.fsType);
        FontFixture fx(tc.fsType);
        ASSERT_TRUE(fx.ok);
        qv::platform::RecordingServices rec;
        qv::platform::ScopedServices scope(&rec);
        CEmbeddedFontCollection c;
        // Asked for in lower case, so the capitals in the prompt below can only come from the font
        // itself.
        EXPECT_EQ(c.AddFont(Font("dejavu serif")), tc.added);
        EXPECT_EQ(c.Fonts.size(), tc.added ? 1u : 0u);
        if (tc.added) {
            EXPECT_TRUE(rec.prompts.empty());
            EXPECT_TRUE(c.Fonts[0]->FontData == fx.serif);
        } else {
            ASSERT_EQ(rec.prompts.size(), 1u);
            // The face as the font names itself.
            EXPECT_EQ(rec.prompts[0].text,
                      "Cannot include font \"DejaVu Serif\" with this application.\r\nIt is a non-embeddable font.");
            EXPECT_EQ(rec.prompts[0].buttons, qv::platform::PromptButtons::Ok);
        }
    }
}

TEST(EmbeddedFontCollection, ArchiveRoundTripKeepsFontsInOrderByteForByte) {
    FontFixture fx;
    ASSERT_TRUE(fx.ok);
    CEmbeddedFontCollection c;
    c.ExcludedNames = {"Arial"};
    ASSERT_TRUE(c.AddFont(Font("DejaVu Sans", 700, 0, 1)));
    ASSERT_TRUE(c.AddFont(Font("DejaVu Serif", 400, 1, 238)));
    CMemFile out;
    {
        CArchive ar(out, CArchive::store);
        c.Serialize(ar);
        // The archive is closed before the bytes are read, so that everything written has reached
        // the memory file.
        ASSERT_TRUE(ar.Close());
    }
    const std::string bytes = out.GetData();
    // count, new-class tag, schema, name, then the first font's fields
    ASSERT_GT(bytes.size(), 20u);
    // The lengths are given because the strings contain zero bytes, which would otherwise end them
    // early.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(bytes.substr(2, 2), std::string("\xFF\xFF", 2));
    EXPECT_EQ(bytes.substr(8, 10), "CQXTTFInfo");
    // Weight 700 is 0x02BC, stored low byte first as BC 02 00 00; then come one byte for italic,
    // 0, and one for the character set, 1.
    EXPECT_EQ(bytes.substr(18, 6), std::string("\xBC\x02\x00\x00\x00\x01", 6));

    CEmbeddedFontCollection back;
    back.AddFont(Font("DejaVu Sans"));  // loading replaces what was there
    CMemFile in(bytes);
    CArchive ar(in, CArchive::load);
    back.Serialize(ar);
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
    ASSERT_TRUE(ar.Close());
    ASSERT_EQ(back.Fonts.size(), 2u);
    EXPECT_TRUE(back.ExcludedNames.empty());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.Fonts[i]->FontName, c.Fonts[i]->FontName);
        EXPECT_EQ(back.Fonts[i]->Weight, c.Fonts[i]->Weight);
        EXPECT_EQ(back.Fonts[i]->Italic, c.Fonts[i]->Italic);
        EXPECT_EQ(back.Fonts[i]->CharacterSet, c.Fonts[i]->CharacterSet);
        EXPECT_TRUE(back.Fonts[i]->FontData == c.Fonts[i]->FontData);
    }
    // Compared with the fixture as well, since two collections with the same wrong data would pass
    // the loop. The fixture has no italic serif, so the italic request holds the upright file.
    EXPECT_TRUE(back.Fonts[1]->FontData == fx.serif);
}

TEST(EmbeddedFontCollection, ShortFontDataFailsTheLoad) {
    CEmbeddedFontCollection c;
    // Put into the list directly, because AddFont would find no face of this name.
    auto f = std::make_unique<CQXTTFInfo>(Font("X"));
    f->FontData = std::string(1000, 'z');
    c.Fonts.push_back(std::move(f));
    CMemFile out;
    {
        CArchive ar(out, CArchive::store);
        c.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    // Drops the last of the 1000 data bytes. The length stored before them still promises the full
    // amount, so the load runs out of input, and Close reports it.
    CMemFile in(out.GetData().substr(0, out.GetData().size() - 1));
    CArchive ar(in, CArchive::load);
    CEmbeddedFontCollection back;
    back.Serialize(ar);
    EXPECT_FALSE(ar.Close());
}
