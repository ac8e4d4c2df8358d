/*
 * Checks and stores the output texts of a publish, compares version sets, and derives the patch
 * path, the closing log text and a progress percent. The functions keep no state between calls:
 * ApplyOutputTexts writes to the request it is given and FinishedPageText reads from one. Only
 * OpenOutputFolder shows something on the desktop.
 */
#include "builder/PublishRequest.h"

#include "platform/Services.h"
#include "project/SessionVarManager.h"

#include <algorithm>
#include <limits>

PublishOutputCheck ApplyOutputTexts(CPublishRequest& request, const std::string& folder,
                                    const std::string& fileName) {
    if (folder.empty()) return PublishOutputCheck::EmptyFolder;
    if (fileName.empty()) return PublishOutputCheck::EmptyFileName;
    // Compared before the stores below, which would hide the difference. The flag is only raised
    // here, so repeating the same texts keeps an earlier change.
    if (folder != request.OutputFolder || fileName != request.PatchFileName) request.SettingsChanged = 1;
    request.OutputFolder = folder;
    request.PatchFileName = fileName;
    return PublishOutputCheck::Ok;
}

const char* OutputCheckNotice(PublishOutputCheck check) {
    switch (check) {
    case PublishOutputCheck::EmptyFolder: return "The output folder cannot be empty.";
    case PublishOutputCheck::EmptyFileName: return "The patch filename cannot be empty.";
    case PublishOutputCheck::Ok: break;
    }
    return "";
}

bool VersionSetChanged(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    if (before.size() != after.size()) return true;
    // With equal counts, one direction is enough while the old names are distinct: {A, B} against
    // {A, C} fails on B.
    for (const std::string& name : before)
        if (std::find(after.begin(), after.end(), name) == after.end()) return true;
    return false;
}

std::string PublishOutputPath(const std::string& folder, const std::string& fileName,
                              const CSessionVarManager& constants) {
    // Expanding first lets the loop also strip backslashes that come from a constant's value.
    std::string path = constants.Expand(folder);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path + "\\" + constants.Expand(fileName);
}

std::string FinishedPageText(const CPublishRequest& request) {
    std::string text = request.LogViewText + "\r\n";
    // The count decides, not the text. The closing rule follows directly, so ErrorsText must end
    // with its own line break.
    if (request.ErrorCount > 0)
        text += "\r\n--------- Errors ---------\r\n" + request.ErrorsText + "--------------------------\r\n";
    if (request.WarningCount > 0)
        text += "\r\n--------- Warnings ---------\r\n" + request.WarningsText + "----------------------------\r\n";
    return text;
}

int PublishProgressPercent(uint64_t position, uint64_t total) {
    // Both as signed 64-bit values, larger ones taken as the largest.
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    position = std::min(position, kMax);
    total = std::min(total, kMax);
    // Tested before the comparison below, so 0 of 0 gives 0 rather than 100, and the division
    // never meets a zero total.
    if (total == 0) return 0;
    if (position >= total) return 100;
    // position < total, so the product stays below 100 x 2^63.
    const unsigned __int128 percent = static_cast<unsigned __int128>(position) * 100u / total;
    return static_cast<int>(percent);
}

bool OpenOutputFolder(const std::string& folder) {
    namespace pf = qv::platform;
    if (pf::GetServices().ShellOpen(folder, "open") > 32) return true;
    pf::ShowPrompt("Could not open the output folder:\n" + folder, "Open Error", pf::PromptButtons::Ok,
                   pf::PromptIcon::Warning);
    return false;
}
