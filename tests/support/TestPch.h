// The headers nearly every test file includes, precompiled once per test
// program.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestPaths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
