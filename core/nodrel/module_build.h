// Reading one module's line of the plain form: the operator name, the
// values of its fields (BuildModule walks the operator's entries) and the
// layout item that may end the line.
#pragma once

namespace morvelin {

class Module;
class NdrDbase;
class TokenSource;

// Fills an empty module from the tokens: the first names the operator (a
// comment token makes a comment line), the next ones give the values
// (comments between them are passed), and a layout item after the last
// value sets the box. Returns a BuildStatus (core/program/module.h).
int ReadModule(const NdrDbase& db, TokenSource& tokens, Module& module);

}  // namespace morvelin
