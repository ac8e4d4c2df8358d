/*
 * Tests CheckPrimerFileProps, which judges a file name entered for a primer file against the disk
 * and a list of existing entries. The fixture puts real files in a temporary folder, while its
 * list holds paths in another folder, so a clash can only come from the name part of a path. The
 * tests call the function directly, then read the result, the replace pointer it fills and the
 * prompts recorded by folders.services. Answers queued there stand for the buttons a user would
 * press.
 */
#include "DocumentTestSupport.h"

#include "document/DesignDoc.h"
#include "document/PrimerFileChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using doctest::DocumentFolders;
using qv::platform::kIdNo;
using qv::platform::kIdYes;
using qv::platform::PromptButtons;
using qv::platform::PromptIcon;

std::unique_ptr<CPrimerFile> Primer(const std::string& path) {
    auto p = std::make_unique<CPrimerFile>();
    p->SourcePath = path;
    return p;
}

class PrimerChecks : public ::testing::Test {
protected:
    void SetUp() override {
        folders.services.prompts.clear();  // the empty program folder's notices
        ASSERT_TRUE(doctest::MakeHostDirs(folders.tmp.hostPath("files")));
        // The check refuses a path where no file exists, so the names meant to pass need real
        // files. The list entries need none, because they are only compared by name.
        ASSERT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath("files/SETUP.INI"), "x"));
        ASSERT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath("files/other.txt"), "x"));
        list.push_back(Primer("C:\\A\\setup.ini"));
        list.push_back(Primer("C:\\A\\tool.dll"));
    }
    std::string Path(const std::string& name) { return folders.tmp.winPath("files/" + name); }

    // Members are built in this order and destroyed in reverse, so the folders and services
    // outlive the document that runs on them.
    DocumentFolders folders{false};
    CDesignDoc doc;
    CPrimerFileList list;
};

const char kQuestion[] =
    "A file with the name 'SETUP.INI' already exists in the list of primer files.\r\nWould you like to replace the "
    "existing file?";

} // namespace

TEST_F(PrimerChecks, TheValidatorsTextsStopTheDialog) {
    struct Case {
        std::string name;
        const char* message;
    };
    const Case cases[] = {
        {"", "The filename is empty."},
        {Path("missing.ini"), "The file does not exist."},
        {Path("a|b.ini"), "The filename contains invalid characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.services.prompts.clear();
        // Starts out pointing at an entry, so the null expected below proves that a refused name
        // also clears the pointer.
        CPrimerFile* replace = list[0].get();
        const DialogCheckResult r = CheckPrimerFileProps(doc, c.name, &list, nullptr, &replace);
        EXPECT_EQ(r.kind, DialogCheckResult::kStay);
        EXPECT_EQ(r.focusControl, primer_checks::kFileNameEdit);
        EXPECT_EQ(replace, nullptr);
        ASSERT_EQ(folders.services.prompts.size(), 1u);
        EXPECT_EQ(folders.services.prompts[0].text, c.message);
        EXPECT_EQ(folders.services.prompts[0].caption, "Invalid Filename");
        EXPECT_EQ(folders.services.prompts[0].icon, PromptIcon::Warning);
    }
}

TEST_F(PrimerChecks, TheSameFileNameInAnotherCaseOffersReplacement) {
    CPrimerFile* replace = nullptr;
    folders.services.answers = {kIdNo};
    DialogCheckResult r = CheckPrimerFileProps(doc, Path("SETUP.INI"), &list, nullptr, &replace);
    EXPECT_EQ(r.kind, DialogCheckResult::kStay);
    EXPECT_EQ(r.focusControl, primer_checks::kFileNameEdit);
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    // The question quotes the name as entered, SETUP.INI, not the spelling setup.ini held in the
    // list.
    EXPECT_EQ(folders.services.prompts[0].text, kQuestion);
    EXPECT_EQ(folders.services.prompts[0].caption, "File Already Exists");
    EXPECT_EQ(folders.services.prompts[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(folders.services.prompts[0].icon, PromptIcon::Question);

    folders.services.answers = {kIdNo, kIdYes};
    r = CheckPrimerFileProps(doc, Path("SETUP.INI"), &list, nullptr, &replace);
    EXPECT_TRUE(r.Accepted());
    EXPECT_EQ(replace, list[0].get());
}

TEST_F(PrimerChecks, TheEditedEntryIsNeverAskedAbout) {
    list[0]->SourcePath = Path("SETUP.INI");
    // Preset to another entry, so the null below shows that an accepted name without a clash
    // resets it.
    CPrimerFile* replace = list[1].get();
    EXPECT_TRUE(CheckPrimerFileProps(doc, Path("SETUP.INI"), &list, list[0].get(), &replace).Accepted());
    EXPECT_EQ(replace, nullptr);
    EXPECT_TRUE(CheckPrimerFileProps(doc, Path("other.txt"), &list, nullptr, &replace).Accepted());
    // Without a list there is nothing to clash with, so only the checks on the file itself remain.
    EXPECT_TRUE(CheckPrimerFileProps(doc, Path("SETUP.INI"), nullptr, nullptr, &replace).Accepted());
    EXPECT_TRUE(folders.services.prompts.empty());
}
