// Cancel of the Screens sheet gives back all three screen groups byte for
// byte; OK commits.

#include "core/Archive.h"
#include "core/MemFile.h"
#include "designer/ScreensSheetSession.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "settings/DuringInstallingScreenData.h"

#include <gtest/gtest.h>

namespace {

// The before, after and during groups go into one memory file in a fixed order, so comparing two
// results compares the serialized fields and the order of the screens.
std::string GroupBytes(CDesignDoc& doc) {
    CMemFile f;
    {
        // The archive has its own scope and is closed before GetData, so what it still buffers is
        // in the file when the bytes are read.
        CArchive ar(f, CArchive::store);
        ar.WriteObjectList(doc.BeforeScreens);
        ar.WriteObjectList(doc.AfterScreens);
        doc.DuringScreens.Serialize(ar);
        EXPECT_TRUE(ar.Close());
    }
    return f.GetData();
}

} // namespace

TEST(ScreensSheetSession, CancelRestoresTheThreeGroupsByteForByte) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    CDesignDoc doc;
    doc.OnNewDocument();
    ASSERT_FALSE(doc.BeforeScreens.empty());
    const std::string before = GroupBytes(doc);

    CScreensSheetSession session(doc);
    ASSERT_TRUE(session.Begin());
    doc.BeforeScreens.front()->Name = "Renamed";
    doc.BeforeScreens.pop_back();
    doc.AfterScreens.push_back(CreateScreenByType(kScreenButtons));
    if (!doc.DuringScreens.Screens.empty()) doc.DuringScreens.Screens.front()->Name = "Changed";
    // Proves that the edits show up in the serialized bytes; without it the comparison after
    // Cancel could pass although nothing had changed.
    ASSERT_NE(GroupBytes(doc), before);
    ASSERT_TRUE(session.Cancel());
    EXPECT_EQ(GroupBytes(doc), before);
}

TEST(ScreensSheetSession, OkMarksTheDocumentModified) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    CDesignDoc doc;
    doc.OnNewDocument();
    // Cleared before the session starts, so the flag seen at the end can't be left over from
    // OnNewDocument.
    doc.SetModifiedFlag(false);
    CScreensSheetSession session(doc);
    ASSERT_TRUE(session.Begin());
    session.Ok();
    EXPECT_TRUE(doc.IsModified());
}
