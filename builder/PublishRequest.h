#pragma once
// The request that the publish wizard's pages share with the main window,
// and the wizard's rules that need no window: what counts as a change, the
// output path, the finished page's text and the second bar's percent.

#include <cstdint>
#include <string>
#include <vector>

class CBuildConfig;
class CSessionVarManager;

class CPublishRequest {
public:
    CBuildConfig* BuildConfig = nullptr;  // not owned
    std::string OutputFolder;
    std::string PatchFileName;
    int32_t BuildResult = 0;
    std::string LogViewText;
    int32_t ErrorCount = 0;
    int32_t WarningCount = 0;
    std::string WarningsText;
    std::string ErrorsText;
    std::string LogFilePath;
    // The folder, the file name or the set of versions was changed.
    int32_t SettingsChanged = 0;
};

// What the output page's Next finds wrong with its two texts.
enum class PublishOutputCheck { Ok, EmptyFolder, EmptyFileName };

// The output page's Next: an empty folder, then an empty file name, is
// refused and nothing changes; otherwise a text that differs from the
// request's (exact comparison) sets SettingsChanged and both are stored.
PublishOutputCheck ApplyOutputTexts(CPublishRequest& request, const std::string& folder,
                                    const std::string& fileName);
// The notice text of a refused check; empty for Ok.
const char* OutputCheckNotice(PublishOutputCheck check);

// The set of versions changed: another count, or an old name missing from
// the new list (exact comparison). The order does not count.
bool VersionSetChanged(const std::vector<std::string>& before, const std::vector<std::string>& after);

// The patch the build writes: the folder expanded with the constants and
// stripped of trailing backslashes, a backslash, the expanded file name.
std::string PublishOutputPath(const std::string& folder, const std::string& fileName,
                              const CSessionVarManager& constants);

// The finished page's log: the log view's text and CR LF, then the errors
// block when there are errors, then the warnings block when there are
// warnings.
std::string FinishedPageText(const CPublishRequest& request);

// Shows the output folder of a finished build (the publish wizard's "Open
// output folder", the preference after a build in the Output pane); when
// no program shows it, says so: "Could not open the output folder:" and
// the folder, caption "Open Error". True when it was shown.
bool OpenOutputFolder(const std::string& folder);

// The second bar's percent: position x 100 / total in 64 bits, truncated;
// 0 for a total of 0, never past 100.
int PublishProgressPercent(uint64_t position, uint64_t total);
