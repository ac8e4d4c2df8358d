// Enciphered files: the input is a file to decipher (padded or tagged
// layout), under a fixed key. A deciphered file enciphered again must
// decipher to the same bytes (unless its ciphertext starts with the tag); the buffer form is run on the input too.
#include "FuzzSupport.h"

#include "core/BlowfishCipher.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string ReadScratch(const std::string& name) {
    std::ifstream in(qvfuzz::ScratchHostPath(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string key = "qv fuzz key";
    const std::string input = qvfuzz::Bytes(data, size);
    CBlowfishCipher cipher;
    {
        std::string buffer = input;
        cipher.DecryptBuffer(buffer, key);
        if (buffer.size() >= 8) {
            const auto* p = reinterpret_cast<const uint8_t*>(buffer.data());
            if (CBlowfishCipher::GetPadLength(p, buffer.size()) > 8) qvfuzz::Fail("pad length above 8");
        }
    }
    const std::string source = qvfuzz::WriteScratch("input.enc", input);
    const std::string plain = qvfuzz::ScratchWinPath("plain.bin");
    if (cipher.DecryptFile(source, plain, key) != CBlowfishCipher::kOk) return 0;
    const std::string deciphered = ReadScratch("plain.bin");
    const std::string again = qvfuzz::ScratchWinPath("again.enc");
    if (cipher.EncryptFile(plain, again, key) != CBlowfishCipher::kOk) qvfuzz::Fail("deciphered file does not encipher");
    // Ciphertext that happens to begin with the tag reads as the tagged
    // layout: the two layouts are told apart by their first bytes only.
    const std::string reenciphered = ReadScratch("again.enc");
    if (CBlowfishCipher::IsTaggedBuffer(reinterpret_cast<const uint8_t*>(reenciphered.data()), reenciphered.size()))
        return 0;
    if (cipher.DecryptFile(again, qvfuzz::ScratchWinPath("again.bin"), key) != CBlowfishCipher::kOk ||
        ReadScratch("again.bin") != deciphered)
        qvfuzz::Fail("enciphered file does not decipher back");
    return 0;
}
