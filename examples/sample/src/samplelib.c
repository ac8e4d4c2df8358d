/* The sample product's library. Its value changes from version to version. */
#include <windows.h>

static const char kVersion[] = "Sample Library " SAMPLE_VERSION;

__declspec(dllexport) int SampleLibValue(void) { return SAMPLE_LIB_VALUE; }

__declspec(dllexport) const char* SampleLibVersion(void) { return kVersion; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
