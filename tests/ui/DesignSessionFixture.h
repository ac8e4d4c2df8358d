#pragma once
// The design environment as the program starts it: a prepared settings
// store, the session with its document and main window, and recording
// services for the prompts. A test changes what its start needs in
// BeforeStart and adds its own set-up after the base's SetUp; a test may
// run it in temporary user, all-users and documents folders instead of the
// test run's.

#include "tests/ui/UiTestSupport.h"

#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"

#include <memory>

namespace doctest {
class DocumentFolders;
}

namespace qvtest {

class DesignSessionTest : public UiTest {
protected:
    enum class Folders {
        OfTheRun,   // the folders the whole test run uses
        Temporary,  // a DocumentFolders of the test's own, the build's bin folder as program folder
    };
    explicit DesignSessionTest(Folders where = Folders::OfTheRun);
    ~DesignSessionTest() override;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartSession()); }
    void TearDown() override {
        CloseSession();
        UiTest::TearDown();
    }

    // Runs after the settings store is prepared, before the start.
    virtual void BeforeStart() {}
    // Prepares the settings store, runs BeforeStart and starts the session;
    // frame is its main window.
    void StartSession();
    // Closes the main window (a changed document or a running build asks
    // nothing) and ends the session.
    void CloseSession();

    CDesignDoc& Doc() { return session->Document(); }

private:
    struct OwnServices;
    std::unique_ptr<OwnServices> m_own;
    std::unique_ptr<doctest::DocumentFolders> m_folders;

protected:
    // Where the prompts, pickers and help requests of the test go.
    qv::platform::RecordingServices& rec;
    std::unique_ptr<CDesignSession> session;
    CMainFrame* frame = nullptr;
};

} // namespace qvtest
