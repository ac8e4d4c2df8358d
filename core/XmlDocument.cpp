/*
 * Keeps an XML document as its plain text plus a table of element records that hold offsets into
 * that text and links to parent, next sibling and first child. Parsing fills the table, searches
 * move a cursor of parent, current and child record, and reads cut their answer out of the text.
 * An edit replaces text and then shifts the offsets behind it, so the two must change together.
 * Elements of one chosen name can be folded: their child records are dropped after checking and
 * parsed again on demand. A separate writer produces XML front to back without a table.
 */
#include "core/XmlDocument.h"

#include "core/TextEncoding.h"
#include "platform/HostFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

bool IsWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Each of these except white space forms a token of its own in NextToken. Quotes are missing
// because they matter only where a token starts, and '[' because the DOCTYPE scan looks for
// brackets inside tokens.
bool IsTokenDelimiter(char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\r':
    case '<': case '>': case '=': case '\\': case '/': case '?': case '!':
        return true;
    default:
        return false;
    }
}

// -1 for a character that is no digit in the base: 'a' is worth 10, which passes for base 16 but
// not for base 10.
int DigitValue(char c, int base) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return -1;
    return v < base ? v : -1;
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0; // '=' and anything outside the alphabet
}

} // namespace

CXmlDocument::CXmlDocument() { SetDocument(nullptr); }

// Copies just the records in use. The index of child names is left out, as it describes the other
// object's searches; this one builds its own when needed.
CXmlDocument::CXmlDocument(const CXmlDocument& o)
    : m_text(o.m_text), m_parent(o.m_parent), m_current(o.m_current), m_child(o.m_child),
      m_nextFree(o.m_nextFree), m_nodeKind(o.m_nodeKind), m_nodeOffset(o.m_nodeOffset),
      m_nodeLength(o.m_nodeLength), m_foldName(o.m_foldName), m_folded(o.m_folded), m_unfolded(o.m_unfolded),
      m_unfoldBase(o.m_unfoldBase), m_unfoldEnd(o.m_unfoldEnd) {
    m_pos.CopyFrom(o.m_pos, static_cast<size_t>(o.m_nextFree));
}

CXmlDocument& CXmlDocument::operator=(const CXmlDocument& o) {
    if (this != &o) {
        ForgetChildNames();
        m_text = o.m_text;
        m_pos.CopyFrom(o.m_pos, static_cast<size_t>(o.m_nextFree));
        m_parent = o.m_parent;
        m_current = o.m_current;
        m_child = o.m_child;
        m_nextFree = o.m_nextFree;
        m_nodeKind = o.m_nodeKind;
        m_nodeOffset = o.m_nodeOffset;
        m_nodeLength = o.m_nodeLength;
        m_foldName = o.m_foldName;
        m_folded = o.m_folded;
        m_unfolded = o.m_unfolded;
        m_unfoldBase = o.m_unfoldBase;
        m_unfoldEnd = o.m_unfoldEnd;
    }
    return *this;
}

CXmlDocument::~CXmlDocument() = default;

// ---------------------------------------------------------------- loading

bool CXmlDocument::SetDocument(const char* text) {
    return SetDocument(text ? std::string(text) : std::string());
}

bool CXmlDocument::SetDocument(const std::string& text) { return SetDocumentText(std::string(text)); }

// Takes over the text and parses its first element as the root; what follows the root is kept in
// the text but not checked. False for an empty text, one that is too large or one that does not
// parse.
bool CXmlDocument::SetDocumentText(std::string&& text) {
    ForgetChildNames();
    m_parent = m_current = m_child = 0;
    m_nodeKind = m_nodeOffset = m_nodeLength = 0;
    m_nextFree = 1;
    m_text = std::move(text);
    if (m_pos.empty()) m_pos.Grow();
    m_folded.clear();
    m_unfolded = m_unfoldBase = m_unfoldEnd = 0;

    bool ok = false;
    if (m_text.size() > kMaxTextSize) {
        m_parseError = kTooLargeError;
        m_parseErrorLine = 0;
    } else if (!m_text.empty()) {
        // Record 0 stands for the document itself: it is the root's parent, and its endTagBegin is
        // where the scan for the root starts. Index 0 therefore doubles as "no element" in links
        // and in the cursor.
        m_pos[0] = CXmlElementPos();
        int root = ParseElement(0, 1);
        if (root > 0) {
            m_pos[0].firstChild = root;
            ok = true;
        }
    }
    // After a failure the text stays, but the records made so far are dropped, so no element of a
    // half-parsed document can be reached.
    if (!ok) {
        m_pos[0] = CXmlElementPos();
        m_nextFree = 1;
        m_folded.clear();
    }
    m_parent = m_current = m_child = 0;
    m_nodeKind = m_nodeOffset = m_nodeLength = 0;
    return ok;
}

// Moves the text out instead of copying it and leaves an empty document, because the records would
// otherwise point into text that is gone.
std::string CXmlDocument::TakeDocument() {
    ForgetChildNames();
    std::string text = std::move(m_text);
    SetDocument(nullptr);
    return text;
}

bool CXmlDocument::LoadFile(const std::string& path) {
    // A file too large to parse is refused from its size, before reading.
    std::string bytes;
    bool tooLarge = false;
    // When reading fails for a reason other than size, the document already loaded stays as it
    // was.
    if (!qv::platform::ReadWholeFile(path, bytes, kMaxTextSize, tooLarge)) {
        if (tooLarge) {
            SetDocument(nullptr);
            m_parseError = kTooLargeError;
            m_parseErrorLine = 0;
        }
        return false;
    }
    // Text that needs no change is parsed where it was read: one copy of
    // the file in memory.
    const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!bom && qv::text::IsValidUtf8(bytes)) return SetDocumentText(std::move(bytes));
    std::string text = qv::text::ExternalTextToUtf8(bytes);
    // Frees the raw bytes before parsing, so they do not sit in memory beside the converted text
    // and the table.
    std::string().swap(bytes);
    return SetDocumentText(std::move(text));
}

bool CXmlDocument::SaveFile(const std::string& path) const {
    return qv::platform::WriteFileAtomic(path, m_text);
}

