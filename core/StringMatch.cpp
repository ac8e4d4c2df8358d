/*
 * Matches names against wildcard patterns and orders dotted version strings, two jobs that share
 * no state. For a match, the pattern is first compiled into elements, then the name is walked
 * against them with both sides upper-cased. For versions, both strings are split into signed
 * decimal parts, which are compared pairwise until one pair differs.
 */
#include "core/StringMatch.h"

#include <bitset>
#include <vector>

namespace {

unsigned char Up(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// One compiled pattern step. ch counts only for Literal and set only for Set; both hold
// upper-cased codes, so a name character must go through Up before it is compared.
struct Element {
    enum Kind { Literal, AnyOne, Star, Set } kind;
    unsigned char ch = 0;
    std::bitset<256> set;
};

// Compiles the pattern into elements, each consuming one character of the
// name (or any run, for '*'). False when a set is malformed: such a set can
// never be consumed, so the pattern matches nothing.
bool Compile(const std::string& p, std::vector<Element>& out) {
    size_t i = 0;
    while (i < p.size()) {
        Element e{Element::Literal, 0, {}};
        char c = p[i];
        if (c == '*') {
            ++i;
            // A run of asterisks becomes one Star, since the extra ones would match nothing more.
            if (!out.empty() && out.back().kind == Element::Star) continue;
            e.kind = Element::Star;
        } else if (c == '?') {
            ++i;
            e.kind = Element::AnyOne;
        } else if (c == '[') {
            ++i;
            e.kind = Element::Set;
            bool first = true;
            bool closed = false;
            while (i < p.size()) {
                // A ']' right after '[' closes the set at once, leaving it empty, so "[]" can
                // match no character.
                if (p[i] == ']') {
                    ++i;
                    closed = true;
                    break;
                }
                unsigned lo, hi;
                if (first && p[i] == '-') {
                    if (i + 1 >= p.size() || p[i + 1] == ']') return false;
                    lo = 0;
                    hi = Up(p[i + 1]);
                    i += 2;
                } else if (i + 1 < p.size() && p[i + 1] == '-') {
                    if (i + 2 >= p.size() || p[i + 2] == ']') return false;
                    lo = Up(p[i]);
                    hi = Up(p[i + 2]);
                    i += 3;
                } else {
                    lo = hi = Up(p[i]);
                    ++i;
                }
                // Both ends are already upper-cased, so "[a-f]" sets A to F. A reversed range such
                // as "[z-a]" adds nothing. The counter is wider than a byte, so the loop also ends
                // when hi is 255.
                for (unsigned v = lo; v <= hi; ++v) e.set.set(v);
                first = false;
            }
            if (!closed) e.set.set();  // unterminated set: any one character
        } else {
            ++i;
            e.ch = Up(c);
        }
        out.push_back(e);
    }
    return true;
}

bool MatchOne(const Element& e, char c) {
    unsigned char u = Up(c);
    switch (e.kind) {
    case Element::Literal: return u == e.ch;
    case Element::AnyOne: return true;
    case Element::Set: return e.set.test(u);
    // WildcardMatch handles Star itself before it calls here.
    case Element::Star: break;
    }
    return false;
}

// One part of a version string.
struct Part {
    bool negative = false;
    std::string digits;  // magnitude without leading zeros; empty for 0
};

std::vector<Part> SplitVersion(const std::string& s) {
    std::vector<Part> parts;
    // Skips one leading letter V; an empty string still yields one part, which counts as 0.
    size_t i = (!s.empty() && (s[0] == 'V' || s[0] == 'v')) ? 1 : 0;
    for (;;) {
        if (parts.size() == 200) break;
        size_t dot = s.find('.', i);
        std::string field = s.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        Part part;
        size_t k = 0;
        bool sign = !field.empty() && (field[0] == '+' || field[0] == '-');
        if (sign) k = 1;
        // A sign alone or an empty field has no digits and stays 0, as does a mixed field such as
        // "1b".
        bool numeric = k < field.size();
        for (size_t j = k; j < field.size(); ++j)
            if (field[j] < '0' || field[j] > '9') numeric = false;
        if (numeric) {
            // The magnitude stays text, so a long number cannot overflow. The sign is stored only
            // for a nonzero value, which makes "-0" equal to "0". "v1.-02.x" gives 1, -2 and 0.
            size_t nz = field.find_first_not_of('0', k);
            if (nz != std::string::npos) {
                part.digits = field.substr(nz);
                part.negative = field[0] == '-';
            }
        }
        parts.push_back(part);
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return parts;
}

int CompareParts(const Part& a, const Part& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int mag;
    // Without leading zeros the longer magnitude is the larger one, so "10" beats "9"; at equal
    // length, text order is numeric order. For two negatives the result is turned round: -12 is
    // below -3.
    if (a.digits.size() != b.digits.size())
        mag = a.digits.size() < b.digits.size() ? -1 : 1;
    else
        mag = a.digits.compare(b.digits) < 0 ? -1 : (a.digits == b.digits ? 0 : 1);
    return a.negative ? -mag : mag;
}

} // namespace

bool WildcardMatch(const std::string& name, const std::string& pattern) {
    std::vector<Element> el;
    if (!Compile(pattern, el)) return false;
    // Greedy walk with one backtrack point: the last '*' seen.
    size_t n = 0, p = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < el.size() && el[p].kind == Element::Star) {
            starP = p++;
            starN = n;
        } else if (p < el.size() && MatchOne(el[p], name[n])) {
            ++p;
            // On a mismatch the last '*' takes one more character and matching resumes behind it.
            // For "aab" and "*ab", "a" matches at 0, "b" fails at 1, and the retry from 1
            // succeeds. Earlier asterisks need no retry, because the last one can absorb whatever
            // they would have taken.
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < el.size() && el[p].kind == Element::Star) ++p;
    return p == el.size();
}

int VersionStringCompare(const std::string& a, const std::string& b) {
    std::vector<Part> pa = SplitVersion(a), pb = SplitVersion(b);
    size_t count = pa.size() > pb.size() ? pa.size() : pb.size();
    // Stands in for parts the shorter version lacks, so "1.2" equals "1.2.0" and is higher than
    // "1.2.-1".
    const Part zero;
    for (size_t i = 0; i < count; ++i) {
        int c = CompareParts(i < pa.size() ? pa[i] : zero, i < pb.size() ? pb[i] : zero);
        if (c != 0) return c;
    }
    return 0;
}
