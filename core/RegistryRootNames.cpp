/*
 * Turns a registry root index into its name through a bounds-checked constant table.
 */
#include "core/RegistryRootNames.h"

std::string GetRegistryRootName(unsigned index) {
    static const char* const kNames[] = {"ClassesRoot", "CurrentConfig", "CurrentUser", "LocalMachine", "Users"};
    return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "";
}
