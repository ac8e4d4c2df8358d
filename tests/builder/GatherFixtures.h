#pragma once
// A document with action plugins and a theme folder, a builder with a
// configuration, and screens with their texts, for the tests of the steps
// that gather files, fonts and pictures.

#include "BuilderFixtures.h"

#include "builder/BuildRequest.h"
#include "builder/ConsoleBuilder.h"
#include "platform/HostFile.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "scripting/ActionPluginList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace buildtest {

class GatherDocument : public FakeDocument {
public:
    const CActionPluginList* GetActionPlugins() const override { return plugins; }
    // Names found in the theme folder resolve into it, unless kept.
    std::string ResolveThemeFile(const std::string& name, bool keep) const override {
        if (keep || name.empty() || themeFolder.empty()) return name;
        const std::string candidate = themeFolder + "\\" + name;
        return qv::platform::PathExists(candidate) ? candidate : name;
    }

    const CActionPluginList* plugins = nullptr;
    std::string themeFolder;
};

// A console builder whose request names the configuration "Release".
struct GatherBuilder {
    GatherDocument doc;
    CBuildConfig config;
    CBuildRequest request;
    CConsoleBuilder builder{&doc};

    GatherBuilder() {
        config.Name = "Release";
        request.BuildConfig = &config;
        builder.Request = &request;
    }
};

// A screen of the type named "name", with one language per entry of
// languages, each holding the given messages.
using MessageTable = std::vector<std::pair<std::string, std::string>>;
inline std::unique_ptr<CKLNScreenBase> MakeScreen(uint32_t type, const std::string& name,
                                                  const std::vector<MessageTable>& languages = {}) {
    auto screen = CreateScreenByType(type);
    screen->Name = name;
    int n = 0;
    for (const MessageTable& messages : languages) {
        auto file = std::make_unique<CKLNLanguageFile>();
        file->Language.Name = "Language " + std::to_string(++n);
        for (const auto& [id, text] : messages) file->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
        screen->Languages.push_back(std::move(file));
    }
    return screen;
}

inline CKLNCtrlScrollingText* ScrollingText400(CKLNScreenBase& screen) {
    return dynamic_cast<CKLNCtrlScrollingText*>(screen.FindControlById(400));
}

// The texts of one language's messages, in order.
inline std::vector<std::string> MessageTexts(const CKLNScreenBase& screen, size_t language) {
    std::vector<std::string> texts;
    for (const auto& m : screen.Languages.at(language)->Messages) texts.push_back(m->Text);
    return texts;
}

inline bool HasLine(const std::string& log, const std::string& line) {
    const auto lines = SplitLines(log);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace buildtest
