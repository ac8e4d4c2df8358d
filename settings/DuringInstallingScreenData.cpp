/*
 * Saves and restores the progress display's type and screens, as XML or through a binary archive
 * whose one routine serves both directions.
 */
#include "settings/DuringInstallingScreenData.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CDuringInstallingScreenData, CArchivable, VERSIONABLE_SCHEMA | 1)

CDuringInstallingScreenData::~CDuringInstallingScreenData() = default;

void CDuringInstallingScreenData::Reset() {
    Progresstype = kProgressScreen;
    Screens.clear();
}

int CDuringInstallingScreenData::WriteXml(CXmlDocument& doc) const {
    // Entering the new element makes the following writes its children; LeaveElement then returns
    // to the caller's level.
    if (!doc.AddElement("DuringInstScreenData", nullptr, false, true) || !doc.EnterElement()) return 1;
    XmlWriteInt(doc, "Progresstype", Progresstype);
    XmlWriteObjectList(doc, &Screens, "Screens");
    doc.LeaveElement();
    return 1;
}

int CDuringInstallingScreenData::ReadXml(CXmlDocument& doc) {
    // Values missing from the XML thus keep their defaults, not those of a previous read.
    Reset();
    if (!XmlSeekChild(doc, "DuringInstScreenData") || !doc.EnterElement()) return 1;
    XmlReadInt(doc, "Progresstype", &Progresstype);
    XmlReadScreens(doc, &Screens, "Screens");
    doc.LeaveElement();
    return 1;
}

void CDuringInstallingScreenData::Serialize(CArchive& ar) {
    // Must stay first, since it takes the version word off the stream ahead of the type.
    ar.Version();
    ar.Dword(Progresstype);
    if (ar.IsLoading()) Screens.clear();
    ar.ObjectList(Screens);
}
