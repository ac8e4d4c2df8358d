#pragma once
// A document of two languages, English (the default) and German, with no
// current language, in temporary folders whose program folder has the
// build's ui and Data folders; prompts and pickers go to recording services.

#include "tests/ui/UiTestSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"
#include "settings/ui/LanguageComboBox.h"
#include "tests/document/DocumentTestSupport.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

namespace qvtest {

class TwoLanguageDocTest : public UiTest {
protected:
    static constexpr int32_t kEnglish = 9;
    static constexpr int32_t kGerman = 7;

    void SetUp() override {
        symlink((std::string(QV_BIN_DIR) + "/ui").c_str(), folders.tmp.hostPath("program/ui").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Data").c_str(), folders.tmp.hostPath("program/Data").c_str());
        doc = std::make_unique<CDesignDoc>();
        doc->ProjectLanguages.clear();
        for (auto [name, primary] : {std::pair<const char*, int32_t>{"English", kEnglish}, {"German", kGerman}}) {
            auto l = std::make_unique<CKLNLanguageMap>();
            l->Name = name;
            l->Primary = primary;
            l->Default = primary == kEnglish;
            doc->ProjectLanguages.push_back(std::move(l));
        }
        doc->CurrentLanguage = CKLNLanguageMap();
        rec.prompts.clear();
    }
    void TearDown() override {
        PumpUi();
        doc.reset();
        UiTest::TearDown();
    }

    // The user picks a language in a combo box: the list drops down first
    // (the parent keeps what the old language shows), then the choice.
    static void ChooseLanguage(CLanguageComboBox* combo, int index) {
        wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
        drop.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(drop);
        combo->SetSelection(index);
        wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
        pick.SetEventObject(combo);
        pick.SetInt(index);
        combo->GetEventHandler()->ProcessEvent(pick);
    }
    // Gives the screen an empty language file for each of the document's
    // languages.
    void AddLanguageFiles(CKLNScreenBase& s) const {
        for (const auto& l : doc->ProjectLanguages) {
            auto f = std::make_unique<CKLNLanguageFile>();
            f->Language = *l;
            s.Languages.push_back(std::move(f));
        }
        s.MsgStore.SetLanguageList(&s.Languages);
    }
    // The message's text in the screen's language of that primary id.
    static std::string TextIn(const CKLNScreenBase* s, int32_t primary, const std::string& id) {
        for (const auto& f : s->Languages)
            if (f->Language.Primary == primary) {
                const CKLNMessageID* m = FindMessageById(f->Messages, id);
                return m ? m->Text : "<missing>";
            }
        return "<no language>";
    }
    // The screen as a project file stores it.
    static std::string ArchiveOf(CKLNScreenBase& screen) {
        CMemFile file;
        CArchive ar(file, CArchive::store);
        EXPECT_TRUE(ar.SerializeObject(screen));
        EXPECT_TRUE(ar.Close());
        return file.GetData();
    }

    doctest::DocumentFolders folders{false};
    qv::platform::RecordingServices& rec = folders.services;
    std::unique_ptr<CDesignDoc> doc;
};

} // namespace qvtest
