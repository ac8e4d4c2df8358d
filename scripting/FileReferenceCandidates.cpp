/*
 * Builds the path texts offered as file references and narrows them to those a filter admits.
 * Destination files and primer files are turned into references by separate functions. The filter
 * then works on either kind of list, since it looks only at the text after the last backslash. No
 * state is kept between calls.
 */
#include "scripting/FileReferenceCandidates.h"

#include "core/StringMatch.h"
#include "scripting/ActionWizardModel.h"

#include <algorithm>

namespace {

// Folds a to z only, byte by byte. Other bytes must match exactly, so accented letters that differ
// in case count as different.
bool EqualsNoCaseAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

std::string PrimerFileReference(const std::string& primerPath) {
    if (primerPath.find('\\') == std::string::npos) return primerPath;
    std::string path = primerPath;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    const size_t slash = path.rfind('\\');
    return kTempLaunchFolderPrefix + (slash == std::string::npos ? path : path.substr(slash + 1));
}

bool MatchesReferenceFilter(const std::string& candidate, const std::string& filter) {
    const size_t slash = candidate.rfind('\\');
    const std::string name = slash == std::string::npos ? candidate : candidate.substr(slash + 1);
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string::npos ? filter.size() : bar;
        // An empty piece has end equal to start and is skipped: *.lua||*.txt tries *.lua from
        // position 0 and *.txt from position 7.
        if (end > start && WildcardMatch(name, filter.substr(start, end - start))) return true;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return false;
}

std::vector<std::string> FilterReferenceCandidates(const std::vector<std::string>& candidates,
                                                   const std::string& filter) {
    std::vector<std::string> list;
    // Duplicates are found by exact comparison, so Readme.txt and README.TXT both stay in the
    // list.
    for (const std::string& c : candidates)
        if (MatchesReferenceFilter(c, filter) && std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    std::stable_sort(list.begin(), list.end(), WizardListLess);
    return list;
}

std::vector<std::string> PrimerFileReferences(const std::vector<std::string>& primerPaths) {
    std::vector<std::string> list;
    list.reserve(primerPaths.size());
    for (const std::string& p : primerPaths) list.push_back(PrimerFileReference(p));
    return list;
}

std::string DestinationReference(const std::string& destFolder, const std::string& fileName) {
    std::string folder = destFolder;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + "\\" + fileName;
}

bool HasPrimerFile(const std::vector<std::string>& primerPaths, const std::string& path) {
    for (const std::string& p : primerPaths)
        if (EqualsNoCaseAscii(p, path)) return true;
    return false;
}
