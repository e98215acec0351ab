/*
 * Splits text into tokens by writing a zero over the character that ends each one, in a private
 * buffer, and hands out pointers into it. A scan first settles a line feed still owed from the
 * last token, then notes its start and line so that PushBack can put the overwritten character
 * back and rescan. The buffer never grows after construction, which keeps earlier pointers valid.
 */
#include "core/nodrel/nodrel_tokenizer.h"

namespace morvelin {

NodrelTokenizer::NodrelTokenizer(std::string_view text, std::string_view delimiters) {
    for (int c = 0; c < 256; ++c) m_IsDelimiter[c] = c < 32 || c >= 128;
    for (char c : delimiters) m_IsDelimiter[static_cast<unsigned char>(c)] = true;
    size_t n = text.find('\0');
    if (n == std::string_view::npos) n = text.size();
    m_Text.reserve(n + 1);  // the text and its terminator, in one allocation
    m_Text.assign(text.data(), text.data() + n);
    m_Text.push_back('\0');
}

bool NodrelTokenizer::isDelimiter(unsigned char c) const { return m_IsDelimiter[c]; }

void NodrelTokenizer::pass(size_t& p) {
    if (m_Text[p] == '\n') ++m_Line;
    ++p;
}

void NodrelTokenizer::catchUpLine() {
    if (m_PendingLine) ++m_Line;
    m_PendingLine = false;
}

void NodrelTokenizer::SkipBlanks() {
    catchUpLine();
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
        if (c == 0 || (c > 32 && c < 128)) return;
        pass(m_Pos);
    }
}

const char* NodrelTokenizer::NextToken() {
    catchUpLine();
    m_LastStart = m_Pos;
    // Taken after catchUpLine, so the saved line already fits the saved position and PushBack can
    // simply clear m_PendingLine.
    m_LastLine = m_Line;
    m_TermPos = std::string::npos;
    m_CanPushBack = true;

    size_t p = m_Pos;
    size_t start = std::string::npos;  // start of the token, once begun
    bool quoted = false;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(m_Text[p]);
        // The final zero already ends the token, so m_TermPos stays unset and PushBack has no
        // character to restore.
        if (c == 0) {
            m_Pos = p;
            SkipBlanks();
            return start == std::string::npos ? nullptr : &m_Text[start];
        }
        if (c == ';' && !quoted) {
            // A comment runs to the end of the line, whatever came before.
            start = p;
            while (m_Text[p] != '\0' && m_Text[p] != '\r' && m_Text[p] != '\n') ++p;
            if (m_Text[p] != '\0') {
                m_TermPos = p;
                m_TermChar = m_Text[p];
                m_Text[p] = '\0';
                m_Pos = p + 1;
                // Ended by CR, the line feed after it is still unread and pass counts it later;
                // ended by LF, it is owed here.
                m_PendingLine = m_TermChar == '\n';
            } else {
                m_Pos = p;
            }
            return &m_Text[start];
        }
        // A quote counts even while quoted, so "" gives an empty token: start is already set when
        // the second quote arrives.
        if (c == '"' || (!quoted && isDelimiter(c))) {
            if (start != std::string::npos) {
                m_TermPos = p;
                m_TermChar = m_Text[p];
                m_Text[p] = '\0';
                m_Pos = p + 1;
                m_PendingLine = m_TermChar == '\n';
                return &m_Text[start];
            }
            if (c == '"') {
                quoted = true;
                start = p + 1;
            }
            pass(p);
            continue;
        }
        if (start == std::string::npos) start = p;
        pass(p);
    }
}

void NodrelTokenizer::PushBack() {
    if (!m_CanPushBack) return;
    // Without this the rescan would take the written zero for the end of the text.
    if (m_TermPos != std::string::npos) m_Text[m_TermPos] = m_TermChar;
    m_TermPos = std::string::npos;
    m_Pos = m_LastStart;
    m_Line = m_LastLine;
    m_PendingLine = false;
    m_CanPushBack = false;
}

}  // namespace morvelin
