// The token source of the plain Nodrel form.
//
// Works on a private, zero-terminated copy of the text (the caller's text
// is never changed). Tokens are terminated in place in the copy; the
// character overwritten by the last terminator is kept so that the last
// token can be pushed back once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/nodrel/token_source.h"

namespace morvelin {

class NodrelTokenizer : public TokenSource {
public:
    // `delimiters`: characters that separate tokens besides every code
    // below 32 or from 128 up. Program text uses the space; the items of a
    // group or layout line use comma and space. The text ends at its first
    // zero byte.
    explicit NodrelTokenizer(std::string_view text, std::string_view delimiters = " ");

    // The next token, or nullptr when the text has no more. The pointer
    // stays valid until the tokenizer is destroyed; the token's characters
    // may be restored by PushBack.
    //
    // A `;` outside quotes starts a comment token running to the end of the
    // line, returned whole; a token that had begun before it is dropped. A
    // `"` ends a token that has begun, or opens quoting; inside quotes
    // delimiters are ordinary characters and the closing `"` ends the token.
    const char* NextToken() override;
    // Undoes the last NextToken (one step only).
    void PushBack() override;
    // Passes characters whose code is 1-32 or 128-255.
    void SkipBlanks() override;
    bool AtEnd() const override { return m_Text[m_Pos] == '\0'; }
    // Line of the current position, from 1. A line feed that terminated
    // the last token counts once scanning goes on, so the line of a token
    // does not depend on whether its line ends in CR LF or LF alone.
    int LineNumber() const override { return m_Line; }

private:
    bool isDelimiter(unsigned char c) const;
    void pass(size_t& p);  // advances one character, counting line feeds
    void catchUpLine();    // counts a line feed that terminated the last token

    std::vector<char> m_Text;  // zero-terminated copy
    bool m_IsDelimiter[256];   // by character code
    size_t m_Pos = 0;
    int m_Line = 1;
    // One step of push-back: where the last scan began, the line there,
    // and the terminator written by the last token.
    size_t m_LastStart = 0;
    int m_LastLine = 1;
    size_t m_TermPos = std::string::npos;
    char m_TermChar = '\0';
    bool m_CanPushBack = false;
    bool m_PendingLine = false;
};

}  // namespace morvelin
