#pragma once
// Run-time classes and the base of every archivable object.
//
// A record class derives from CArchivable (directly or through another
// record), declares its run-time class in the class body and implements it in
// its .cpp:
//
//     class CPrimerFile : public CArchivable {
//         DECLARE_SERIAL(CPrimerFile)        // leaves access public
//     public:
//         void Serialize(CArchive& ar) override;
//         ...
//     };
//
//     IMPLEMENT_SERIAL(CPrimerFile, CArchivable, VERSIONABLE_SCHEMA | 1)
//
// IMPLEMENT_SERIAL registers the class under its name, so an archive can
// create it when it meets the name in a class tag. The name is part of the
// stored format. The class needs a public default constructor.
//
// Other forms: DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE (created by name,
// never archived as a tagged object: no schema), DECLARE_DYNAMIC /
// IMPLEMENT_DYNAMIC (abstract or not creatable; IsKindOf only).
//
// Registration happens when the object file that holds IMPLEMENT_... is
// linked. In a static library that file is linked only when something uses
// the class, so code that reads a class only by name should name
// RUNTIME_CLASS(X) somewhere (the list that owns X does when it reads).

#include <cstdint>
#include <memory>
#include <string_view>

class CArchive;
class CArchivable;

// Or-ed into the schema given to IMPLEMENT_SERIAL: objects stored under
// another schema number still load, and their Serialize can ask
// CArchive::GetObjectSchema which one it was. Without it another number is
// an archive error.
inline constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000u;
// The schema of a class that cannot be archived as a tagged object.
inline constexpr uint32_t kNoArchiveSchema = 0xFFFFu;

struct CRuntimeClass {
    const char* m_className;
    uint32_t m_schema;  // schema number (low 16 bits), maybe | VERSIONABLE_SCHEMA
    CArchivable* (*m_create)();  // nullptr when the class cannot be created
    const CRuntimeClass* m_base;  // nullptr for CArchivable itself

    uint16_t GetSchemaNumber() const { return static_cast<uint16_t>(m_schema & 0xFFFFu); }
    bool IsVersionable() const { return (m_schema & VERSIONABLE_SCHEMA) != 0; }
    bool IsSerializable() const { return GetSchemaNumber() != kNoArchiveSchema && m_create != nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // A new object of the class, or nullptr when it cannot be created (no
    // create function, or out of memory).
    std::unique_ptr<CArchivable> CreateObject() const;

    // The registered class of that name (exact, case-sensitive), or nullptr.
    static const CRuntimeClass* FromName(std::string_view name);
    // Adds a class to the registry; false when another class already holds
    // the name (the first one stays). Called by the IMPLEMENT_ macros.
    static bool Register(const CRuntimeClass* cls);
};

class CArchivable {
public:
    static const CRuntimeClass classCArchivable;
    // The class's own run-time class (RUNTIME_CLASS for templates).
    static const CRuntimeClass* GetThisClass() { return &classCArchivable; }

    virtual ~CArchivable();  // leaves the table of any archive loading it
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Stores or loads the object's data (see Archive.h). The base has none.
    // In a storing archive Serialize must not change the object.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                                   \
public:                                                                        \
    static const CRuntimeClass class##cls;                                     \
    static const CRuntimeClass* GetThisClass() { return &class##cls; }         \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }

#define DECLARE_DYNCREATE(cls)                                                 \
    DECLARE_DYNAMIC(cls)                                                       \
    static CArchivable* CreateObject();

#define DECLARE_SERIAL(cls) DECLARE_DYNCREATE(cls)

#define QV_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, create)                  \
    const CRuntimeClass cls::class##cls = {#cls, (schema), (create), RUNTIME_CLASS(base)}; \
    [[maybe_unused]] static const bool qv_registered_##cls =                   \
        CRuntimeClass::Register(&cls::class##cls);

#define IMPLEMENT_DYNAMIC(cls, base)                                           \
    QV_IMPLEMENT_RUNTIMECLASS_(cls, base, kNoArchiveSchema, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                                         \
    CArchivable* cls::CreateObject() { return new cls; }                       \
    QV_IMPLEMENT_RUNTIMECLASS_(cls, base, kNoArchiveSchema, &cls::CreateObject)

// A serial class kept out of the registry: only archives given it through
// CArchive::SetClassTable create it.
#define IMPLEMENT_SERIAL_UNREGISTERED(cls, base, schema)                       \
    CArchivable* cls::CreateObject() { return new cls; }                       \
    const CRuntimeClass cls::class##cls = {#cls, (schema), &cls::CreateObject, RUNTIME_CLASS(base)};

#define IMPLEMENT_SERIAL(cls, base, schema)                                    \
    CArchivable* cls::CreateObject() { return new cls; }                       \
    QV_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, &cls::CreateObject)
