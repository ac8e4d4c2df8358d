#pragma once
// A type-erased view of an owner's object list (a
// std::vector<std::unique_ptr<T>> of archivable records), for the list
// models and helpers that keep rows and list in step. The owner keeps the
// vector; the adapter only refers to it.
#include "core/Archive.h"
#include "core/RuntimeClass.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

class IObjectList {
public:
    virtual ~IObjectList() = default;
    virtual size_t Count() const = 0;
    virtual CArchivable* At(size_t index) const = 0;
    // Index of the first entry holding the object; -1 when none.
    virtual long IndexOf(const CArchivable* object) const = 0;
    // Removes every entry holding the object and deletes it.
    virtual void RemoveObject(const CArchivable* object) = 0;
    // Exchanges the objects of the entries holding a and b.
    virtual void SwapObjects(const CArchivable* a, const CArchivable* b) = 0;
    // Deletes every object.
    virtual void Clear() = 0;
    // Storing: the list in the archive's object-list form (count, then each
    // object with its class). Loading: appends the objects read.
    virtual void Serialize(CArchive& ar) = 0;
    // Loads a list into a separate place and appends it only when the whole
    // load succeeded; nothing is appended otherwise. False on failure.
    virtual bool LoadAppend(CArchive& ar) = 0;
    // A new, empty list of the same kind that owns its own vector.
    virtual std::unique_ptr<IObjectList> CreateEmpty() const = 0;
};

template <class T>
class CObjectListAdapter : public IObjectList {
public:
    using Vector = std::vector<std::unique_ptr<T>>;
    explicit CObjectListAdapter(Vector& list) : m_list(&list) {}

    size_t Count() const override { return m_list->size(); }
    CArchivable* At(size_t index) const override {
        return index < m_list->size() ? (*m_list)[index].get() : nullptr;
    }
    long IndexOf(const CArchivable* object) const override {
        for (size_t i = 0; i < m_list->size(); ++i)
            if ((*m_list)[i].get() == object) return static_cast<long>(i);
        return -1;
    }
    void RemoveObject(const CArchivable* object) override {
        if (!object) return;
        // The object dies with the first entry; further entries only drop
        // their (now dangling) pointer.
        std::unique_ptr<T> owner;
        for (auto it = m_list->begin(); it != m_list->end();) {
            if (it->get() == object) {
                if (!owner) owner = std::move(*it);
                else it->release();
                it = m_list->erase(it);
            } else {
                ++it;
            }
        }
    }
    void SwapObjects(const CArchivable* a, const CArchivable* b) override {
        long ia = IndexOf(a), ib = IndexOf(b);
        if (ia < 0 || ib < 0) return;
        std::swap((*m_list)[static_cast<size_t>(ia)], (*m_list)[static_cast<size_t>(ib)]);
    }
    void Clear() override { m_list->clear(); }
    void Serialize(CArchive& ar) override { ar.ObjectList(*m_list); }
    bool LoadAppend(CArchive& ar) override {
        Vector loaded;
        ar.ReadObjectList(loaded);
        if (!ar.IsOk()) return false;  // loaded objects die here
        for (auto& p : loaded) m_list->push_back(std::move(p));
        return true;
    }
    std::unique_ptr<IObjectList> CreateEmpty() const override;

    Vector& GetVector() { return *m_list; }

protected:
    Vector* m_list;
};

// An adapter that holds its own vector (for copies made through the
// archive form).
template <class T>
class COwnedObjectList : public CObjectListAdapter<T> {
public:
    COwnedObjectList() : CObjectListAdapter<T>(m_own) {}
private:
    typename CObjectListAdapter<T>::Vector m_own;
};

template <class T>
std::unique_ptr<IObjectList> CObjectListAdapter<T>::CreateEmpty() const {
    return std::make_unique<COwnedObjectList<T>>();
}
