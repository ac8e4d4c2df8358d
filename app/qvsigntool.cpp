// qv-signtool: takes the command line of either Windows signing tool and
// signs the file with osslsigncode.
//   sign [/f PFX] [/p PASSWORD] [/d TEXT] [/du URL] [/t URL] FILE
//   [/spc CERTS] [/v KEY] [/p PASSWORD] [/n TEXT] [/i URL] [/t URL] FILE
// Paths may be in Windows form (through the drive map) or host form. The
// signed file is written into an exclusively created folder beside FILE
// and renamed over FILE only when osslsigncode succeeded. osslsigncode is run
// directly, never through a shell; QV_OSSLSIGNCODE may name it.
#include "platform/PeImage.h"
#include "platform/WinPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kUsageError = 2;
constexpr int kFileError = 3;

int Fail(int code, const std::string& text) {
    std::fprintf(stderr, "qv-signtool: %s\n", text.c_str());
    return code;
}

std::string HostPath(const std::string& path) {
    if (!qv::platform::IsAbsoluteWinPath(path)) return path;
    std::string host;
    if (!qv::platform::WinToHostPath(path, host)) return path;
    return host;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string FindOsslsigncode() {
    if (const char* own = std::getenv("QV_OSSLSIGNCODE"); own && *own) return own;
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) {
            std::string candidate = dirs.substr(start, end - start) + "/osslsigncode";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return "";
}

int RunTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return Fail(kFileError, "cannot start " + args[0] + ": " + std::strerror(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Fail(kFileError, "lost the signing process");
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return Fail(kFileError, "osslsigncode ended by a signal");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool signTool = !args.empty() && args[0] == "sign";
    size_t first = signTool ? 1 : 0;

    // The switches of each form and the osslsigncode option each becomes;
    // paths are mapped to the host.
    struct Switch {
        const char* option;
        bool path;
    };
    const std::map<std::string, Switch> signToolSwitches = {
        {"/f", {"-pkcs12", true}}, {"/p", {"-pass", false}}, {"/d", {"-n", false}},
        {"/du", {"-i", false}},    {"/t", {"-t", false}},
    };
    const std::map<std::string, Switch> signCodeSwitches = {
        {"/spc", {"-spc", true}}, {"/v", {"-key", true}}, {"/p", {"-pass", false}},
        {"/n", {"-n", false}},    {"/i", {"-i", false}},  {"/t", {"-t", false}},
    };
    const auto& table = signTool ? signToolSwitches : signCodeSwitches;

    std::map<std::string, std::string> values;
    std::vector<std::string> files;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && (a[0] == '/' || a[0] == '-') && !(a[0] == '/' && a.find('/', 1) != std::string::npos)) {
            std::string key = a;
            key[0] = '/';
            for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto it = table.find(key);
            if (it == table.end()) {
                return Fail(kUsageError, "unknown switch " + a + (signTool ? " (SignTool form)" : " (SignCode form)"));
            }
            if (i + 1 >= args.size()) return Fail(kUsageError, "switch " + a + " needs a value");
            values[key] = args[++i];
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) return Fail(kUsageError, "exactly one file to sign must be given");

    std::vector<std::string> command = {"", "sign"};
    if (!signTool && values.count("/spc") && !values.count("/v")) {
        // A certificate store without a separate key holds both.
        values["/f"] = values["/spc"];
        values.erase("/spc");
    }
    const char* order[] = {"/f", "/spc", "/v", "/p", "/d", "/n", "/du", "/i", "/t"};
    for (const char* key : order) {
        auto v = values.find(key);
        if (v == values.end()) continue;
        auto sw = table.find(key);
        const Switch s = sw != table.end() ? sw->second : Switch{"-pkcs12", true};
        command.push_back(s.option);
        command.push_back(s.path ? HostPath(v->second) : v->second);
    }
    if (!values.count("/f") && !values.count("/spc")) return Fail(kUsageError, "no certificate given");

    const std::string input = HostPath(files[0]);
    std::string bytes;
    if (!ReadFile(input, bytes)) return Fail(kFileError, "cannot read " + files[0] + ": " + std::strerror(errno));
    qv::platform::PeImage pe;
    if (!pe.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return Fail(kFileError, files[0] + " is not a PE file: " + pe.Error());
    }
    struct stat st;
    if (stat(input.c_str(), &st) != 0) return Fail(kFileError, "cannot read " + files[0]);

    command[0] = FindOsslsigncode();
    if (command[0].empty()) return Fail(kFileError, "osslsigncode was not found");

    // osslsigncode refuses an existing output file, so the exclusively
    // created name is a private folder beside the input.
    std::string folder = input + ".qvsign-XXXXXX";
    if (!mkdtemp(folder.data())) {
        return Fail(kFileError, "cannot create a folder beside " + files[0] + ": " + std::strerror(errno));
    }
    const std::string temp = folder + "/signed";
    command.push_back("-in");
    command.push_back(input);
    command.push_back("-out");
    command.push_back(temp);

    int rc = RunTool(command);
    if (rc == 0 && chmod(temp.c_str(), st.st_mode & 07777) != 0) rc = Fail(kFileError, "cannot set the mode of the signed file");
    if (rc == 0 && rename(temp.c_str(), input.c_str()) != 0) {
        rc = Fail(kFileError, "cannot replace " + files[0] + ": " + std::strerror(errno));
    }
    unlink(temp.c_str());
    rmdir(folder.c_str());
    if (rc != 0) return rc;
    return 0;
}
