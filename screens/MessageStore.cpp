/*
 * Looks up and changes messages in one selected file of a list owned elsewhere. Lookups and
 * changes go through GetCurrentLanguage, which checks that the selected file is still in the bound
 * list.
 */
#include "screens/MessageStore.h"

#include "platform/Services.h"

CKLNLanguageFile* MessageStore::FindLanguage(int32_t primary, const std::vector<uint8_t>& secondary) const {
    if (!m_list) return nullptr;
    for (const auto& f : *m_list) {
        if (!f || f->Language.Primary != primary) continue;
        const auto& own = f->Language.Secondary;
        // A file without secondary identifiers serves the whole primary language. The first match
        // wins, so such a file placed early hides a more specific one behind it.
        if (secondary.empty() || own.empty() || SecondaryIdsWithin(secondary, own)) return f.get();
    }
    return nullptr;
}

CKLNLanguageFile* MessageStore::FindDefaultLanguage() const {
    if (!m_list) return nullptr;
    for (const auto& f : *m_list)
        if (f && f->Language.Default) return f.get();
    return nullptr;
}

bool MessageStore::SelectLanguage(int32_t primary, const std::vector<uint8_t>& secondary, bool reportMissing) {
    CKLNLanguageFile* f = FindLanguage(primary, secondary);
    if (!f) f = FindDefaultLanguage();
    if (!f) {
        if (reportMissing)
            qv::platform::ShowPrompt("Error finding language.", "Quorvane", qv::platform::PromptButtons::Ok);
        return false;
    }
    m_current = f;
    return true;
}

CKLNLanguageFile* MessageStore::GetCurrentLanguage() const {
    if (!m_current || !m_list) return nullptr;
    // The stored pointer is only compared, never followed, because its file may already have been
    // destroyed.
    for (const auto& f : *m_list)
        if (f.get() == m_current) return m_current;
    return nullptr;
}

std::string MessageStore::GetMessage(const std::string& id) const {
    const CKLNLanguageFile* cur = GetCurrentLanguage();
    // Returning the ID keeps a missing text visible to the caller, who cannot tell it from a
    // message whose text equals its ID.
    if (!cur) return id;
    if (const CKLNMessageID* m = FindMessageById(cur->Messages, id)) return m->Text;
    return id;
}

void MessageStore::SetMessage(const std::string& id, const std::string& text) {
    CKLNLanguageFile* cur = GetCurrentLanguage();
    if (!cur) return;
    if (CKLNMessageID* m = FindMessageById(cur->Messages, id)) m->Text = text;
    else cur->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
}

int32_t MessageStore::GetCurrentRTL() const {
    const CKLNLanguageFile* cur = GetCurrentLanguage();
    return cur ? cur->Language.RTL : 0;
}
