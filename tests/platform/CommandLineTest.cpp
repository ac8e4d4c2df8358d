/*
 * Checks how a Windows command line becomes a list of arguments and how one argument becomes a
 * host path. Both are tables of input and expected result, and a failing row prints its input.
 */
#include "platform/CommandLine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using qv::platform::MapArgumentToHost;
using qv::platform::SplitCommandLine;
using V = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char* text;
        V args;
    };
    // Backslashes count only before a quote: each pair gives one, and an odd one left over makes
    // the quote literal. So three and a quote give \", while four give two and the quote opens or
    // closes quoting. A doubled quote inside quotes gives one quote and ends the quoting, which is
    // why the space in a"b"" c d separates. Only blanks and tabs separate; a newline stays in its
    // argument.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b c", {"a", "b", "c"}},
        {"  a \t  b  ", {"a", "b"}},
        {R"("a b c" d e)", {"a b c", "d", "e"}},
        {R"("ab\"c" "\\" d)", {"ab\"c", "\\", "d"}},
        {R"(a\\\b d"e f"g h)", {"a\\\\\\b", "de fg", "h"}},
        {R"(a\\\"b c d)", {"a\\\"b", "c", "d"}},
        {R"(a\\\\"b c" d e)", {"a\\\\b c", "d", "e"}},
        {R"("")", {""}},
        {R"("" "")", {"", ""}},
        {R"("a""b")", {"a\"b"}},
        {R"(a"b"" c d)", {"ab\"", "c", "d"}},
        {R"("""")", {"\""}},
        {R"("unterminated quote)", {"unterminated quote"}},
        {R"(C:\Program Files\x.exe)", {"C:\\Program", "Files\\x.exe"}},
        {R"("C:\Program Files\dir\\" next)", {"C:\\Program Files\\dir\\", "next"}},
        {R"(\\server\share\f)", {"\\\\server\\share\\f"}},
        {"; touch x && rm -rf $(pwd) `id` | cat > y", {";", "touch", "x", "&&", "rm", "-rf", "$(pwd)", "`id`", "|", "cat", ">", "y"}},
        {"tab\tand\nnewline", {"tab", "and\nnewline"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << "text: " << c.text;
}

TEST(MapArgumentToHost, MapsOnlyWholeWindowsPathsOnMappedDrives) {
    qvtest::TempDir dir;
    // Maps C: to the temporary folder and one network share to a folder below it. Z: is not
    // listed, yet reaches the host root.
    qvtest::ScopedEnv drives("QUORVANE_DRIVES", ("C=" + dir.host() + ";\\\\srv\\share=" + dir.host() + "/share").c_str());
    struct Case {
        std::string arg, expected;
    };
    // What is not a whole path on a mapped drive or share must come back unchanged: switches,
    // URLs, a bare or relative drive, and a path inside a switch.
    const Case cases[] = {
        {"C:\\sub\\file.txt", dir.host() + "/sub/file.txt"},
        {"c:/sub/file.txt", dir.host() + "/sub/file.txt"},
        {"Z:\\etc\\hosts", "/etc/hosts"},
        {"\\\\srv\\share\\f.bin", dir.host() + "/share/f.bin"},
        {"D:\\not\\mapped", "D:\\not\\mapped"},
        {"\\\\other\\share\\x", "\\\\other\\share\\x"},
        {"C:", "C:"},
        {"C:relative", "C:relative"},
        {"/sign", "/sign"},
        {"-o", "-o"},
        {"/f:C:\\x", "/f:C:\\x"},
        {"https://example.com/x", "https://example.com/x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MapArgumentToHost(c.arg), c.expected) << c.arg;
}
