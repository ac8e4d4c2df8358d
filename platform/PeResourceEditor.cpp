/*
 * Edits the resources of a PE executable in memory and rebuilds the file around them. Loading
 * keeps the original bytes and copies the resources into a sorted list; lookups and edits work on
 * that list and leave the bytes alone. Build turns the list into a new resource tree, writes it
 * over the old resource section where the layout allows or into an added section otherwise, then
 * settles the header fields and the checksum. Save writes the result to disk and loads it back.
 * Building, and replacing the icon or the version, need a successful load first.
 */
#include "platform/PeResourceEditor.h"

#include "platform/HostFile.h"
#include "platform/MappedFileView.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>

namespace qv::platform {

namespace {

// Works only when a is a power of two, because it masks off the low bits: AlignUp(0x1234, 0x200)
// is 0x1433 with the low nine bits cleared, 0x1400. The 64-bit type lets sums of 32-bit fields be
// checked before they are narrowed.
uint64_t AlignUp(uint64_t v, uint64_t a) { return (v + a - 1) & ~(a - 1); }

// These four accessors do no bounds check; the caller must have shown that off plus the width lies
// inside the string.
uint32_t R32(const std::string& s, size_t off) { return PeRead32(reinterpret_cast<const uint8_t*>(s.data()) + off); }
uint16_t R16(const std::string& s, size_t off) { return PeRead16(reinterpret_cast<const uint8_t*>(s.data()) + off); }
void W32(std::string& s, size_t off, uint32_t v) { PeWrite32(reinterpret_cast<uint8_t*>(s.data()) + off, v); }
void W16(std::string& s, size_t off, uint16_t v) { PeWrite16(reinterpret_cast<uint8_t*>(s.data()) + off, v); }

// True for sections that may get a new address when the resource section in front of them grows:
// discardable ones without code, such as base relocations.
bool Movable(const PeSection& s) {
    return (s.characteristics & kScnDiscardable) && !(s.characteristics & (kScnCode | kScnExecute));
}

// The larger size is used because virtualSize may be zero or smaller than the raw data; either
// alone could make a section look shorter than it is.
uint64_t VirtualSpan(const PeSection& s) { return std::max(s.virtualSize, s.rawSize); }

// Compares names with their case, unlike Matches, so "Logo" and "LOGO" are two identifiers here
// and get separate nodes in the tree.
bool SameId(const PeResId& a, const PeResId& b) {
    return a.IsName() == b.IsName() && (a.IsName() ? a.name == b.name : a.id == b.id);
}

// Directory order; identity is exact, lookups match names without case.
bool ResourceLess(const PeResource& a, const PeResource& b) {
    if (!SameId(a.type, b.type)) return PeResIdLess(a.type, b.type);
    if (!SameId(a.name, b.name)) return PeResIdLess(a.name, b.name);
    return a.lang < b.lang;
}

// One image of an icon file. The header fields are kept as they stand in the file, since a group
// icon entry repeats them.
struct IcoImage {
    uint8_t width, height, colors, reserved;
    uint16_t planes, bitCount;
    std::string data;
};

// Reads a 6-byte header and 16 bytes per image, then copies out each image's data. On failure err
// is set and out may already hold the images read so far.
bool ParseIco(const std::string& ico, std::vector<IcoImage>& out, std::string& err) {
    out.clear();
    // The second word is the file kind: 1 is an icon, 2 would be a cursor.
    if (ico.size() < 6 || R16(ico, 0) != 0 || R16(ico, 2) != 1) {
        err = "not an icon file";
        return false;
    }
    uint32_t count = R16(ico, 4);
    if (count == 0 || 6 + 16ull * count > ico.size()) {
        err = "the icon file's directory is malformed";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 6 + 16 * i;
        IcoImage img;
        img.width = static_cast<uint8_t>(ico[e]);
        img.height = static_cast<uint8_t>(ico[e + 1]);
        img.colors = static_cast<uint8_t>(ico[e + 2]);
        img.reserved = static_cast<uint8_t>(ico[e + 3]);
        img.planes = R16(ico, e + 4);
        img.bitCount = R16(ico, e + 6);
        uint32_t size = R32(ico, e + 8);
        uint32_t off = R32(ico, e + 12);
        // The sum is taken in 64 bits so an offset near 4 GiB cannot wrap to a small number. Data
        // must also start behind the directory: with two images that is at offset 38 or later.
        if (size == 0 || uint64_t(off) + size > ico.size() || off < 6 + 16ull * count) {
            err = "an image of the icon file lies outside the file";
            return false;
        }
        img.data = ico.substr(off, size);
        // Some icon files leave planes and bit count to the bitmap header.
        if ((img.planes == 0 || img.bitCount == 0) && size >= 40 && R32(img.data, 0) == 40) {
            // A length word of 40 marks a BITMAPINFOHEADER, with planes at byte 12 and bit count
            // at byte 14. PNG images do not match and keep their zeros.
            if (img.planes == 0) img.planes = R16(img.data, 12);
            if (img.bitCount == 0) img.bitCount = R16(img.data, 14);
        }
        out.push_back(std::move(img));
    }
    return true;
}

// Icon numbers named by a group icon resource.
std::vector<uint16_t> GroupIconIds(const std::string& grp) {
    std::vector<uint16_t> ids;
    if (grp.size() < 6) return ids;
    uint32_t count = R16(grp, 4);
    // Entries are 14 bytes with the icon number in the last two. A count larger than the data is
    // cut short: 34 bytes hold two entries even if the header claims three.
    for (uint32_t i = 0; i < count && 6 + 14ull * (i + 1) <= grp.size(); ++i)
        ids.push_back(R16(grp, 6 + 14 * i + 12));
    return ids;
}

} // namespace

// Maps errno values to Windows error codes. EIO counts as a read fault, which suits Load; Save
// turns it into a write fault itself. Values not listed become a write fault.
uint32_t PeResourceEditor::ErrorFromErrno(int e) {
    switch (e) {
    case 0: return 0;
    case ENOENT: return kWinErrorFileNotFound;
    case ENOTDIR: return kWinErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kWinErrorAccessDenied;
    case ENOMEM: return kWinErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT: return kWinErrorDiskFull;
    case EFBIG: return kWinErrorFileTooLarge;
    case EINVAL: return kWinErrorInvalidParameter;
    case EIO: return kWinErrorReadFault;
    default: return kWinErrorWriteFault;
    }
}

// Returns false so that a caller can record the error and leave in one statement.
bool PeResourceEditor::Fail(uint32_t code, const std::string& text) {
    m_lastError = code;
    m_errorText = text;
    return false;
}

bool PeResourceEditor::Load(const std::string& winPath) {
    m_loaded = false;
    uint64_t fullSize = 0;
    // PE file offsets are 32 bits wide, so larger files are refused before they are mapped. If the
    // size cannot be read, the mapping below reports the reason.
    if (GetFileSize64(winPath, fullSize) && fullSize > 0xFFFFFFFFull)
        return Fail(kWinErrorFileTooLarge, "the file is too large to be an executable");
    CMappedFileView view(winPath);
    if (view.GetStatus() == CMappedFileView::kNotOpened)
        return Fail(ErrorFromErrno(view.GetErrorCode()), "cannot open " + winPath);
    if (view.GetStatus() != CMappedFileView::kReady) {
        // An empty file has no errno worth reporting, so it gets its own message as a bad
        // executable.
        if (view.GetSize() == 0) return Fail(kWinErrorBadExeFormat, winPath + " is empty");
        return Fail(ErrorFromErrno(view.GetErrorCode()), "cannot map " + winPath);
    }
    // The bytes are copied out, so nothing refers to the view once it closes.
    return LoadFromBytes(std::string(reinterpret_cast<const char*>(view.GetView()), view.GetSize()));
}

// Replaces the whole state, earlier errors included. m_loaded turns true only at the end, so a
// failure part way leaves the editor unloaded.
bool PeResourceEditor::LoadFromBytes(const std::string& bytes) {
    m_loaded = false;
    m_resources.clear();
    m_lastError = 0;
    m_errorText.clear();
    // m_pe keeps a pointer into m_image, so m_image must not be changed or reallocated without
    // parsing again.
    m_image = bytes;
    const auto* data = reinterpret_cast<const uint8_t*>(m_image.data());
    if (!m_pe.Parse(data, m_image.size())) return Fail(kWinErrorBadExeFormat, m_pe.Error());
    const auto& secs = m_pe.Sections();
    for (size_t i = 0; i < secs.size(); ++i) {
        const PeSection& s = secs[i];
        // The rebuild copies and splits the file at section boundaries, so raw data has to lie
        // fully inside it. Sections without raw data are exempt, as their pointer means nothing.
        if (s.rawSize && uint64_t(s.rawPointer) + s.rawSize > m_image.size())
            return Fail(kWinErrorBadExeFormat, "section " + s.name + " lies outside the file");
        // Ascending, non-overlapping addresses let TryInPlace take the following table entry as
        // the next section in memory.
        if (i > 0 && s.virtualAddress < uint64_t(secs[i - 1].virtualAddress) + VirtualSpan(secs[i - 1]))
            return Fail(kWinErrorBadExeFormat, "the sections overlap or are out of order");
    }
    std::vector<PeResourceEntry> entries;
    if (!m_pe.ReadResources(entries)) return Fail(kWinErrorBadExeFormat, m_pe.Error());
    m_resources.reserve(entries.size());
    for (const auto& e : entries) {
        PeResource r;
        r.type = e.type;
        r.name = e.name;
        r.lang = e.lang;
        r.codePage = e.codePage;
        if (e.size) r.data.assign(m_image, e.fileOffset, e.size);
        m_resources.push_back(std::move(r));
    }
    // BuildTree starts a new node whenever the identifier changes, so equal types and names must
    // be neighbours. The stable sort keeps entries that compare equal in file order.
    std::stable_sort(m_resources.begin(), m_resources.end(), ResourceLess);
    m_loaded = true;
    return true;
}

// A negative lang takes the first match in directory order. The pointer goes into m_resources and
// is invalid after a change to the list.
const PeResource* PeResourceEditor::GetResource(const PeResId& type, const PeResId& name, int lang) const {
    for (const auto& r : m_resources)
        if (r.type.Matches(type) && r.name.Matches(name) && (lang < 0 || r.lang == lang)) return &r;
    return nullptr;
}

// Overwrites the first match, keeping the type and name as already spelled, or inserts a new
// resource.
void PeResourceEditor::SetResource(const PeResId& type, const PeResId& name, uint16_t lang, std::string data,
                                   uint32_t codePage) {
    for (auto& r : m_resources) {
        if (r.type.Matches(type) && r.name.Matches(name) && r.lang == lang) {
            r.data = std::move(data);
            r.codePage = codePage;
            return;
        }
    }
    PeResource r;
    r.type = type;
    r.name = name;
    r.lang = lang;
    r.codePage = codePage;
    r.data = std::move(data);
    // Inserting at the upper bound keeps the list sorted without another sort.
    auto at = std::upper_bound(m_resources.begin(), m_resources.end(), r, ResourceLess);
    m_resources.insert(at, std::move(r));
}

// Needs the exact language; a negative "any" is not offered here. A missing resource is an error,
// not a silent success.
bool PeResourceEditor::RemoveResource(const PeResId& type, const PeResId& name, uint16_t lang) {
    for (auto it = m_resources.begin(); it != m_resources.end(); ++it) {
        if (it->type.Matches(type) && it->name.Matches(name) && it->lang == lang) {
            m_resources.erase(it);
            return true;
        }
    }
    return Fail(kWinErrorResourceNotFound, "no resource " + type.ToString() + "/" + name.ToString());
}

// Replaces one icon group and the images only it uses. The icon file is parsed before the list is
// touched, so a malformed one changes nothing.
bool PeResourceEditor::ReplaceIconFromIco(const std::string& ico, uint16_t groupId, uint16_t lang) {
    if (!m_loaded) return Fail(kWinErrorInvalidParameter, "no executable is loaded");
    std::vector<IcoImage> images;
    std::string err;
    if (!ParseIco(ico, images, err)) return Fail(kWinErrorInvalidData, err);

    std::set<uint16_t> oldIcons, keptIcons;
    bool haveGroup = false;
    uint16_t useLang = lang;
    for (const auto& r : m_resources) {
        if (!r.type.Matches(kRtGroupIcon)) continue;
        bool ours = r.name.Matches(groupId);
        // The language of the first existing group wins over the argument, so the new icon takes
        // the place of the old one for the same language.
        if (ours && !haveGroup) {
            haveGroup = true;
            useLang = r.lang;
        }
        // Icons named by other groups are collected apart, because groups may share images.
        for (uint16_t id : GroupIconIds(r.data)) (ours ? oldIcons : keptIcons).insert(id);
    }
    std::vector<PeResource> kept;
    kept.reserve(m_resources.size());
    for (auto& r : m_resources) {
        // The group goes in all its languages. If it names icons 1, 2 and 3 and another group also
        // names 3, icons 1 and 2 go with it and 3 stays.
        if (r.type.Matches(kRtGroupIcon) && r.name.Matches(groupId)) continue;
        if (r.type.Matches(kRtIcon) && !r.name.IsName() && oldIcons.count(r.name.id) && !keptIcons.count(r.name.id))
            continue;
        kept.push_back(std::move(r));
    }
    m_resources = std::move(kept);

    std::set<uint16_t> used;
    // Gathered after the removal, so numbers just freed can be given out again.
    for (const auto& r : m_resources)
        if (r.type.Matches(kRtIcon) && !r.name.IsName()) used.insert(r.name.id);
    std::string grp;
    auto put16 = [&](uint16_t v) { grp += static_cast<char>(v & 0xFF); grp += static_cast<char>(v >> 8); };
    put16(0);
    put16(1);
    put16(static_cast<uint16_t>(images.size()));
    // Numbering starts at 1 and takes the lowest free values: with 1 and 3 in use, three images
    // get 2, 4 and 5. The counter is 32 bits wide so that passing 0xFFFF shows in the check below
    // instead of wrapping to 0.
    uint32_t next = 1;
    for (auto& img : images) {
        while (used.count(static_cast<uint16_t>(next))) ++next;
        if (next > 0xFFFF) return Fail(kWinErrorInvalidData, "no free icon numbers are left");
        auto id = static_cast<uint16_t>(next++);
        grp += static_cast<char>(img.width);
        grp += static_cast<char>(img.height);
        grp += static_cast<char>(img.colors);
        grp += static_cast<char>(img.reserved);
        put16(img.planes);
        put16(img.bitCount);
        // The entry holds the size as 32 bits, low half first: 0x12345 bytes give the words 0x2345
        // and 0x0001. It must be written before the data is moved away below.
        put16(static_cast<uint16_t>(img.data.size() & 0xFFFF));
        put16(static_cast<uint16_t>(img.data.size() >> 16));
        put16(id);
        SetResource(kRtIcon, id, useLang, std::move(img.data));
    }
    SetResource(kRtGroupIcon, groupId, useLang, std::move(grp));
    return true;
}

// False means either no version resource with number 1 or one that does not parse; the stored
// error is not changed.
bool PeResourceEditor::ReadVersionInfo(PeVersionInfo& out) const {
    const PeResource* r = GetResource(kRtVersion, 1);
    if (!r) return false;
    return out.Parse(reinterpret_cast<const uint8_t*>(r->data.data()), r->data.size());
}

bool PeResourceEditor::ReplaceVersionInfo(const PeVersionInfo& info, uint16_t lang) {
    if (!m_loaded) return Fail(kWinErrorInvalidParameter, "no executable is loaded");
    // Built before anything is removed, so a failure leaves the old version resource in place.
    std::string bytes = info.Build();
    if (bytes.empty()) return Fail(kWinErrorInvalidData, "the version information is too large");
    // The existing language wins over the argument. It is read here because the erase below
    // invalidates the pointer.
    if (const PeResource* old = GetResource(kRtVersion, 1)) lang = old->lang;
    // Versions in all languages are dropped, so that no stale text remains beside the new one.
    m_resources.erase(std::remove_if(m_resources.begin(), m_resources.end(),
                                     [](const PeResource& r) { return r.type.Matches(kRtVersion) && r.name.Matches(1); }),
                      m_resources.end());
    SetResource(kRtVersion, 1, lang, std::move(bytes));
    return true;
}

// Directory tables first, then the name strings, the data entries and the
// data (each resource on an 8-byte boundary).
bool PeResourceEditor::BuildTree(uint32_t baseRva, std::string& tree) {
    // The nodes point at identifiers inside m_resources and hold indexes into it, so the list must
    // not change while the tree is built.
    struct NameNode { const PeResId* id; std::vector<size_t> items; uint64_t dirOff = 0, strOff = 0; };
    struct TypeNode { const PeResId* id; std::vector<NameNode> names; uint64_t dirOff = 0, strOff = 0; };
    std::vector<TypeNode> types;
    for (size_t i = 0; i < m_resources.size(); ++i) {
        const PeResource& r = m_resources[i];
        if (types.empty() || !SameId(*types.back().id, r.type)) types.push_back({&r.type, {}});
        auto& names = types.back().names;
        if (names.empty() || !SameId(*names.back().id, r.name)) names.push_back({&r.name, {}});
        names.back().items.push_back(i);
    }
    // A directory is a 16-byte header and 8 bytes per entry. With one numbered type, name and
    // language, the directories start at 0, 24 and 48, the data entry at 72 and the data at 88; at
    // baseRva 0x5000 the data's address is 0x5058.
    uint64_t off = 16 + 8ull * types.size();
    for (auto& t : types) {
        t.dirOff = off;
        off += 16 + 8ull * t.names.size();
    }
    for (auto& t : types)
        for (auto& n : t.names) {
            n.dirOff = off;
            off += 16 + 8ull * n.items.size();
        }
    // A name is stored as a length word and its UTF-16 units, without a terminator. Numbers take
    // no space here.
    auto strSize = [](const PeResId* id) -> uint64_t { return id->IsName() ? 2 + 2ull * id->name.size() : 0; };
    for (auto& t : types) {
        // The length word has 16 bits, so a longer name could not be written.
        if (t.id->name.size() > 0xFFFF) return Fail(kWinErrorInvalidParameter, "a resource name is too long");
        t.strOff = off;
        off += strSize(t.id);
        for (auto& n : t.names) {
            if (n.id->name.size() > 0xFFFF) return Fail(kWinErrorInvalidParameter, "a resource name is too long");
            n.strOff = off;
            off += strSize(n.id);
        }
    }
    // Names are multiples of two bytes, so the data entries after them may need two bytes of
    // padding.
    off = AlignUp(off, 4);
    uint64_t entryBase = off;
    off += 16ull * m_resources.size();
    std::vector<uint64_t> dataOff(m_resources.size());
    for (size_t i = 0; i < m_resources.size(); ++i) {
        off = AlignUp(off, 8);
        dataOff[i] = off;
        off += m_resources[i].data.size();
    }
    // Offsets inside the tree share their word with a flag in the top bit, hence the 31-bit limit.
    // Data addresses are baseRva plus an offset and must fit in 32 bits.
    if (off > 0x7FFFFFFF || uint64_t(baseRva) + off > 0xFFFFFFFFull)
        return Fail(kWinErrorInvalidParameter, "the resources are too large");
    // Zero filling supplies the padding and the header fields that are not written below, such as
    // time stamps and versions.
    tree.assign(static_cast<size_t>(off), '\0');

    // Named and numbered entries are counted separately, and a reader expects the named ones
    // first, which the list's order provides.
    auto writeDir = [&](uint64_t at, size_t named, size_t ids) {
        W16(tree, at + 12, static_cast<uint16_t>(named));
        W16(tree, at + 14, static_cast<uint16_t>(ids));
    };
    auto writeStr = [&](uint64_t at, const PeResId* id) {
        W16(tree, at, static_cast<uint16_t>(id->name.size()));
        for (size_t k = 0; k < id->name.size(); ++k) W16(tree, at + 2 + 2 * k, id->name[k]);
    };
    // The top bit says that the rest is the offset of a name; without it the word is the number
    // itself.
    auto idField = [](const PeResId* id, uint64_t strOff) -> uint32_t {
        return id->IsName() ? 0x80000000u | static_cast<uint32_t>(strOff) : id->id;
    };
    auto countNamed = [](auto& v) { return static_cast<size_t>(std::count_if(v.begin(), v.end(), [](auto& x) { return x.id->IsName(); })); };
    if (types.size() > 0xFFFF) return Fail(kWinErrorInvalidParameter, "too many resource types");
    writeDir(0, countNamed(types), types.size() - countNamed(types));
    for (size_t ti = 0; ti < types.size(); ++ti) {
        TypeNode& t = types[ti];
        W32(tree, 16 + 8 * ti, idField(t.id, t.strOff));
        // In the second word of an entry the top bit marks a subdirectory, where a leaf has it
        // clear.
        W32(tree, 16 + 8 * ti + 4, 0x80000000u | static_cast<uint32_t>(t.dirOff));
        if (t.id->IsName()) writeStr(t.strOff, t.id);
        if (t.names.size() > 0xFFFF) return Fail(kWinErrorInvalidParameter, "too many resources of one type");
        writeDir(t.dirOff, countNamed(t.names), t.names.size() - countNamed(t.names));
        for (size_t ni = 0; ni < t.names.size(); ++ni) {
            NameNode& n = t.names[ni];
            W32(tree, t.dirOff + 16 + 8 * ni, idField(n.id, n.strOff));
            W32(tree, t.dirOff + 16 + 8 * ni + 4, 0x80000000u | static_cast<uint32_t>(n.dirOff));
            if (n.id->IsName()) writeStr(n.strOff, n.id);
            writeDir(n.dirOff, 0, n.items.size());
            for (size_t li = 0; li < n.items.size(); ++li) {
                size_t k = n.items[li];
                const PeResource& r = m_resources[k];
                uint64_t entry = entryBase + 16 * k;
                W32(tree, n.dirOff + 16 + 8 * li, r.lang);
                // This offset counts from the start of the tree, as do those of directories and
                // names. The data address written next is relative to the image instead, which is
                // why the tree is tied to one baseRva.
                W32(tree, n.dirOff + 16 + 8 * li + 4, static_cast<uint32_t>(entry));
                W32(tree, entry, static_cast<uint32_t>(baseRva + dataOff[k]));
                W32(tree, entry + 4, static_cast<uint32_t>(r.data.size()));
                W32(tree, entry + 8, r.codePage);
                std::copy(r.data.begin(), r.data.end(), tree.begin() + static_cast<std::ptrdiff_t>(dataOff[k]));
            }
        }
    }
    return true;
}

// Rewrites the resource section where it is, enlarging it if needed. NotPossible means the layout
// forbids this and another way may be tried; Failed means the tree could not be built and the
// error is set. All the tests run before out is written.
PeResourceEditor::InPlace PeResourceEditor::TryInPlace(const std::string& img, const PeImage& pe, std::string& out) {
    uint32_t rsrcRva, rsrcSize;
    if (!pe.GetDataDirectory(kDirResource, rsrcRva, rsrcSize) || rsrcRva == 0) return InPlace::NotPossible;
    int r = pe.SectionOfRva(rsrcRva);
    if (r < 0) return InPlace::NotPossible;
    const auto& secs = pe.Sections();
    const PeSection S = secs[r];
    // The tree is written at the start of the section, so the resource directory must begin there
    // too, and the raw data must lie behind the headers.
    if (S.virtualAddress != rsrcRva || S.rawSize == 0 || S.rawPointer < pe.SizeOfHeaders())
        return InPlace::NotPossible;
    const uint64_t sEnd = uint64_t(S.virtualAddress) + VirtualSpan(S);
    // Only resources may live in the section that is rewritten.
    for (uint32_t i = 0; i < pe.NumberOfDirectories(); ++i) {
        uint32_t rva, size;
        pe.GetDataDirectory(static_cast<int>(i), rva, size);
        // The security slot holds a file offset, not an address, so comparing it with section
        // addresses would be meaningless.
        if (i == kDirResource || i == kDirSecurity || (rva == 0 && size == 0)) continue;
        if (rva >= S.virtualAddress && rva < sEnd) return InPlace::NotPossible;
    }
    if (pe.EntryPoint() >= S.virtualAddress && pe.EntryPoint() < sEnd) return InPlace::NotPossible;

    std::string tree;
    if (!BuildTree(S.virtualAddress, tree)) return InPlace::Failed;
    const uint64_t N = tree.size();
    const uint32_t SA = pe.SectionAlignment(), FA = pe.FileAlignment();

    uint64_t vaDelta = 0;
    uint32_t nextVA = 0;
    const bool hasNext = static_cast<size_t>(r) + 1 < secs.size();
    if (hasNext) {
        nextVA = secs[r + 1].virtualAddress;
        uint64_t avail = nextVA - S.virtualAddress;
        uint64_t need = AlignUp(N, SA);
        // Later sections move only when the tree outgrows the gap. With 0x1000 alignment, the
        // section at 0x5000, the next at 0x7000 and a tree of 0x2345 bytes, 0x3000 is needed,
        // 0x2000 is there and the shift is 0x1000. A last section can grow without moving
        // anything.
        if (need > avail) vaDelta = AlignUp(need - avail, SA);
    }
    if (vaDelta) {
        for (size_t i = r + 1; i < secs.size(); ++i)
            if (!Movable(secs[i])) return InPlace::NotPossible;
        for (uint32_t i = 0; i < pe.NumberOfDirectories(); ++i) {
            uint32_t rva, size;
            pe.GetDataDirectory(static_cast<int>(i), rva, size);
            // Relocation and debug directories may move because their addresses are corrected
            // below. Others, such as imports, contain addresses of their own that would go stale.
            if (i == kDirSecurity || i == kDirBaseReloc || i == kDirDebug || (rva == 0 && size == 0)) continue;
            if (rva >= nextVA) return InPlace::NotPossible;
        }
        if (pe.EntryPoint() >= nextVA) return InPlace::NotPossible;
        // Nothing to be moved may need relocating itself.
        uint32_t relRva, relSize, relOff;
        if (pe.GetDataDirectory(kDirBaseReloc, relRva, relSize) && relRva && relSize) {
            if (!pe.RvaToOffset(relRva, relSize, relOff)) return InPlace::NotPossible;
            // Each block starts with a page address and its own length, header included. A length
            // below 8 ends the walk, as a zero would keep it from advancing.
            for (uint64_t p = relOff; p + 8 <= uint64_t(relOff) + relSize;) {
                uint32_t page = R32(img, p), blockSize = R32(img, p + 4);
                if (blockSize < 8) break;
                if (page >= nextVA) return InPlace::NotPossible;
                p += blockSize;
            }
        }
        const PeSection& last = secs.back();
        // One extra alignment unit leaves room for rounding the image size up without passing 32
        // bits.
        if (uint64_t(last.virtualAddress) + VirtualSpan(last) + vaDelta + SA > 0xFFFFFFFFull)
            return InPlace::NotPossible;
    }

    const uint64_t P = S.rawPointer, oldRaw = S.rawSize, oldEnd = P + oldRaw;
    const uint64_t newRaw = AlignUp(N, FA);
    // The raw size grows but does not shrink. With 0x200 alignment, 0x400 old bytes and a tree of
    // 0x450, the new raw size is 0x600 and what follows in the file moves by 0x200; a tree of
    // 0x100 moves nothing and is padded to 0x400.
    const uint64_t fileDelta = newRaw > oldRaw ? AlignUp(newRaw - oldRaw, FA) : 0;
    for (size_t i = 0; i < secs.size(); ++i) {
        if (static_cast<int>(i) == r || secs[i].rawSize == 0) continue;
        // Other raw data must lie wholly before or behind this section, or it would be overwritten
        // or split by the shift.
        if (!(uint64_t(secs[i].rawPointer) + secs[i].rawSize <= P || secs[i].rawPointer >= oldEnd))
            return InPlace::NotPossible;
    }
    if (img.size() + fileDelta > 0xFFFFFFFFull) return InPlace::NotPossible;
    // Headers in front of the section keep their offsets, so the fields patched below can be
    // addressed with the old values.
    if (pe.SectionTableOffset() + 40ull * secs.size() > P) return InPlace::NotPossible;

    out.clear();
    out.reserve(img.size() + fileDelta);
    out.append(img, 0, P);
    out += tree;
    out.append(static_cast<size_t>(oldRaw + fileDelta - N), '\0');
    // Everything behind the old section is carried over, including data appended after the last
    // section.
    out.append(img, oldEnd, std::string::npos);

    auto sec = [&](size_t i) { return pe.SectionTableOffset() + 40 * i; };
    // The virtual size is the exact tree length; only the raw size includes the padding.
    W32(out, sec(r) + 8, static_cast<uint32_t>(N));
    W32(out, sec(r) + 16, static_cast<uint32_t>(oldRaw + fileDelta));
    for (size_t i = 0; i < secs.size(); ++i) {
        if (static_cast<int>(i) == r) continue;
        // File pointers and addresses are shifted by separate tests, since the order in the file
        // need not match the order in memory.
        if (secs[i].rawSize && secs[i].rawPointer >= oldEnd) W32(out, sec(i) + 20, static_cast<uint32_t>(secs[i].rawPointer + fileDelta));
        if (vaDelta && static_cast<int>(i) > r) W32(out, sec(i) + 12, static_cast<uint32_t>(secs[i].virtualAddress + vaDelta));
    }
    for (uint32_t i = 0; i < pe.NumberOfDirectories(); ++i) {
        uint32_t rva, size;
        pe.GetDataDirectory(static_cast<int>(i), rva, size);
        if (i == kDirResource || i == kDirSecurity || rva == 0) continue;
        if (vaDelta && rva >= nextVA) W32(out, pe.DataDirectoryOffset(static_cast<int>(i)), static_cast<uint32_t>(rva + vaDelta));
    }
    W32(out, pe.DataDirectoryOffset(kDirResource), S.virtualAddress);
    W32(out, pe.DataDirectoryOffset(kDirResource) + 4, static_cast<uint32_t>(N));

    uint32_t dbgRva, dbgSize, dbgOff;
    if (pe.GetDataDirectory(kDirDebug, dbgRva, dbgSize) && dbgRva && dbgSize && pe.RvaToOffset(dbgRva, dbgSize, dbgOff)) {
        // pe describes the old layout, so a debug directory behind the resource section is found
        // fileDelta bytes further on in out.
        uint64_t at = dbgOff >= oldEnd ? dbgOff + fileDelta : dbgOff;
        for (uint64_t e = at; e + 28 <= at + dbgSize; e += 28) {
            // A 28-byte debug entry gives its data's address at byte 20 and file position at byte
            // 24. Each is moved by its own shift, or debuggers would look in the old place.
            uint32_t addr = R32(out, e + 20), ptr = R32(out, e + 24);
            if (vaDelta && addr >= nextVA) W32(out, e + 20, static_cast<uint32_t>(addr + vaDelta));
            if (ptr >= oldEnd) W32(out, e + 24, static_cast<uint32_t>(ptr + fileDelta));
        }
    }
    const size_t symOff = pe.PeOffset() + 12;
    // A file without a symbol table has zero here, which is below oldEnd and stays zero.
    if (pe.SymbolTablePointer() >= oldEnd) W32(out, symOff, static_cast<uint32_t>(pe.SymbolTablePointer() + fileDelta));
    if (S.characteristics & kScnInitializedData) {
        const size_t idOff = pe.OptionalHeaderOffset() + 8;
        // The header's total of initialized data grows by the added raw bytes, but only if this
        // section counts towards it.
        W32(out, idOff, static_cast<uint32_t>(R32(out, idOff) + fileDelta));
    }
    return InPlace::Done;
}

// Puts the tree into a new section behind the existing ones. The old resource data stays in the
// file unused, and no section changes its address. img may lose its bound import entry on the way.
bool PeResourceEditor::AppendSection(std::string& img, PeImage& pe, std::string& out) {
    if (pe.NumberOfDirectories() <= kDirResource)
        return Fail(kWinErrorBadExeFormat, "the executable has no resource directory entry");
    const auto& secs = pe.Sections();
    if (secs.size() >= 0xFFFF) return Fail(kWinErrorBadExeFormat, "too many sections");
    const uint64_t slot = pe.SectionTableOffset() + 40ull * secs.size();
    // The free header space ends at the first raw data or at the stated header size, whichever
    // comes first.
    uint64_t firstRaw = pe.SizeOfHeaders();
    for (const auto& s : secs)
        if (s.rawSize) firstRaw = std::min<uint64_t>(firstRaw, s.rawPointer);
    if (slot + 40 > firstRaw || slot + 40 > img.size())
        return Fail(kWinErrorBadExeFormat, "there is no room for another section header");
    // Non-zero bytes may be in use, so they are overwritten only in the bound import case below.
    bool clear = std::all_of(img.begin() + static_cast<std::ptrdiff_t>(slot),
                             img.begin() + static_cast<std::ptrdiff_t>(slot + 40), [](char c) { return c == 0; });
    if (!clear) {
        // Bound imports often sit behind the section table; they are only a
        // load-time shortcut and can be dropped.
        uint32_t rva, size;
        // Within the headers an address equals its file offset, so rva can be compared with slot
        // directly.
        if (pe.GetDataDirectory(kDirBoundImport, rva, size) && rva && rva < slot + 40 && uint64_t(rva) + size > slot) {
            W32(img, pe.DataDirectoryOffset(kDirBoundImport), 0);
            W32(img, pe.DataDirectoryOffset(kDirBoundImport) + 4, 0);
        } else {
            return Fail(kWinErrorBadExeFormat, "there is no room for another section header");
        }
    }
    const uint32_t SA = pe.SectionAlignment(), FA = pe.FileAlignment();
    uint64_t base = pe.SizeOfHeaders();
    // The new section starts at the first aligned address behind every other: a last section at
    // 0x7000 spanning 0x1200 bytes gives 0x9000 for an alignment of 0x1000.
    for (const auto& s : secs) base = std::max<uint64_t>(base, uint64_t(s.virtualAddress) + VirtualSpan(s));
    base = AlignUp(base, SA);
    if (base >= 0xFFFFFFFFull - SA) return Fail(kWinErrorBadExeFormat, "the image is too large");
    std::string tree;
    if (!BuildTree(static_cast<uint32_t>(base), tree)) return false;
    const uint64_t N = tree.size();
    const uint64_t rawEnd = pe.EndOfSectionData();
    const uint64_t newPtr = AlignUp(rawEnd, FA), rawLen = AlignUp(N, FA);
    // Data appended behind the sections moves by the padding plus the new raw data. With rawEnd
    // 0x1E10, alignment 0x200 and a tree of 0x450, the section starts at 0x2000, takes 0x600 and
    // the shift is 0x7F0.
    const uint64_t shift = newPtr - rawEnd + rawLen;
    if (img.size() + shift > 0xFFFFFFFFull || base + AlignUp(N, SA) > 0xFFFFFFFFull)
        return Fail(kWinErrorBadExeFormat, "the image is too large");

    out.clear();
    out.reserve(img.size() + shift);
    out.append(img, 0, rawEnd);
    out.append(static_cast<size_t>(newPtr - rawEnd), '\0');
    out += tree;
    out.append(static_cast<size_t>(rawLen - N), '\0');
    out.append(img, rawEnd, std::string::npos);

    // Clears leftovers of dropped bound imports and sets the header fields not written below to
    // zero.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(slot), out.begin() + static_cast<std::ptrdiff_t>(slot + 40), '\0');
    std::copy_n(".rsrc", 5, out.begin() + static_cast<std::ptrdiff_t>(slot));
    W32(out, slot + 8, static_cast<uint32_t>(N));
    W32(out, slot + 12, static_cast<uint32_t>(base));
    W32(out, slot + 16, static_cast<uint32_t>(rawLen));
    W32(out, slot + 20, static_cast<uint32_t>(newPtr));
    W32(out, slot + 36, kScnInitializedData | kScnRead);
    // The section count goes up together with the new header; without it the loader would not map
    // the section.
    W16(out, pe.PeOffset() + 6, static_cast<uint16_t>(secs.size() + 1));
    W32(out, pe.DataDirectoryOffset(kDirResource), static_cast<uint32_t>(base));
    W32(out, pe.DataDirectoryOffset(kDirResource) + 4, static_cast<uint32_t>(N));

    uint32_t dbgRva, dbgSize, dbgOff;
    if (pe.GetDataDirectory(kDirDebug, dbgRva, dbgSize) && dbgRva && dbgSize && pe.RvaToOffset(dbgRva, dbgSize, dbgOff)) {
        for (uint64_t e = dbgOff; e + 28 <= uint64_t(dbgOff) + dbgSize; e += 28) {
            uint32_t ptr = R32(out, e + 24);
            // Only file positions need correcting here, and only for debug data kept behind the
            // sections, because addresses do not change.
            if (ptr >= rawEnd) W32(out, e + 24, static_cast<uint32_t>(ptr + shift));
        }
    }
    if (pe.SymbolTablePointer() >= rawEnd)
        W32(out, pe.PeOffset() + 12, static_cast<uint32_t>(pe.SymbolTablePointer() + shift));
    const size_t idOff = pe.OptionalHeaderOffset() + 8;
    W32(out, idOff, static_cast<uint32_t>(R32(out, idOff) + rawLen));
    return true;
}

// Works on a copy, so the loaded image stays intact and Build can be called again after further
// edits.
bool PeResourceEditor::Build(std::string& out) {
    if (!m_loaded) return Fail(kWinErrorInvalidParameter, "no executable is loaded");
    std::string img = m_image;
    PeImage pe;
    if (!pe.Parse(reinterpret_cast<const uint8_t*>(img.data()), img.size()))
        return Fail(kWinErrorBadExeFormat, pe.Error());

    // A signature does not survive the change: drop it.
    uint32_t certOff, certSize;
    if (pe.GetDataDirectory(kDirSecurity, certOff, certSize) && (certOff || certSize)) {
        const uint64_t certEnd = uint64_t(certOff) + certSize;
        W32(img, pe.DataDirectoryOffset(kDirSecurity), 0);
        W32(img, pe.DataDirectoryOffset(kDirSecurity) + 4, 0);
        // The certificate bytes are cut out only when they lie behind the sections and inside the
        // file. Otherwise clearing the directory entry is enough, and no section data is
        // disturbed.
        if (certSize && certOff >= pe.EndOfSectionData() && certEnd <= img.size()) {
            uint32_t sym = pe.SymbolTablePointer();
            img.erase(certOff, certSize);
            // A symbol table behind the certificate slides down by its size.
            if (sym >= certEnd) W32(img, pe.PeOffset() + 12, sym - certSize);
        }
        // pe still holds the old directory values and file size, and erasing may have shortened
        // the buffer, so it is parsed anew.
        if (!pe.Parse(reinterpret_cast<const uint8_t*>(img.data()), img.size()))
            return Fail(kWinErrorBadExeFormat, pe.Error());
    }

    // Rewriting in place comes first because it needs no spare section header and leaves no old
    // tree behind.
    switch (TryInPlace(img, pe, out)) {
    case InPlace::Done: break;
    case InPlace::Failed: return false;
    case InPlace::NotPossible:
        if (!AppendSection(img, pe, out)) return false;
        break;
    }

    PeImage res;
    if (!res.Parse(reinterpret_cast<const uint8_t*>(out.data()), out.size()))
        return Fail(kWinErrorBadExeFormat, "the rebuilt image is invalid: " + res.Error());
    // The image size is the aligned end of the furthest section: 0x9000 plus 0x450 bytes gives
    // 0xA000 for an alignment of 0x1000. A section with zero virtual size counts with its raw
    // size.
    uint64_t imageEnd = AlignUp(res.SizeOfHeaders(), res.SectionAlignment());
    for (const auto& s : res.Sections())
        imageEnd = std::max<uint64_t>(imageEnd, uint64_t(s.virtualAddress) + (s.virtualSize ? s.virtualSize : s.rawSize));
    W32(out, res.OptionalHeaderOffset() + 56, static_cast<uint32_t>(AlignUp(imageEnd, res.SectionAlignment())));
    W32(out, res.ChecksumOffset(), 0);
    // The checksum covers the whole file, so it has to be the last write to out.
    W32(out, res.ChecksumOffset(),
        PeImage::ComputeChecksum(reinterpret_cast<const uint8_t*>(out.data()), out.size(), res.ChecksumOffset()));

    std::vector<PeResourceEntry> check;
    // Reads the new tree back through the ordinary parser and compares the number of resources,
    // not their contents.
    if (!res.ReadResources(check) || check.size() != m_resources.size())
        return Fail(kWinErrorBadExeFormat, "the rebuilt resources do not read back");
    return true;
}

bool PeResourceEditor::Save(const std::string& winPath) {
    std::string out;
    if (!Build(out)) return false;
    // The rename below would pass over a read-only file; Windows refuses it.
    std::string host;
    struct stat st;
    // Looks at the owner's write bit only. If the path cannot be resolved or does not exist yet,
    // the write below decides.
    if (WinToHostPath(winPath, host) && stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        return Fail(kWinErrorAccessDenied, winPath + " is read-only");
    // Cleared so that an error left by an earlier call is not reported; if the write fails without
    // setting errno, EIO stands in.
    errno = 0;
    if (!WriteFileAtomic(winPath, out)) {
        int e = errno ? errno : EIO;
        // EIO maps to a read fault, which would mislead here, so it is reported as a write fault.
        return Fail(ErrorFromErrno(e) == kWinErrorReadFault ? kWinErrorWriteFault : ErrorFromErrno(e),
                    "cannot write " + winPath);
    }
    // Loading the written bytes makes the result the base for further edits. It also invalidates
    // pointers from GetResource.
    return LoadFromBytes(out);
}

} // namespace qv::platform
