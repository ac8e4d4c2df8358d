#include "controls/ui/WxClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/strconv.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct FormatTable {
    std::mutex lock;
    std::map<std::string, IClipboard::Format> byName;
    std::map<IClipboard::Format, std::string> byId;
};

FormatTable& Formats() {
    static FormatTable table;
    return table;
}

// What this process last handed to the clipboard, so that a session that
// does not empty it first keeps those formats beside its own.
std::map<IClipboard::Format, std::string>& Owned() {
    static std::map<IClipboard::Format, std::string> owned;
    return owned;
}

wxDataFormat ToWxFormat(IClipboard::Format format) {
    if (format == IClipboard::kTextFormat) return wxDataFormat(wxDF_UNICODETEXT);
    return wxDataFormat(wxString::FromUTF8(CWxClipboard::FormatName(format)));
}

bool IsKnown(IClipboard::Format format) {
    return format == IClipboard::kTextFormat || !CWxClipboard::FormatName(format).empty();
}

// The clipboard holds what this process handed over last: the toolkit lets
// go of our data as soon as another program takes the clipboard.
bool OwnedByThisProcess() {
#ifdef __WXGTK__
    return !Owned().empty() && wxTheClipboard && wxTheClipboard->GTKGetDataObject(nullptr) != nullptr;
#else
    return false;
#endif
}

// The bytes of a format this process handed over and still holds, else
// null: read here, a large text need not go round the display server.
const std::string* OwnedBytes(IClipboard::Format format) {
    if (!OwnedByThisProcess()) return nullptr;
    auto it = Owned().find(format);
    return it == Owned().end() ? nullptr : &it->second;
}

// Still ours: every format we handed over is still offered.
bool OwnedStillOffered() {
    if (Owned().empty()) return false;
    for (const auto& [format, bytes] : Owned())
        if (!wxTheClipboard->IsSupported(ToWxFormat(format))) return false;
    return true;
}

// Whether the bytes convert to a wxString, as wxString::FromUTF8 takes them.
bool IsUtf8(const std::string& bytes) {
    return bytes.empty() || wxMBConvUTF8().ToWChar(nullptr, 0, bytes.data(), bytes.size()) != wxCONV_FAILED;
}

// Text that stays in UTF-8 until another program asks for it: the toolkit's
// text object holds wide characters, and converting a large copied text
// for it at every copy cost more than writing the text.
class Utf8TextDataObject : public wxTextDataObject {
public:
    explicit Utf8TextDataObject(std::string bytes) : m_bytes(std::move(bytes)) {}
    size_t GetTextLength() const override { return GetText().length() + 1; }
    wxString GetText() const override { return wxString::FromUTF8(m_bytes); }
    void SetText(const wxString& text) override { m_bytes = text.utf8_string(); }

private:
    std::string m_bytes;
};

} // namespace

CWxClipboard::~CWxClipboard() {
    if (m_open) Close();
}

std::string CWxClipboard::FormatName(Format format) {
    FormatTable& t = Formats();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byId.find(format);
    return it == t.byId.end() ? std::string() : it->second;
}

IClipboard::Format CWxClipboard::RegisterFormat(const std::string& name) {
    if (name.empty()) return 0;
    FormatTable& t = Formats();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byName.find(name);
    if (it != t.byName.end()) return it->second;
    const Format id = 0xC000u + static_cast<Format>(t.byName.size());
    t.byName.emplace(name, id);
    t.byId.emplace(id, name);
    return id;
}

bool CWxClipboard::Open() {
    if (m_open || !wxTheClipboard || wxTheClipboard->IsOpened()) return false;
    if (!wxTheClipboard->Open()) return false;
    m_open = true;
    m_emptied = false;
    m_pending.clear();
    return true;
}

void CWxClipboard::Close() {
    if (!m_open) return;
    if (!m_pending.empty()) {
        std::map<Format, std::string> all;
        if (!m_emptied && OwnedStillOffered()) all = Owned();
        for (auto& [format, bytes] : m_pending) all[format] = std::move(bytes);
        auto* composite = new wxDataObjectComposite;
        for (auto& [format, bytes] : all) {
            if (format == kTextFormat) {
                // Kept as a reader gets it back: text that is not UTF-8
                // reads back empty.
                if (!IsUtf8(bytes)) bytes.clear();
                composite->Add(new Utf8TextDataObject(bytes), true);
            } else {
                auto* custom = new wxCustomDataObject(ToWxFormat(format));
                custom->SetData(bytes.size(), bytes.data());
                composite->Add(custom);
            }
        }
        if (wxTheClipboard->SetData(composite)) Owned() = std::move(all);
        else Owned().clear();
    } else if (m_emptied) {
        Owned().clear();
    }
    m_pending.clear();
    wxTheClipboard->Close();
    m_open = false;
}

void CWxClipboard::Empty() {
    if (!m_open) return;
    wxTheClipboard->Clear();
    m_emptied = true;
    m_pending.clear();
}

bool CWxClipboard::HasFormat(Format format) const {
    if (!IsKnown(format)) return false;
    if (m_pending.count(format)) return true;
    if (OwnedByThisProcess()) return Owned().count(format) != 0;
    if (m_open) return wxTheClipboard->IsSupported(ToWxFormat(format));
    // Asked outside a session: a look of its own.
    if (!wxTheClipboard || wxTheClipboard->IsOpened() || !wxTheClipboard->Open()) return false;
    const bool has = wxTheClipboard->IsSupported(ToWxFormat(format));
    wxTheClipboard->Close();
    return has;
}

bool CWxClipboard::GetData(Format format, std::string& bytes) const {
    if (!m_open || !IsKnown(format)) return false;
    if (auto it = m_pending.find(format); it != m_pending.end()) {
        bytes = it->second;
        return true;
    }
    if (const std::string* owned = OwnedBytes(format)) {
        bytes = *owned;
        return true;
    }
    if (!wxTheClipboard->IsSupported(ToWxFormat(format))) return false;
    if (format == kTextFormat) {
        wxTextDataObject text;
        if (!wxTheClipboard->GetData(text)) return false;
        bytes = text.GetText().utf8_string();
        return true;
    }
    wxCustomDataObject custom(ToWxFormat(format));
    if (!wxTheClipboard->GetData(custom)) return false;
    bytes.assign(static_cast<const char*>(custom.GetData()), custom.GetSize());
    return true;
}

bool CWxClipboard::GetDataHead(Format format, size_t maxBytes, std::string& bytes) const {
    if (!m_open || !IsKnown(format)) return false;
    const std::string* held = nullptr;
    if (auto it = m_pending.find(format); it != m_pending.end()) held = &it->second;
    else held = OwnedBytes(format);
    if (!held) return IClipboard::GetDataHead(format, maxBytes, bytes);
    bytes.assign(*held, 0, std::min(maxBytes, held->size()));
    return true;
}

bool CWxClipboard::SetData(Format format, const std::string& bytes) {
    if (!m_open || !IsKnown(format)) return false;
    m_pending[format] = bytes;
    return true;
}

IClipboard& GetWxClipboard() {
    static CWxClipboard clipboard;
    return clipboard;
}
