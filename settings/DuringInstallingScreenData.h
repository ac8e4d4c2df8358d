#pragma once
// What the patch shows while it patches: the kind of progress display and
// the progress screens in display order.
//
// XML: DuringInstScreenData holding Progresstype and Screens (one Screen
// element per screen, with its languages). Binary form: DWORD 1, the
// progress type (DWORD), the screens as an object list of class-tagged
// screens.

#include "core/RuntimeClass.h"
#include "screens/ScreenListXml.h"

#include <cstdint>

class CArchive;
class CXmlDocument;

class CDuringInstallingScreenData : public CArchivable {
    DECLARE_SERIAL(CDuringInstallingScreenData)
public:
    enum ProgressType : int32_t { kNone = 0, kMinimal = 1, kProgressScreen = 2 };

    CDuringInstallingScreenData() { Reset(); }
    ~CDuringInstallingScreenData() override;
    CDuringInstallingScreenData(const CDuringInstallingScreenData&) = delete;
    CDuringInstallingScreenData& operator=(const CDuringInstallingScreenData&) = delete;

    // Progress screen, no screens.
    void Reset();
    // Adds DuringInstScreenData as a child of the current element; 1.
    int WriteXml(CXmlDocument& doc) const;
    // Resets, then reads the child DuringInstScreenData when there is one.
    // Both children are looked up from its first child, so their order does
    // not matter. Unknown and unreadable screens are dropped; always 1.
    int ReadXml(CXmlDocument& doc);
    // Loading ignores the version word's value and replaces the screens.
    void Serialize(CArchive& ar) override;

    int32_t Progresstype = kProgressScreen;
    CKLNScreenList Screens;
};
