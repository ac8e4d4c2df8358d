/*
 * Stores and loads one update record through a single field sequence, whose order is the format.
 */
#include "project/FileUpdateData.h"

#include "core/Archive.h"

IMPLEMENT_SERIAL(CFileUpdateData, CArchivable, 1)

void CFileUpdateData::Serialize(CArchive& ar) {
    ar.Version();
    ar.Text(OldFilePath);
    ar.Text(OldFileMD5);
    ar.Text(PatchFileName);
    ar.Dword(WholeFile);
}
