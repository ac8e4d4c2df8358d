#pragma once
// The list helpers' clipboard on the system clipboard: plain text as UTF-8,
// other formats registered by name (a wx data format of that name, the same
// id for the same name in the whole process). What a session puts on the
// clipboard is handed over when it closes, all formats at once; while the
// process still holds what it handed over, reads take it from here.

#include "controls/ListHelpers.h"

#include <map>
#include <string>

class CWxClipboard : public IClipboard {
public:
    CWxClipboard() = default;
    ~CWxClipboard() override;

    bool Open() override;
    void Close() override;
    void Empty() override;
    Format RegisterFormat(const std::string& name) override;
    bool HasFormat(Format format) const override;
    bool GetData(Format format, std::string& bytes) const override;
    bool SetData(Format format, const std::string& bytes) override;
    bool GetDataHead(Format format, size_t maxBytes, std::string& bytes) const override;

    // The name a format id was registered under; empty for plain text and
    // unknown ids.
    static std::string FormatName(Format format);

private:
    bool m_open = false;
    bool m_emptied = false;
    std::map<Format, std::string> m_pending;
};

// The process's clipboard for the list helpers.
IClipboard& GetWxClipboard();
