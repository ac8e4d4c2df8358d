/* Action plugins for the build tests, one library per variant:
 *   DEPS    names two support files, with an empty item between them
 *   NODEPS  no dependency export */
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t qxPlg_GetSDKVersion(void) { return 3; }

#if defined(QV_PLUGIN_DEPS)

EXPORT int32_t qxPlg_GetDependencies(char* buf, int32_t* size) {
    static const char kList[] = "one.dll||data\\two.dat";
    const int32_t n = (int32_t)sizeof kList;
    if (n > *size) {
        *size = n;
        return -1;
    }
    memcpy(buf, kList, (size_t)n);
    return 0;
}

#elif defined(QV_PLUGIN_NODEPS)

EXPORT int32_t qxPlg_GetPluginName(char* buf, int32_t* size) {
    if (*size < 7) return -1;
    memcpy(buf, "NoDeps", 7);
    return 0;
}

#else
#error "choose a plugin variant"
#endif
