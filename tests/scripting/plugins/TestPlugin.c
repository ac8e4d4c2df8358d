/* Action plugins for the scripting tests, one library per variant:
 *   NORMAL  every export; help exports log their arguments to the file
 *           that QV_PLUGIN_HELP_LOG names and answer 1
 *   RETRY   text exports ask for 150 bytes unless given 151, and then
 *           report the size they were given
 *   FAIL    text exports always answer -1; no SDK export
 *   MARKER  writes the file that QV_PLUGIN_MARKER names when loaded
 *   OLDSDK  SDK version -5
 *   BADXML  action XML whose root is not ActionTemplates */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

/* The size protocol of the text exports: size counts the terminating zero, and a buffer that is
   too small gets the needed size and -1, with no text written. The text 5.1 needs 4, so size 3
   becomes 4 and fails, while size 4 takes all four bytes. Marked unused because the RETRY and FAIL
   variants do not call it. */
__attribute__((unused)) static int32_t Put(char* buf, int32_t* size, const char* text) {
    int32_t n = (int32_t)strlen(text);
    if (n + 1 > *size) {
        *size = n + 1;
        return -1;
    }
    memcpy(buf, text, (size_t)n + 1);
    return 0;
}

#if defined(QV_PLUGIN_NORMAL)

static const char kXml[] =
    "<ActionTemplates>"
    "<Action><Name>Plugin.DoThing</Name><Description>Does a thing.</Description>"
    "<ReturnValueType>boolean</ReturnValueType>"
    "<Arguments><Arg><Name>What</Name><Type>string</Type></Arg></Arguments></Action>"
    "<Action><Name>Dialog.Message</Name><Description>from the plugin</Description></Action>"
    "<Action><Description>no name</Description></Action>"
    "</ActionTemplates>";

EXPORT int32_t qxPlg_GetPluginName(char* b, int32_t* s) { return Put(b, s, "Normal Plugin"); }
EXPORT int32_t qxPlg_GetPluginVersion(char* b, int32_t* s) { return Put(b, s, "1.2.0"); }
EXPORT int32_t qxPlg_GetLuaVersion(char* b, int32_t* s) { return Put(b, s, "5.1"); }
EXPORT int32_t qxPlg_GetPluginActionXML(char* b, int32_t* s) { return Put(b, s, kXml); }
/* Byte E9 followed by a blank is not valid UTF-8, so a caller cannot take this text as UTF-8
   unchanged. */
EXPORT int32_t qxPlg_GetAuthorInfo(char* b, int32_t* s) { return Put(b, s, "Caf\xe9 Plugins"); }
EXPORT int32_t qxPlg_GetDependencies(char* b, int32_t* s) { return Put(b, s, "a.dll|data\\b.dat"); }
EXPORT int32_t qxPlg_GetSDKVersion(void) { return 3; }

/* Appends, so successive calls pile up as lines of four fields. The owner is written as a word
   because a pointer's value differs from run to run. Answers 0 if the log is not named or cannot
   be opened. */
static uint8_t Log(const char* what, const char* action, const char* folder, void* owner) {
    const char* path = getenv("QV_PLUGIN_HELP_LOG");
    if (!path) return 0;
    FILE* f = fopen(path, "ab");
    if (!f) return 0;
    fprintf(f, "%s|%s|%s|%s\n", what, action, folder, owner ? "owner" : "none");
    fclose(f);
    return 1;
}
EXPORT uint8_t qxPlg_ShowHelpForPlugin(const char* folder, void* owner) { return Log("plugin", "", folder, owner); }
EXPORT uint8_t qxPlg_ShowHelpForAction(const char* action, const char* folder, void* owner) {
    return Log("action", action, folder, owner);
}

#elif defined(QV_PLUGIN_RETRY)

/* 151 is the requested 150 plus one, so a caller gets an answer by adding a byte for the
   terminator to the size asked for. One that passes exactly 150 is refused each time. */
static int32_t Retry(char* b, int32_t* s, int fill) {
    if (*s != 151) {
        *s = 150;
        return -1;
    }
    if (fill) { /* fills the whole buffer, no terminator */
        /* All 151 bytes become A, so the caller must bound the text itself. */
        memset(b, 'A', (size_t)*s);
        return 0;
    }
    snprintf(b, (size_t)*s,
             "<ActionTemplates><Action><Name>Retry.Action</Name><Description>size=%d</Description></Action>"
             "</ActionTemplates>",
             (int)*s);
    return 0;
}
EXPORT int32_t qxPlg_GetPluginName(char* b, int32_t* s) {
    int32_t r = Retry(b, s, 0);
    /* Retry has already put the action XML in the buffer; the name replaces it. */
    if (r == 0) snprintf(b, (size_t)*s, "Retry size=%d", (int)*s);
    return r;
}
EXPORT int32_t qxPlg_GetPluginActionXML(char* b, int32_t* s) { return Retry(b, s, 0); }
EXPORT int32_t qxPlg_GetAuthorInfo(char* b, int32_t* s) { return Retry(b, s, 1); }
EXPORT int32_t qxPlg_GetSDKVersion(void) { return 1; }

#elif defined(QV_PLUGIN_FAIL)

/* Answers -1 whatever the size given, so trying again with the 50 bytes asked for fails as well. */
EXPORT int32_t qxPlg_GetPluginName(char* b, int32_t* s) {
    (void)b;
    *s = 50;
    return -1;
}
EXPORT int32_t qxPlg_GetPluginActionXML(char* b, int32_t* s) {
    (void)b;
    *s = 20000;
    return -1;
}
/* Adding one to this size for a terminator would overflow a signed 32-bit integer. */
EXPORT int32_t qxPlg_GetLuaVersion(char* b, int32_t* s) { /* far too large */
    (void)b;
    *s = 0x7FFFFFFF;
    return -1;
}
/* A negative size turns into a huge count if it is converted to an unsigned type unchecked. */
EXPORT int32_t qxPlg_GetDependencies(char* b, int32_t* s) {
    (void)b;
    *s = -3;
    return -1;
}

#elif defined(QV_PLUGIN_MARKER)

/* The constructor runs while the library is being loaded, before an export can be called, so the
   marker file shows the loading itself even if the caller goes no further. */
__attribute__((constructor)) static void WriteMarker(void) {
    const char* path = getenv("QV_PLUGIN_MARKER");
    if (!path) return;
    FILE* f = fopen(path, "ab");
    if (f) {
        fputs("loaded\n", f);
        fclose(f);
    }
}
EXPORT int32_t qxPlg_GetPluginName(char* b, int32_t* s) { return Put(b, s, "Marker Plugin"); }
EXPORT int32_t qxPlg_GetSDKVersion(void) { return 1; }

#elif defined(QV_PLUGIN_OLDSDK)

EXPORT int32_t qxPlg_GetPluginName(char* b, int32_t* s) { return Put(b, s, "Old Plugin"); }
EXPORT int32_t qxPlg_GetSDKVersion(void) { return -5; }

#elif defined(QV_PLUGIN_BADXML)

EXPORT int32_t qxPlg_GetPluginName(char* b, int32_t* s) { return Put(b, s, "Bad XML Plugin"); }
/* The XML is well formed and holds a named action under the wrong root, so a reader that did not
   check the root could pick up Bad.Action. */
EXPORT int32_t qxPlg_GetPluginActionXML(char* b, int32_t* s) {
    return Put(b, s, "<Catalogue><Action><Name>Bad.Action</Name></Action></Catalogue>");
}

#else
#error "choose a plugin variant"
#endif
