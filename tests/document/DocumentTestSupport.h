#pragma once
// The folders a document test runs in: the user's and all users'
// application data and the documents folder in a temporary folder, and the
// program folder either empty or the build's bin folder with the shipped
// data files. A recording host and recording services stand in for the
// windows.

#include "platform/Services.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace doctest {

inline bool MakeHostDirs(const std::string& host) {
    for (size_t i = 1; i <= host.size(); ++i)
        if (i == host.size() || host[i] == '/') mkdir(host.substr(0, i).c_str(), 0755);
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class RecordingHost : public IDocumentHost {
public:
    void RefreshViews(bool rebuild, bool reload) override { refreshes.emplace_back(rebuild, reload); }
    void DeleteAllVersionTabs() override { ++tabsDeleted; }

    std::vector<std::pair<bool, bool>> refreshes;
    int tabsDeleted = 0;
};

class DocumentFolders {
public:
    // prepared: the program folder is the build's bin folder.
    explicit DocumentFolders(bool prepared) : m_scoped(&services) {
        for (const char* sub : {"appdata", "allusers", "docs", "program"}) MakeHostDirs(tmp.hostPath(sub));
        programHost = prepared ? std::string(QV_BIN_DIR) : tmp.hostPath("program");
        Set("QUORVANE_CSIDL_1A", tmp.hostPath("appdata"));
        Set("QUORVANE_CSIDL_23", tmp.hostPath("allusers"));
        Set("QUORVANE_CSIDL_05", tmp.hostPath("docs"));
        Set("QUORVANE_PROGRAM_FOLDER", programHost);
    }

    // The settings folder of this user (host path) and a file in it.
    std::string UserDataHost(const std::string& rel = {}) const {
        std::string p = tmp.hostPath("appdata/Zendrow/Quorvane/3.0");
        return rel.empty() ? p : p + "/" + rel;
    }
    std::string AllUsersHost(const std::string& rel = {}) const {
        std::string p = tmp.hostPath("allusers/Zendrow/Quorvane/3.0");
        return rel.empty() ? p : p + "/" + rel;
    }
    // The prompts' texts, in order.
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> out;
        for (const auto& p : services.prompts) out.push_back(p.text);
        return out;
    }

    qvtest::TempDir tmp;
    std::string programHost;
    qv::platform::RecordingServices services;

private:
    void Set(const char* name, const std::string& value) {
        m_env.push_back(std::make_unique<qvtest::ScopedEnv>(name, value.c_str()));
    }

    std::vector<std::unique_ptr<qvtest::ScopedEnv>> m_env;
    qv::platform::ScopedServices m_scoped;
};

} // namespace doctest
