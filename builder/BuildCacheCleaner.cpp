/*
 * Deletes recognised cache files from one folder and tells the user how it went. Clear lists the
 * folder, skips directories and names that IsCacheFileName refuses, and returns the paths it could
 * not get rid of. ClearAndReport picks its message by whether that list is empty, so a folder that
 * does not exist also reports success.
 */
#include "builder/BuildCacheCleaner.h"

#include "controls/WaitCursor.h"
#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

#include <cstdio>
#include <cstring>

bool CBuildCacheCleaner::IsCacheFileName(const std::string& name) {
    using qv::platform::ToLowerAscii;
    const std::string lower = ToLowerAscii(name);
    if (lower == "pc_arch.dat") return true;
    if (lower.rfind("pc_arch.dat.bad-", 0) == 0) return true;
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return lower.size() > n && lower.compare(lower.size() - n, n, tail) == 0;
    };
    // The archive's kept entry streams and those left half written.
    if (lower.rfind("deflate", 0) == 0 && (endsWith(".dfz") || endsWith(".part"))) return true;
    // The length test stops prefix and suffix from sharing the name: "diff_.dif" has 9 characters
    // and is refused, "diff_1.dif" has 10 and passes.
    return lower.size() > 9 && lower.rfind("diff_", 0) == 0 && endsWith(".dif");
}

std::vector<std::string> CBuildCacheCleaner::Clear(const std::string& folder) {
    std::string dir = folder;
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
    std::vector<std::string> left;
    if (dir.empty() || !qv::platform::IsDirectory(dir)) return left;
    std::vector<qv::platform::FindData> entries;
    if (!qv::platform::FindFiles(dir, "*.*", entries)) return left;
    for (const auto& entry : entries) {
        if (entry.attributes & qv::platform::kFileAttributeDirectory) continue;
        if (!IsCacheFileName(entry.name)) continue;
        const std::string path = dir + "\\" + entry.name;
        if (entry.attributes & qv::platform::kFileAttributeReadOnly)
            qv::platform::SetFileAttributes(path, qv::platform::kFileAttributeNormal);
        const bool removed = RemoveFile ? RemoveFile(path) : qv::platform::RemoveFile(path);
        // A reported success is not enough; a path that still exists counts as left.
        if (!removed || qv::platform::PathExists(path)) left.push_back(path);
    }
    return left;
}

void CBuildCacheCleaner::ClearAndReport(const std::string& folder) {
    std::vector<std::string> left;
    {
        // The inner scope ends the wait cursor before a message is shown.
        CWaitCursor wait;
        left = Clear(folder);
    }
    if (left.empty()) {
        qv::platform::ShowPrompt(kDoneText, kCaption);
        return;
    }
    std::string text = kFailedText;
    // The text must contain "%s", or replace would throw on the failed find.
    text.replace(text.find("%s"), 2, folder);
    qv::platform::ShowPrompt(text, kCaption, qv::platform::PromptButtons::Ok, qv::platform::PromptIcon::Warning);
}