std::string CXmlDocument::DescribeParseError() const {
    if (m_parseErrorLine <= 0) return m_parseError;
    return "line " + std::to_string(m_parseErrorLine) + ": " + m_parseError;
}

// The span is half open: endTagEnd is the offset of the closing '>', hence the 1 added. For "<a/>"
// at the start of the text it is 0 to 4.
bool CXmlDocument::GetElementSpan(int index, size_t& begin, size_t& end) const {
    if (!Valid(index)) return false;
    begin = static_cast<size_t>(m_pos[index].startTagBegin);
    end = static_cast<size_t>(m_pos[index].endTagEnd) + 1;
    return true;
}

bool CXmlDocument::HasRootElement() const { return !m_pos.empty() && m_pos[0].firstChild != 0; }

// ---------------------------------------------------------------- parsing

void CXmlDocument::PositionTable::Grow() {
    // The first block doubles until it holds kBlock records, which keeps small documents small;
    // after that whole blocks are added and the full ones stay where they are.
    if (m_blocks.size() == 1 && m_blocks[0].size() < kBlock) {
        m_blocks[0].resize(std::min(m_blocks[0].size() * 2, kBlock));
        return;
    }
    m_blocks.emplace_back(m_blocks.empty() ? kFirstBlock : kBlock);
}

// Copies the first count records, at least one so that record 0 exists. Record n lies in block n /
// kBlock in both tables, so they split at the same places even when their first blocks differ in
// size.
void CXmlDocument::PositionTable::CopyFrom(const PositionTable& o, size_t count) {
    if (this == &o) return;
    m_blocks.clear();
    count = std::max<size_t>(std::min(count, o.size()), 1);
    while (size() < count) Grow();
    for (size_t b = 0; b * kBlock < count; ++b) {
        const size_t n = std::min(kBlock, count - b * kBlock);
        std::copy_n(o.m_blocks[b].begin(), n, m_blocks[b].begin());
    }
}

// Hands out the next record in a reset state; linking it into the tree is up to the caller.
// Growing the first block can move its records, so a reference taken before this call must not be
// used after it.
int CXmlDocument::AllocPosition() {
    ForgetChildNames();
    if (static_cast<size_t>(m_nextFree) >= m_pos.size()) m_pos.Grow();
    int r = m_nextFree++;
    m_pos[r] = CXmlElementPos();
    // The index may have belonged to a folded element whose record was given back since.
    if (IsFolded(r)) m_folded[r] = false;
    // Records behind an opened folded element's keep its children.
    if (!m_unfolding) m_unfolded = 0;
    return r;
}

// Gives back the record handed out last, and stops at 1 so that record 0 survives.
void CXmlDocument::ReleasePosition() {
    ForgetChildNames();
    if (m_nextFree > 1) --m_nextFree;
}

// Stores the message with "%s" replaced by the name, and the line, which is one more than the
// number of '\n' before the offset. It gives back just the record of the element being parsed; the
// outer levels pass the -1 up and the caller that began the parse resets the table.
int CXmlDocument::Fail(int at, const char* message, std::string_view name) {
    std::string msg = message;
    size_t p = msg.find("%s");
    if (p != std::string::npos) msg.replace(p, 2, name);
    m_parseError = msg;
    at = std::clamp(at, 0, Size());
    m_parseErrorLine = 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + at, '\n'));
    ReleasePosition();
    return -1;
}

// -1 also when the start lies outside the text, so callers may pass an offset just past the end.
int CXmlDocument::FindChar(int from, char c) const {
    if (from < 0 || from >= Size()) return -1;
    size_t p = m_text.find(c, static_cast<size_t>(from));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

bool CXmlDocument::HasZeroByte(int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, Size());
    return from < to && std::memchr(m_text.data() + from, 0, static_cast<size_t>(to - from)) != nullptr;
}

int CXmlDocument::SkipWhitespace(int from) const {
    int i = std::max(from, 0);
    while (i < Size() && IsWs(m_text[i])) ++i;
    return i;
}

// Reads the token at or after t.next and moves t.next behind it. A quoted token excludes its
// quotes, so name="x y" gives the tokens name, = and x y, the last one marked quoted. A missing
// closing quote makes the token run to the end of the text.
bool CXmlDocument::NextToken(Token& t) const {
    int n = Size();
    int i = SkipWhitespace(t.next);
    t.quoted = false;
    if (i >= n) {
        t.start = t.end = t.next = n;
        return false;
    }
    char c = m_text[i];
    if (c == '"' || c == '\'') {
        t.quoted = true;
        t.start = i + 1;
        int q = FindChar(i + 1, c);
        if (q < 0) {
            t.end = t.next = n;
        } else {
            t.end = q;
            t.next = q + 1;
        }
        return true;
    }
    t.start = i;
    if (IsTokenDelimiter(c)) {
        t.end = t.next = i + 1;
        return true;
    }
    int j = i;
    while (j < n && !IsTokenDelimiter(m_text[j])) ++j;
    t.end = t.next = j;
    return true;
}

std::string_view CXmlDocument::TokenText(const Token& t) const {
    return std::string_view(m_text).substr(static_cast<size_t>(t.start), static_cast<size_t>(t.end - t.start));
}

// Classifies the node at offset and sets next to the place behind it. It returns 0 with next
// unmoved for markup that is not closed or not known. An element is recognised but not stepped
// over, so next stays at offset there too.
int CXmlDocument::ParseNode(int offset, int& next) const {
    int n = Size();
    next = offset;
    if (offset >= n) return 0;
    if (m_text[offset] != '<') {
        int i = SkipWhitespace(offset);
        if (i >= n || m_text[i] == '<') {
            next = i;
            return kNodeWhitespace;
        }
        int lt = FindChar(i, '<');
        next = lt < 0 ? n : lt;
        return kNodeText;
    }
    if (n - offset < 3) return 0;
    auto closeAt = [&](int from, const char* seq) {
        size_t p = m_text.find(seq, static_cast<size_t>(from));
        if (p == std::string::npos) return false;
        next = static_cast<int>(p + std::strlen(seq));
        return true;
    };
    char c1 = m_text[offset + 1];
    if (c1 == '?') return closeAt(offset + 2, "?>") ? kNodeProcessingInstruction : 0;
    if (c1 == '!') {
        char c2 = m_text[offset + 2];
        if (c2 == '[') return closeAt(offset + 3, "]]>") ? kNodeCData : 0;
        if (c2 == '-') return closeAt(offset + 3, "-->") ? kNodeComment : 0;
        Token t;
        t.next = offset;
        // A '>' inside the square brackets of a DOCTYPE belongs to an inner declaration. In
        // <!DOCTYPE a [<!ENTITY x "y">]> the first '>' is met at depth 1 and passed over, and the
        // second, at depth 0, ends the node.
        int depth = 0;
        while (NextToken(t)) {
            if (t.quoted) continue;
            std::string_view tok = TokenText(t);
            if (tok == ">" && depth == 0) {
                next = t.end;
                return kNodeDocType;
            }
            for (char ch : tok) {
                if (ch == '[') ++depth;
                else if (ch == ']' && depth > 0) --depth;
            }
        }
        return 0;
    }
    if (c1 == '/') return 0;
    return kNodeElement;
}

