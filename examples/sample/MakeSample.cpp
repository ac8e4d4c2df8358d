// Writes the sample project through the document, as the design environment
// would save it: three versions whose files are found under the project's
// own folder (#PROJECTFILEDIR#\#VERSIONTABNAME#), the program as key file,
// a folder reference for the data files and a "Release" configuration;
// English and French screens of the common types, a top banner on one, the
// DejaVu Sans font on another, and project events with short scripts.
//
//   qv-make-sample PROJECT     (host path; the versions lie beside it)

#include "examples/VersionFileEntry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/KLNScreenRadioButtons.h"
#include "screens/KLNScreenScrollingText.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kVersions[] = {"1.0", "1.1", "2.0"};


// The screen's texts in one language of the project.
void SetTexts(CKLNScreenBase& screen, int32_t primary, const std::vector<std::pair<const char*, const char*>>& texts) {
    for (auto& language : screen.Languages) {
        if (!language || language->Language.Primary != primary) continue;
        for (const auto& [id, text] : texts) SetOrAddMessage(&language->Messages, id, text);
    }
}

// A new screen of the type, named, with the project's languages and the
// header texts in both of them.
template <class Screen>
Screen* AddScreen(CDesignDoc& doc, CKLNScreenList& list, const std::string& name, const char* header,
                  const char* frenchHeader) {
    auto screen = std::make_unique<Screen>();
    Screen* added = screen.get();
    added->Name = name;
    SyncScreenLanguages(*added, &doc.ProjectLanguages, std::string());
    added->EnsureItemMessages();
    SetTexts(*added, 9, {{"IDS_HEADER_TEXT", header}});
    SetTexts(*added, 12, {{"IDS_HEADER_TEXT", frenchHeader}});
    list.push_back(std::move(screen));
    return added;
}

// The controls of an item made visible and enabled.
void ShowControls(CKLNScreenBase& screen, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (CKLNCtrlBase* control = screen.FindControlById(id)) {
            control->Visible = 1;
            control->Enabled = 1;
        }
}

// Every look of the screen taken from the project theme but for what the
// caller sets.
void OwnLook(CKLNScreenBase& screen, const CKLNScreenBase& themed) {
    screen.OverrideProjTheme = 1;
    screen.StyleData = themed.StyleData;
    screen.StyleData.TBIMG.clear();
    screen.StyleData.SBIMG.clear();
    screen.StyleData.BDIMG.clear();
}

const char kStartupScript[] =
    "-- Remembers when the patch started.\r\n"
    "SessionVar.Set(\"%PatchStarted%\", System.GetDate(DATE_FMT_ISO));\r\n";
const char kPrePatchScript[] =
    "local choice = SessionVar.Expand(\"%PatchMode%\");\r\n"
    "if choice == \"\" then\r\n"
    "\tSessionVar.Set(\"%PatchMode%\", \"Typical\");\r\n"
    "end\r\n";
