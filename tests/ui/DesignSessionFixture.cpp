/*
 * Starts the design environment for a test and takes it down again. The constructor settles which
 * recording services are in place before anything starts. StartSession then prepares the settings,
 * lets the test adjust them and opens the main window. CloseSession clears the changed and
 * building states before closing, so that no question holds up the end.
 */
#include "tests/ui/DesignSessionFixture.h"

#include "shell/AppSettings.h"
#include "tests/document/DocumentTestSupport.h"

namespace qvtest {

struct DesignSessionTest::OwnServices {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope{&services};
};

// Exactly one of the two owners is set, and rec refers to the services inside it. Both are
// declared before rec, so they exist when it is bound.
DesignSessionTest::DesignSessionTest(Folders where)
    : m_own(where == Folders::OfTheRun ? std::make_unique<OwnServices>() : nullptr),
      m_folders(where == Folders::Temporary ? std::make_unique<doctest::DocumentFolders>(true) : nullptr),
      rec(m_own ? m_own->services : m_folders->services) {}

DesignSessionTest::~DesignSessionTest() = default;

void DesignSessionTest::StartSession() {
    ASSERT_FALSE(PrepareAppSettingsStore().empty());
    ASSERT_NO_FATAL_FAILURE(BeforeStart());
    session = StartDesignEnvironment({});
    ASSERT_TRUE(session);
    frame = session->Frame();
    ASSERT_TRUE(frame);
    PumpUi();
}

void DesignSessionTest::CloseSession() {
    if (session && session->Frame()) {
        session->Document().SetModifiedFlag(false);
        session->Document().IsBuilding.store(0);
        session->Frame()->Close();
        PumpUi();
    }
    session.reset();
}

} // namespace qvtest