// Parses the next element inside P, with its whole subtree, and returns its record. Returns 0 when
// P's end tag comes first and -1 after an error. The scan starts at P's endTagBegin, which serves
// as a read position while P's children are parsed, so the caller must move it past each child
// before the next call. Linking the new record to its sibling or parent is also left to the
// caller.
int CXmlDocument::ParseElement(int P, int depth) {
    int r = AllocPosition();
    m_pos[r].parent = P;
    int scan = m_pos[P].endTagBegin;
    Token t;
    for (;;) {
        int lt = FindChar(scan, '<');
        if (lt < 0) return Fail(Size(), "Element tag not found", {});
        m_pos[r].startTagBegin = lt;
        // When this '<' turns out to open P's end tag, P already has its final endTagBegin.
        m_pos[P].endTagBegin = lt;
        t = Token();
        t.next = lt + 1;
        if (!NextToken(t)) return Fail(lt, "Abrupt end within tag", {});
        if (t.quoted) return Fail(lt, "Tag starts with quote", {});
        char c = m_text[t.start];
        if (c == '?' || c == '!') {
            int next;
            int kind = ParseNode(lt, next);
            // Only nodes that were closed and stepped over count; anything
            // else would leave the scan where it was.
            if (kind < kNodeCData || next <= lt) return Fail(lt, "Invalid node", {});
            if (HasZeroByte(lt, next))
                return Fail(lt, "Zero byte in markup", {});
            scan = next;
            continue;
        }
        if (c == '/') {
            ReleasePosition();
            return 0;
        }
        break;
    }
    // The text does not change while it is parsed.
    const std::string_view name = TokenText(t);
    // Each level of nesting is one level of recursion, so this limit also bounds the use of the
    // stack.
    if (depth > kMaxDepth) return Fail(m_pos[r].startTagBegin, "Elements nested too deeply in %s", name);

    int gt = FindChar(t.end, '>');
    if (gt < 0) return Fail(m_pos[r].startTagBegin, "End of tag not found", name);
    // Names are compared by length, but a zero byte has no place in markup.
    if (HasZeroByte(m_pos[r].startTagBegin, gt))
        return Fail(m_pos[r].startTagBegin, "Zero byte in tag %s", name.substr(0, name.find('\0')));
    m_pos[r].startTagEnd = gt;
    if (m_text[gt - 1] == '/') {
        // "<a//>": an edit would turn it into "<a/>" and stray text.
        if (gt - 2 > m_pos[r].startTagBegin && m_text[gt - 2] == '/')
            return Fail(m_pos[r].startTagBegin, "Malformed empty-element tag %s", name);
        // For "<a/>" at offset 0 the start tag ends at 3, the end tag begins at the slash, 2, and
        // ends at 3. For "<a>x</a>" the three are 2, 4 and 7.
        m_pos[r].endTagBegin = gt - 1;
        m_pos[r].endTagEnd = gt;
        return r;
    }

    // From here until the end tag is found this is the read position for the children, not yet the
    // end tag's offset.
    m_pos[r].endTagBegin = gt + 1;
    int last = 0;
    // An element of text only: its end tag is the next tag, which the loop
    // below would find the same way.
    const int next = FindChar(gt + 1, '<');
    const bool textOnly = next >= 0 && next + 1 < Size() && m_text[next + 1] == '/';
    if (textOnly) m_pos[r].endTagBegin = next;
    while (!textOnly) {
        int c = ParseElement(r, depth + 1);
        // The inner call has already stored the message and the line.
        if (c < 0) return -1;
        if (c == 0) break;
        if (last) m_pos[last].nextSibling = c;
        else m_pos[r].firstChild = c;
        last = c;
        m_pos[r].endTagBegin = m_pos[c].endTagEnd + 1;
    }

    // Completes the record and folds the element if its name is the chosen one and it has
    // children. Its descendants were all allocated after it, so setting m_nextFree to r + 1 gives
    // them back in one step. Nothing is folded while a folded element is being opened, or an inner
    // element of the same name would be closed again at once.
    auto done = [&](int endTagEnd) {
        m_pos[r].endTagEnd = endTagEnd;
        if (m_pos[r].firstChild && !m_unfolding && !m_foldName.empty() && name == m_foldName) {
            // Checked whole; its children's records are given back.
            m_nextFree = r + 1;
            m_pos[r].firstChild = 0;
            if (m_folded.size() <= static_cast<size_t>(r)) m_folded.resize(static_cast<size_t>(r) + 1);
            m_folded[r] = true;
        }
        return r;
    };
    // Nearly every end tag is "</name>", which the tokens below would read
    // the same; the name holds no zero byte, its start tag was checked.
    const size_t endAt = static_cast<size_t>(m_pos[r].endTagBegin);
    // Where '>' must stand if the end tag has no white space: with "</ab>" at offset 10 this is 10
    // + 2 + 2 = 14.
    const size_t gtAt = endAt + 2 + name.size();
    if (gtAt < m_text.size() && m_text[endAt + 1] == '/' && m_text[gtAt] == '>' &&
        m_text.compare(endAt + 2, name.size(), name) == 0)
        return done(static_cast<int>(gtAt));

    Token e;
    e.next = m_pos[r].endTagBegin + 1;
    int count = 0;
    // The slower way, for end tags such as "</ab >". The first token must be the slash and the
    // second the name; further tokens up to '>' are passed over.
    while (NextToken(e)) {
        if (e.quoted) continue;
        ++count;
        std::string_view tok = TokenText(e);
        if (count == 1) {
            if (tok != "/") return Fail(e.start, "Expecting end tag of element %s", name);
        } else if (count == 2) {
            if (tok != name) return Fail(e.start, "End tag does not correspond to %s", name);
        } else if (tok == ">") {
            if (HasZeroByte(m_pos[r].endTagBegin, e.start))
                return Fail(m_pos[r].endTagBegin, "Zero byte in end tag of element %s", name);
            return done(e.start);
        }
    }
    return Fail(m_pos[r].endTagBegin, "End tag not completed for element %s", name);
}

