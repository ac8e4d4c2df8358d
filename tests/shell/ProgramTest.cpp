// The program run from outside, as a user or a build server runs it: no
// display, its own settings folder.
#include "platform/WinPath.h"
#include "shell/ProgramStart.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>


namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

class ProgramTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;

    // Runs the program in dir with its arguments.
    RunResult Run(const std::vector<std::string>& args, const char* name = "quorvane") {
        const std::string program = std::string(QV_BIN_DIR) + "/" + name;
        qvtest::ChildCommand command(program, args, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"},
                                     {"XDG_CONFIG_HOME=" + dir.hostPath("config")});

        const std::string outPath = dir.hostPath("stdout.txt"), errPath = dir.hostPath("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, dir.host().c_str());
        RunResult r;
        pid_t pid;
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, command.argv(), command.envp());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << program;
        if (rc != 0) return r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = qvtest::ReadHostFile(outPath);
        r.err = qvtest::ReadHostFile(errPath);
        unlink(outPath.c_str());
        unlink(errPath.c_str());
        return r;
    }

    bool SettingsFolderExists() { return qvtest::HostExists(dir.hostPath("config/Zendrow/Quorvane/3.0")); }
};

TEST_F(ProgramTest, UnattendedBuildExitStatuses) {
    const std::string project = "<DocumentData><ProductID>Quorvane</ProductID></DocumentData>\r\n";
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.qv2"), project));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("empty.qv2"), ""));
    struct Case {
        const char* trace;
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
    };
    const std::string here = qv::platform::HostToWinPath(dir.host());
    const Case cases[] = {
        {"missing project, relative path", {"/BUILD", "missing.qv2"}, 3, here + "\\missing.qv2: File not found."},
        {"zero-byte project", {"/build", dir.hostPath("empty.qv2")}, 3, "Empty project file."},
        {"a folder is no project", {"/BUILD", dir.host()}, 3,
         "quorvane: Cannot open \"" + here + "\": it is a folder.\n"},
        {"no project named", {"/BUILD", "/STDOUT"}, 3, "quorvane: no project file named."},
        {"a file that is no project", {"/BUILD", "/STDOUT", "/LOG:build.log", "p.qv2"}, 3,
         "Error Loading Document: Not a Quorvane project file."},
        {"first non-switch is the project", {"/BUILD", "empty.qv2", "p.qv2"}, 3, "Empty project file."},
        {"/BUILDX is no switch: no build", {"/BUILDX", "p.qv2"}, 1, "no display to show the windows on"},
        {"build switches without /BUILD", {"/STDOUT", "/CONFIG:x", "p.qv2"}, 1,
         "no display to show the windows on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");  // no banner, nothing but what a build prints
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_TRUE(SettingsFolderExists());
    }
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("p.qv2")), project);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("empty.qv2")), "");
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("build.log")));
}

// What the project path names, when it is no file a build can read, is
// said as the window program says it, and the build ends at once: a pipe
// is never opened (it would block), a sparse file of 2 GB never read (it
// took minutes and gigabytes before the parser refused it).
TEST_F(ProgramTest, APathThatCannotBeAProjectIsSaidForWhatItIs) {
    qvtest::UnwrittenPipe pipe(dir.hostPath("pipe.qv2"));
    ASSERT_EQ(symlink("loop-b.qv2", dir.hostPath("loop-a.qv2").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.qv2", dir.hostPath("loop-b.qv2").c_str()), 0);
    ASSERT_EQ(symlink("gone.qv2", dir.hostPath("dangling.qv2").c_str()), 0);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("big.qv2"), ""));
    ASSERT_EQ(truncate(dir.hostPath("big.qv2").c_str(), 2147483648LL), 0);
    const std::string here = qv::platform::HostToWinPath(dir.host());
    struct Case {
        std::string path;  // host form, given on the command line
        std::string win;
        const char* what;
    };
    const Case cases[] = {
        {dir.hostPath("pipe.qv2"), here + "\\pipe.qv2", "is a named pipe"},
        {"/dev/null", "Z:\\dev\\null", "is a device"},
        {dir.hostPath("loop-a.qv2"), here + "\\loop-a.qv2", "is a loop of symbolic links"},
        {dir.hostPath("dangling.qv2"), here + "\\dangling.qv2", "is a symbolic link to nothing"},
        {dir.hostPath("big.qv2"), here + "\\big.qv2",
         "is too large to be a project (2147483648 bytes; a project has at most 1073741823)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RunResult r = Run({"/BUILD", "/STDOUT", c.path});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quorvane: Cannot open \"" + c.win + "\": it " + c.what + ".\n");
    }
    EXPECT_FALSE(pipe.Opened());
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("gone.qv2")));
}

