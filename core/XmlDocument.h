#pragma once
// The program's XML document: the whole text as one string plus an index of
// element positions. Parsing builds the index once; edits change the text in
// place and shift the offsets behind the change, so bytes that no edit
// touches are written back exactly as they were read.
//
// Navigation keeps three record indexes: the parent (whose children form the
// current level, 0 = the document level), the current element at that level
// and the current child of the current element. Index 0 means none.
//
// Searches keep an index of names: one document is used by one thread at a
// time, for reading as for writing.
//
// The parser is lenient: it checks that tags nest and that end tags match,
// and steps over declarations, comments, processing instructions, CDATA
// sections and document type declarations. Only the first element of the
// text is parsed; whatever lies before or after it stays in the text.
// Elements nested deeper than kMaxDepth are refused, and texts larger than
// kMaxTextSize are kept but not parsed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One element's byte offsets into the document text and its tree links.
// For an empty-element tag (<a/>) end-tag begin is the '/' before the final
// '>' and end-tag end equals start-tag end.
struct CXmlElementPos {
    int32_t startTagBegin = 0; // '<' of the start tag
    int32_t startTagEnd = 0;   // '>' closing the start tag
    int32_t endTagBegin = 0;   // '<' of the end tag
    int32_t endTagEnd = 0;     // '>' closing the end tag
    int32_t parent = 0;
    int32_t firstChild = 0;
    int32_t nextSibling = 0;
};

class CXmlDocument {
public:
    // Node kinds, as bits.
    enum {
        kNodeElement = 1,
        kNodeText = 2,
        kNodeWhitespace = 4,
        kNodeCData = 8,
        kNodeProcessingInstruction = 16,
        kNodeComment = 32,
        kNodeDocType = 64,
    };
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxTextSize = 0x3FFFFFFF;
    // The parse error of a text (or a file) larger than kMaxTextSize.
    static constexpr const char* kTooLargeError = "Document too large";

    CXmlDocument();
    // Copies the text, the records and the position; not the parse error.
    CXmlDocument(const CXmlDocument& other);
    CXmlDocument& operator=(const CXmlDocument& other);
    virtual ~CXmlDocument();

    // Elements of this name (none when empty) that hold elements are folded:
    // parsing checks them whole as any other, but keeps no record of what
    // they hold until one is searched or entered, and then only of the last
    // one opened so. A reader that takes such elements one at a time (the
    // file entries of a project) so needs records for one of them, however
    // many the text holds; one that keeps positions inside two of them at
    // once must not fold them. Applies from the next SetDocument or LoadFile.
    void SetFoldedName(std::string name) { m_foldName = std::move(name); }

    // Replaces the text (null = empty), resets the position and parses.
    // True when a root element was parsed.
    bool SetDocument(const char* text);
    bool SetDocument(const std::string& text);
    // Reads a whole file (Windows-form path). A UTF-8 byte-order mark is
    // dropped; bytes that are not valid UTF-8 are taken as Windows-1252 and
    // converted, the rest stays (qv::text::ExternalTextToUtf8). False when the file cannot be read, else as SetDocument.
    // A file larger than kMaxTextSize is not read: false, the document
    // empty and the parse error kTooLargeError.
    bool LoadFile(const std::string& path);
    // Writes the text byte for byte (no byte-order mark), replacing the file
    // atomically. False when it cannot be written.
    bool SaveFile(const std::string& path) const;
    std::string GetDocument() const { return m_text; }
    // The text without a copy, valid until the document changes.
    std::string_view GetDocumentView() const { return m_text; }
    // Where an element stands in the text: from the '<' of its start tag to
    // just behind the '>' of its end tag. False for an index not in use.
    bool GetElementSpan(int index, size_t& begin, size_t& end) const;
    // Hands the text over without copying it and leaves the document empty,
    // as SetDocument(nullptr) does.
    std::string TakeDocument();
    bool HasRootElement() const;
    // Text of the last parse failure; kept across later successful parses.
    const std::string& GetParseError() const { return m_parseError; }
    // Line (from 1) where that failure was found; 0 when it has no place.
    int GetParseErrorLine() const { return m_parseErrorLine; }
    // "line N: text" (or the text alone when it has no line), for messages.
    std::string DescribeParseError() const;

    // Path: a tag name, "a/b/c", "/root/..." from the root, "*" for any
    // element; null or empty matches the next element whatever its name.
    bool FindElement(const char* path = nullptr);
    bool FindElement(const std::string& path) { return FindElement(path.c_str()); }
    bool FindChildElement(const char* path = nullptr);
    bool FindChildElement(const std::string& path) { return FindChildElement(path.c_str()); }
    bool EnterElement();
    bool LeaveElement();
    // Indexes outside the records in use are taken as 0.
    void SetPosition(int parent, int current, int child);
    int GetParentIndex() const { return m_parent; }
    int GetCurrentIndex() const { return m_current; }
    int GetChildIndex() const { return m_child; }

