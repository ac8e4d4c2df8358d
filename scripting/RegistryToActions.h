#pragma once
// Registry contents of this machine turned into calls of the patch
// runtime's registry actions, one script line per key or value.

#include "controls/RegValueBuffer.h"

#include <cstdint>
#include <functional>
#include <string>

// One key or value met by the registry walk.
struct CRegistryImportItem {
    std::string Root;       // "\ClassesRoot", "\CurrentConfig", "\CurrentUser", "\LocalMachine" or "\Users"
    std::string KeyPath;    // "\Software\Vendor"
    bool IsValue = false;   // a value (an empty name is the key's default value), else a key
    std::string ValueName;
    CRegValueBuffer Value;  // its type and bytes
};

// What the Import Registry dialog chose.
struct RegistryImportChoice {
    int32_t RootIndex = 0;   // 0 classes root, 1 current config, 2 current user, 3 local machine, 4 users
    std::string KeyPath;
    int32_t ImportWhat = 2;  // 0 sub keys only, 1 values only, 2 both
    bool Recurse = false;
};

// The script line of one item for the mode (0 keys, 1 values, 2 both);
// empty when the mode leaves the item out. A value of a type the runtime
// cannot set gives a comment line naming it.
std::string FormatRegistryItemLine(const CRegistryImportItem& item, int32_t mode);

// Appends "\r\n-- Values imported from the Registry:\r\n" and then one line
// and CR LF per item (an empty line for an item the mode leaves out): the
// start key, its values in order, then each sub-key (with Recurse followed
// by its values and sub-keys). A working window of the services shows the
// progress; its Cancel stops after the current item. Returns the number of
// items visited.
int32_t ImportRegistryToActions(const RegistryImportChoice& choice,
                                const std::function<void(const std::string&)>& appendToScript);
