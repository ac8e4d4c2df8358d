#pragma once
// The references the insert-file-reference dialog offers: the destination
// paths of the current version's files, or the primer files as the patch
// finds them ("%TempLaunchFolder%\" and the file name), kept when their file
// name matches one of the filter's patterns, sorted as the dialog's list.
#include <string>
#include <vector>

inline constexpr const char* kDefaultReferenceFilter = "*.*";
inline constexpr const char* kTempLaunchFolderPrefix = "%TempLaunchFolder%\\";

// A primer file's path as a reference: "%TempLaunchFolder%\" and the text
// after its last "\" (surrounding backslashes dropped first); a path
// without a folder as it is.
std::string PrimerFileReference(const std::string& primerPath);

// Whether the file name of a candidate (after its last "\") matches one of
// the patterns of the filter, split at "|" (empty patterns dropped). An
// empty filter admits nothing.
bool MatchesReferenceFilter(const std::string& candidate, const std::string& filter);

// The candidates that pass the filter, each once, sorted (ASCII letters
// folded, then bytes).
std::vector<std::string> FilterReferenceCandidates(const std::vector<std::string>& candidates,
                                                   const std::string& filter);

// The primer references of the paths in list order.
std::vector<std::string> PrimerFileReferences(const std::vector<std::string>& primerPaths);

// The reference of a file entry: its destination folder without trailing
// backslashes, "\" and its file name.
std::string DestinationReference(const std::string& destFolder, const std::string& fileName);

// True when a primer path equal to `path` ignoring ASCII case is listed.
bool HasPrimerFile(const std::vector<std::string>& primerPaths, const std::string& path);
