/*
 * Builds one module from a token stream: ReadModule takes the first token itself and hands the
 * rest to BuildModule through TokenValues.
 */
#include "core/nodrel/module_build.h"

#include <string>

#include "core/layout/module_layout.h"
#include "core/nodrel/token_source.h"
#include "core/program/module.h"

namespace morvelin {

namespace {

// The values of one module line, taken from the tokens.
class TokenValues : public ModuleValues {
public:
    explicit TokenValues(TokenSource& tokens) : m_Tokens(tokens) {}

    bool NextValue(std::string& value) override {
        const char* t = nullptr;
        // An empty body is enough: the loop stops at the first token that is no comment, or at the
        // end of the text.
        while ((t = m_Tokens.NextToken()) != nullptr && t[0] == ';') {}
        if (!t) return false;
        value = t;
        return true;
    }

    void Finish(Module& module) override {
        const char* t = m_Tokens.NextToken();
        // A token that is no layout item belongs to whatever follows, so it is returned for the
        // next read.
        if (t && !ParseLayout(t, module)) m_Tokens.PushBack();
    }

private:
    TokenSource& m_Tokens;
};

}  // namespace

int ReadModule(const NdrDbase& db, TokenSource& tokens, Module& module) {
    // Tested before a token is taken, so a refused module leaves the stream where it was.
    if (module.m_Operator || !module.fields().empty()) return kBuildHadOperator;
    const char* t = tokens.NextToken();
    if (!t) return kBuildTextEnded;
    TokenValues values(tokens);
    return BuildModule(db, &values, t, module);
}

}  // namespace morvelin
