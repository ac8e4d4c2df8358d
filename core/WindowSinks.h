#pragma once
// What the file engines need of the windows a caller lends them: a text
// field and a progress bar. The GUI wraps its widgets in these; the
// engines never own them.

#include <string>

class CTextWindowSink {
public:
    virtual ~CTextWindowSink() = default;
    // False once the window is gone; a dead window is left alone.
    virtual bool IsLive() const { return true; }
    virtual void SetText(const std::string& text) = 0;
};

class CProgressBarSink {
public:
    virtual ~CProgressBarSink() = default;
    virtual bool IsLive() const { return true; }
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
};
