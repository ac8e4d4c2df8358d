/*
 * Prepares the surroundings first and only then builds the document: environment variables point
 * at a temporary folder, the recording services are put in place, and the constructor body creates
 * doc. Derived tests work through doc and AddEntry.
 */
#pragma once
// The one-version document (support/OneVersionDoc.h) with the program and
// special folders in a temporary folder, and recording services.

#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "support/OneVersionDoc.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shelltest {

class OneVersionDocTest : public ::testing::Test {
protected:
    OneVersionDocTest()
        : m_program("QUORVANE_PROGRAM_FOLDER", tmp.host().c_str()), m_appdata("QUORVANE_CSIDL_1A", tmp.host().c_str()),
          m_allUsers("QUORVANE_CSIDL_23", tmp.host().c_str()), m_docs("QUORVANE_CSIDL_05", tmp.host().c_str()),
          m_scoped(&services) {
        doc = qvtest::MakeOneVersionDoc();
    }

    CSetupFileData& AddEntry(const std::string& folder, const std::string& name, bool reference) {
        return qvtest::AddOneVersionEntry(*doc, folder, name, reference);
    }

    // Members are initialised in declaration order and destroyed in reverse, so keep it: tmp
    // before the variables that use its path, services before m_scoped, doc last.
    qvtest::TempDir tmp;

private:
    qvtest::ScopedEnv m_program, m_appdata, m_allUsers, m_docs;

protected:
    qv::platform::RecordingServices services;

private:
    qv::platform::ScopedServices m_scoped;

protected:
    std::unique_ptr<CDesignDoc> doc;
};

} // namespace shelltest
