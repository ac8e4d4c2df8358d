// The build with its status cache makes the patch it makes without one, and
// a program the build runs that changes the versions' files is seen: the
// files are looked at again after it.

#include "BuilderFixtures.h"
#include "WholeBuildFixture.h"

#include "builder/BuildRequest.h"
#include "builder/ConsoleBuilder.h"
#include "builder/DesignDocBuildDocument.h"
#include "document/DesignDoc.h"
#include "examples/VersionFileEntry.h"
#include "platform/Services.h"
#include "platform/StatusCache.h"
#include "platform/WinPath.h"
#include "project/BuildConfigList.h"
#include "project/PatchVersion.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace statuscachebuild {

namespace fs = std::filesystem;

std::string Lines(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) { return "line " + std::to_string((i * 31 + seed) % 997) + "\n"; });
}

class BuildStatusCacheTest : public ::testing::Test {
protected:
    // Declared before the two variables below, whose initialisers ask it for paths; members are
    // built in this order and destroyed in reverse.
    qvtest::TempDir dir;
    qvtest::ScopedEnv config{"XDG_CONFIG_HOME", dir.hostPath("config").c_str()};
    qvtest::ScopedEnv tmp{"TMPDIR", dir.host().c_str()};

    void SetUp() override {
        // Small files in folders, changed, unchanged, new and gone.
        for (int i = 0; i < 24; ++i) {
            const std::string rel = "sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt";
            const std::string old = Lines(600 + 50 * static_cast<size_t>(i), i);
            // The remainder of i by 6 picks the case: 5 is only in 2.0, 4 only in 1.0, 1 and 3 are
            // the same in both, and 0 and 2 gain a last line in 2.0. So f5 is new, f4 is gone, f1
            // is unchanged and f0 ends with "changed 0".
            if (i % 6 != 5) Put("1.0/" + rel, old);
            if (i % 6 == 4) continue;
            Put("2.0/" + rel, i % 2 ? old : old + "changed " + std::to_string(i) + "\n");
        }
        // Both versions have 900 lines, but the seeds differ by one, so no line matches its
        // counterpart.
        Put("1.0/key.txt", Lines(900, 1));
        Put("2.0/key.txt", Lines(900, 2));
    }
    // A failed assertion here returns from Put only; the caller goes on with the failure recorded.
    void Put(const std::string& rel, const std::string& bytes) {
        fs::create_directories(fs::path(dir.hostPath("product/" + rel)).parent_path());
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("product/" + rel), bytes));
    }
    // The file lists come from what is on disk now, so the versions' files must be put in place
    // before this call.
    void MakeProject(const std::string& preBuild, const std::string& preBuildArgs) {
        buildtest::SaveTwoVersionProject(
            dir, "product\\Bench.qv2", "BenchPatch.exe", [&](CDesignDoc& doc, CBuildConfig& release) {
            for (const char* v : {"1.0", "2.0"}) {
                CPatchVersion* version = doc.FindVersion(v);
                const fs::path root = dir.hostPath(std::string("product/") + v);
                std::vector<std::string> files;
                for (const auto& e : fs::recursive_directory_iterator(root))
                    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
                // Directory iteration has no set order; sorting gives the project the same entry
                // order on each run.
                std::sort(files.begin(), files.end());
                for (const auto& rel : files) {
                    const fs::path p(rel);
                    auto entry = VersionFileEntry(doc, v, p.filename().string(), rel == "key.txt");
                    if (p.has_parent_path()) {
                        entry->Source += "\\" + p.parent_path().string();
                        // Built from the Source just extended: for sub0/f0.txt, Source and Dest
                        // gain "\sub0" and FullName ends in "\sub0\f0.txt".
                        entry->FullName = entry->Source + "\\" + entry->FileName;
                        entry->Dest += "\\" + p.parent_path().string();
                    }
                    version->Files.push_back(std::move(entry));
                }
            }
            doc.ProjectData.DeleteLegacyFiles = 1;
            doc.ProjectData.CacheDiffFiles = 1;
            doc.ProjectData.CacheCompFileSizes = 1;
            // The same folder that Build deletes before it starts.
            doc.ProjectData.CacheFolder = dir.winPath("product\\Cache");
            release.PreBuildProg = preBuild;
            release.PreBuildCmdLine = preBuildArgs;
            release.PreBuildWait = 1;
        });
    }
    // One cold build on `threads` threads, the patch kept as name.exe.
    void Build(unsigned threads, const std::string& name) {
        fs::remove_all(dir.hostPath("product/Cache"));
        const buildtest::ConsoleBuild built =
            buildtest::RunConsoleBuild(dir, "product\\Bench.qv2", threads, name + ".log");
        EXPECT_EQ(built.code, 0) << built.log;
        // Moved away so that the next build's output does not replace it. If a failed build left
        // no file, rename throws and ends the test.
        fs::rename(dir.hostPath("product/Output/BenchPatch.exe"), dir.hostPath(name + ".exe"));
    }
    // qv-inspect with these arguments: its exit status and what it said.
    int Inspect(const std::string& args, std::string& said) {
        const std::string out = dir.hostPath("inspect.txt");
        // Standard error is joined to standard output after the redirection, so both land in the
        // file, which each call overwrites.
        const std::string command = std::string("'") + QV_BIN_DIR + "/qv-inspect' " + args + " >'" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        said = qvtest::ReadHostFile(out);
        // A command that was ended by a signal, or could not be started, gives -1 and so never
        // passes for 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Quoted for the shell; this holds while the path itself has no single quote.
    std::string Q(const std::string& name) { return "'" + dir.hostPath(name) + "'"; }
};

} // namespace statuscachebuild