// ---------------------------------------------------------------- navigation

void CXmlDocument::SetPos(int parent, int current, int child) {
    // Moving to an element drops any node selected before; with no current element the node kind
    // becomes 0, which EnterElement and the attribute calls check.
    m_parent = parent;
    m_current = current;
    m_child = child;
    m_nodeOffset = m_nodeLength = 0;
    m_nodeKind = current ? kNodeElement : 0;
}

// For positions a caller has kept: an index that is no longer valid becomes 0.
void CXmlDocument::SetPosition(int parent, int current, int child) {
    auto fix = [&](int i) { return Valid(i) ? i : 0; };
    SetPos(fix(parent), fix(current), fix(child));
}

// Resolves a path of names separated by '/', where '*' matches any name and a leading '/' starts
// at the root. Otherwise the search begins behind the record after, or at P's first child when
// after is 0. An empty path gives the first element in line. In "a/b" just the first matching a is
// entered: if it has no b the result is 0, even when a later a has one.
int CXmlDocument::FindElementAt(int P, int after, const char* path) {
    const char* p = path;
    int el;
    if (p && *p == '/') {
        el = m_pos[0].firstChild;
        ++p;
    } else {
        // A folded element has no child records until it is opened, so this must come before its
        // first child is read.
        OpenFolded(P);
        el = after ? m_pos[after].nextSibling : m_pos[P].firstChild;
        // One name from the first child: the first child of that name.
        if (!after && p && *p && *p != '*') {
            const size_t len = std::strcspn(p, " =[/");
            if (p[len] != '/') return FirstChildNamed(P, std::string_view(p, len));
        }
    }
    for (;;) {
        if (!p || !*p) return el;
        bool descended = false;
        for (; el; el = m_pos[el].nextSibling) {
            size_t len;
            if (p[0] == '*') {
                len = 1;
            } else {
                // The path's step ends at its terminator; the name must equal it.
                len = std::strcspn(p, " =[/");
                if (TagNameViewAt(el) != std::string_view(p, len)) continue;
            }
            if (p[len] == '/') {
                p += len + 1;
                OpenFolded(el);
                el = m_pos[el].firstChild;
                descended = true;
                break;
            }
            return el;
        }
        if (!descended) return 0;
    }
}

// The indexed and the walked search agree on repeated names, because emplace keeps the entry made
// first and the children are entered in document order. Whatever changes the text or the records
// has to call ForgetChildNames, or the index would answer for elements that have moved or gone.
int CXmlDocument::FirstChildNamed(int P, std::string_view name) {
    if (P != m_namedParent) {
        if (P != m_searchedParent) {
            m_searchedParent = P;
            m_searches = 0;
        }
        // A parent searched once or twice is walked; from the third search
        // on its children's names are indexed.
        if (++m_searches < 3) {
            for (int el = m_pos[P].firstChild; el; el = m_pos[el].nextSibling)
                if (TagNameViewAt(el) == name) return el;
            return 0;
        }
        m_childNames.clear();
        for (int el = m_pos[P].firstChild; el; el = m_pos[el].nextSibling)
            m_childNames.emplace(TagNameViewAt(el), el);
        m_namedParent = P;
    }
    const auto it = m_childNames.find(name);
    return it == m_childNames.end() ? 0 : it->second;
}

// Moves to the next match behind the current element, so repeated calls step through siblings of
// the same name. The cursor stays put when nothing is found.
bool CXmlDocument::FindElement(const char* path) {
    if (m_pos.empty()) return false;
    int r = FindElementAt(m_parent, m_current, path);
    if (!r) return false;
    SetPos(m_pos[r].parent, r, 0);
    return true;
}

// Looks behind the current child among the children of the current element; without a current
// element it first moves to the next one in the parent.
bool CXmlDocument::FindChildElement(const char* path) {
    if (m_current == 0 && !FindElement(nullptr)) return false;
    OpenFolded(m_current);
    int r = FindElementAt(m_current, m_child, path);
    if (!r) return false;
    // The path may lead deeper than one level, so the parent is read from the record found: after
    // "a/b" the current element is a and the child is b.
    int cur = m_pos[r].parent;
    SetPos(m_pos[cur].parent, cur, r);
    return true;
}

// Moves one level down: the current element becomes the parent and the child becomes current.
// Without a chosen child the cursor stands before the first child, where FindElement goes on.
bool CXmlDocument::EnterElement() {
    if (m_nodeKind != kNodeElement || m_current == 0) return false;
    OpenFolded(m_child);
    SetPos(m_current, m_child, 0);
    return true;
}

