#pragma once
// The private temporary folder of one build.
//
// A build makes its folder exclusively ("qvbuild_" and six random letters
// or digits) in a temporary area and holds an exclusive flock on the folder
// for as long as it runs; the kernel lets the lock go when the process
// ends, however it ends (SIGKILL included). Before making its own folder a
// build removes every folder of that form in the area that it owns and
// whose lock it can take: the folder of a build that is no longer running.
// The folder of a running build is never touched. Making a folder and
// looking over the area both happen under a lock on the area itself, so no
// build sees another's folder between its making and its lock. Where the
// file system takes no locks, nothing is removed.

#include <string>
#include <vector>

class CBuildTempFolder {
public:
    CBuildTempFolder() = default;
    ~CBuildTempFolder() { Release(); }
    CBuildTempFolder(const CBuildTempFolder&) = delete;
    CBuildTempFolder& operator=(const CBuildTempFolder&) = delete;

    static constexpr const char* kPrefix = "qvbuild_";

    // Releases a folder held before, removes the folders of ended builds in
    // areaWin, then makes and locks this build's folder. False (no folder)
    // when it cannot be made.
    bool Create(const std::string& areaWin);
    // The folder, in Windows form; empty without one.
    const std::string& Path() const { return m_path; }
    // Lets the lock go; the folder stays as it is (a later build removes
    // it when something was left in it).
    void Release();
    // The folders of ended builds that the last Create removed.
    const std::vector<std::string>& Removed() const { return m_removed; }

    // True for a name a build's folder has.
    static bool IsBuildFolderName(const std::string& name);

private:
    std::string m_path;
    int m_fd = -1;
    std::vector<std::string> m_removed;
};
