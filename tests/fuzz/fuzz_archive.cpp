// Records read from archives (undo snapshots, object copies, the patch's
// configuration file). The first byte picks the record, the rest is the
// archive. What loaded must store, and what was stored must load again.
#include "FuzzSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/Services.h"
#include "project/BuildConfigList.h"
#include "project/MainWindowSettingsData.h"
#include "project/PatchVersion.h"
#include "project/PrimerFile.h"
#include "project/ProjectData.h"
#include "project/SessionVarManager.h"
#include "project/SetupFileData.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using Serializer = std::function<void(CArchive&)>;

// Loads with load; when that worked, stores with store and loads the
// stored bytes with reload, which must work.
void LoadStoreLoad(const std::string& bytes, const Serializer& load, const Serializer& store,
                   const Serializer& reload) {
    {
        CMemFile in(bytes);
        CArchive ar(in, CArchive::load);
        load(ar);
        if (!ar.Close()) return;
    }
    CMemFile out;
    {
        CArchive ar(out, CArchive::store);
        store(ar);
        if (!ar.Close()) qvfuzz::Fail("a loaded record does not store: " + ar.GetErrorText());
    }
    CMemFile again(out.GetData());
    CArchive ar(again, CArchive::load);
    reload(ar);
    if (!ar.Close()) qvfuzz::Fail("a stored record does not load: " + ar.GetErrorText());
}

template <class T> void Record(const std::string& bytes) {
    T first, second;
    LoadStoreLoad(
        bytes, [&](CArchive& ar) { first.Serialize(ar); }, [&](CArchive& ar) { first.Serialize(ar); },
        [&](CArchive& ar) { second.Serialize(ar); });
}

template <class T> void List(const std::string& bytes) {
    std::vector<std::unique_ptr<T>> first, second;
    LoadStoreLoad(
        bytes, [&](CArchive& ar) { ar.ObjectList(first); }, [&](CArchive& ar) { ar.ObjectList(first); },
        [&](CArchive& ar) { ar.ObjectList(second); });
}

// One screen of the type its data names (the DWORD after the version).
void TypedScreen(const std::string& bytes) {
    if (bytes.size() < 8) return;
    uint32_t type = 0;
    for (int i = 7; i >= 4; --i) type = (type << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    std::unique_ptr<CKLNScreenBase> first = CreateScreenByType(type), second = CreateScreenByType(type);
    if (!first || !second) return;
    LoadStoreLoad(
        bytes, [&](CArchive& ar) { ar.SerializeObject(*first); }, [&](CArchive& ar) { ar.SerializeObject(*first); },
        [&](CArchive& ar) { ar.SerializeObject(*second); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string bytes = qvfuzz::Bytes(data + 1, size - 1);
    switch (data[0] % 10) {
    case 0: List<CKLNScreenBase>(bytes); break;
    case 1: Record<CProjectData>(bytes); break;
    case 2: List<CSetupFileData>(bytes); break;
    case 3: Record<CSessionVarManager>(bytes); break;
    case 4: List<CKLNLanguageFile>(bytes); break;
    case 5: Record<CBuildConfigList>(bytes); break;
    case 6: List<CPatchVersion>(bytes); break;
    case 7: List<CPrimerFile>(bytes); break;
    case 8: Record<CMainWindowSettingsData>(bytes); break;
    default: TypedScreen(bytes); break;
    }
    return 0;
}
