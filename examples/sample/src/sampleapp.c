/* The sample product's program: it shows its version and the value its
   library gives. Built once per released version. */
#include <windows.h>
#include <stdio.h>

__declspec(dllimport) int SampleLibValue(void);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    char text[128];
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    snprintf(text, sizeof text, "Sample Application %s\nLibrary value: %d", SAMPLE_VERSION, SampleLibValue());
    MessageBoxA(NULL, text, "Sample Application", MB_OK);
    return 0;
}
