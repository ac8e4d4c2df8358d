/*
 * Keeps the preview host pointer, unowned and null until one is set.
 */
#include "screens/PreviewHost.h"

namespace {
IPreviewHost* g_host = nullptr;
}

IPreviewHost* GetPreviewHost() { return g_host; }
void SetPreviewHost(IPreviewHost* host) { g_host = host; }
