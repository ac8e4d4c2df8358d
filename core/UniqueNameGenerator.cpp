/*
 * Splits a name into a base and the counter it may already carry, then tries rising counters until
 * the caller's test reports a candidate free.
 */
#include "core/UniqueNameGenerator.h"

#include "platform/WinPath.h"

#include <cstdint>
#include <cstdio>
#include <limits>

bool CUniqueNameGenerator::EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return qv::platform::EqualsNoCase(a, b);
}

std::string CUniqueNameGenerator::MakeUniqueIf(
    const std::string& name, const std::function<bool(const std::string&)>& taken) const {
    // The run of digits just before the suffix at the end of the name.
    std::string digits;
    bool endsWithSuffix = name.size() >= m_suffix.size() &&
                          name.compare(name.size() - m_suffix.size(), m_suffix.size(), m_suffix) == 0;
    size_t digitsEnd = name.size() - (endsWithSuffix ? m_suffix.size() : 0);
    if (endsWithSuffix) {
        size_t b = digitsEnd;
        while (b > 0 && name[b - 1] >= '0' && name[b - 1] <= '9') --b;
        digits = name.substr(b, digitsEnd - b);
    }

    std::string base = name;
    int64_t counter = 0;
    // With the default prefix and suffix, "a [7]" has the digits "7" and a tail of 2+1+1
    // characters, so the base is "a" and the next try "a [8]". The name must be longer than the
    // tail, which keeps the base from being empty.
    size_t tail = m_prefix.size() + digits.size() + m_suffix.size();
    if (endsWithSuffix && name.size() > tail &&
        name.compare(name.size() - tail, m_prefix.size(), m_prefix) == 0) {
        base = name.substr(0, name.size() - tail);
        for (char c : digits) {
            counter = counter * 10 + (c - '0');
            // Stopping here keeps a long run of digits from overflowing the counter.
            if (counter > std::numeric_limits<int32_t>::max()) {
                counter = std::numeric_limits<int32_t>::max();
                break;
            }
        }
    }

    std::string candidate = name;
    // At most 64 digits of padding, so the number fits the 96-byte buffer below.
    int width = m_minDigits < 0 ? 0 : (m_minDigits > 64 ? 64 : m_minDigits);
    while (taken(candidate)) {
        ++counter;
        char num[96];
        std::snprintf(num, sizeof num, "%0*lld", width, static_cast<long long>(counter));
        candidate = base + m_prefix + num + m_suffix;
    }
    return candidate;
}
