#pragma once
// A screen whose languages are English (the default) and German, and the
// texts its languages hold, for the designer's model tests.

#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace designertest {

inline constexpr int32_t kEnglish = 9;
inline constexpr int32_t kGerman = 7;

// A fresh screen of the type with those two languages and no others.
inline std::unique_ptr<CKLNScreenBase> TwoLanguageScreen(uint32_t type) {
    auto screen = CreateScreenByType(type);
    screen->Languages.clear();
    for (auto [name, primary] : {std::pair<const char*, int32_t>{"English", kEnglish}, {"German", kGerman}}) {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = name;
        f->Language.Primary = primary;
        f->Language.Default = primary == kEnglish;
        screen->Languages.push_back(std::move(f));
    }
    screen->MsgStore.SetLanguageList(&screen->Languages);
    return screen;
}

// The language of kEnglish or kGerman, as a page names it.
inline CKLNLanguageMap LanguageOf(int32_t primary) {
    CKLNLanguageMap m;
    m.Name = primary == kEnglish ? "English" : "German";
    m.Primary = primary;
    return m;
}

// The message's text in the screen's language of that primary ID:
// "<missing>" without the message, "<no language>" without the language.
inline std::string TextIn(const CKLNScreenBase& s, int32_t primary, const std::string& id) {
    for (const auto& f : s.Languages)
        if (f->Language.Primary == primary) {
            const CKLNMessageID* m = FindMessageById(f->Messages, id);
            return m ? m->Text : "<missing>";
        }
    return "<no language>";
}

} // namespace designertest
