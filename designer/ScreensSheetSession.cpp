/*
 * Ties the document's two screen lists and its during-patching data to one cancel snapshot, so the
 * three are taken and restored together. The sheet edits the document itself, and Begin must
 * therefore succeed before any page changes it; afterwards either Ok or Cancel ends the session.
 */
#include "designer/ScreensSheetSession.h"

#include "core/Archive.h"
#include "document/DesignDoc.h"
#include "settings/DuringInstallingScreenData.h"

CScreensSheetSession::CScreensSheetSession(CDesignDoc& doc) : m_doc(doc) {
    // The inner lambdas refer to the document's own list, not to anything local to this helper, so
    // they stay valid as long as the document lives.
    auto screens = [](CKLNScreenList& list) {
        return CSheetCancelSnapshot::Part{[&list](CArchive& ar) {
                                              if (ar.IsStoring()) ar.WriteObjectList(list);
                                              else ar.ReadObjectList(list);
                                          },
                                          [&list] { list.clear(); }};
    };
    const auto before = screens(doc.BeforeScreens);
    const auto after = screens(doc.AfterScreens);
    m_snapshot.AddPart(before.serialize, before.clear);
    m_snapshot.AddPart(after.serialize, after.clear);
    CDuringInstallingScreenData& during = doc.DuringScreens;
    m_snapshot.AddPart([&during](CArchive& ar) { during.Serialize(ar); }, [&during] { during.Reset(); });
}

bool CScreensSheetSession::Begin() {
    if (!m_snapshot.Take()) return false;
    // The pages show every screen in the project's look; Cancel gives back
    // the screens as they were before.
    m_doc.Themes.ApplyProjectTheme(false, std::string());
    return true;
}

void CScreensSheetSession::Ok() { CommitSheetChanges(m_doc); }

bool CScreensSheetSession::Cancel() { return m_snapshot.Restore(); }
