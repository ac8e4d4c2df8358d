/*
 * Splits argument text in one pass that builds the current argument in cur and tracks two things:
 * whether a quoted part is open and how many backslashes came just before. A separate function
 * turns a single Windows path argument into its host path.
 */
#include "platform/CommandLine.h"

#include "platform/WinPath.h"

#include <cctype>

namespace qv::platform {

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> args;
    size_t i = 0, n = text.size();
    auto blank = [&](size_t k) { return text[k] == ' ' || text[k] == '\t'; };
    while (i < n && blank(i)) ++i;
    if (i == n) return args;

    std::string cur;
    bool inQuotes = false;
    size_t backslashes = 0;
    while (i < n) {
        char c = text[i];
        if ((c == ' ' || c == '\t') && !inQuotes) {
            args.push_back(cur);
            cur.clear();
            backslashes = 0;
            while (i < n && blank(i)) ++i;
            // Blanks at the end of the text add no empty argument.
            if (i == n) return args;
            continue;
        }
        if (c == '\\') {
            cur += c;
            ++backslashes;
            ++i;
            continue;
        }
        // With three backslashes, (3 + 1) / 2 = 2 are dropped, leaving one and a literal quote;
        // with two, one is dropped and the quote starts or ends a quoted part.
        if (c == '"') {
            // The backslashes already copied are halved.
            cur.resize(cur.size() - (backslashes + 1) / 2);
            if (backslashes % 2 == 1) {
                cur += '"';
                ++i;
                backslashes = 0;
                continue;
            }
            backslashes = 0;
            ++i;
            if (inQuotes && i < n && text[i] == '"') {
                // "" inside a quoted part: one literal quote, and the quoted
                // part ends.
                cur += '"';
                ++i;
                inQuotes = false;
            } else {
                inQuotes = !inQuotes;
            }
            continue;
        }
        cur += c;
        backslashes = 0;
        ++i;
    }
    // Also ends an argument whose quoted part was never closed, and keeps the empty one that ""
    // gives.
    args.push_back(cur);
    return args;
}

std::string MapArgumentToHost(const std::string& argument) {
    const std::string& a = argument;
    bool drivePath = a.size() >= 3 && isalpha(static_cast<unsigned char>(a[0])) && a[1] == ':' &&
                     (a[2] == '\\' || a[2] == '/');
    // A third backslash rules out a share path, so such text passes unchanged.
    bool uncPath = a.size() > 2 && a[0] == '\\' && a[1] == '\\' && a[2] != '\\';
    if (!drivePath && !uncPath) return argument;
    std::string host;
    if (!WinToHostPath(a, host)) return argument;
    return host;
}

} // namespace qv::platform
