// Whole builds over a diff cache whose files were damaged or replaced
// between two builds: whatever stands in an entry's place costs that entry
// only. The build passes, the patch applies (checked with qv-inspect), and
// what the cache did not make (a folder, a link, a pipe) is left as found.

#include "BuilderFixtures.h"
#include "WholeBuildFixture.h"
#include "ZipTools.h"

#include "builder/BuildRequest.h"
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

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using buildtest::ListHost;
using qvtest::Noise;

namespace {

std::string Text(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "line " + std::to_string((i * 31 + seed) % 977) + " of a text that comes back\n";
    });
}

// Without the capabilities that let root read and write any file, for as
// long as it lives; threads started meanwhile inherit it. Nothing for other
// users.
class ScopedNoReadOverride {
public:
    ScopedNoReadOverride() {
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~ScopedNoReadOverride() {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    ScopedNoReadOverride(const ScopedNoReadOverride&) = delete;
    ScopedNoReadOverride& operator=(const ScopedNoReadOverride&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

class DamagedCacheBuildTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    qvtest::ScopedEnv config{"XDG_CONFIG_HOME", dir.hostPath("config").c_str()};
    qvtest::ScopedEnv tmp{"TMPDIR", dir.host().c_str()};

    void SetUp() override {
        // A file whose diff wins, one whose diff loses to the whole file, a
        // file new in 2.0 and a key file.
        const std::string app = Text(20000, 1);
        std::string appNew = app;
        appNew.replace(5000, 30, Noise(30, 2));
        Put("1.0/app.txt", app);
        Put("2.0/app.txt", appNew);
        Put("1.0/noise.bin", Noise(30000, 3));
        Put("2.0/noise.bin", Noise(30000, 4));
        Put("2.0/added.txt", Text(3000, 5));
        Put("1.0/key.txt", Text(200, 6));
        Put("2.0/key.txt", Text(200, 7));
        MakeProject();
    }
    void Put(const std::string& rel, const std::string& bytes) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("product/" + rel), bytes));
    }
    void MakeProject() { buildtest::SaveCachedProductProject(dir, "product\\Damaged.qv2", "Patch.exe"); }
    std::string CacheHost(const std::string& name = "") { return dir.hostPath("product/Cache/" + name); }
    std::vector<std::string> DiffNames() {
        std::vector<std::string> out;
        for (const auto& n : ListHost(CacheHost()))
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dif") == 0)
                out.push_back(n);
        return out;
    }

    struct Built {
        int code = -1;
        std::string log;
    };
    // One build; a build that does not end within minutes ends the test
    // program (it cannot be joined).
    Built Build(unsigned threads) {
        auto run = std::async(std::launch::async, [&] {
            const buildtest::ConsoleBuild built =
                buildtest::RunConsoleBuild(dir, "product\\Damaged.qv2", threads, "build.log");
            return Built{built.code, built.log};
        });
        if (run.wait_for(std::chrono::minutes(3)) != std::future_status::ready) {
            std::fprintf(stderr, "DamagedCacheBuildTest: the build hangs\n");
            std::fflush(stderr);
            std::abort();
        }
        return run.get();
    }
    ziptools::ToolResult Inspect() {
        return ziptools::RunTool({std::string(QV_BIN_DIR) + "/qv-inspect", dir.hostPath("product/Output/Patch.exe"),
                                  "--apply"});
    }
};

} // namespace

TEST_F(DamagedCacheBuildTest, WhateverStandsInAnEntrysPlaceCostsThatEntryOnly) {
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string outside = dir.hostPath("outside");
    fs::create_directories(outside);
    // Each damage is done to every diff and whole copy in the cache; check
    // says what must still stand after the next build.
    struct Damage {
        const char* name;
        std::function<void(const std::string& path)> apply;
        std::function<void(const std::string& path)> check;
    } damages[] = {
        {"a folder",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
             qvtest::WriteHostFile(p + "/note.txt", "the user's");
         },
         [](const std::string& p) {
             EXPECT_TRUE(fs::is_directory(fs::symlink_status(p)));
             EXPECT_EQ(qvtest::ReadHostFile(p + "/note.txt"), "the user's");
         }},
        {"a link to nothing",
         [&](const std::string& p) {
             fs::remove(p);
             fs::create_symlink(outside + "/" + fs::path(p).filename().string(), p);
         },
         [&](const std::string& p) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p)));
             EXPECT_TRUE(ListHost(outside).empty()) << "written through the link";
         }},
        {"a link to a copy elsewhere",
         [&](const std::string& p) {
             const std::string copy = outside + "/" + fs::path(p).filename().string();
             fs::rename(p, copy);
             fs::create_symlink(copy, p);
         },
         [&](const std::string& p) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p)));
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::read_symlink(p))));
         }},
        {"a pipe",
         [](const std::string& p) {
             fs::remove(p);
             ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
         },
         [](const std::string& p) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p))); }},
        {"an unreadable file", [](const std::string& p) { fs::permissions(p, fs::perms::none); },
         [](const std::string&) {}},
        {"a diff cut in half",
         [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); },
         [](const std::string&) {}},
    };
    for (unsigned threads : {1u, 4u}) {
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(d.name) + ", " + std::to_string(threads) + " threads");
            fs::remove_all(CacheHost());
            fs::remove_all(outside);
            fs::create_directories(outside);
            Built cold = Build(threads);
            ASSERT_EQ(cold.code, 0) << cold.log;
            const std::vector<std::string> damaged = DiffNames();
            ASSERT_GE(damaged.size(), 3u);  // the diff and two whole copies
            for (const auto& name : damaged)
                d.apply(CacheHost(name));
            Built warm;
            {
                ScopedNoReadOverride unreadable;
                warm = Build(threads);
            }
            EXPECT_EQ(warm.code, 0) << warm.log;
            EXPECT_NE(warm.log.find("Build completed successfully - 0 Error(s), 0 Warning(s)"), std::string::npos) << warm.log;
            // Every entry was damaged: none is taken, each is made again.
            EXPECT_EQ(warm.log.find("found in cache"), std::string::npos) << warm.log;
            const auto inspected = Inspect();
            EXPECT_EQ(inspected.status, 0) << inspected.output;
            for (const auto& name : damaged)
                d.check(CacheHost(name));
            // The cache is whole again: the next build finds every entry.
            Built again = Build(threads);
            EXPECT_EQ(again.code, 0) << again.log;
            EXPECT_NE(again.log.find("Diff file found in cache"), std::string::npos) << again.log;
            EXPECT_EQ(again.log.find("Diff file created"), std::string::npos) << again.log;
            EXPECT_EQ(Inspect().status, 0);
        }
    }
}

TEST_F(DamagedCacheBuildTest, AFileThatCannotBeMadeIsNamedWithTheSystemsReason) {
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    // A cache folder this user may read but not write in.
    fs::create_directories(CacheHost());
    fs::permissions(CacheHost(), fs::perms::owner_read | fs::perms::owner_exec);
    Built b;
    {
        ScopedNoReadOverride noOverride;
        b = Build(1);
    }
    fs::permissions(CacheHost(), fs::perms::owner_all);
    EXPECT_NE(b.code, 0);
    // The first file the stage makes: the copy of the file new in 2.0.
    EXPECT_NE(b.log.find("Could not make copy of target file: " + dir.winPath("product\\Cache\\diff_000001.dif") +
                         " (Permission denied)"),
              std::string::npos)
        << b.log;
}
