#pragma once
// What lower layers may ask of the open project. The document installs its
// implementation; tests install their own. Before a document exists there
// is none, and callers skip what needs it.

#include <string>

class LanguageMapList;
class PreferencesData;

class IProjectContext {
public:
    virtual ~IProjectContext() = default;

    // The text with the project's session variables expanded.
    virtual std::string ExpandSessionVars(const std::string& text) { return text; }
    // Rebuilds the project's design-time constants, then gives the text
    // with them and then the session variables expanded. A context without
    // constants expands the session variables only.
    virtual std::string ExpandDesignTimeText(const std::string& text) { return ExpandSessionVars(text); }
    // Non-zero while a build runs.
    virtual bool IsBuildRunning() const { return false; }
    // Path of the project file; empty for a project never saved.
    virtual std::string GetProjectPath() const { return {}; }
    // Program version the project file was last saved with; empty when new.
    virtual std::string GetSavedWithVersion() const { return {}; }
    // The user's preferences, or nullptr.
    virtual const PreferencesData* GetPreferences() const { return nullptr; }
    // Folder of the program (parent of Data and Languages), Windows form.
    virtual std::string GetProgramFolder() const;
    // Sets a session variable of the project, adding it with the type when
    // the project lacks it (the screen preview reports choices this way).
    virtual void SetSessionVar(const std::string& name, const std::string& value, int type) {
        (void)name, (void)value, (void)type;
    }
    // The languages the installation knows, or nullptr.
    virtual LanguageMapList* GetLanguageMapList() { return nullptr; }
    // The design environment's own file version ("3.0.0.0") as the document
    // holds it; empty when it is not known.
    virtual std::string GetProgramVersion() const { return {}; }
    // The document's code templates file (Windows form); empty when there
    // is none.
    virtual std::string GetCodeTemplatesFile() const { return {}; }
    // The path of a style's image: the file of that name in the project
    // theme's folder when it is there and keep is clear, else the name as
    // given (also without a theme).
    virtual std::string ResolveThemeFile(const std::string& name, bool keep) const {
        (void)keep;
        return name;
    }
};

// The installed context, or nullptr. Safe to call from any thread; the
// caller keeps ownership of what it installs.
IProjectContext* GetProjectContext();
void SetProjectContext(IProjectContext* context);

// The program folder: the context's answer when one is installed, else the
// folder of the running executable (QUORVANE_PROGRAM_FOLDER, a host path,
// overrides it; tests point it at the build's bin folder).
std::string GetProgramFolderPath();

// Installs a context for the life of the object.
class ScopedProjectContext {
public:
    explicit ScopedProjectContext(IProjectContext* c) : m_old(GetProjectContext()) { SetProjectContext(c); }
    ~ScopedProjectContext() { SetProjectContext(m_old); }
    ScopedProjectContext(const ScopedProjectContext&) = delete;
    ScopedProjectContext& operator=(const ScopedProjectContext&) = delete;

private:
    IProjectContext* m_old;
};
