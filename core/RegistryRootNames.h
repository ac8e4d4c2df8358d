#pragma once
#include <string>

// Names of the five registry roots by index: 0 "ClassesRoot",
// 1 "CurrentConfig", 2 "CurrentUser", 3 "LocalMachine", 4 "Users";
// any other index gives the empty string.
std::string GetRegistryRootName(unsigned index);
