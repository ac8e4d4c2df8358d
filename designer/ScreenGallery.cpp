/*
 * Finds the screen templates on disk, turns the gallery's chosen rows into file paths, and writes
 * a screen back out as a new template. A scan walks the roots for .dat files and keeps an entry
 * once its header values, visibility and screen have been read. Writing takes a dialog request to
 * visibility bits, then to a folder with the template file and the messages files of the screen's
 * languages. No state is kept here between calls; the document passed to the scan supplies the
 * screen loader and the theme.
 */
#include "designer/ScreenGallery.h"

#include "core/CreateDirectoryPath.h"
#include "core/FileInfoList.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNProgressScreenBase.h"

#include <algorithm>

using qv::platform::StripTrailingBackslashes;

namespace {

void ShowError(const std::string& text) {
    qv::platform::PromptRequest request;
    request.text = text;
    request.caption = "Error";
    request.icon = qv::platform::PromptIcon::Error;
    qv::platform::GetServices().Ask(request);
}

} // namespace

std::vector<std::string> GalleryRoots(const std::string& programFolder, const std::string& sharedScreensFolder) {
    return {StripTrailingBackslashes(programFolder) + "\\Screens\\", StripTrailingBackslashes(sharedScreensFolder) + "\\"};
}

std::vector<GalleryEntry> ScanGallery(const std::vector<std::string>& roots, int32_t mask, CDesignDoc& doc) {
    std::vector<GalleryEntry> entries;
    for (const std::string& root : roots) {
        CFileInfoList files;
        files.m_noPump = 1;
        // GalleryRoots ends its folders with a backslash, so it is taken off again before the
        // search.
        files.AddDirectory(StripTrailingBackslashes(root), "*.dat", true);
        for (int i = 0; i < files.GetSize(); ++i) {
            const std::string path = files.GetAt(i)->GetPathRef();
            CXmlDocument xml;
            if (!xml.LoadFile(path) || !xml.FindElement("KLN7ScreenData")) continue;
            GalleryEntry entry;
            int32_t visibility = 0;
            XmlReadString(xml, "Name", &entry.Name);
            XmlReadString(xml, "Description", &entry.Description);
            // A file without this value is skipped, whatever else it holds. WriteGalleryTemplate
            // writes the element under the same spelling, so the two must change together.
            if (!XmlReadInt(xml, "GalleryVisiblity", &visibility)) continue;
            // One shared bit is enough: visibility 3 with mask 2 gives 2 and is kept, while
            // visibility 15 with mask 16 gives 0 and is left out.
            if (entry.Name.empty() || (visibility & mask) == 0) continue;
            CKLNScreenList loaded;
            if (!doc.LoadScreenFile(&loaded, path) || loaded.empty() || !loaded.back()) continue;
            entry.Path = path;
            // The last screen of the loaded list becomes the entry's; it is moved out because the
            // list is destroyed at the end of this pass.
            entry.Screen = std::move(loaded.back());
            if (const CKLNThemeData* theme = doc.Themes.FindTheme(doc.ProjectData.ProjectTheme))
                doc.Themes.ApplyThemeToScreen(entry.Screen.get(), theme);
            entries.push_back(std::move(entry));
        }
    }
    // The comparison goes by character codes, so "Zebra" comes before "apple".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const GalleryEntry& a, const GalleryEntry& b) { return a.Name < b.Name; });
    return entries;
}

GalleryChoice ChooseGalleryTemplates(const std::vector<GalleryEntry>& entries, const std::vector<int32_t>& rows,
                                     bool singleSelection) {
    GalleryChoice choice;
    std::vector<int32_t> sorted;
    for (int32_t row : rows)
        if (row >= 0 && static_cast<size_t>(row) < entries.size()) sorted.push_back(row);
    // Rows may come unsorted and repeated: with 5 entries, rows 3, 1, 3, 9 become 1, 3. Repeats go
    // before the single-selection test, so 2, 2 counts as one screen.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty()) {
        choice.Notice = "Select a screen to add.";
        return choice;
    }
    if (singleSelection && sorted.size() > 1) {
        choice.Notice = "Select only one screen.";
        return choice;
    }
    for (int32_t row : sorted) choice.Paths.push_back(entries[static_cast<size_t>(row)].Path);
    return choice;
}

