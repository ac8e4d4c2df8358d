#pragma once
#include "support/TestPaths.h"

#include <cstdint>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// A fresh host folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& host() const { return m_host; }
    // The folder in Windows form (through the drive map).
    std::string win() const;
    // host()/rel and its Windows form.
    std::string hostPath(const std::string& rel) const;
    std::string winPath(const std::string& rel) const;

private:
    std::string m_host;
};

// Whole-file helpers on host paths.
bool WriteHostFile(const std::string& hostPath, const std::string& bytes);
std::string ReadHostFile(const std::string& hostPath);
bool HostExists(const std::string& hostPath);

// A program of the build's bin folder run to its end in workingFolder
// (Windows form), its output captured; exitCode is 0xFFFFFFFF when it
// could not start.
struct ToolRun {
    uint32_t exitCode = 0;
    std::string out, err;
};
ToolRun RunBinTool(const std::string& name, const std::vector<std::string>& args, const std::string& workingFolder);

// A named pipe without a writer, for readers that must never open one. While
// the object lives a thread keeps offering a writer: a reader that did open
// the pipe gets an empty stream at once instead of blocking for ever, and
// Opened() tells the test that it happened.
class UnwrittenPipe {
public:
    explicit UnwrittenPipe(std::string hostPath);
    ~UnwrittenPipe();
    UnwrittenPipe(const UnwrittenPipe&) = delete;
    UnwrittenPipe& operator=(const UnwrittenPipe&) = delete;
    bool Opened() const { return m_opened.load(); }

private:
    std::string m_host;
    std::atomic<bool> m_stop{false}, m_opened{false};
    std::thread m_thread;
};

// Sets an environment variable for the life of the object and restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
private:
    std::string m_name, m_old;
    bool m_had;
};

// Local time for the life of the object.
struct ScopedTimeZone {
    struct Reset {
        ~Reset();  // after TZ is restored
    } reset;
    ScopedEnv env;
    explicit ScopedTimeZone(const char* tz);
};

// The argument and environment vectors of a child program: this process's
// environment without the variables named in drop, then those in set
// ("NAME=value"). The pointers live as long as the object.
class ChildCommand {
public:
    ChildCommand(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& drop, const std::vector<std::string>& set);
    char* const* argv() { return m_argv.data(); }
    char* const* envp() { return m_envp.data(); }

private:
    std::vector<std::string> m_args, m_env;
    std::vector<char*> m_argv, m_envp;
};

} // namespace qvtest
