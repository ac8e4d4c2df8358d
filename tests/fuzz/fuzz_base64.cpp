// Base64: the input is the text to decode, by the coder (into buffers of
// several sizes) and by the XML document's line-broken form. Whatever
// decodes must encode and decode back to the same bytes.
#include "FuzzSupport.h"

#include "core/Base64Coder.h"
#include "core/XmlDocument.h"

#include <cstring>
#include <vector>

// Tests the two decoders in turn. Text the coder rejects skips its round trip but still goes to
// the XML form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps the sizes far inside int range for the casts and sums below.
    if (size > 65536) return 0;
    std::string text = qvfuzz::Bytes(data, size);
    text.resize(std::strlen(text.c_str()));  // the coder takes zero-terminated text
    CBase64Coder coder;
    const int room = static_cast<int>(text.size()) + 4;
    // Text of 8 characters gives a room of 12 and so capacities 0, 1, 6 and 12. Capacity 0 is
    // passed with a null buffer.
    for (int cap : {0, 1, room / 2, room}) {
        std::vector<unsigned char> out(static_cast<size_t>(cap) + 1);
        int count = cap;
        // count goes in as the capacity and comes back as the decoded length, so it is set anew
        // for each capacity and compared only on success.
        if (coder.DecodeData(text.c_str(), cap ? out.data() : nullptr, &count) && count > cap)
            qvfuzz::Fail("decoded past the buffer");
        std::vector<char> str(static_cast<size_t>(cap) + 1);
        coder.DecodeString(text.c_str(), cap ? str.data() : nullptr, cap);
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(room));
    int count = room;
    if (coder.DecodeData(text.c_str(), bytes.data(), &count)) {
        // Base64 turns 3 bytes into 4 characters, and the 8 covers padding and the final zero: 10
        // bytes need 16 characters, and 40 / 3 + 8 gives 21.
        std::vector<char> encoded(static_cast<size_t>(count) * 4 / 3 + 8);
        if (!coder.EncodeData(bytes.data(), count, encoded.data(), static_cast<int>(encoded.size())))
            qvfuzz::Fail("decoded bytes do not encode");
        std::vector<unsigned char> back(static_cast<size_t>(count) + 4);
        int n = static_cast<int>(back.size());
        // The lengths are compared first, so memcmp runs only when both buffers hold count bytes.
        if (!coder.DecodeData(encoded.data(), back.data(), &n) || n != count ||
            std::memcmp(back.data(), bytes.data(), static_cast<size_t>(count)) != 0)
            qvfuzz::Fail("encoded bytes do not decode back");
    }

    // The call with no buffer supplies the size for the real one. The second call may return less
    // than need, but not more.
    const int need = CXmlDocument::Base64TextToBytes(text, nullptr, 0);
    // The extra byte keeps the vector from being empty when need is 0.
    std::vector<unsigned char> xml(static_cast<size_t>(need) + 1);
    const int got = CXmlDocument::Base64TextToBytes(text, xml.data(), need);
    if (got > need) qvfuzz::Fail("XML Base64 decoded past the buffer");
    const std::string again = CXmlDocument::BytesToBase64Text(xml.data(), static_cast<size_t>(got));
    std::vector<unsigned char> back(static_cast<size_t>(got) + 4);
    if (CXmlDocument::Base64TextToBytes(again, back.data(), static_cast<int>(back.size())) != got ||
        std::memcmp(back.data(), xml.data(), static_cast<size_t>(got)) != 0)
        qvfuzz::Fail("XML Base64 does not decode back");
    return 0;
}
