/*
 * Keeps one mutex-guarded map from class names to run-time class records and answers type
 * questions by walking base pointers. Register fills the map, FromName finds a record in it, and
 * the record's create function then makes the object.
 */
#include "core/RuntimeClass.h"

#include <map>
#include <mutex>
#include <new>
#include <string>

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

Registry& GetRegistry() {
    // Built on first use, because registrations run from static initializers in several source
    // files, whose relative order is not fixed.
    static Registry registry;
    return registry;
}

} // namespace

const CRuntimeClass CArchivable::classCArchivable = {"CArchivable", kNoArchiveSchema, nullptr, nullptr};

const CRuntimeClass* CArchivable::GetRuntimeClass() const { return &classCArchivable; }

void CArchivable::Serialize(CArchive&) {}

bool CArchivable::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    if (!base) return false;
    for (const CRuntimeClass* c = this; c; c = c->m_base) {
        if (c == base) return true;
    }
    return false;
}

std::unique_ptr<CArchivable> CRuntimeClass::CreateObject() const {
    if (!m_create) return nullptr;
    try {
        return std::unique_ptr<CArchivable>(m_create());
    } catch (...) {
        // An exception from the constructor ends here too, not only a failed allocation.
        return nullptr;
    }
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

bool CRuntimeClass::Register(const CRuntimeClass* cls) {
    if (!cls || !cls->m_className) return false;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto [it, added] = r.byName.emplace(cls->m_className, cls);
    // Registering the same record twice succeeds; a different record under a taken name fails.
    return added || it->second == cls;
}
