// The folders the tests read, answered by a small source generated for each
// build tree (tests/CMakeLists.txt): no test object holds the path of one
// checkout, so the compiler cache serves them to every clone.
#pragma once

namespace qvtest {
const char* FixturesDir();         // tests/fixtures of the sources
const char* BinDir();              // bin/ of the build tree
const char* PeFixturesDir();       // the PE files made by tests/tools/pefixtures
const char* TestPluginDir();       // the plugins of test_scripting
const char* BuildTestPluginDir();  // the plugins of test_builder
}  // namespace qvtest

#define QV_FIXTURES ::qvtest::FixturesDir()
#define QV_BIN_DIR ::qvtest::BinDir()
