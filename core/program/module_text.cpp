// The plain Nodrel text of a module and its archive references.
//
// The writer of the plain form (WriteText) and the archive exchange of
// references (ExchangeReferences) belong to the Nodrel reader and writer;
// until they are written here, a module writes nothing and exchanges no
// references.
#include "program/module.h"

namespace morvelin {

void Module::WriteText(std::string&) const {}

void Module::ExchangeReferences(ObjectArchive&, NdrFile&, const NdrDbase&, int) {}

}  // namespace morvelin
