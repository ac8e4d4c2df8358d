/*
 * Gathers the display texts for a project file from one status query. A project without a path
 * gets the unsaved text in all five fields. When the query fails the path is still shown, and the
 * size and times alone become unknown.
 */
#include "settings/ProjectFileFacts.h"

#include "core/FileStatus.h"
#include "core/TimeFormat.h"

ProjectFileFacts ReadProjectFileFacts(const std::string& path) {
    ProjectFileFacts facts;
    if (path.empty()) {
        facts.FileName = facts.Size = facts.Created = facts.Modified = facts.Accessed = ProjectFileFacts::kUnsaved;
        return facts;
    }
    facts.FileName = path;
    CFileStatus status;
    if (!GetFileStatus(path, status)) {
        facts.Size = facts.Created = facts.Modified = facts.Accessed = ProjectFileFacts::kUnknown;
        return facts;
    }
    facts.Size = std::to_string(status.m_size);
    facts.Created = FormatLocalTimeC(ProjectFileFacts::kTimeFormat, status.m_ctime);
    facts.Modified = FormatLocalTimeC(ProjectFileFacts::kTimeFormat, status.m_mtime);
    facts.Accessed = FormatLocalTimeC(ProjectFileFacts::kTimeFormat, status.m_atime);
    return facts;
}
