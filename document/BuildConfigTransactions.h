#pragma once
// The log of build-configuration renames and deletions made while the Build
// Settings sheet is open. The pages record each change; when the sheet ends
// with OK the log is committed: every change, in recording order, is
// applied to every configuration set of the project (file entries, primer
// files, global include scripts), so a chain of renames ends under the last
// name and a rename followed by a deletion removes the name. Sets holding
// "All" stay as they are. Cancelling the sheet leaves the log alone until
// the next Clear. The log is never stored.

#include "core/RuntimeClass.h"

#include <string>
#include <vector>

class CDesignDoc;

class CBuildConfigTransactionManager : public CArchivable {
    DECLARE_DYNCREATE(CBuildConfigTransactionManager)
public:
    void Clear();
    void AddRename(const std::string& oldName, const std::string& newName);
    // Recorded as a rename to the empty name.
    void AddDelete(const std::string& oldName);
    // Applies every change to the document's configuration sets, then
    // clears the log.
    void Commit(CDesignDoc& doc);

    // Parallel: entry i of both is change i; NewNames[i] is empty for a
    // deletion.
    std::vector<std::string> OldNames;
    std::vector<std::string> NewNames;
};
