// The windows' test program: the application base around GoogleTest, in
// temporary XDG folders.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"

#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace qvtest {

void PumpUi() {
    for (int i = 0; i < 3; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        PumpUi();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

bool WaitForOutside(const std::function<bool()>& condition) {
    // The other process answers in its own time, however slowly this one
    // pumps: the limit is time, not rounds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        PumpUi();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void UiTest::TearDown() {
    PumpUi();
    if (!wxTopLevelWindows.IsEmpty()) {
        ADD_FAILURE() << wxTopLevelWindows.GetCount() << " window(s) left open";
        for (wxWindow* w : wxTopLevelWindows) w->Destroy();
        PumpUi();
    }
}

} // namespace qvtest

namespace {

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    // wxGTK's note that another program's clipboard answer came after it
    // had stopped waiting (xclip under load); the late answer is dropped.
    if (msg.Contains("alien clipboard")) return;
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

// Ends the program, naming the test, when one test runs past the limit (a
// wait on another program that never answers), rather than leaving the hang
// to the runner's limit for the whole program.
class HangWatch : public testing::EmptyTestEventListener {
public:
    explicit HangWatch(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Watch(); }) {}
    ~HangWatch() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void OnTestStart(const testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = std::string(info.test_suite_name()) + "." + info.name();
        m_started = std::chrono::steady_clock::now();
        // The walk through the whole program gets what the runner gives it
        // (tests/CMakeLists.txt), short of its end.
        m_testLimit = std::string(info.test_suite_name()) == "ProgramWalkTest" ? std::chrono::seconds(580) : m_limit;
        m_running = true;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            if (m_running && std::chrono::steady_clock::now() - m_started > m_testLimit) {
                std::fprintf(stderr, "\n%s: still running after %lld s, ended\n", m_name.c_str(),
                             static_cast<long long>(m_testLimit.count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
            m_wake.wait_for(lock, std::chrono::seconds(1));
        }
    }

    const std::chrono::seconds m_limit;
    std::chrono::seconds m_testLimit{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_name;
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    char pattern[] = "/tmp/qv-ui-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root) return 1;
    const std::string base = root;
    for (const char* sub : {"config", "data", "cache", "runtime", "home"})
        std::filesystem::create_directories(base + "/" + sub);
    std::filesystem::permissions(base + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    // The test runner's cache folder, made once per run, spares every test
    // rebuilding what the libraries cache there (fontconfig's font lists on
    // a machine whose system cache is stale); settings stay private.
    const char* sharedCache = std::getenv("QV_TEST_CACHE_HOME");
    const bool useShared = sharedCache && *sharedCache && std::filesystem::is_directory(sharedCache);
    setenv("XDG_CACHE_HOME", useShared ? sharedCache : (base + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("HOME", (base + "/home").c_str(), 1);
    setenv("GTK_THEME", "Adwaita", 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);

    const int result = CUiApplication::Run(argc, argv, new CUiApplication, [] {
        wxSetAssertHandler(AssertToFailure);
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        HangWatch watch(std::chrono::seconds(180));
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        listeners.Append(&watch);
        const int status = RUN_ALL_TESTS();
        listeners.Release(&watch);
        return status;
    });
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return result;
}
