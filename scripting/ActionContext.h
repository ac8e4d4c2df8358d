#pragma once
// The controls of the screen whose event script is edited, as the action
// pages offer them for arguments that name a control. Project scripts have
// none (a null pointer where one is taken).
#include <string>
#include <vector>

struct ActionContextControl {
    std::string TypeName;  // "Button", "CheckBox", "EditField", ...
    std::string Name;
};

using ActionContext = std::vector<ActionContextControl>;
