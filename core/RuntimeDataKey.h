#pragma once
// The key of the enciphered runtime data files beside the program: the
// setting QUORVANE_RUNTIME_KEY when it is set and not empty, else the
// built-in default. The tool that enciphers those files uses the same
// function. Never write the key to a log or a message.

#include <cstddef>
#include <cstdint>
#include <string>

std::string GetRuntimeDataKey();

// The prepared runtime inside a patch has its first bytes combined with
// this byte by exclusive or; the patch runtime undoes it.
constexpr uint8_t kRuntimeScrambleByte = 0xA7;
constexpr size_t kRuntimeScrambleLength = 2000;
