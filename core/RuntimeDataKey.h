#pragma once
// The key of the enciphered runtime data files beside the program: the
// setting QUORVANE_RUNTIME_KEY when it is set and not empty, else the
// built-in default. The tool that enciphers those files uses the same
// function. Never write the key to a log or a message.

#include <string>

std::string GetRuntimeDataKey();
