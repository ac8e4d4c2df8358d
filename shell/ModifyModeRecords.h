#pragma once
// The records behind editing several file entries at once. Each collects the
// values the selected entries have today, is changed by a page or dialog,
// and is then applied to every entry in turn. They hold values only: no
// window and no entry. All copy by assignment.

#include "project/ConfigNameSet.h"
#include "project/OSConditionMask.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class CBuildConfigList;

// A text property: keep (0), change all (1), append (2), prepend (3), or
// search and replace (4).
class CModifyModeText {
public:
    virtual ~CModifyModeText() = default;

    // Adds a value unless an equal one is listed (with case only when the
    // case-sensitive flag is set); true when added.
    bool AddValue(const std::string& value);
    void Reset(const std::vector<std::string>& values);
    // Every original value followed by CR LF.
    std::string GetOriginalText() const;
    // Every original value as Apply makes it, followed by CR LF.
    std::string GetPreviewText() const;
    std::string Describe() const;
    void Apply(std::string& value) const;
    std::string GetApplied(const std::string& value) const;

    int32_t Mode = 0;
    std::string Text;
    std::string Replacement;
    int32_t CaseSensitive = 0;
    std::vector<std::string> OriginalValues;

private:
    // OriginalValues as AddValue compares them (folded unless case counts),
    // for the first m_seenCount values, the last of them m_seenLast; remade
    // when the list or the case rule changed behind it.
    std::unordered_set<std::string> m_seen;
    size_t m_seenCount = 0;
    std::string m_seenLast;
    int32_t m_seenCase = 0;
};

// The install order: keep (0), change all (1), add (2), subtract (3),
// renumber (4). Arithmetic saturates at the 32-bit limits.
class CModifyModeNumber {
public:
    virtual ~CModifyModeNumber() = default;

    // Counts the value, then keeps it in ascending order unless listed; true
    // when it was inserted.
    bool AddValue(int32_t value);
    std::string GetOriginalText() const;
    std::string GetPreviewText() const;
    std::string Describe() const;
    // One call per entry in turn; renumbering starts over after ItemCount
    // calls.
    void Apply(int32_t& value);
    int32_t GetApplied(int32_t value);

    int32_t Mode = 0;
    int32_t Value = 1000;
    int32_t Step = 500;
    std::vector<int32_t> OriginalValues;
    int32_t KeepOrder = 0;
    int32_t ItemCount = 0;
    int32_t RenumberPosition = 0;
    int32_t RenumberCurrent = 0;
    uint8_t RenumberFirst = 1;
};

// A check box over several entries: 0 all unchecked, 1 all checked, 2 mixed.
class CMultiCheckState {
public:
    static constexpr uint32_t kStyleChild = 0x40000000;
    static constexpr uint32_t kStyleVisible = 0x10000000;
    static constexpr uint32_t kStyleTabStop = 0x00010000;
    static constexpr uint32_t kStyleAutoCheckBox = 0x3;
    static constexpr uint32_t kStyleAuto3State = 0x6;

    virtual ~CMultiCheckState() = default;

    // False once the values differ.
    bool AddValue(int32_t value);
    uint32_t GetButtonStyle() const;
    // Writes the state unless it is indeterminate.
    void GetState(int32_t& out) const;
    void GetState(uint8_t& out) const;

    int32_t First = 1;
    int32_t Summary = 0;
    int32_t State = 0;
};

// A choice from a list whose first item means "no change".
class CMultiChoiceState {
public:
    virtual ~CMultiChoiceState() = default;

    bool AddValue(int32_t value);
    // Writes Choice - 1 unless the choice is 0 (for a byte: choices 1 to 256).
    void GetValue(int32_t& out) const;
    void GetValue(uint8_t& out) const;

    uint8_t First = 1;
    uint8_t Same = 1;
    int32_t Value = 0;
    int32_t Choice = 0;
};

// The target-OS condition as the 55 items of the OS tree: 1 unchecked for
// every entry, 2 checked for every entry, 4 mixed.
class CMultiOSStates {
public:
    static constexpr int kItemCount = 55;
    struct Item {
        uint16_t code;
        uint16_t bits;
    };
    // The item's OS code and the bit group it tests, in tree order.
    static const std::array<Item, kItemCount>& Items();

    virtual ~CMultiOSStates() = default;

    void AddMask(const OSConditionMask& mask);
    void ApplyTo(OSConditionMask& mask) const;

    std::array<int32_t, kItemCount> States = MakeUnchecked();
    int32_t First = 1;

private:
    static std::array<int32_t, kItemCount> MakeUnchecked();
};

// The build configurations: names every entry includes, some include, none
// includes. Without a configuration list the record does nothing.
class CMultiBuildConfigStates {
public:
    virtual ~CMultiBuildConfigStates() = default;

    // False when anything moved to mixed.
    bool AddConfigSet(const ConfigNameSet& set);
    void ApplyTo(ConfigNameSet& set) const;

    ConfigNameSet Checked;
    ConfigNameSet Mixed;
    ConfigNameSet Unchecked;
    const CBuildConfigList* Configurations = nullptr;
    int32_t First = 1;
};

// A list of names: those every entry has, and those only some have.
class CMultiStringSet {
public:
    virtual ~CMultiStringSet() = default;

    // False when anything moved.
    bool AddSet(const std::vector<std::string>& list);
    void ApplyTo(std::vector<std::string>& list) const;

    std::vector<std::string> Common;
    std::vector<std::string> Mixed;
    int32_t First = 1;
};

// Names compare exactly.
void AddNameUnique(std::vector<std::string>& list, const std::string& name);
void AddNamesUnique(std::vector<std::string>& list, const std::vector<std::string>& names);
void RemoveName(std::vector<std::string>& list, const std::string& name);
bool ListHasName(const std::vector<std::string>& list, const std::string& name);
