#pragma once
// A minimal singly linked list of file names, newest first; each node keeps
// the name part and the full path, each shorter than the path limit.

#include "platform/PathLimit.h"

class CFileNameList {
public:
    struct Node {
        Node* next = nullptr;
        char name[qv::platform::kMaxPathLength] = {};
        char path[qv::platform::kMaxPathLength] = {};
    };

    CFileNameList() = default;
    ~CFileNameList();
    CFileNameList(const CFileNameList&) = delete;
    CFileNameList& operator=(const CFileNameList&) = delete;

    // Adds a node before the head; null when no memory can be had (the list
    // stays as it was).
    Node* AddHead(const char* fullPath);
    // The node's successor, or the head for null.
    Node* GetNext(const Node* node) const { return node ? node->next : m_head; }

private:
    Node* m_head = nullptr;
};
