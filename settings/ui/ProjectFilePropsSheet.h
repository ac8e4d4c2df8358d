#pragma once
// The Project File Properties sheet: the project's descriptive texts
// (General) and the facts about its file (Statistics).

#include "controls/ui/QVPage.h"
#include "settings/ProjectFileFacts.h"

#include <array>
#include <string>

class wxTextCtrl;
class CDesignDoc;

class CProjFilePropsGeneral : public CQVPage {
public:
    enum {
        IDD = 1382,
        IDC_FILENAME = 1080,
        IDC_TITLE = 1106,
        IDC_AUTHOR = 1177,
        IDC_COMPANY = 1025,
        IDC_COPYRIGHT = 1239,
        IDC_URL = 1499,
        IDC_EMAIL = 1233,
        IDC_COMMENTS = 1501,
    };
    explicit CProjFilePropsGeneral(wxWindow* parent);

    std::string FileName;
    // Title, Author, Company, Copyright, URL, Email, Comments.
    std::array<std::string, 7> Texts;

    void OnFillPage() override;
    void OnPageOK() override;

private:
    wxTextCtrl* m_file = nullptr;
    std::array<wxTextCtrl*, 7> m_edits{};
};

class CProjFilePropsStats : public CQVPage {
public:
    enum {
        IDD = 1325,
        IDC_SIZE = 1021,
        IDC_CREATED = 1022,
        IDC_MODIFIED = 1023,
        IDC_ACCESSED = 1487,
        IDC_CREATED_VER = 1490,
        IDC_SAVED_VER = 1491,
    };
    explicit CProjFilePropsStats(wxWindow* parent);

    ProjectFileFacts Facts;
    std::string CreatedVersion;
    std::string SavedVersion;

    void OnFillPage() override;

private:
    std::array<wxTextCtrl*, 6> m_edits{};
};

// The command: the pages filled from the document and its file; OK writes
// the seven texts back, keeps Author, Company, URL and Email as the next
// project's (Preferences/Last...), then the commit rule. True after OK.
bool RunProjectFilePropertiesSheet(wxWindow* frame, CDesignDoc& doc);
