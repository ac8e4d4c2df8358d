/*
 * Gathers the values of several items edited together and applies one change to each of them.
 * There is a record for each kind of value: text, number, check box, choice, operating system
 * conditions, build configurations and name lists. Each is first fed every item's value, which
 * shows where the items agree; the edited state is then applied item by item, and what was left
 * mixed stays as each item had it. The first value fed sets the starting state, so a record must
 * be fresh before a new selection is gathered.
 */
#include "shell/ModifyModeRecords.h"

#include "core/StringHelper.h"
#include "platform/WinPath.h"
#include "project/BuildConfigList.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Callers add in 64 bits and clamp here, so 2147483647 plus 1 stays 2147483647 and does not
// overflow.
int32_t Saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

std::string NumberLine(int32_t value) { return std::to_string(value) + "\r\n"; }

// Every configuration name the set holds, "All" expanded.
ConfigNameSet ExpandSet(const CBuildConfigList& configs, const ConfigNameSet& set) {
    // "All" has to become real names because the callers compare sets name by name; any other set
    // is returned unchanged.
    if (!IsAllConfigSet(set)) return set;
    ConfigNameSet out;
    for (const auto& c : configs.Configs)
        if (c) AddNameUnique(out, c->Name);
    return out;
}

} // namespace

// ---------------------------------------------------------------- lists of names

void AddNameUnique(std::vector<std::string>& list, const std::string& name) {
    // The comparison is exact, so names that differ in letter case are two entries. The order of
    // first appearance is kept.
    if (!ListHasName(list, name)) list.push_back(name);
}

void AddNamesUnique(std::vector<std::string>& list, const std::vector<std::string>& names) {
    for (const std::string& n : names) AddNameUnique(list, n);
}

void RemoveName(std::vector<std::string>& list, const std::string& name) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

