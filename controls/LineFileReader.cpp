/*
 * Decodes a whole file to UTF-8 text and cuts it at line feeds into the token list inherited from
 * the tokenizer. Before a line is stored it passes through OnToken, which adds to the processed
 * count and sends a percentage to the progress dialog. The total and the dialog must be set before
 * the read for progress to show.
 */
#include "controls/LineFileReader.h"

#include "core/TextFile.h"
#include "platform/HostFile.h"

#include <fcntl.h>
#include <unistd.h>

CLineFileReader::CLineFileReader() : CStringTokenizer() { m_keepEmpty = true; }

bool CLineFileReader::HasUtf16ByteOrderMark(const std::string& winPath) {
    int fd = qv::platform::OpenRegularFileForReading(winPath);
    if (fd < 0) return false;
    unsigned char b[2];
    ssize_t n = qv::platform::ReadFull(fd, b, 2);
    close(fd);
    if (n != 2) return false;
    unsigned word = b[0] | (unsigned(b[1]) << 8);
    return word == 0xFEFF || word == 0xFFFE;
}

int CLineFileReader::ReadFile(const std::string& winPath) {
    m_tokens.clear();
    m_text.clear();
    m_delimiter = "\r\n";

    std::string bytes;
    if (!qv::platform::ReadWholeFile(winPath, bytes)) return 0;
    const std::string text = DecodeTextBytes(bytes);
    // Gives back the raw bytes before the tokens are built, which lowers the peak memory for a
    // large file.
    bytes.clear();
    bytes.shrink_to_fit();

    static const char kWhite[] = " \t\n\v\f\r";
    size_t pos = 0;
    // A final line feed adds no empty token, but an empty line inside does: "a\n\nb\n" gives "a",
    // "" and "b".
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string::npos ? text.size() : lf;
        std::string line = text.substr(pos, end - pos);
        size_t keep = line.find_last_not_of(kWhite);
        line.resize(keep == std::string::npos ? 0 : keep + 1);
        OnToken(line);
        m_tokens.push_back(std::move(line));
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    return 1;
}

void CLineFileReader::OnToken(std::string token) {
    m_processed += static_cast<double>(token.size()) + 2;
    if (++m_dotCount > 10) m_dotCount = 1;
    if (!m_progress || m_total <= 0) return;
    double pct = m_processed / m_total * 100.0;
    // Two bytes are counted per line end, so a file with bare line feeds can pass the total; the
    // figure is held at 100.
    int shown = pct >= 100.0 ? 100 : static_cast<int>(pct);
    SetProgressText("Parsing lines: %" + std::to_string(shown) + " " +
                    std::string(static_cast<size_t>(m_dotCount), '.'));
}

void CLineFileReader::SetProgressText(const std::string& text) {
    if (m_progress) m_progress->SetText(text);
}