// Parses a folded element's content again and hangs the new records below it. If the element
// opened before still has the last records in the table, it is folded again and they are reused,
// so indexes held into that element become stale when another one is opened.
void CXmlDocument::Unfold(int i) {
    ForgetChildNames();
    if (m_unfolded && m_nextFree == m_unfoldEnd) {
        m_nextFree = m_unfoldBase;
        m_pos[m_unfolded].firstChild = 0;
        m_folded[m_unfolded] = true;
    }
    m_unfolded = 0;
    m_folded[i] = false;
    // The element was checked whole when the text was parsed, and nothing
    // since has changed it but edits that keep it whole.
    const int base = m_nextFree;
    const int end = m_pos[i].endTagBegin;
    // ParseElement reads from endTagBegin, so it is lent out as the read position from the start
    // of the content and gets its real value back after the loop.
    m_pos[i].endTagBegin = m_pos[i].startTagEnd + 1;
    m_unfolding = true;
    int last = 0;
    bool whole = true;
    for (;;) {
        // The depth starts at 1 again, which cannot reach a deeper level than the first parse
        // accepted.
        const int c = ParseElement(i, 1);
        if (c < 0) whole = false;
        if (c <= 0) break;
        if (last) m_pos[last].nextSibling = c;
        else m_pos[i].firstChild = c;
        last = c;
        m_pos[i].endTagBegin = m_pos[c].endTagEnd + 1;
    }
    m_unfolding = false;
    m_pos[i].endTagBegin = end;
    // If parsing fails, the new records are given back and the element is left open without
    // children.
    if (!whole) {
        m_nextFree = base;
        m_pos[i].firstChild = 0;
        return;
    }
    m_unfolded = i;
    // The range of records to reclaim later. AllocPosition clears m_unfolded when another record
    // is added behind them, since they are then no longer the last ones.
    m_unfoldBase = base;
    m_unfoldEnd = m_nextFree;
}

// The reverse of EnterElement: the element left becomes the child, so the next FindChildElement
// continues behind it.
bool CXmlDocument::LeaveElement() {
    if (m_parent == 0) return false;
    SetPos(m_pos[m_parent].parent, m_parent, m_current);
    return true;
}

// ---------------------------------------------------------------- reading

std::string CXmlDocument::GetTagNameAt(int i) const { return std::string(TagNameViewAt(i)); }

// The view points into the document text and holds until that text is changed.
std::string_view CXmlDocument::TagNameViewAt(int i) const {
    if (!Valid(i)) return {};
    Token t;
    t.next = m_pos[i].startTagBegin + 1;
    if (!NextToken(t)) return {};
    return TokenText(t);
}

// The text content of an element without children, and empty otherwise. A folded element counts as
// having children although its firstChild is 0.
std::string CXmlDocument::GetDataAt(int i) const {
    if (!Valid(i)) return {};
    const CXmlElementPos& e = m_pos[i];
    if (e.firstChild || IsFolded(i) || IsEmptyTag(i)) return {};
    int begin = e.startTagEnd + 1, end = e.endTagBegin;
    if (begin >= end) return {};
    int s = SkipWhitespace(begin);
    // Content that starts with a CDATA section, after optional white space, yields just that
    // section, without unescaping. The shortest one, "<![CDATA[]]>", has 9 + 3 = 12 characters.
    if (s < end && m_text.compare(static_cast<size_t>(s), 9, "<![CDATA[") == 0 && end - s >= 12) {
        size_t q = m_text.find("]]>", static_cast<size_t>(s) + 9);
        if (q != std::string::npos && static_cast<int>(q) + 3 <= end)
            return qv::text::ToValidUtf8(
                std::string_view(m_text).substr(static_cast<size_t>(s) + 9, q - static_cast<size_t>(s) - 9));
    }
    return UnescapeText(begin, end);
}

// Makes one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and not
// '<'. An '&' that starts no known reference is copied as it is.
std::string CXmlDocument::UnescapeText(int begin, int end) const {
    static const struct { const char* name; size_t len; char ch; } kEntities[] = {
        {"lt;", 3, '<'}, {"amp;", 4, '&'}, {"gt;", 3, '>'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
    };
    std::string out;
    out.reserve(static_cast<size_t>(std::max(end - begin, 0)));
    int i = begin;
    while (i < end) {
        // The run up to the next '&' goes in whole.
        const void* amp = std::memchr(m_text.data() + i, '&', static_cast<size_t>(end - i));
        const int run = amp ? static_cast<int>(static_cast<const char*>(amp) - m_text.data()) : end;
        out.append(m_text, static_cast<size_t>(i), static_cast<size_t>(run - i));
        i = run;
        if (i >= end) break;
        bool done = false;
        for (const auto& ent : kEntities) {
            if (i + 1 + static_cast<int>(ent.len) <= end &&
                m_text.compare(static_cast<size_t>(i) + 1, ent.len, ent.name) == 0) {
                out += ent.ch;
                i += 1 + static_cast<int>(ent.len);
                done = true;
                break;
            }
        }
        if (done) continue;
        if (i + 1 < end && m_text[i + 1] == '#') {
            // &#ddd; or &#xhh; with 1 to 7 digits; codes 1..255 only.
            int j = i + 2, base = 10;
            if (j < end && m_text[j] == 'x') {
                base = 16;
                ++j;
            }
            int k = j;
            long value = 0;
            // Seven digits at most keep the value far below the limit of a long, even in base 16.
            while (k < end && k - j < 7 && DigitValue(m_text[k], base) >= 0) {
                value = value * base + DigitValue(m_text[k], base);
                ++k;
            }
            // "&#65;" gives 'A' and "&#233;" two bytes of UTF-8; "&#256;" is out of range and
            // stays in the output as written.
            if (k > j && k < end && m_text[k] == ';' && value >= 1 && value <= 255) {
                qv::text::AppendUtf8(out, static_cast<uint32_t>(value));
                i = k + 1;
                continue;
            }
        }
        out += '&';
        ++i;
    }
    // A value is valid UTF-8 however the document text was set.
    qv::text::MakeValidUtf8(out);
    return out;
}

// Finds the value of the named attribute in the start tag, as offsets without the quotes. Quoted
// tokens are skipped when looking for the name, so the same word inside another attribute's value
// does not match.
bool CXmlDocument::FindAttribute(int i, std::string_view name, int& valueBegin, int& valueEnd) const {
    const int limit = m_pos[i].startTagEnd;
    Token t;
    t.next = m_pos[i].startTagBegin + 1;
    if (!NextToken(t)) return false; // the tag name
    while (NextToken(t)) {
        if (t.start >= limit) return false;
        if (t.quoted) continue;
        std::string_view tok = TokenText(t);
        if (tok[0] == '>' || tok[0] == '/' || tok[0] == '?') return false;
        if (tok != name) continue;
        // Works on copies of the token, so that if no '=' and quoted value follow, the search
        // resumes right behind the name.
        Token eq = t;
        if (!NextToken(eq) || eq.quoted || TokenText(eq) != "=") continue;
        Token v = eq;
        if (!NextToken(v)) return false;
        if (!v.quoted) continue;
        // A value whose closing quote lies beyond the start tag is no value.
        if (v.next > limit) return false;
        valueBegin = v.start;
        valueEnd = v.end;
        return true;
    }
    return false;
}

std::string CXmlDocument::GetAttributeAt(int i, const std::string& name) const {
    if (!Valid(i) || m_nodeKind != kNodeElement) return {};
    int b, e;
    if (!FindAttribute(i, name, b, e)) return {};
    return UnescapeText(b, e);
}

std::string CXmlDocument::GetSubDocumentAt(int i) const {
    if (!Valid(i)) return {};
    int s = m_pos[i].startTagBegin;
    int e = m_pos[i].endTagEnd + 1;
    // Takes the white space behind the element along when a tag or the end of the text follows, so
    // a copied element keeps its line break. White space before other text belongs to that text
    // and is left.
    int w = SkipWhitespace(e);
    if (w >= Size() || m_text[w] == '<') e = w;
    return m_text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
}

// ---------------------------------------------------------------- editing

std::string CXmlDocument::EscapeText(std::string_view text, bool forAttribute) {
    std::string out;
    out.reserve(text.size() + text.size() / 10 + 7);
    AppendEscaped(out, text, forAttribute);
    return out;
}

// Quotes are escaped just for attributes. '>' is escaped everywhere because the parser ends a
// start tag at the first '>' behind the name, whether or not it stands in quotes.
void CXmlDocument::AppendEscaped(std::string& out, std::string_view text, bool forAttribute) {
    // Runs without a character to escape go in whole.
    auto special = [forAttribute](char c) {
        return c == '<' || c == '&' || c == '>' || (forAttribute && (c == '\'' || c == '"'));
    };
    size_t from = 0;
    for (;;) {
        size_t at = from;
        while (at < text.size() && !special(text[at])) ++at;
        out.append(text.data() + from, at - from);
        if (at == text.size()) return;
        switch (text[at]) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        default: out += "&quot;"; break;
        }
        from = at + 1;
    }
}

