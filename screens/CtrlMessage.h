#pragma once
// A user action on a preview control, handed by the control to its screen:
// the control ID, the message ID (110 a click or a change of check state)
// and named details.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CCtrlMessageDetail {
public:
    enum : uint8_t { kText = 0, kBoolean = 1, kNumber = 2 };
    CCtrlMessageDetail() = default;
    CCtrlMessageDetail(uint8_t kind, std::string name, std::string value)
        : Kind(kind), Name(std::move(name)), Value(std::move(value)) {}

    uint8_t Kind = kText;
    std::string Name;
    std::string Value;
};

class CCtrlMessage {
public:
    CCtrlMessage() = default;
    CCtrlMessage(int32_t ctrlId, int32_t msgId) : CtrlID(ctrlId), MsgID(msgId) {}

    void AddDetail(uint8_t kind, std::string name, std::string value) {
        Details.push_back(std::make_unique<CCtrlMessageDetail>(kind, std::move(name), std::move(value)));
    }
    void AddDetailAtHead(uint8_t kind, std::string name, std::string value) {
        Details.push_front(std::make_unique<CCtrlMessageDetail>(kind, std::move(name), std::move(value)));
    }

    bool Handled = false;
    int32_t CtrlID = 0;
    int32_t MsgID = 0;
    std::list<std::unique_ptr<CCtrlMessageDetail>> Details;
};

// Message IDs the preview controls report.
enum : int32_t {
    kCtrlMsgClick = 110,
    kCtrlMsgTextChanged = 115,
    kCtrlMsgScrolled = 155,
    kCtrlMsgScrolledToEnd = 160,
};