int32_t GalleryVisibilityBits(bool before, bool whilePatching, bool after) {
    // Before and after together give 1 | 2 = 3, while patching alone gives 16. The fallback 15
    // does not contain the 16 bit.
    const int32_t bits = (before ? kGalleryBefore : 0) | (after ? kGalleryAfter : 0) | (whilePatching ? kGalleryWhile : 0);
    return bits ? bits : kGalleryAll;
}

std::string GalleryLanguageFileName(const std::string& languageName) {
    // Language names come from projects, the clipboard and templates; they
    // must not lead out of the template folder.
    std::string name = languageName;
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    // Changing the dots at both ends means that no name stays "." or "..": ".." becomes "__.xml"
    // and "French." becomes "French_.xml".
    for (size_t i = 0; i < name.size() && (name[i] == '.' || name[i] == ' '); ++i) name[i] = '_';
    for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i) name[i - 1] = '_';
    return name + ".xml";
}

GalleryWriteResult WriteGalleryTemplate(CKLNScreenBase& screen, const std::string& userRoot, const std::string& name,
                                        const std::string& description, int32_t visibility) {
    const std::string folder = StripTrailingBackslashes(userRoot) + "\\" + name;
    const std::string file = folder + "\\" + name + ".dat";
    // The test is for equality, not for the bit: a progress screen is switched at visibility 16
    // but not at 17 or 18. The switch is made on the caller's screen itself.
    if (visibility == kGalleryWhile && screen.Type == kScreenProgressBars)
        if (auto* progress = dynamic_cast<CKLNProgressScreenBase*>(&screen)) progress->SetWhileInstallingMode(1);
    if (!CreateDirectoryPath(folder)) {
        ShowError("Failed to create folder: " + folder);
        return GalleryWriteResult::FolderFailed;
    }
    CXmlDocument doc;
    bool ok = doc.AddElement("KLN7ScreenData");
    ok = ok && XmlWriteString(doc, "Name", name);
    ok = ok && XmlWriteString(doc, "Description", description);
    ok = ok && XmlWriteInt(doc, "GalleryVisiblity", visibility);
    screen.TemplateName = name;
    ok = ok && screen.WriteXml(doc, false);
    if (!ok || !doc.SaveFile(file)) {
        // Both ways out after WriteXml make this call, so a new return below must make it too.
        screen.EnsureItemMessages();
        ShowError("Failed to create file: " + file);
        return GalleryWriteResult::FileFailed;
    }
    GalleryWriteResult result = GalleryWriteResult::Written;
    for (const auto& language : screen.Languages) {
        if (!language) continue;
        const std::string path = folder + "\\" + GalleryLanguageFileName(language->Language.Name);
        CXmlDocument messages;
        if (!language->WriteXml(messages, true) || !messages.SaveFile(path)) {
            ShowError("Failed to save language file: " + path);
            // The loop goes on, and a later success does not reset this result.
            result = GalleryWriteResult::LanguageFailed;
        }
    }
    screen.EnsureItemMessages();
    return result;
}

GalleryTemplateRequest GalleryRequestFor(const CKLNScreenBase& screen, bool progressOnly) {
    GalleryTemplateRequest request;
    request.Name = screen.Name;
    request.Description = screen.Name + " screen.";
    request.ProgressOnly = progressOnly;
    return request;
}

GalleryWriteResult WriteGalleryTemplate(CKLNScreenBase& screen, const std::string& userRoot,
                                        const GalleryTemplateRequest& request) {
    // For the progress pages these two flags are dropped even when set, so Before and While
    // together give 16, the exact value the other overload tests for.
    const bool before = request.Before && !request.ProgressOnly;
    const bool after = request.After && !request.ProgressOnly;
    return WriteGalleryTemplate(screen, userRoot, request.Name, request.Description,
                                GalleryVisibilityBits(before, request.While, after));
}