const char kPostPatchScript[] =
    "if Application.GetLastError() ~= 0 then\r\n"
    "\tSessionVar.Set(\"%PatchResult%\", \"failed\");\r\n"
    "else\r\n"
    "\tSessionVar.Set(\"%PatchResult%\", \"done\");\r\n"
    "end\r\n";

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: qv-make-sample PROJECT\n", stderr);
        return 64;
    }
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string path = qv::platform::HostToWinPath(argv[1]);

    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    doc.OnNewDocument();
    doc.SetPathName(path);
    while (!doc.Versions.empty()) doc.RemoveVersion(doc.Versions.front()->VersionName);
    for (auto& config : doc.BuildConfigs.Configs) config->VersionsInBuild.clear();

    for (const char* version : kVersions) {
        CPatchVersion* v = doc.AddVersion(version);
        const std::string name = version;
        v->Files.push_back(VersionFileEntry(doc, name, "SampleApp.exe", true));
        v->Files.push_back(VersionFileEntry(doc, name, "SampleLib.dll", false));
        v->Files.push_back(VersionFileEntry(doc, name, "Readme.txt", false));
        v->Files.push_back(VersionFileEntry(doc, name, "License.txt", false));
        v->Files.push_back(VersionFileEntry(doc, name, name == "2.0" ? "WhatsNew.txt" : "OldHelp.txt", false));
        auto data = std::make_unique<CSetupFileData>();
        data->FldRef = 1;
        data->Source = "#PROJECTFILEDIR#\\#VERSIONTABNAME#\\Data";
        data->FileName = "*.dat";
        data->Dest = "%AppFolder%\\Data";
        data->Recurse = 1;
        v->Files.push_back(std::move(data));
    }

    // French beside English, the default.
    if (const CKLNLanguageMap* french = doc.LanguageMap.FindLanguage(12, {})) {
        auto copy = std::make_unique<CKLNLanguageMap>(*french);
        copy->Default = 0;
        doc.ProjectLanguages.push_back(std::move(copy));
    } else {
        std::fputs("qv-make-sample: the language map has no French entry\n", stderr);
        return 1;
    }
    doc.SyncScreenLanguages();
    if (doc.BeforeScreens.empty() || doc.DuringScreens.Screens.empty() || doc.AfterScreens.empty()) {
        std::fputs("qv-make-sample: the default screens are missing\n", stderr);
        return 1;
    }
    const CKLNScreenBase& themed = *doc.BeforeScreens.front();
    for (auto* list : {&doc.BeforeScreens, &doc.DuringScreens.Screens, &doc.AfterScreens})
        for (auto& screen : *list)
            SetTexts(*screen, 12, {{"IDS_WINDOW_TITLE", "Installation de %ProductName%"},
                                   {"IDS_CTRL_BUTTON_NEXT", "Suivant >"},
                                   {"IDS_CTRL_BUTTON_BACK", "< Précédent"},
                                   {"IDS_CTRL_BUTTON_CANCEL", "Annuler"},
                                   {"IDS_CTRL_BUTTON_HELP", "Aide"}});

    // The licence from its file, under the sample's own banner.
    auto* licence = AddScreen<CKLNScreenLicenseAgreement>(doc, doc.BeforeScreens, "License Agreement",
                                                           "License Agreement", "Contrat de licence");
    OwnLook(*licence, themed);
    licence->BannerStyle = 2;
    // Picture paths take no constants: the banner is named by its full path.
    licence->StyleData.TBIMG = path.substr(0, path.find_last_of('\\')) + "\\Media\\banner.bmp";
    if (auto* text = dynamic_cast<CKLNCtrlScrollingText*>(licence->FindControlById(400))) text->SpecifyType = 0;
    licence->AddMessageToAllLanguages("IDS_CTRL_SCROLLTEXT_FILE", "");
    SetTexts(*licence, 9, {{"IDS_CTRL_SCROLLTEXT_FILE", "#PROJECTFILEDIR#\\Media\\License.txt"}});
    SetTexts(*licence, 12, {{"IDS_CTRL_SCROLLTEXT_FILE", "#PROJECTFILEDIR#\\Media\\License.txt"},
                            {"IDS_CTRL_RADIOBTN_AGREE", "J'accepte les termes de ce contrat de licence"},
                            {"IDS_CTRL_RADIOBTN_DISAGREE", "Je n'accepte pas les termes de ce contrat de licence"}});

    // The notes in DejaVu Sans, without a banner.
    auto* notes = AddScreen<CKLNScreenScrollingText>(doc, doc.BeforeScreens, "Release Notes", "Release Notes",
                                                      "Notes de version");
    OwnLook(*notes, themed);
    notes->BannerStyle = 0;
    notes->StyleData.CstFnts = 1;
    for (CQXFont& font : notes->StyleData.Fonts) font.FontName = "DejaVu Sans";
    SetTexts(*notes, 9, {{"IDS_CTRL_SCROLLTEXT_BODY", "This patch brings the Sample Application up to 2.0."}});
    SetTexts(*notes, 12,
             {{"IDS_CTRL_SCROLLTEXT_BODY", "Ce correctif met l'application d'exemple à jour en version 2.0."}});

    // The screens of items show theirs, as the screen's Add button leaves
    // them: listed, visible and enabled, with their own texts.
    auto* options = AddScreen<CKLNScreenCheckBoxes>(doc, doc.BeforeScreens, "Options", "Options", "Options");
    for (int32_t item : {0, 1}) {
        options->AddItem(item);
        ShowControls(*options, {1300 + item});
    }
    if (auto* box = dynamic_cast<CKLNCtrlCheckBox*>(options->FindControlById(1300))) box->Checked = 1;
    options->Cols = 1;  // one long option a row
    options->EnsureItemMessages();
    SetTexts(*options, 9, {{"IDS_SUBHEADER_TEXT", "Choose what the patch does besides updating."},
                           {"IDS_CTRL_CHECK_BOX_01", "Keep a backup of the files the patch replaces"},
                           {"IDS_CTRL_CHECK_BOX_02", "Show the release notes when the patch is done"}});
    SetTexts(*options, 12, {{"IDS_SUBHEADER_TEXT", "Choisissez ce que fait le correctif en plus de la mise à jour."},
                            {"IDS_CTRL_CHECK_BOX_01", "Garder une copie des fichiers remplacés"},
                            {"IDS_CTRL_CHECK_BOX_02", "Afficher les notes de version à la fin"}});

    auto* mode = AddScreen<CKLNScreenRadioButtons>(doc, doc.BeforeScreens, "Patch Mode", "Patch Mode",
                                                    "Mode de mise à jour");
    for (int32_t item : {0, 1}) {
        mode->AddItem(item);
        ShowControls(*mode, {CKLNScreenRadioButtons::kFirstId + item});
    }
    mode->Cols = 1;
    mode->Variable = "%PatchMode%";
    mode->DefaultSelection = CKLNScreenRadioButtons::kFirstId;
    mode->EnsureItemMessages();
    SetTexts(*mode, 9, {{"IDS_SUBHEADER_TEXT", "Choose how much the patch updates."},
                        {"IDS_CTRL_RADIO_BUTTON_01", "Typical: update every file"},
                        {"IDS_CTRL_RADIO_BUTTON_02", "Minimal: update the program only"}});
    SetTexts(*mode, 12, {{"IDS_SUBHEADER_TEXT", "Choisissez l'étendue de la mise à jour."},
                         {"IDS_CTRL_RADIO_BUTTON_01", "Standard : mettre à jour tous les fichiers"},
                         {"IDS_CTRL_RADIO_BUTTON_02", "Minimal : mettre à jour le programme seul"}});

    auto* details = AddScreen<CKLNScreenEditFields>(doc, doc.BeforeScreens, "User Details", "User Details",
                                                     "Coordonnées");
    details->AddItem(0);
    ShowControls(*details, {211, 821});  // the label and the field; the browse button stays hidden
    details->EnsureItemMessages();
    SetTexts(*details, 9, {{"IDS_SUBHEADER_TEXT", "Tell the patch who is installing it."},
                           {"IDS_CTRL_STATICTEXT_LABEL_01", "Your name:"}});
    SetTexts(*details, 12, {{"IDS_SUBHEADER_TEXT", "Indiquez qui installe le correctif."},
                            {"IDS_CTRL_STATICTEXT_LABEL_01", "Votre nom :"}});
    doc.SyncScreenLanguages();
    // The new screens take the project theme, as opening the project gives it them.
    doc.Themes.ApplyProjectTheme(true, std::string());

    if (CQXEvent* e = doc.ProjectData.FindEvent("On Startup")) e->Script += kStartupScript;
    if (CQXEvent* e = doc.ProjectData.FindEvent("On Pre Patch")) e->Script = kPrePatchScript;
    if (CQXEvent* e = doc.ProjectData.FindEvent("On Post Patch")) e->Script = kPostPatchScript;

    doc.ProjectData.DeleteLegacyFiles = 1;
    doc.ProjectData.ProjFileDesc = "Sample Application";
    doc.ProjectData.ProjFileCompany = "Sample Company";
    CBuildConfig* release = doc.BuildConfigs.Configs.empty() ? doc.BuildConfigs.AddConfig("Release")
                                                             : doc.BuildConfigs.Configs.front().get();
    release->Name = "Release";
    release->OutputFolder = "#PROJECTFILEDIR#\\Output";
    // The patch's name is a constant, so /CONST: can rename it.
    release->Vars.clear();
    release->Vars.push_back(std::make_unique<CBCVar>("#PATCHNAME#", "SamplePatch"));
    release->Filename = "#PATCHNAME#.exe";
    release->VersionsInBuild = {"1.0", "1.1", "2.0"};
    doc.SelectedBuildConfig = "Release";

    if (!doc.DoSave(path, true)) {
        std::fprintf(stderr, "qv-make-sample: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
