/* Stand-in patch runtime: a PE file whose marker text names the privilege
   level it stands for (QV_LEVEL, given when it is compiled). */
#include <windows.h>

#ifndef QV_LEVEL
#error QV_LEVEL must name the privilege level
#endif

__attribute__((used)) const char g_marker[] = "QV-STANDIN-RUNTIME level=" QV_LEVEL;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    MessageBoxA(NULL, g_marker, "Quorvane stand-in runtime: applies nothing", MB_OK);
    return 1;
}
