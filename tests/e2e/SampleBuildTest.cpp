// The bundled sample project built from outside, as `make demo` builds it:
// no display, a private settings and temporary folder.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

} // namespace

TEST(SampleBuild, BuildsAPatchThatTheInspectorApplies) {
    qvtest::TempDir dir;
    const std::string demo = dir.hostPath("demo");
    fs::copy(std::string(QV_BIN_DIR) + "/../demo", demo, fs::copy_options::recursive);
    fs::remove_all(demo + "/Output");
    fs::create_directories(dir.hostPath("tmp"));
    const std::string project = demo + "/Sample.qv2";
    const std::string before = qvtest::ReadHostFile(project);
    ASSERT_FALSE(before.empty());

    const std::string env = "env -u DISPLAY XDG_CONFIG_HOME=" + Quote(dir.hostPath("config")) +
                            " TMPDIR=" + Quote(dir.hostPath("tmp")) + " ";
    const std::string out = dir.hostPath("stdout.txt");
    ASSERT_EQ(Shell("cd " + Quote(demo) + " && " + env + Quote(std::string(QV_BIN_DIR) + "/quorvane") +
                    " /BUILD Sample.qv2 /STDOUT /LOG:build.log >" + Quote(out) + " 2>&1"),
              0)
        << qvtest::ReadHostFile(out);
    const std::string printed = qvtest::ReadHostFile(out);
    EXPECT_NE(printed.find("Build completed successfully - 0 Error(s), 0 Warning(s)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("> Legacy file found: "), std::string::npos);
    const std::string log = qvtest::ReadHostFile(demo + "/build.log");
    EXPECT_NE(log.find("Build completed successfully"), std::string::npos);
    EXPECT_EQ(qvtest::ReadHostFile(project), before);

    const std::string patch = demo + "/Output/SamplePatch.exe";
    ASSERT_TRUE(qvtest::HostExists(patch));
    EXPECT_EQ(Shell(Quote(std::string(QV_BIN_DIR) + "/qv-inspect") + " " + Quote(patch) + " --apply >" +
                    Quote(out) + " 2>&1"),
              0)
        << qvtest::ReadHostFile(out);
    // Nothing of the build is left in the temporary folder.
    EXPECT_TRUE(fs::is_empty(dir.hostPath("tmp")));
}