    std::string GetNodeName() const { return GetTagNameAt(m_current); }
    std::string GetChildElementName() const { return GetTagNameAt(m_child); }
    // Unescaped content of the current child, or the raw inside of a CDATA
    // section; empty for an element with child elements or an empty tag.
    // Values (texts and attributes) are always valid UTF-8: bytes of the
    // document that are not are taken as Windows-1252.
    std::string GetChildText() const { return GetDataAt(m_child); }
    std::string GetChildAttribute(const std::string& name) const { return GetAttributeAt(m_child, name); }
    std::string GetAttributeAt(int index, const std::string& name) const;
    bool SetAttributeAt(int index, const std::string& name, const std::string& value);
    bool SetAttributeIntAt(int index, const std::string& name, int value);
    // Replaces the content of an element that has no child elements with
    // escaped text, or with a CDATA section when asked and the text holds
    // no "]]>". <a/> becomes <a>content</a>.
    bool SetDataAt(int index, const std::string& text, bool asCData = false);

    // Adds an element on a line of its own (followed by CR LF). With asChild
    // it goes behind the current child of the current element and becomes
    // the current child; otherwise behind the current element at the
    // current level, becoming current (at the document level only while
    // there is no root). A null or empty value gives an empty-element tag.
    // A string value is written whole, zero bytes too, as the text reads
    // them back. Only the insert-behind mode exists: insertBefore = true
    // fails.
    bool AddElement(const std::string& name, const char* value = nullptr, bool insertBefore = false,
                    bool asChild = false) {
        return AddElementWithText(name, value ? std::string_view(value) : std::string_view(), insertBefore, asChild);
    }
    bool AddElement(const std::string& name, const std::string& value, bool insertBefore = false,
                    bool asChild = false) {
        return AddElementWithText(name, value, insertBefore, asChild);
    }

    // The current child's text from its '<' to the end of its end tag, plus
    // the white space behind it when a tag or the end of the text follows.
    std::string GetChildSubDocument() const { return GetSubDocumentAt(m_child); }

    // Base64 in the document's layout: starts with CR LF, a CR LF after
    // every full line of 64 characters and after a padded last group.
    static std::string BytesToBase64Text(const void* bytes, size_t count);
    // Decodes into the buffer, skipping CR and LF; returns the bytes
    // written, 0 when a group's bytes do not fit. With bufferSize 0 returns
    // a size that is always enough.
    static int Base64TextToBytes(const std::string& text, void* buffer, int bufferSize);

    // '<', '&', '>' as entities; with forAttribute also ' and ".
    static std::string EscapeText(std::string_view text, bool forAttribute);
    // The same, appended to `out`.
    static void AppendEscaped(std::string& out, std::string_view text, bool forAttribute);

private:
    // SetDocument on a text handed over.
    bool SetDocumentText(std::string&& text);
    bool AddElementWithText(const std::string& name, std::string_view value, bool insertBefore, bool asChild);

    struct Token {
        int start = 0, end = 0, next = 0;
        bool quoted = false;
    };

    bool Valid(int i) const { return i > 0 && i < m_nextFree; }
    bool IsEmptyTag(int i) const { return m_pos[i].startTagEnd == m_pos[i].endTagBegin + 1; }
    int Size() const { return static_cast<int>(m_text.size()); }
    void SetPos(int parent, int current, int child);

    int ParseElement(int parentIndex, int depth);
    int ParseNode(int offset, int& next) const;
    bool NextToken(Token& t) const;
    std::string_view TokenText(const Token& t) const;
    int FindChar(int from, char c) const;
    // True when [from, to) holds a zero byte; looks at those bytes only.
    bool HasZeroByte(int from, int to) const;
    int SkipWhitespace(int from) const;
    int FindElementAt(int parentIndex, int after, const char* path);
    // The first child of `parent` named `name`, by the index of its
    // children's names once the parent has been searched a few times.
    int FirstChildNamed(int parent, std::string_view name);
    bool IsFolded(int i) const { return static_cast<size_t>(i) < m_folded.size() && m_folded[i]; }
    // Makes the records of a folded element's children, folding the one
    // opened before when nothing was added behind its records since.
    void Unfold(int i);
    void OpenFolded(int i) {
        if (IsFolded(i)) Unfold(i);
    }
    void ForgetChildNames() const {
        m_namedParent = -1;
        m_searchedParent = -1;
    }
    bool FindAttribute(int index, std::string_view name, int& valueBegin, int& valueEnd) const;
    std::string GetTagNameAt(int index) const;
    std::string_view TagNameViewAt(int index) const;  // into the text, until it changes
    std::string GetDataAt(int index) const;
    std::string UnescapeText(int begin, int end) const;
    std::string GetSubDocumentAt(int index) const;
    void ReplaceText(int offset, int length, std::string_view text);
    void AdjustOffsets(int index, int shift, bool skipOwnChildren);
    void ShiftSubtree(int root, int shift);
    int AllocPosition();
    void ReleasePosition();

