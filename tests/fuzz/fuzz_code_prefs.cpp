// The script editor's preferences file: the input is _codeprefs.xml. What
// loads saves, and the saved file loads back to the same record.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "scripting/CodeEditorPrefs.h"

// Puts the input in an emptied scratch folder, loads it into one record, saves that under a second
// name and loads the copy into a fresh record, then compares the two field by field. The recorder
// is declared before the scope that installs it, so it outlives that scope.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    qvfuzz::ClearScratch();
    const std::string path = qvfuzz::WriteScratch("_codeprefs.xml", qvfuzz::Bytes(data, size));
    CCodeEditorPrefs read;
    const CCodeEditorPrefs::LoadResult result = read.Load(path);
    // Any other result, even one short of kLoaded, must leave a record that saves; the second load
    // accepts kLoaded alone.
    if (result == CCodeEditorPrefs::kNoFile || result == CCodeEditorPrefs::kWrongRoot) return 0;
    const std::string again = qvfuzz::ScratchWinPath("again.xml");
    if (!read.Save(again)) qvfuzz::Fail("loaded preferences do not save");
    CCodeEditorPrefs back;
    if (back.Load(again) != CCodeEditorPrefs::kLoaded) qvfuzz::Fail("saved preferences do not load");
    if (back.WindowProperties != read.WindowProperties || back.Colors != read.Colors ||
        back.FontStyles != read.FontStyles || back.Font != read.Font || back.LineNumbering != read.LineNumbering ||
        back.UndoLimit != read.UndoLimit || back.Macros != read.Macros || back.HotKeys != read.HotKeys)
        qvfuzz::Fail("saved preferences load back different");
    return 0;
}
