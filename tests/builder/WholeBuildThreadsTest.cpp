// A whole build of a small product on one thread and on several, cold and
// warm with the diff cache: every patch has the same entries (the inspector
// compares them uncompressed, the configuration file's password and build
// time aside), and the builds log the same lines. And a whole build of a
// folder whose names the build leaves out, proved by applying the patch.

#include "BuilderFixtures.h"
#include "WholeBuildFixture.h"

#include "builder/BuildRequest.h"
#include "builder/ParallelDeflate.h"
#include "builder/ConsoleBuilder.h"
#include "builder/DesignDocBuildDocument.h"
#include "document/DesignDoc.h"
#include "examples/VersionFileEntry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/BuildConfigList.h"
#include "project/PatchVersion.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using buildtest::ListHost;
using qvtest::Noise;

namespace {

std::string Text(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "entry " + std::to_string((i * 29 + seed) % 2011) + " of a listing that repeats\n";
    });
}

// The log without the lines that name a time or a size of the patch.
std::string Steady(const std::string& log) {
    std::string out;
    for (const auto& line : buildtest::SplitLines(log)) {
        if (line.find("Total build time") != std::string::npos || line.find("BenchPatch.exe - ") != std::string::npos ||
            line.find(">> Diff engine:") != std::string::npos || line.find(" PM") != std::string::npos ||
            line.find(" AM") != std::string::npos)
            continue;
        out += line + "\n";
    }
    return out;
}

class WholeBuildThreadsTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    // The project is made and built with this test's own preferences, never
    // with what another test left in the run's settings folder.
    qvtest::ScopedEnv config{"XDG_CONFIG_HOME", dir.hostPath("config").c_str()};

    void SetUp() override {
        // The largest file last in file order; a file new in 2.0 (whole
        // whatever is measured), one whose diff loses to the whole file,
        // unchanged ones.
        const std::string big = Text(3u << 20, 1);
        std::string bigNew = big;
        bigNew.replace(1000, 40, Noise(40, 2));
        bigNew.replace(2000000, 10, "ten bytes!");
        Put("1.0/key.txt", Text(5000, 3));
        Put("2.0/key.txt", Text(5000, 4));
        Put("1.0/same.txt", Text(40000, 5));
        Put("2.0/same.txt", Text(40000, 5));
        Put("1.0/noise.bin", Noise(200000, 6));
        Put("2.0/noise.bin", Noise(200000, 7));
        Put("2.0/added.txt", Text(300000, 8));
        Put("1.0/zbig.txt", big);
        Put("2.0/zbig.txt", bigNew);
        MakeProject();
    }
    void Put(const std::string& rel, const std::string& bytes) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("product/" + rel), bytes));
    }
    void MakeProject() { buildtest::SaveCachedProductProject(dir, "product\\Bench.qv2", "BenchPatch.exe"); }
    // One build on threads threads; its log, the patch kept as name.
    std::string Build(unsigned threads, const std::string& name) {
        const buildtest::ConsoleBuild built =
            buildtest::RunConsoleBuild(dir, "product\\Bench.qv2", threads, name + ".log");
        EXPECT_EQ(built.code, 0);
        fs::rename(dir.hostPath("product/Output/BenchPatch.exe"), dir.hostPath(name + ".exe"));
        return built.log;
    }
    // One build on four threads that is to fail: its result and log; the
    // patch, if any, stays where the build put it.
    // tempFolder: the build's temporary folder (Windows form).
    int FailingBuild(const std::string& name, std::string& log, std::string* tempFolder = nullptr) {
        const buildtest::ConsoleBuild built =
            buildtest::RunConsoleBuild(dir, "product\\Bench.qv2", 4, name + ".log");
        log = built.log;
        if (tempFolder)
            *tempFolder = built.tempFolder;
        return built.code;
    }
    std::string Compare(const std::string& a, const std::string& b, int& rc) {
        const std::string out = dir.hostPath("compare.txt");
        const std::string command = std::string("'") + QV_BIN_DIR + "/qv-inspect' --compare '" +
                                    dir.hostPath(a + ".exe") + "' '" + dir.hostPath(b + ".exe") + "' >'" + out +
                                    "' 2>&1";
        const int status = std::system(command.c_str());
        rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return qvtest::ReadHostFile(out);
    }
};

} // namespace

