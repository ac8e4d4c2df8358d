#pragma once
// Makes a name unique against a list of names by appending a counter:
// base + prefix + counter (at least the minimum number of digits) + suffix.

#include <functional>
#include <string>

class CUniqueNameGenerator {
public:
    virtual ~CUniqueNameGenerator() = default;

    // The first of name, base+prefix+N+suffix, ... that is not in the list
    // (compared ignoring ASCII case). A name that already ends with
    // prefix+digits+suffix counts on from those digits.
    template <class List>
    std::string MakeUnique(const std::string& name, const List& names) const {
        return MakeUniqueIf(name, [&names](const std::string& candidate) {
            for (const auto& n : names)
                if (EqualsIgnoringCase(n, candidate)) return true;
            return false;
        });
    }

    // The same against any membership test.
    std::string MakeUniqueIf(const std::string& name,
                             const std::function<bool(const std::string&)>& taken) const;

    std::string m_prefix = " [";
    std::string m_suffix = "]";
    int m_minDigits = 1;

private:
    static bool EqualsIgnoringCase(const std::string& a, const std::string& b);
};
