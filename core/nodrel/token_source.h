// Where the plain form's reader takes its tokens from (ReadModule,
// ReadModuleOrGroup). The plain-form tokenizer implements it.
#pragma once

namespace morvelin {

class TokenSource {
public:
    virtual ~TokenSource() = default;

    // The next token, or nullptr when the text has no more. The pointer
    // stays valid until the next call on the source.
    virtual const char* NextToken() = 0;
    // Undoes the last NextToken (one step).
    virtual void PushBack() = 0;
    // Passes blanks (codes 1-32 and 128-255).
    virtual void SkipBlanks() = 0;
    virtual bool AtEnd() const = 0;
    // Line of the current position, from 1.
    virtual int LineNumber() const = 0;
};

}  // namespace morvelin
