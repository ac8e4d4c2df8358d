#pragma once
// Keeps a recursive folder walk out of link loops: a folder (device and
// inode, links followed) that is already on the walk's path is not entered
// again. One guard serves one walk; Enter and Leave nest with the recursion.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::platform {

class CFolderWalkGuard {
public:
    enum class Entry { Entered, Loop, Unreadable };

    // Entered: walk the folder, then call Leave(). Loop: the folder is on the
    // path already (LoopCount() counts it). Unreadable: no such folder here.
    Entry Enter(const std::string& folderWin);
    void Leave();

    size_t Depth() const { return m_path.size(); }
    // Loops met so far; the first one is where a walk warns.
    int LoopCount() const { return m_loops; }

    // Enters on construction and leaves on destruction when it entered.
    class Scope {
    public:
        Scope(CFolderWalkGuard& guard, const std::string& folderWin) : m_guard(guard), m_entry(guard.Enter(folderWin)) {}
        ~Scope() {
            if (m_entry == Entry::Entered) m_guard.Leave();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Entered() const { return m_entry == Entry::Entered; }
        Entry Result() const { return m_entry; }

    private:
        CFolderWalkGuard& m_guard;
        Entry m_entry;
    };

private:
    std::vector<std::pair<uint64_t, uint64_t>> m_path;
    int m_loops = 0;
};

} // namespace qv::platform
