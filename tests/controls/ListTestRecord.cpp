/*
 * Supplies the serialization definitions for CListTestRecord, with schema number 1.
 */
#include "ListTestRecord.h"

IMPLEMENT_SERIAL(CListTestRecord, CArchivable, 1)
