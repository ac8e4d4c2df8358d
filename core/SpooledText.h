#pragma once
// A text that only grows, such as a build's log: the newest part is held in
// memory, and each full part before it is written to a file without a name
// in the temporary folder, so a log of tens of megabytes does not stay in
// memory while the work that writes it runs. Where no such file can be made
// or written, the rest of the text stays in memory; nothing is lost.
//
// One thread at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CSpooledText {
public:
    // Parts of this many bytes go to the file.
    static constexpr size_t kDefaultPart = size_t(1) << 20;

    explicit CSpooledText(size_t part = kDefaultPart) : m_part(part ? part : 1) {}
    ~CSpooledText();
    CSpooledText(const CSpooledText&) = delete;
    CSpooledText& operator=(const CSpooledText&) = delete;

    CSpooledText& operator+=(std::string_view text);
    void clear();
    size_t size() const { return static_cast<size_t>(m_spooled) + m_tail.size(); }
    bool empty() const { return size() == 0; }
    // The bytes written to the file so far (for tests).
    uint64_t Spooled() const { return m_spooled; }

    // The whole text to the sink in order, in pieces; false when the sink
    // refuses one or the file cannot be read back.
    bool ForEachPiece(const std::function<bool(std::string_view)>& sink) const;
    // The whole text; what cannot be read back is left out.
    std::string str() const;

private:
    void Spool();

    size_t m_part;
    int m_fd = -1;
    // Set once a file could not be made or written: the rest stays here.
    bool m_inMemory = false;
    uint64_t m_spooled = 0;
    std::string m_tail;
};
