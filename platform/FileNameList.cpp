#include "platform/FileNameList.h"

#include <cstring>
#include <new>

namespace {

// Copies what fits a node's buffer, backing off so that a UTF-8 character
// is never cut in two.
void CopyName(char* dst, const char* src) {
    constexpr size_t kMost = qv::platform::kMaxPathLength - 1;
    size_t n = std::strlen(src);
    if (n > kMost) {
        n = kMost;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

CFileNameList::~CFileNameList() {
    while (m_head) {
        Node* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

CFileNameList::Node* CFileNameList::AddHead(const char* fullPath) {
    if (!fullPath) fullPath = "";
    Node* node = new (std::nothrow) Node;
    if (!node) return nullptr;
    const char* slash = std::strrchr(fullPath, '\\');
    CopyName(node->name, slash ? slash + 1 : fullPath);
    CopyName(node->path, fullPath);
    node->next = m_head;
    m_head = node;
    return node;
}