// Changes the text alone; the caller must correct the offsets of the records afterwards. The new
// text must not be a view into this document, since growing the string would leave it dangling.
void CXmlDocument::ReplaceText(int offset, int length, std::string_view text) {
    ForgetChildNames();
    size_t off = static_cast<size_t>(std::clamp(offset, 0, Size()));
    size_t len = static_cast<size_t>(std::clamp(length, 0, Size() - static_cast<int>(off)));
    size_t newSize = m_text.size() - len + text.size();
    if (newSize > m_text.capacity()) {
        // Each growth copies the whole text into memory touched for the
        // first time: doubling keeps that to a few copies.
        const size_t grown = std::min(m_text.capacity() * 2, kMaxTextSize);
        m_text.reserve(std::max({grown, newSize, size_t(200)}));
    }
    m_text.replace(off, len, text);
}

// Moves a record and all its descendants by shift. It walks down by first child, along by next
// sibling and back up by parent, so it needs no recursion however deep the tree is.
void CXmlDocument::ShiftSubtree(int root, int shift) {
    int k = root;
    for (;;) {
        CXmlElementPos& e = m_pos[k];
        e.startTagBegin += shift;
        e.startTagEnd += shift;
        e.endTagBegin += shift;
        e.endTagEnd += shift;
        if (e.firstChild) {
            k = e.firstChild;
            continue;
        }
        while (k != root && !m_pos[k].nextSibling) k = m_pos[k].parent;
        if (k == root) return;
        k = m_pos[k].nextSibling;
    }
}

// Corrects the table after the text within or at element i changed its length by shift. Everything
// behind i moves: its later siblings, those of each ancestor, and the ancestors' end tags. The
// offsets of i itself are the caller's task. The children of i move too, unless the change lay
// behind them or there are none.
void CXmlDocument::AdjustOffsets(int i, int shift, bool skipOwnChildren) {
    if (!skipOwnChildren)
        for (int c = m_pos[i].firstChild; c; c = m_pos[c].nextSibling) ShiftSubtree(c, shift);
    for (int node = i; node != 0;) {
        for (int s = m_pos[node].nextSibling; s; s = m_pos[s].nextSibling) ShiftSubtree(s, shift);
        int p = m_pos[node].parent;
        if (p != 0) {
            m_pos[p].endTagBegin += shift;
            m_pos[p].endTagEnd += shift;
        }
        node = p;
    }
}

bool CXmlDocument::SetAttributeAt(int i, const std::string& name, const std::string& value) {
    if (!Valid(i) || m_nodeKind != kNodeElement || name.empty()) return false;
    std::string esc = EscapeText(value, true);
    int delta;
    int b, e;
    if (FindAttribute(i, name, b, e)) {
        // Checked before anything is changed, so a refusal leaves text and table as they were. The
        // bytes being replaced are not credited.
        if (!CanGrow(esc.size())) return false;
        ReplaceText(b, e - b, esc);
        delta = static_cast<int>(esc.size()) - (e - b);
    } else {
        std::string ins = " " + name + "=\"" + esc + "\"";
        if (!CanGrow(ins.size())) return false;
        // A new attribute goes before the slash of an empty tag, or before '>' otherwise. Adding
        // x="1" to "<a/>" inserts 6 characters at offset 2, which moves the end of the tag from 3
        // to 9.
        int at = IsEmptyTag(i) ? m_pos[i].endTagBegin : m_pos[i].startTagEnd;
        ReplaceText(at, 0, ins);
        delta = static_cast<int>(ins.size());
    }
    m_pos[i].startTagEnd += delta;
    m_pos[i].endTagBegin += delta;
    m_pos[i].endTagEnd += delta;
    AdjustOffsets(i, delta, false);
    return true;
}

bool CXmlDocument::SetAttributeIntAt(int i, const std::string& name, int value) {
    return SetAttributeAt(i, name, std::to_string(value));
}

