// The constants file beside the program: every bare name that generated
// scripts, registry imports and action arguments use is defined, with the
// values the platform layer uses for them.

#include "platform/Registry.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

std::map<std::string, std::string> LoadConstants() {
    const std::string text = qvtest::ReadHostFile(std::string(QV_BIN_DIR) + "/Data/_constants.xml");
    EXPECT_NE(text.find("<Constants>"), std::string::npos);
    std::map<std::string, std::string> out;
    static const std::regex item("<Constant>\\s*<Name>([^<]*)</Name>\\s*<Value>([^<]*)</Value>\\s*</Constant>");
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) {
        EXPECT_TRUE(out.emplace((*it)[1].str(), (*it)[2].str()).second) << "twice: " << (*it)[1];
    }
    return out;
}

TEST(ConstantsFile, DefinesTheNamesOfScriptsAndRegistryImports) {
    const auto constants = LoadConstants();
    const std::map<std::string, unsigned long long> expected = {
        {"MB_OK", 0}, {"MB_OKCANCEL", 1}, {"MB_ICONQUESTION", 32}, {"MB_ICONEXCLAMATION", 48},
        {"MB_ICONINFORMATION", 64}, {"IDCANCEL", qv::platform::kIdCancel}, {"IDOK", qv::platform::kIdOk},
        {"HKEY_CLASSES_ROOT", qv::platform::HKEY_CLASSES_ROOT}, {"HKEY_CURRENT_USER", qv::platform::HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", qv::platform::HKEY_LOCAL_MACHINE}, {"HKEY_USERS", qv::platform::HKEY_USERS},
        {"HKEY_CURRENT_CONFIG", qv::platform::HKEY_CURRENT_CONFIG}, {"REG_SZ", qv::platform::REG_SZ},
        {"REG_EXPAND_SZ", qv::platform::REG_EXPAND_SZ}, {"REG_BINARY", qv::platform::REG_BINARY},
        {"REG_DWORD", qv::platform::REG_DWORD}, {"REG_MULTI_SZ", qv::platform::REG_MULTI_SZ},
    };
    for (const auto& [name, value] : expected) {
        auto it = constants.find(name);
        ASSERT_NE(it, constants.end()) << name;
        EXPECT_EQ(it->second, std::to_string(value)) << name;
    }
    // Exit reasons: distinct, non-zero codes.
    std::set<std::string> codes;
    for (const char* name : {"EXIT_REASON_USER_ABORTED", "EXIT_REASON_USER_NOT_ADMIN", "EXIT_REASON_PROGRAM_IS_OPEN",
                             "EXIT_REASON_SOFTWARE_IS_CURRENT", "EXIT_REASON_CANNOT_LOCATE_SOFTWARE"}) {
        auto it = constants.find(name);
        ASSERT_NE(it, constants.end()) << name;
        EXPECT_NE(it->second, "0") << name;
        EXPECT_TRUE(codes.insert(it->second).second) << name;
    }
}

// Each name an action offers in its list of choices that looks like a
// constant is defined.
TEST(ConstantsFile, DefinesTheChoicesOfTheActions) {
    const auto constants = LoadConstants();
    static const std::regex choices("<Constraints>([^<]*)</Constraints>");
    static const std::regex constant("^(MB|HKEY|REG|ID|EXIT_REASON)_?[A-Z_]+$");
    int checked = 0;
    for (const char* file : {"Dialog.xml", "Registry.xml", "Application.xml"}) {
        const std::string text = qvtest::ReadHostFile(std::string(QV_BIN_DIR) + "/Data/Actions/" + file);
        for (std::sregex_iterator it(text.begin(), text.end(), choices), end; it != end; ++it) {
            const std::string list = (*it)[1].str();
            size_t start = 0;
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                const std::string name = list.substr(start, comma - start);
                if (std::regex_match(name, constant)) {
                    EXPECT_TRUE(constants.count(name)) << file << ": " << name;
                    ++checked;
                }
                start = comma + 1;
            }
        }
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