TEST_F(WholeBuildThreadsTest, OneAndFourThreadsColdAndWarmGiveTheSameEntriesAndLog) {
    qvtest::ScopedEnv tmp("TMPDIR", dir.host().c_str());
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    // Every file read once, so that all builds see the same access times.
    Build(1, "warm-up");
    struct Run {
        unsigned threads;
        const char* name;
        bool cold;
    } runs[] = {{1, "cold-1", true}, {1, "warm-1", false}, {4, "cold-4", true}, {4, "warm-4", false}};
    std::vector<std::string> logs;
    for (const auto& r : runs) {
        if (r.cold)
            fs::remove_all(dir.hostPath("product/Cache"));
        logs.push_back(Build(r.threads, r.name));
    }
    EXPECT_NE(logs[0].find("Diff file created"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("Diff file found in cache"), std::string::npos) << logs[1];
    EXPECT_NE(logs[0].find("File does not exist in all old versions"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("Sum of comressed diff sizes exceeds"), std::string::npos) << logs[0];
    EXPECT_EQ(Steady(logs[2]), Steady(logs[0]));
    EXPECT_EQ(Steady(logs[3]), Steady(logs[1]));
    // The warm build at four threads kept the cold one's streams.
    bool kept = false;
    for (const auto& name : ListHost(dir.hostPath("product/Cache")))
        kept |= name.rfind("deflate9_", 0) == 0;
    EXPECT_TRUE(kept);
    for (const char* other : {"warm-1", "cold-4", "warm-4"}) {
        SCOPED_TRACE(other);
        int rc = -1;
        const std::string compared = Compare("cold-1", other, rc);
        EXPECT_EQ(rc, 0) << compared;
        EXPECT_NE(compared.find("same _qx_qv2_patchbindata.dat\n"), std::string::npos) << compared;
        EXPECT_EQ(compared.find("FAIL"), std::string::npos) << compared;
    }
}

// A document that serves one build (the program's unattended road) lets its
// file entries go once the build has its copy: the same patch as a build
// whose document keeps them, and the project on disk is never overwritten
// by what is left.
TEST_F(WholeBuildThreadsTest, ADocumentServingOneBuildLetsItsEntriesGoAndNeverSaves) {
    qvtest::ScopedEnv tmp("TMPDIR", dir.host().c_str());
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string project = qvtest::ReadHostFile(dir.hostPath("product/Bench.qv2"));
    // Every file read once, so that both builds see the same access times.
    Build(1, "warm-up");
    struct Run {
        bool oneBuild;
        const char* name;
    } runs[] = {{false, "kept"}, {true, "released"}};
    std::vector<buildtest::ConsoleBuild> built;
    for (const auto& r : runs) {
        fs::remove_all(dir.hostPath("product/Cache"));
        built.push_back(
            buildtest::RunConsoleBuild(dir, "product\\Bench.qv2", 4, std::string(r.name) + ".log", r.oneBuild));
        ASSERT_EQ(built.back().code, 0) << built.back().log;
        fs::rename(dir.hostPath("product/Output/BenchPatch.exe"), dir.hostPath(std::string(r.name) + ".exe"));
    }
    EXPECT_EQ(built[0].entriesAfter, 9u);
    EXPECT_EQ(built[1].entriesAfter, 0u);
    EXPECT_FALSE(built[1].savedAfter);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("product/Bench.qv2")), project);
    EXPECT_EQ(Steady(built[1].log), Steady(built[0].log));
    int rc = -1;
    const std::string compared = Compare("kept", "released", rc);
    EXPECT_EQ(rc, 0) << compared;
    EXPECT_NE(compared.find("same _qx_qv2_patchbindata.dat\n"), std::string::npos) << compared;
    EXPECT_EQ(compared.find("FAIL"), std::string::npos) << compared;
}

