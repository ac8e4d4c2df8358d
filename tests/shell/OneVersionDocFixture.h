#pragma once
// A document of one version, 1.0 from C:\App, with the build
// configurations A and B; the program and special folders in a temporary
// folder, and recording services.

#include "document/DesignDoc.h"
#include "platform/Services.h"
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
        doc = std::make_unique<CDesignDoc>();
        doc->Paths.WindowsFolder = "C:\\Windows";
        doc->Paths.SystemFolder = "C:\\Windows\\System32";
        for (const char* n : {"A", "B"}) doc->BuildConfigs.AddConfig(n);
        auto version = std::make_unique<CPatchVersion>();
        version->VersionName = "1.0";
        version->BaseDir = "C:\\App";
        doc->Versions.push_back(std::move(version));
    }

    // An entry of the version from the folder (a folder reference when
    // asked), installed to %AppFolder%, in configuration A.
    CSetupFileData& AddEntry(const std::string& folder, const std::string& name, bool reference) {
        auto e = std::make_unique<CSetupFileData>();
        e->FileName = name;
        e->Source = folder;
        e->FullName = folder + "\\" + name;
        e->Dest = "%AppFolder%";
        e->FldRef = reference ? 1 : 0;
        e->BuildConfigs = {"A"};
        CSetupFileData& ref = *e;
        doc->Versions[0]->Files.push_back(std::move(e));
        return ref;
    }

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