bool ListHasName(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// ---------------------------------------------------------------- text

bool CModifyModeText::AddValue(const std::string& value) {
    // Without case sensitivity values are compared in upper case: "Setup" and "SETUP" are one
    // value, and the spelling that came first is kept.
    auto key = [this](const std::string& v) { return CaseSensitive ? v : qv::platform::ToUpperAscii(v); };
    // The list may have been given whole since the last value was added.
    if (m_seenCase != CaseSensitive || m_seenCount > OriginalValues.size() ||
        (m_seenCount > 0 && OriginalValues[m_seenCount - 1] != m_seenLast)) {
        // The set of seen keys mirrors the first m_seenCount entries of OriginalValues. Another
        // case mode, a shorter list or a different entry at the last counted place shows that the
        // mirror no longer fits, so it is built anew.
        m_seen.clear();
        m_seenCount = 0;
        m_seenCase = CaseSensitive;
    }
    // Takes in the entries that the set does not know yet; when values arrive only through this
    // method there are none.
    for (; m_seenCount < OriginalValues.size(); ++m_seenCount) m_seen.insert(key(OriginalValues[m_seenCount]));
    if (m_seenCount > 0) m_seenLast = OriginalValues[m_seenCount - 1];
    if (!m_seen.insert(key(value)).second) return false;
    OriginalValues.push_back(value);
    ++m_seenCount;
    m_seenLast = value;
    return true;
}

void CModifyModeText::Reset(const std::vector<std::string>& values) {
    Mode = 0;
    CaseSensitive = 0;
    Text.clear();
    Replacement.clear();
    OriginalValues = values;
    // m_seenLast may keep its old text, since it is compared only while m_seenCount is above 0.
    m_seen.clear();
    m_seenCount = 0;
}

std::string CModifyModeText::GetOriginalText() const {
    std::string out;
    for (const std::string& v : OriginalValues) out += v + "\r\n";
    return out;
}

std::string CModifyModeText::GetPreviewText() const {
    std::string out;
    // One line is listed for each distinct original, even when the change makes them equal, as
    // mode 1 does.
    for (const std::string& v : OriginalValues) out += GetApplied(v) + "\r\n";
    return out;
}

std::string CModifyModeText::Describe() const {
    switch (Mode) {
    case 0: return "Use original values";
    case 1: return "Change all to <" + Text + ">";
    case 2: return "Append <" + Text + "> to all";
    case 3: return "Prepend <" + Text + "> to all";
    case 4:
        return "Search for <" + Text + "> and replace with <" + Replacement + ">" +
               (CaseSensitive ? " (case-sensitive)" : "");
    default: return "Unknown modify mode; using original values";
    }
}

void CModifyModeText::Apply(std::string& value) const {
    switch (Mode) {
    case 1: value = Text; break;
    case 2: value += Text; break;
    case 3: value = Text + value; break;
    case 4: value = CStringHelper().ReplaceAll(value, Text, Replacement, CaseSensitive != 0); break;
    // Mode 0 and unknown modes leave the value alone, which is what Describe says for them.
    default: break;
    }
}

std::string CModifyModeText::GetApplied(const std::string& value) const {
    std::string out = value;
    Apply(out);
    return out;
}

// ---------------------------------------------------------------- number

bool CModifyModeNumber::AddValue(int32_t value) {
    // Counts each item, duplicates included, because renumbering gives every item its own number.
    // OriginalValues stays sorted and distinct: after 5, 3, 5 it holds 3 and 5 while ItemCount is
    // 3.
    ++ItemCount;
    const auto at = std::lower_bound(OriginalValues.begin(), OriginalValues.end(), value);
    if (at != OriginalValues.end() && *at == value) return false;
    OriginalValues.insert(at, value);
    return true;
}

std::string CModifyModeNumber::GetOriginalText() const {
    std::string out;
    for (int32_t v : OriginalValues) out += NumberLine(v);
    return out;
}

std::string CModifyModeNumber::GetPreviewText() const {
    if (Mode == 1) return NumberLine(Value);
    std::string out;
    // Renumbering is previewed by item and not by distinct value. Value 10, Step 5 and three items
    // give 10, 15, 20. With Step -5 the numbers are 10, 5, 0, listed as 0, 5, 10 unless KeepOrder
    // is set.
    if (Mode == 4) {
        int32_t current = Value;
        const bool append = KeepOrder || Step > 0;
        std::vector<std::string> lines;
        lines.reserve(ItemCount > 0 ? static_cast<size_t>(ItemCount) : 0);
        for (int32_t i = 0; i < ItemCount; ++i) {
            if (i > 0) current = Saturate(int64_t(current) + Step);
            lines.push_back(NumberLine(current));
        }
        // A descending renumbering lists the last number first.
        if (!append) std::reverse(lines.begin(), lines.end());
        for (const std::string& line : lines) out += line;
        return out;
    }
    // GetApplied may change the renumbering state, so the preview works on a copy and leaves this
    // record as it is.
    CModifyModeNumber copy = *this;
    for (int32_t v : OriginalValues) out += NumberLine(copy.GetApplied(v));
    return out;
}

std::string CModifyModeNumber::Describe() const {
    switch (Mode) {
    case 0: return "Use original values";
    case 1: return "Change all to <" + std::to_string(Value) + ">";
    case 2: return "Add <" + std::to_string(Value) + "> to all";
    case 3: return "Subtract <" + std::to_string(Value) + "> from all";
    case 4: return "Renumber from <" + std::to_string(Value) + "> in steps of <" + std::to_string(Step) + ">";
    default: return "Unknown modify mode; using original values";
    }
}

void CModifyModeNumber::Apply(int32_t& value) {
    switch (Mode) {
    case 1: value = Value; break;
    case 2: value = Saturate(int64_t(value) + Value); break;
    case 3: value = Saturate(int64_t(value) - Value); break;
    case 4:
        // Each call hands out the next number and ignores the incoming value, so it must be called
        // once per item, in item order. With Value 10, Step 5 and ItemCount 3 the calls give 10,
        // 15, 20.
        if (RenumberFirst) {
            RenumberCurrent = Value;
            RenumberFirst = 0;
        } else {
            RenumberCurrent = Saturate(int64_t(RenumberCurrent) + Step);
        }
        value = RenumberCurrent;
        // After ItemCount calls the run starts over, so the next pass begins at Value again. With
        // ItemCount 0 each call ends the run at once and always yields Value.
        if (++RenumberPosition >= ItemCount) {
            RenumberPosition = 0;
            RenumberFirst = 1;
        }
        break;
    default: break;
    }
}

int32_t CModifyModeNumber::GetApplied(int32_t value) {
    Apply(value);
    return value;
}

// ---------------------------------------------------------------- check and choice

bool CMultiCheckState::AddValue(int32_t value) {
    // 2 stands for mixed and stays once reached: the values 1, 1, 0 take Summary through 1, 1, 2.
    // The result tells whether the items still agree.
    if (First) {
        First = 0;
        Summary = State = value;
    } else if (Summary != 2 && value != Summary) {
        Summary = State = 2;
    }
    return Summary != 2;
}

uint32_t CMultiCheckState::GetButtonStyle() const {
    // The third state is offered only for mixed items; where all agree, a click can only switch
    // between on and off.
    return kStyleChild | kStyleVisible | kStyleTabStop | (Summary == 2 ? kStyleAuto3State : kStyleAutoCheckBox);
}

void CMultiCheckState::GetState(int32_t& out) const {
    // A mixed state writes nothing, so each item keeps its own value in out.
    if (State != 2) out = State;
}

void CMultiCheckState::GetState(uint8_t& out) const {
    if (State != 2) out = static_cast<uint8_t>(State);
}

bool CMultiChoiceState::AddValue(int32_t value) {
    if (First) {
        First = 0;
        Value = value;
        // Choice is the value plus 1, which frees 0 for "no common value": value 3 gives Choice 4,
        // and GetValue turns it back into 3.
        Choice = Saturate(int64_t(value) + 1);
    } else if (Same && value != Value) {
        Choice = 0;
        Same = 0;
    }
    return Same != 0;
}

void CMultiChoiceState::GetValue(int32_t& out) const {
    if (Choice != 0) out = Choice - 1;
}

void CMultiChoiceState::GetValue(uint8_t& out) const {
    // Choices 1 to 256 stand for 0 to 255, all that a byte can hold; anything else leaves out
    // unchanged.
    if (Choice >= 1 && Choice <= 256) out = static_cast<uint8_t>(Choice - 1);
}

// ---------------------------------------------------------------- operating systems

const std::array<CMultiOSStates::Item, CMultiOSStates::kItemCount>& CMultiOSStates::Items() {
    // The table is built once, on first use. Its order gives the index into States, so both loops
    // below rely on it staying the same.
    static const std::array<Item, kItemCount> items = [] {
        std::array<Item, kItemCount> out{};
        size_t n = 0;
        auto add = [&](uint16_t code, std::initializer_list<uint16_t> groups) {
            for (uint16_t bits : groups) out[n++] = Item{code, bits};
        };
        // Each call adds one item per bit group of a code. The rows come to 55 items; a group
        // added here needs kItemCount raised with it, since out[n++] writes straight into the
        // array.
        add(1, {1, 2, 4});
        add(2, {16, 32});
        add(3, {65535});
        add(4, {65535});
        add(5, {1, 2, 4, 8, 16, 32, 64});
        add(6, {1, 2, 4, 8, 16, 65504});
        add(7, {1, 2, 4, 8, 65296});
        add(8, {1, 2, 4, 65528});
        add(9, {1, 2, 4, 65528});
        for (uint16_t code = 10; code <= 12; ++code) add(code, {1, 2, 65532});
        for (uint16_t code = 13; code <= 18; ++code) add(code, {1, 65534});
        add(kOSCodeFuture, {65535});
        return out;
    }();
    return items;
}

std::array<int32_t, CMultiOSStates::kItemCount> CMultiOSStates::MakeUnchecked() {
    std::array<int32_t, kItemCount> states{};
    // An item's state is 1 for unchecked, 2 for checked and 4 for mixed.
    states.fill(1);
    return states;
}

void CMultiOSStates::AddMask(const OSConditionMask& mask) {
    const auto& items = Items();
    for (int i = 0; i < kItemCount; ++i) {
        // Each mask gives only 1 or 2, so an item that has become 4 differs from every later mask
        // and stays mixed.
        const int32_t state = HasOSCondition(mask, items[i].code, items[i].bits) ? 2 : 1;
        if (First)
            States[i] = state;
        else if (States[i] != state)
            States[i] = 4;
    }
    First = 0;
}

void CMultiOSStates::ApplyTo(OSConditionMask& mask) const {
    const auto& items = Items();
    for (int i = 0; i < kItemCount; ++i) {
        // State 4 takes neither branch, which leaves that condition in each mask as it was.
        if (States[i] == 2)
            SetOSCondition(mask, items[i].code, items[i].bits);
        else if (States[i] == 1)
            ClearOSCondition(mask, items[i].code, items[i].bits);
    }
}

// ---------------------------------------------------------------- build configurations

bool CMultiBuildConfigStates::AddConfigSet(const ConfigNameSet& set) {
    if (!Configurations) return true;
    // With configurations A, B and C, the set {A, B} checks A and B and unchecks C. A following
    // {B, C} leaves B checked and moves A and C to Mixed.
    const ConfigNameSet names = ExpandSet(*Configurations, set);
    if (First) {
        First = 0;
        Checked = names;
        Unchecked.clear();
        for (const auto& c : Configurations->Configs)
            if (c && !ListHasName(names, c->Name)) AddNameUnique(Unchecked, c->Name);
        return true;
    }
    bool moved = false;
    for (const std::string& n : names)
        if (!ListHasName(Checked, n) && !ListHasName(Mixed, n)) {
            AddNameUnique(Mixed, n);
            moved = true;
        }
    // The loop runs over a copy because RemoveName changes Checked underway; the loop over
    // Unchecked does the same.
    for (const std::string& n : ConfigNameSet(Checked))
        if (!ListHasName(names, n)) {
            AddNameUnique(Mixed, n);
            RemoveName(Checked, n);
            moved = true;
        }
    for (const std::string& n : ConfigNameSet(Unchecked))
        if (ListHasName(names, n)) {
            AddNameUnique(Mixed, n);
            RemoveName(Unchecked, n);
            moved = true;
        }
    // Speaks of this set only: false when it moved a name to Mixed, and true again for a later set
    // that moves none.
    return !moved;
}

void CMultiBuildConfigStates::ApplyTo(ConfigNameSet& set) const {
    if (!Configurations) return;
    // Mixed names are in neither call, so each item keeps its own setting for them.
    Configurations->RemoveConfigSet(Unchecked, set);
    Configurations->MergeConfigSets(Checked, set);
}

// ---------------------------------------------------------------- name lists

bool CMultiStringSet::AddSet(const std::vector<std::string>& list) {
    if (First) {
        First = 0;
        Common.clear();
        AddNamesUnique(Common, list);
        return true;
    }
    bool moved = false;
    // A name first met in a later list was missing from an earlier one, so it goes straight to
    // Mixed.
    for (const std::string& n : list)
        if (!ListHasName(Common, n) && !ListHasName(Mixed, n)) {
            AddNameUnique(Mixed, n);
            moved = true;
        }
    for (const std::string& n : std::vector<std::string>(Common))
        if (!ListHasName(list, n)) {
            RemoveName(Common, n);
            AddNameUnique(Mixed, n);
            moved = true;
        }
    return !moved;
}

void CMultiStringSet::ApplyTo(std::vector<std::string>& list) const {
    // A name in neither list was taken out by the user and is erased. Mixed names stay where they
    // are but are not added elsewhere: with Common {x} and Mixed {y}, the list {y, z} becomes {y,
    // x}.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::string& n) { return !ListHasName(Common, n) && !ListHasName(Mixed, n); }),
               list.end());
    for (const std::string& n : Common) AddNameUnique(list, n);
}
