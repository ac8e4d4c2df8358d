#pragma once
// The screen gallery: template folders below two roots (the program's
// "Screens" folder, then the per-user gallery), each holding NAME.dat (root
// KLN7ScreenData: Name, Description, GalleryVisiblity and the Screen
// without its languages) and one messages file per language.
//
// Visibility bits: 1 before patching, 2 after patching, 16 while patching.
// Paths are in Windows form.

#include "screens/KLNScreenBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDesignDoc;

constexpr int32_t kGalleryBefore = 1;
constexpr int32_t kGalleryAfter = 2;
constexpr int32_t kGalleryWhile = 16;
constexpr int32_t kGalleryAll = 15;

struct GalleryEntry {
    std::string Name;
    std::string Description;
    std::string Path;  // the template file
    std::unique_ptr<CKLNScreenBase> Screen;
};

// The program gallery (programFolder\Screens\) and the per-user one
// (sharedScreensFolder\), in search order.
std::vector<std::string> GalleryRoots(const std::string& programFolder, const std::string& sharedScreensFolder);

// Every template of the roots, at any depth, whose Name is not empty and
// whose visibility has a bit of the mask, sorted by name (the roots' order
// kept between equal names). Files that are not templates or whose screen
// does not load are left out. The screens are loaded through the document,
// which gives them its languages, and take the project theme's style when
// the document knows that theme.
std::vector<GalleryEntry> ScanGallery(const std::vector<std::string>& roots, int32_t mask, CDesignDoc& doc);

// The gallery's OK: the chosen template files in row order, or the notice
// that keeps the dialog open ("Select a screen to add.", "Select only one
// screen.").
struct GalleryChoice {
    std::vector<std::string> Paths;
    std::string Notice;
};
GalleryChoice ChooseGalleryTemplates(const std::vector<GalleryEntry>& entries, const std::vector<int32_t>& rows,
                                     bool singleSelection);

// The visibility bits of the three choices; 15 when none is chosen.
int32_t GalleryVisibilityBits(bool before, bool whilePatching, bool after);

// A language's messages file name in a template folder: the name with the
// characters a file name cannot hold, and leading and trailing dots and
// blanks, turned into "_", then ".xml".
std::string GalleryLanguageFileName(const std::string& languageName);

enum class GalleryWriteResult { Written, FolderFailed, FileFailed, LanguageFailed };

// Writes the screen as the template NAME below the per-user root: the
// template file, then one messages file per language. The screen's
// TemplateName becomes the name. Failures are shown through the services
// with their messages; a language file that fails does not stop the rest.
GalleryWriteResult WriteGalleryTemplate(CKLNScreenBase& screen, const std::string& userRoot, const std::string& name,
                                        const std::string& description, int32_t visibility);

// What the add-to-gallery dialog edits: seeded from the screen, checked
// and confirmed by the dialog before it answers OK.
struct GalleryTemplateRequest {
    std::string Name;
    std::string Description;
    bool Before = false;
    bool While = false;
    bool After = false;
    // The progress pages' dialog: only while patching can be offered.
    bool ProgressOnly = false;
};
// Runs the dialog over the request; true for OK.
using AddToGalleryDialog = std::function<bool(GalleryTemplateRequest& request)>;

// The dialog's first values for the screen: its Name, and the Name
// followed by " screen." as the description.
GalleryTemplateRequest GalleryRequestFor(const CKLNScreenBase& screen, bool progressOnly);
// Writes the template the dialog chose (WriteGalleryTemplate with the
// request's visibility bits).
GalleryWriteResult WriteGalleryTemplate(CKLNScreenBase& screen, const std::string& userRoot,
                                        const GalleryTemplateRequest& request);