// Replaces the whole content of an element without children; one with children, folded or not, is
// refused.
bool CXmlDocument::SetDataAt(int i, const std::string& text, bool asCData) {
    if (!Valid(i) || m_pos[i].firstChild || IsFolded(i)) return false;
    // Text that contains "]]>" would end a CDATA section early, so it is escaped instead.
    std::string content = asCData && text.find("]]>") == std::string::npos ? "<![CDATA[" + text + "]]>"
                                                                           : EscapeText(text, false);
    CXmlElementPos& e = m_pos[i];
    int delta;
    if (IsEmptyTag(i)) {
        if (content.empty()) return true;
        std::string name = GetTagNameAt(i);
        std::string rep = ">" + content + "</" + name + ">";
        if (!CanGrow(rep.size())) return false;
        int slash = e.endTagBegin;
        // Opens the empty tag up: "<a/>" with the content x becomes "<a>x</a>". The two characters
        // "/>" at 2 make way for six, so the start tag ends at 2, the end tag spans 4 to 7, and
        // what follows moves by 4.
        ReplaceText(slash, 2, rep);
        e.startTagEnd = slash;
        e.endTagBegin = slash + 1 + static_cast<int>(content.size());
        e.endTagEnd = e.endTagBegin + 2 + static_cast<int>(name.size());
        delta = static_cast<int>(rep.size()) - 2;
    } else {
        if (!CanGrow(content.size())) return false;
        int begin = e.startTagEnd + 1;
        int len = e.endTagBegin - begin;
        ReplaceText(begin, len, content);
        delta = static_cast<int>(content.size()) - len;
        e.endTagBegin += delta;
        e.endTagEnd += delta;
    }
    AdjustOffsets(i, delta, true);
    return true;
}

// Adds an element with escaped text behind the chosen sibling, or as the last one if none is
// chosen, and moves the cursor to it, so repeated calls append in order. With asChild it goes into
// the current element behind the current child, otherwise into the parent behind the current
// element. At the top level it is accepted just while there is no root. A call with insertBefore
// set is refused.
bool CXmlDocument::AddElementWithText(const std::string& name, std::string_view value, bool insertBefore,
                                      bool asChild) {
    if (insertBefore || name.empty()) return false;
    if (asChild) {
        if (!Valid(m_current)) return false;
    } else if (m_parent == 0) {
        if (HasRootElement()) return false;
        m_pos[0].endTagBegin = Size();
    }
    const int E = asChild ? m_current : m_parent;
    const int S = asChild ? m_child : m_current;
    // Must come before the siblings are looked at: adding to a folded parent without its records
    // would lose the order among its children.
    OpenFolded(E);
    if (E != 0 && !Valid(E)) return false;
    if (S != 0 && (!Valid(S) || m_pos[S].parent != E)) return false;

    // The element's text, made in a buffer kept for the next one.
    const bool hasValue = !value.empty();
    std::string& elem = m_scratch;
    elem.clear();
    elem += '<';
    elem += name;
    size_t escLen = 0;
    if (hasValue) {
        elem += '>';
        const size_t escBegin = elem.size();
        AppendEscaped(elem, value, false);
        escLen = elem.size() - escBegin;
        elem += "</";
        elem += name;
        elem += ">\r\n";
    } else {
        elem += "/>\r\n";
    }
    // The parent's name is written only when its empty tag is opened up.
    const bool eEmpty = E != 0 && IsEmptyTag(E);
    const std::string parentName = eEmpty ? GetTagNameAt(E) : std::string();
    // The 5 covers ">\r\n" and "</", which are added when an empty parent is opened up. This is
    // the last check, so no record is allocated for an element that is then refused.
    if (!CanGrow(elem.size() + parentName.size() + 5)) return false;

    // Where the element goes.
    const bool eTight = E != 0 && !eEmpty && m_pos[E].startTagEnd + 1 == m_pos[E].endTagBegin;
    int off;
    if (S) off = m_pos[S].endTagEnd + 1;
    else if (E == 0) off = Size();
    else if (eEmpty) off = m_pos[E].startTagEnd;
    else off = m_pos[E].endTagBegin;
    if (!eEmpty) {
        // Steps over the line break behind the previous element, so the new one starts on the next
        // line; white space that leads up to text is left alone.
        int w = SkipWhitespace(off);
        if (w >= Size() || m_text[w] == '<') off = w;
    }
    // For an empty parent off is its '>', one behind the slash, and ">\r\n" is written from the
    // slash on, so the element starts at slash + 3, which is off + 2. For a parent without content
    // the 2 is the line break.
    const int start = off + ((eEmpty || eTight) ? 2 : 0);

    // The record, linked into the tree.
    const int r = AllocPosition();
    CXmlElementPos& rec = m_pos[r];
    const int nameLen = static_cast<int>(name.size());
    rec.parent = E;
    rec.startTagBegin = start;
    // The record gets its final offsets before the text is changed. "<b>v</b>" starting at 0 has
    // its start tag end at 2 and its end tag span 4 to 7.
    if (hasValue) {
        rec.startTagEnd = start + nameLen + 1;
        rec.endTagBegin = rec.startTagEnd + 1 + static_cast<int>(escLen);
        rec.endTagEnd = rec.endTagBegin + nameLen + 2;
    } else {
        rec.startTagEnd = start + nameLen + 2;
        rec.endTagBegin = rec.startTagEnd - 1;
        rec.endTagEnd = rec.startTagEnd;
    }
    if (S) {
        rec.nextSibling = m_pos[S].nextSibling;
        m_pos[S].nextSibling = r;
    } else if (!m_pos[E].firstChild) {
        m_pos[E].firstChild = r;
    } else {
        int last = m_pos[E].firstChild;
        while (m_pos[last].nextSibling) last = m_pos[last].nextSibling;
        m_pos[last].nextSibling = r;
    }

    // The text.
    if (eEmpty) {
        const int slash = m_pos[E].endTagBegin;
        // Replaces just the slash; the old '>' ends the new end tag. "<a/>" becomes "<a>", a line
        // with "<b/>", and "</a>".
        const std::string ins = ">\r\n" + elem + "</" + parentName;
        ReplaceText(slash, 1, ins);
        // Starts from the new record, which is already right, and moves what lies behind it, the
        // parent's end tag included. An empty parent needs its offsets set outright, so the lines
        // below must follow this call.
        AdjustOffsets(r, static_cast<int>(ins.size()) - 1, true);
        m_pos[E].startTagEnd = slash;
        m_pos[E].endTagBegin = slash + 3 + static_cast<int>(elem.size());
        m_pos[E].endTagEnd = m_pos[E].endTagBegin + 2 + static_cast<int>(parentName.size());
    } else if (eTight) {
        ReplaceText(m_pos[E].startTagEnd + 1, 0, "\r\n" + elem);
        AdjustOffsets(r, static_cast<int>(elem.size()) + 2, true);
    } else {
        ReplaceText(off, 0, elem);
        AdjustOffsets(r, static_cast<int>(elem.size()), true);
    }

    if (asChild) SetPos(m_parent, m_current, r);
    else SetPos(m_parent, r, 0);
    return true;
}