    // The element records in blocks that never move: growing the table
    // copies no record and touches only the memory of the records it adds.
    // The first block grows from a few records, so a small document stays
    // small.
    class PositionTable {
    public:
        CXmlElementPos& operator[](int i) { return m_blocks[Block(i)][Slot(i)]; }
        const CXmlElementPos& operator[](int i) const { return m_blocks[Block(i)][Slot(i)]; }
        bool empty() const { return m_blocks.empty(); }
        size_t size() const {
            return m_blocks.empty() ? 0 : (m_blocks.size() - 1) * kBlock + m_blocks.back().size();
        }
        // Room for at least one more record.
        void Grow();
        // The first `count` records of `other`, in blocks of this table's own.
        void CopyFrom(const PositionTable& other, size_t count);

    private:
        static constexpr int kShift = 12;
        static constexpr size_t kBlock = size_t(1) << kShift;
        static constexpr size_t kFirstBlock = 8;
        static size_t Block(int i) { return static_cast<size_t>(i) >> kShift; }
        static size_t Slot(int i) { return static_cast<size_t>(i) & (kBlock - 1); }
        std::vector<std::vector<CXmlElementPos>> m_blocks;
    };
    // Gives back the record just taken; `at` is the offset the fault was met at.
    int Fail(int at, const char* message, std::string_view name);
    bool CanGrow(size_t extra) const { return m_text.size() + extra <= kMaxTextSize; }

    std::string m_text;
    std::string m_parseError;
    std::string m_scratch;  // AddElement's buffer; no part of the document
    int m_parseErrorLine = 0;
    PositionTable m_pos;
    int32_t m_parent = 0;
    int32_t m_current = 0;
    int32_t m_child = 0;
    int32_t m_nextFree = 1;
    int32_t m_nodeKind = 0;
    int32_t m_nodeOffset = 0;
    int32_t m_nodeLength = 0;
    // A reader seeks each field of a record from its first child: the
    // names of one parent's children, first of each name, into the text.
    // Any change to the text or the records drops them.
    mutable int32_t m_namedParent = -1;
    mutable int32_t m_searchedParent = -1;
    mutable int32_t m_searches = 0;
    mutable std::unordered_map<std::string_view, int32_t> m_childNames;
    // Folding: the name, a flag per record, and the element whose children
    // are the records from m_unfoldBase to m_unfoldEnd (0: none, or they
    // stay since records were added behind them).
    std::string m_foldName;
    std::vector<bool> m_folded;
    bool m_unfolding = false;
    int32_t m_unfolded = 0;
    int32_t m_unfoldBase = 0;
    int32_t m_unfoldEnd = 0;
};

// Writes elements one behind the other in the layout CXmlDocument's
// AddElement gives them: each on a line of its own with CR LF behind it, an
// element without text or children as an empty-element tag, texts escaped
// as SetDataAt escapes them. It keeps no record of what it wrote, so a large
// document written once costs its text only, and with a sink not even that:
// the text is handed on in pieces of about kChunk bytes.
class CXmlTextWriter {
public:
    // A piece of the text; false stops the writing (Flush answers false).
    using Sink = std::function<bool(std::string_view piece)>;
    static constexpr size_t kChunk = size_t(1) << 20;

    // Without a sink the text stays in the writer (GetText).
    CXmlTextWriter() = default;
    explicit CXmlTextWriter(Sink sink) : m_sink(std::move(sink)) {}

    // <name>text</name>, or <name/> for an empty text.
    void AddElement(std::string_view name, std::string_view text);
    // A number in decimal, as std::to_string writes it.
    void AddNumber(std::string_view name, int64_t value);
    void AddUnsigned(std::string_view name, uint64_t value);
    // Opens an element that the following elements go into, up to its
    // CloseElement; one left without any stays an empty-element tag.
    void OpenElement(std::string_view name);
    void CloseElement();
    // Text that is whole elements already (another writer's), written as
    // it is inside the open element.
    void AddXml(std::string_view xml);
    // Hands what is left to the sink; false when the sink ever refused.
    bool Flush();
    bool Failed() const { return m_failed; }
    const std::string& GetText() const { return m_text; }
    // Hands the text over and leaves the writer's empty.
    std::string TakeText() { return std::move(m_text); }

private:
    void StartOpenElement();
    void Written();

    Sink m_sink;
    std::string m_text;
    std::vector<std::string> m_open;  // names of the open elements; m_depth in use
    size_t m_depth = 0;
    bool m_startPending = false;  // the innermost open element's start tag is not written yet
    bool m_failed = false;
};