// A file that fails while the patch's entries are compressed, or a chunk's
// task that throws, fails the build with the file and the reason in its
// log; the patch of the last build stays byte for byte and the build's
// temporary folder goes. The throwing task ended the program, and the
// failing file was logged as "Operation cancelled" (32).
TEST_F(WholeBuildThreadsTest, AFailingWorkerFailsTheBuildAndKeepsTheOldPatch) {
    qvtest::ScopedEnv tmp("TMPDIR", dir.host().c_str());
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    std::string log;
    ASSERT_EQ(FailingBuild("first", log), 0) << log;
    const std::string patch = dir.hostPath("product/Output/BenchPatch.exe");
    const std::string before = qvtest::ReadHostFile(patch);
    ASSERT_FALSE(before.empty());
    const std::vector<std::string> around = ListHost(dir.host());

    // Each case breaks the first file of the diff cache whose chunk is
    // compressed (the others wait for that), in a build without kept
    // streams or diffs; the product's own files are never touched.
    // Nothing throws out of std::call_once (a waiting thread would wait
    // for ever): the file is chosen there, and every chunk of it throws.
    struct Case {
        const char* name;
        std::function<void(const std::string& host)> breakIt;
        bool throws;
        const char* reason;
    } cases[] = {
        {"a chunk out of memory", [](const std::string&) {}, true, "not enough memory"},
        {"the file replaced by a folder",
         [](const std::string& host) {
             fs::remove(host);
             fs::create_directory(host);
         },
         false, "Is a directory"},
    };
    struct Unhook {
        ~Unhook() { SetChunkTaskHookForTest(nullptr); }
    } unhook;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.hostPath("product/Cache"));
        auto once = std::make_shared<std::once_flag>();
        std::string broken;
        std::string tempFolder;
        const std::string cache = dir.hostPath("product/Cache/");
        SetChunkTaskHookForTest([&, once](const std::string& source, size_t) {
            if (source.rfind(cache, 0) != 0)
                return;
            std::call_once(*once, [&] {
                broken = source;
                c.breakIt(source);
            });
            if (c.throws && source == broken)
                throw std::bad_alloc();
        });
        // 2091: the unattended build exits with status 1.
        EXPECT_EQ(FailingBuild(c.name, log, &tempFolder), 2091);
        SetChunkTaskHookForTest(nullptr);
        ASSERT_FALSE(broken.empty());
        EXPECT_NE(log.find(qv::platform::HostToWinPath(broken) + ": " + c.reason + "\r\n"), std::string::npos)
            << broken << "\n"
            << log;
        EXPECT_NE(log.find("Failed to compress files (5) stage 1"), std::string::npos) << log;
        EXPECT_EQ(log.find("cancelled"), std::string::npos) << log;
        EXPECT_NE(log.find("Build failed"), std::string::npos) << log;
        EXPECT_TRUE(qvtest::ReadHostFile(patch) == before) << "the old patch changed";
        // The build's temporary folder went, and nothing new is left beside
        // the build's logs.
        std::string tempHost;
        EXPECT_TRUE(qv::platform::WinToHostPath(tempFolder, tempHost)) << tempFolder;
        EXPECT_FALSE(tempHost.empty());
        EXPECT_FALSE(fs::exists(tempHost)) << tempHost;
        std::vector<std::string> now;
        for (const auto& name : ListHost(dir.host()))
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0)
                now.push_back(name);
        std::vector<std::string> expected;
        for (const auto& name : around)
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0)
                expected.push_back(name);
        EXPECT_EQ(now, expected);
    }
}

// The newest version's folder holds names the build leaves out (a 255-byte
// name, whose path is too long; names with a newline, a backslash and a
// colon, which a Windows path cannot hold), taken in by a folder reference:
// the build leaves them out, and the proof by applying the
// patch leaves them out of the newest folder as the build did, says so,
// and finds the patched copy equal.
TEST(WholeBuildLeftOutNames, AFolderOfNamesTheBuildLeavesOutIsProvedByApplying) {
    qvtest::TempDir dir;
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", dir.hostPath("config").c_str());
    qvtest::ScopedEnv tmp("TMPDIR", dir.host().c_str());
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string longName = std::string(251, 'n') + ".txt";
    const std::vector<std::string> odd = {longName, "new\nline.txt", "back\\slash.txt", "co:lon.txt"};
    const auto put = [&](const std::string& rel, const std::string& bytes) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("product/" + rel), bytes));
    };
    put("1.0/key.txt", Text(5000, 3));
    put("2.0/key.txt", Text(5000, 4));
    put("2.0/data/kept.txt", "a file the build takes");
    for (const std::string& name : odd) put("2.0/data/" + name, "left out: " + name);
    put("2.0/data/sub/" + odd[1], "left out below too");
    buildtest::SaveTwoVersionProject(
        dir, "product\\Odd.qv2", "Odd.exe", [&](CDesignDoc& doc, CBuildConfig&) {
        for (const char* v : {"1.0", "2.0"})
            doc.FindVersion(v)->Files.push_back(VersionFileEntry(doc, v, "key.txt", true));
        auto ref = std::make_unique<CSetupFileData>();
        ref->FldRef = 1;
        ref->Source = dir.winPath("product\\2.0\\data");
        ref->FullName = ref->Source;
        ref->FileName = "*.*";
        ref->Recurse = 1;
        ref->Dest = "%AppFolder%\\data";
        ref->RTSource = "Archive";
        doc.FindVersion("2.0")->Files.push_back(std::move(ref));
    });
    const buildtest::ConsoleBuild built =
        buildtest::RunConsoleBuild(dir, "product\\Odd.qv2", 0, "odd.log");
    ASSERT_EQ(built.code, 0) << built.log;

    const std::string report = dir.hostPath("inspect.txt");
    const std::string command = std::string("'") + QV_BIN_DIR + "/qv-inspect' '" +
                                dir.hostPath("product/Output/Odd.exe") + "' --apply >'" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = qvtest::ReadHostFile(report);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << text;
    EXPECT_EQ(text.find("FAIL"), std::string::npos) << text;
    EXPECT_NE(text.find("apply 1.0: 2 files equal the newest version's folder\n"), std::string::npos) << text;
    for (const std::string& name : {std::string("data/") + longName, std::string("data/new\\x0Aline.txt"),
                                    std::string("data/back\\slash.txt"), std::string("data/co:lon.txt"),
                                    std::string("data/sub/new\\x0Aline.txt")}) {
        EXPECT_NE(text.find("apply 1.0 newest folder: " + name + " left out as the build leaves it out: "),
                  std::string::npos)
            << name << "\n" << text;
    }
}