// ---------------------------------------------------------------- Base64

std::string CXmlDocument::BytesToBase64Text(const void* bytes, size_t count) {
    // Writes a line break, then lines of 64 characters, each holding 48 bytes. A remainder of one
    // or two bytes is filled up with '=': the single byte 77 gives "TQ==".
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out = "\r\n";
    out.reserve(2 + (count + 2) / 3 * 4 + (count / 48 + 1) * 2);
    size_t full = count / 3;
    int col = 0;
    for (size_t g = 0; g < full; ++g, p += 3) {
        out += kBase64Alphabet[p[0] >> 2];
        out += kBase64Alphabet[((p[0] & 3) << 4) | (p[1] >> 4)];
        out += kBase64Alphabet[((p[1] & 15) << 2) | (p[2] >> 6)];
        out += kBase64Alphabet[p[2] & 63];
        col += 4;
        if (col == 64) {
            out += "\r\n";
            col = 0;
        }
    }
    size_t rem = count % 3;
    if (rem) {
        unsigned b0 = p[0], b1 = rem > 1 ? p[1] : 0;
        out += kBase64Alphabet[b0 >> 2];
        out += kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += rem > 1 ? kBase64Alphabet[(b1 & 15) << 2] : '=';
        out += '=';
        out += "\r\n";
    }
    return out;
}

// With a buffer size of 0 it writes nothing and returns a size that is sure to be enough, for
// instance 9 for 8 characters. Otherwise it returns the number of bytes written, or 0 if the
// buffer is too small, in which case earlier groups have already been stored. Line breaks are
// skipped, and a last group of fewer than four characters is dropped.
int CXmlDocument::Base64TextToBytes(const std::string& text, void* buffer, int bufferSize) {
    if (bufferSize == 0) {
        size_t need = (text.size() / 4 + 1) * 3;
        return need > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(need);
    }
    if (!buffer || bufferSize < 0) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    int written = 0, k = 0, pad = 0;
    int v[4];
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        if (c == '=') ++pad;
        v[k++] = Base64Value(c);
        if (k < 4) continue;
        unsigned char b[3] = {
            static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4)),
            static_cast<unsigned char>((v[1] << 4) | (v[2] >> 2)),
            static_cast<unsigned char>((v[2] << 6) | v[3]),
        };
        // Each '=' takes one byte off the group's three: "TQ==" has two and carries one byte, 77.
        int carried = std::max(3 - pad, 0);
        // A group fits when the bytes it carries fit.
        if (carried > bufferSize - written) return 0;
        std::memcpy(out + written, b, static_cast<size_t>(carried));
        written += carried;
        k = pad = 0;
    }
    return written;
}

// ---------------------------------------------------------------- text writer

void CXmlTextWriter::StartOpenElement() {
    // The start tag is held back until the element gets content, so that one closed without any
    // can be written as "<name/>".
    if (!m_startPending) return;
    m_startPending = false;
    m_text += '<';
    m_text += m_open[m_depth - 1];
    m_text += ">\r\n";
}

void CXmlTextWriter::Written() {
    // Without a sink the text simply collects in m_text.
    if (m_sink && m_text.size() >= kChunk) Flush();
}

void CXmlTextWriter::AddElement(std::string_view name, std::string_view text) {
    StartOpenElement();
    m_text += '<';
    m_text += name;
    if (text.empty()) {
        m_text += "/>\r\n";
    } else {
        m_text += '>';
        CXmlDocument::AppendEscaped(m_text, text, false);
        m_text += "</";
        m_text += name;
        m_text += ">\r\n";
    }
    Written();
}

void CXmlTextWriter::AddNumber(std::string_view name, int64_t value) {
    // The longest values, the smallest signed and the largest unsigned 64-bit number, take 20
    // characters. to_chars ignores the locale and adds no zero byte, so the length comes from the
    // pointer it returns.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    AddElement(name, std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
}

void CXmlTextWriter::AddUnsigned(std::string_view name, uint64_t value) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    AddElement(name, std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
}

void CXmlTextWriter::OpenElement(std::string_view name) {
    // Must come first: it writes the tag of the enclosing element, which is still the one at
    // m_depth - 1.
    StartOpenElement();
    // m_depth and not the size of m_open tells how many elements are open; strings of closed ones
    // stay behind so their memory is reused.
    if (m_depth == m_open.size()) m_open.emplace_back();
    m_open[m_depth++].assign(name);
    m_startPending = true;
}

void CXmlTextWriter::CloseElement() {
    if (m_depth == 0) return;
    const std::string& name = m_open[m_depth - 1];
    if (m_startPending) {
        m_text += '<';
        m_text += name;
        m_text += "/>\r\n";
    } else {
        m_text += "</";
        m_text += name;
        m_text += ">\r\n";
    }
    m_startPending = false;
    --m_depth;
    Written();
}

// The XML goes in unescaped, so the caller must pass whole, well-formed markup.
void CXmlTextWriter::AddXml(std::string_view xml) {
    StartOpenElement();
    m_text += xml;
    Written();
}

// Hands the collected text to the sink and empties the buffer. Text shorter than kChunk waits
// here, so a caller with a sink must call this once more at the end. After one failure the sink is
// not called again and further text is discarded.
bool CXmlTextWriter::Flush() {
    if (!m_sink) return !m_failed;
    if (!m_failed && !m_text.empty() && !m_sink(m_text)) m_failed = true;
    m_text.clear();
    return !m_failed;
}