// A project file this user may not read is said so, by the check of the
// project path and on the unattended road alike, and nothing is opened
// (before, the road went on to "Invalid XML file."). The superuser reads
// every file: then the checks run as the user nobody in a child.
TEST_F(ProgramTest, AProjectThatMayNotBeReadIsSaidSo) {
    const std::string project = "<DocumentData><ProductID>Quorvane</ProductID></DocumentData>\r\n";
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("locked.qv2"), project));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("open.qv2"), project));
    ASSERT_EQ(chmod(dir.hostPath("locked.qv2").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.hostPath("open.qv2").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.host().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.hostPath("config").c_str(), 0755), 0);
    const std::string locked = qv::platform::HostToWinPath(dir.hostPath("locked.qv2"));
    const std::string said = "Cannot open \"" + locked + "\": it cannot be read (permission denied).";

    uid_t uid = geteuid();
    gid_t gid = getegid();
    const bool root = uid == 0;
    if (root) {
        const passwd* user = getpwnam("nobody");
        if (!user) GTEST_SKIP() << "this machine has no unprivileged user to read as";
        uid = user->pw_uid;
        gid = user->pw_gid;
        ASSERT_EQ(chown(dir.hostPath("config").c_str(), uid, gid), 0);
    }
    // Runs the check in a child as the user; its exit status (10: could not
    // become the user; 11: the user cannot reach the folder).
    const auto asUser = [&](const std::function<int()>& check) {
        const pid_t child = fork();
        if (child == 0) {
            if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(10);
            if (access(dir.host().c_str(), X_OK) != 0) _exit(11);
            _exit(check());
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };

    // The check itself: 1 the readable file refused, 2 the locked one not
    // said so, 3 the whole message.
    const int checked = asUser([&] {
        if (!ProjectPathProblem(qv::platform::HostToWinPath(dir.hostPath("open.qv2"))).empty()) return 1;
        const std::string problem = ProjectPathProblem(locked);
        if (problem != "cannot be read (permission denied)") return 2;
        return ProjectPathMessage(locked, problem) == said ? 0 : 3;
    });
    if (checked == 11) GTEST_SKIP() << "user nobody cannot reach " << dir.host();
    EXPECT_EQ(checked, 0) << "10: could not become nobody; 1-3: see the check";

    // The unattended road, the program run as the user.
    const std::string errPath = dir.hostPath("stderr.txt"), outPath = dir.hostPath("stdout.txt");
    const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
    qvtest::ChildCommand command(program, {"/BUILD", "/STDOUT", dir.hostPath("locked.qv2")},
                                 {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"},
                                 {"XDG_CONFIG_HOME=" + dir.hostPath("config")});
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(out >= 0 && err >= 0);
    const int status = asUser([&] {
        if (dup2(out, 1) < 0 || dup2(err, 2) < 0) return 12;
        execve(program.c_str(), command.argv(), command.envp());
        return 13;
    });
    close(out);
    close(err);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(qvtest::ReadHostFile(outPath), "");
    EXPECT_EQ(qvtest::ReadHostFile(errPath), "quorvane: " + said + "\n");
    EXPECT_EQ(chmod(dir.hostPath("locked.qv2").c_str(), 0644), 0);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("locked.qv2")), project);
}

TEST_F(ProgramTest, ANewProjectBuildsUnattendedAndStaysAsItWas) {
    // A new project's versions have no files: the build stops with its
    // numbered error, logs it and leaves the project file as it was.
    ASSERT_EQ(Run({"new", dir.hostPath("new.qv2")}, "qv-project").status, 0);
    const std::string before = qvtest::ReadHostFile(dir.hostPath("new.qv2"));
    RunResult r = Run({"/BUILD", "/STDOUT", "/LOG:build.log", "new.qv2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quorvane: build failed with error "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Starting build...\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Build failed - 1 Error(s)"), std::string::npos) << r.out;
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("new.qv2")), before);
    const std::string log = qvtest::ReadHostFile(dir.hostPath("build.log"));
    EXPECT_NE(log.find("--------- Errors ---------"), std::string::npos) << log;

    RunResult missing = Run({"/BUILD", "/STDOUT", "/CONFIG:Nope", "new.qv2"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "Error (-3): Unattended build failed.  Could not find build configuration: Nope\r\n");
}

TEST_F(ProgramTest, RegistryInitModeCreatesNothing) {
    for (auto args : {std::vector<std::string>{"/REGISTRYINIT"},
                      std::vector<std::string>{"/BUILD", "/registryinit", "missing.qv2"}}) {
        RunResult r = Run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(SettingsFolderExists());
    }
}

} // namespace
