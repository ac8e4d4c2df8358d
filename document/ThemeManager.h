#pragma once
// Every theme found in the theme folders: finds the project theme (and,
// when a project is opened, asks the user to locate a missing one), applies
// it to the screens, resolves image names against its folder, and writes
// new and edited themes. New themes go into the all-users theme folder,
// each in a folder of its own.

#include "document/KLNThemeData.h"

#include <memory>
#include <string>
#include <vector>

class CKLNScreenBase;
class CStyleData;

// What the theme manager needs of the open project; the document gives it.
class IThemeProject {
public:
    virtual ~IThemeProject() = default;
    virtual std::string GetProjectTheme() const = 0;
    virtual void SetProjectTheme(const std::string& name) = 0;
    // The screens shown before patching, then after patching, then while
    // patching, each list in its order.
    virtual std::vector<CKLNScreenBase*> GetThemedScreens() = 0;
    // True when a main window is there to own questions; without one (the
    // unattended road) nobody is asked.
    virtual bool HasMainWindow() const = 0;
};

class CThemeManager {
public:
    using ThemeList = std::vector<std::unique_ptr<CKLNThemeData>>;

    static constexpr const char* kDefaultThemeName = "Quorvane Default";

    CThemeManager() = default;
    ~CThemeManager();
    CThemeManager(const CThemeManager&) = delete;
    CThemeManager& operator=(const CThemeManager&) = delete;

    // The project whose screens and theme name are used (not owned; may be
    // null) and the all-users theme folder, where new themes are written.
    void SetProject(IThemeProject* project) { m_project = project; }
    void SetAllUsersThemeFolder(const std::string& folder);
    const std::string& GetAllUsersThemeFolder() const { return m_allUsersFolder; }

    // Replaces the list by the themes of every *.xml file in the existing
    // folders and below them, in list order. A theme replaces an earlier one
    // of the same name; only the first theme marked as default keeps the
    // mark. Unreadable files are skipped. Returns 1.
    int LoadThemes(const std::vector<std::string>& folders);
    // Exact, case-sensitive match; nullptr when none.
    CKLNThemeData* FindTheme(const std::string& name) const;
    // Finds the named theme (the project's when name is empty), optionally
    // asking for a missing one, falls back to the default theme (renaming
    // the project's theme to it), and gives it to every screen. Without
    // either theme an error is shown and no screen changes.
    void ApplyProjectTheme(bool ask, const std::string& name);
    // The theme's style (the project theme's when theme is null) replaces
    // the screen's, unless the screen keeps its own.
    void ApplyThemeToScreen(CKLNScreenBase* screen, const CKLNThemeData* theme) const;
    // Asks the user for the folder of a missing theme and copies it into the
    // all-users theme folder; the theme added, or nullptr.
    CKLNThemeData* ImportMissingTheme(const std::string& name);
    // Copies the files (not sub-folders) of the theme's folder into a folder
    // of the same leaf under targetParent, or into the first free "leaf_N"
    // when that exists. True with outFolder set on success.
    bool CopyThemeFolder(const CKLNThemeData* theme, const std::string& targetParent, std::string& outFolder);
    // The path of a style's image: inside the project theme's folder when
    // the file is there and keep is clear, else the name as given.
    std::string ResolveThemeFile(const std::string& name, bool keep) const;
    // Writes the theme's XML file; 1 on success, 0 with LastError set.
    int SaveThemeFile(CKLNThemeData* theme);
    // A new theme of that name copied from source, with its pictures; false
    // with LastError set.
    bool CreateThemeCopy(const CKLNThemeData* source, const std::string& newName);
    // A new theme of that name from a screen's style, with its pictures; 1
    // on success, 0 with LastError set.
    int SaveThemeAs(const CStyleData* style, const std::string& name);
    // Removes the theme from the list and deletes its files (see the .cpp).
    void DeleteThemeFolder(CKLNThemeData* theme);
    std::string GetLastError() const { return LastError; }

    // True for a name that can be a folder name: not empty, "." or "..",
    // not ending in a blank or a dot, none of \ / : * ? " < > |.
    static bool IsValidThemeName(const std::string& name);

    ThemeList Themes;
    std::string LastError;

private:
    // A new theme read from a theme file; nullptr when the file is not a
    // readable theme.
    static std::unique_ptr<CKLNThemeData> ReadThemeFile(const std::string& path, bool& isDefault);
    // The folder and file of a new theme; false (LastError set) when the
    // name is refused or the folder cannot be made.
    bool MakeNewThemeFolder(const std::string& name, std::string& folder, std::string& file);
    void ShowPrompt(const std::string& text, const std::string& caption, int icon) const;

    IThemeProject* m_project = nullptr;
    std::string m_allUsersFolder;
};
