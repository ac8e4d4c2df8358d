// The constants file beside the program: every bare name that generated
// scripts, registry imports and action arguments use is defined, with the
// values the platform layer uses for them.

#include "platform/Registry.h"
#include "platform/Services.h"
#include "scripting/WizardScriptGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// Every constant of the file has the value its name has on Windows, where
// the patch's scripts run: the message box styles and icons of the
// system's headers, the dialog results and registry names as the platform
// layer defines them. The exit reasons are the runtime's own: distinct and
// never the 0 of a normal end. A constant nobody checks here fails too.
TEST(ConstantsFile, EveryConstantHasItsWindowsValue) {
    const auto constants = LoadConstants();
    using namespace qv::platform;
    const std::map<std::string, unsigned long long> windows = {
        // winuser.h: MB_TYPEMASK values, then MB_ICONMASK values.
        {"MB_OK", 0x0}, {"MB_OKCANCEL", 0x1}, {"MB_ABORTRETRYIGNORE", 0x2}, {"MB_YESNOCANCEL", 0x3},
        {"MB_YESNO", 0x4}, {"MB_RETRYCANCEL", 0x5}, {"MB_ICONNONE", 0x0}, {"MB_ICONSTOP", 0x10},
        {"MB_ICONQUESTION", 0x20}, {"MB_ICONEXCLAMATION", 0x30}, {"MB_ICONINFORMATION", 0x40},
        {"IDOK", kIdOk}, {"IDCANCEL", kIdCancel}, {"IDABORT", kIdAbort}, {"IDRETRY", kIdRetry},
        {"IDIGNORE", kIdIgnore}, {"IDYES", kIdYes}, {"IDNO", kIdNo},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_USERS", HKEY_USERS},
        {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"REG_SZ", REG_SZ}, {"REG_EXPAND_SZ", REG_EXPAND_SZ},
        {"REG_BINARY", REG_BINARY}, {"REG_DWORD", REG_DWORD}, {"REG_MULTI_SZ", REG_MULTI_SZ},
    };
    const std::set<std::string> exitReasons = {"EXIT_REASON_USER_ABORTED", "EXIT_REASON_USER_NOT_ADMIN",
                                               "EXIT_REASON_PROGRAM_IS_OPEN", "EXIT_REASON_SOFTWARE_IS_CURRENT",
                                               "EXIT_REASON_CANNOT_LOCATE_SOFTWARE"};
    for (const auto& [name, value] : windows) {
        auto it = constants.find(name);
        ASSERT_NE(it, constants.end()) << name;
        EXPECT_EQ(it->second, std::to_string(value)) << name;
    }
    std::set<std::string> codes;
    for (const std::string& name : exitReasons) {
        auto it = constants.find(name);
        ASSERT_NE(it, constants.end()) << name;
        EXPECT_TRUE(std::regex_match(it->second, std::regex("[1-9][0-9]*"))) << name << " = " << it->second;
        EXPECT_TRUE(codes.insert(it->second).second) << name;
    }
    for (const auto& [name, value] : constants)
        EXPECT_TRUE(windows.count(name) || exitReasons.count(name)) << "unchecked constant " << name << " = " << value;
}

// Every constant name the program writes into a script is defined: the
// start-up scripts of the project wizard in each of its forms and the
// Minimal interface's script.
TEST(ConstantsFile, DefinesEveryNameTheGeneratedScriptsUse) {
    const auto constants = LoadConstants();
    WizardScriptGenerator generator;
    std::vector<std::string> scripts = {generator.BuildDefaultStartupScript(), generator.GetMinimalUIScript()};
    for (int32_t interfaceType : {0, 1, 2}) {
        StartupScriptOptions options;
        options.UseRegistry = 1;
        options.RegistryMainKey = "HKEY_CURRENT_USER";
        options.RegistrySubKey = "Software\\\\Widget";
        options.RegistryValueName = "Path";
        options.UseCurrentFolder = 1;
        options.UseFileSearch = 1;
        options.SearchFileName = "widget.exe";
        options.SearchFolders = {"%ProgramFilesFolder%"};
        options.CheckAdminRights = 1;
        options.EnsureProgramClosed = 1;
        options.ProgramFileName = "widget.exe";
        options.ProgramDisplayName = "Widget";
        options.InterfaceType = interfaceType;
        scripts.push_back(generator.BuildStartupScript(&options));
    }
    static const std::regex name("\\b(MB_[A-Z_]+|ID(OK|CANCEL|ABORT|RETRY|IGNORE|YES|NO)|EXIT_REASON_[A-Z_]+|"
                                 "HKEY_[A-Z_]+|REG_[A-Z_]+)\\b");
    std::set<std::string> used;
    for (const std::string& script : scripts)
        for (std::sregex_iterator it(script.begin(), script.end(), name), end; it != end; ++it)
            used.insert((*it)[1].str());
    for (const char* expected : {"MB_OKCANCEL", "MB_ICONEXCLAMATION", "IDCANCEL", "EXIT_REASON_USER_NOT_ADMIN",
                                 "EXIT_REASON_PROGRAM_IS_OPEN", "HKEY_CURRENT_USER"})
        EXPECT_TRUE(used.count(expected)) << "the scripts no longer use " << expected;
    for (const std::string& n : used) EXPECT_TRUE(constants.count(n)) << "undefined in the scripts: " << n;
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