using statuscachebuild::BuildStatusCacheTest;
using statuscachebuild::Lines;
namespace fs = std::filesystem;

TEST_F(BuildStatusCacheTest, SamePatchWithAndWithoutTheCacheAtOneAndFourThreads) {
    MakeProject("", "");
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    Build(1, "warm-up");  // every file read once: the same access times after
    // The switch is static, so it outlasts this build and must be turned on again before the
    // cached ones.
    qv::platform::ScopedStatusCache::SetKeeping(false);
    Build(1, "plain-1");
    qv::platform::ScopedStatusCache::SetKeeping(true);
    Build(1, "cached-1");
    Build(4, "cached-4");
    // The four-thread build is also compared with the one-thread plain build, so a difference due
    // to threading would show here too.
    for (const char* other : {"cached-1", "cached-4"}) {
        SCOPED_TRACE(other);
        std::string said;
        EXPECT_EQ(Inspect("--compare " + Q("plain-1.exe") + " " + Q(std::string(other) + ".exe"), said), 0) << said;
        EXPECT_EQ(said.find("FAIL"), std::string::npos) << said;
        EXPECT_EQ(Inspect(Q(std::string(other) + ".exe") + " --apply", said), 0) << said;
    }
}

TEST_F(BuildStatusCacheTest, FilesAProgramOfTheBuildRewritesAreReadAgain) {
    // The pre-build program runs after the versions' files were checked:
    // it writes a longer changed file over one of the newest version's.
    Put("longer.txt", Lines(5000, 77));
    const std::string cp = fs::exists("/usr/bin/cp") ? "/usr/bin/cp" : "/bin/cp";
    // The program is given as a Windows path, but its arguments stay host paths because cp reads
    // them itself. longer.txt lies beside the version folders, so neither version lists it.
    MakeProject(qv::platform::HostToWinPath(cp),
                dir.hostPath("product/longer.txt") + " " + dir.hostPath("product/2.0/sub0/f0.txt"));
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    Build(2, "rewritten");
    // Proves that the copy took place; otherwise the checks below could pass with f0.txt never
    // rewritten.
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("product/2.0/sub0/f0.txt")), Lines(5000, 77));
    std::string said;
    EXPECT_EQ(Inspect(Q("rewritten.exe") + " --apply", said), 0) << said;
    EXPECT_EQ(said.find("FAIL"), std::string::npos) << said;
}
