#pragma once
// A file the patch carries for its scripts and actions, whether the patch
// deletes it on exit, and the build configurations that include it.
//
// Binary form: DWORD 1, T SourcePath, D DeleteOnExit, string list
// BuildConfigs. XML form: PrimerFile with SourcePath, DeleteOnExit and
// BuildConfigs (one Cfg per name); the list is PrimerFiles.

#include "core/RuntimeClass.h"
#include "project/ConfigNameSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

class CPrimerFile : public CArchivable {
    DECLARE_SERIAL(CPrimerFile)
public:
    CPrimerFile();

    // Adds the child PrimerFile; true.
    bool WriteXml(CXmlDocument& doc) const;
    // The child PrimerFile (the current child, else the first of that
    // name); false when there is none. Missing values stay; a missing or
    // empty BuildConfigs gives an empty set.
    bool ReadXml(CXmlDocument& doc);
    void Serialize(CArchive& ar) override;

    std::string SourcePath;            // may hold variables
    uint32_t DeleteOnExit = 1;         // non-zero: deleted when the patch exits
    ConfigNameSet BuildConfigs;        // "All" when new
};

using CPrimerFileList = std::vector<std::unique_ptr<CPrimerFile>>;

// Adds PrimerFiles with one PrimerFile per file. False for a null list or
// when a file fails to write (the files after it are not written).
bool XmlWritePrimerFiles(CXmlDocument& doc, const CPrimerFileList* list);
// Empties the list, then reads every PrimerFile of the child PrimerFiles;
// no such child leaves the list empty and is no failure. False for a null
// list.
bool XmlReadPrimerFiles(CXmlDocument& doc, CPrimerFileList* list);
