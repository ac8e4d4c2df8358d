// The windows' test program: the application base around GoogleTest, in
// temporary XDG folders.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"

#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/qv-ui-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root) return 1;
    const std::string base = root;
    for (const char* sub : {"config", "data", "cache", "runtime", "home"})
        std::filesystem::create_directories(base + "/" + sub);
    std::filesystem::permissions(base + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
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
        return RUN_ALL_TESTS();
    });
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return result;
}
