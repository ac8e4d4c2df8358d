#pragma once
// Recorders for the file engines' status texts, progress and text windows.

#include "core/WindowSinks.h"
#include "platform/Services.h"

#include <algorithm>
#include <string>
#include <vector>

// An engine that keeps every status text it sends.
template <class Engine>
struct RecordingEngine : Engine {
    std::vector<std::string> texts;
    void OnStatusText(const std::string& t) override { texts.push_back(t); }
    bool Saw(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
};

struct RecordingBar : CProgressBarSink {
    std::vector<int> positions;
    void SetRange(int, int) override {}
    void SetPos(int p) override { positions.push_back(p); }
};

struct RecordingText : CTextWindowSink {
    std::vector<std::string> texts;
    void SetText(const std::string& t) override { texts.push_back(t); }
};

struct ScopedPump {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope{&services};
    explicit ScopedPump(std::function<void(qv::platform::PumpMode)> h) { services.onPump = std::move(h); }
};
