// The reader side's upgrades of older programs.
#pragma once

namespace morvelin {

class NdrFile;

// A head whose operator is not the database's head operator is replaced
// by a new head of that operator: the old head's outputs (and user-object
// inputs) move into the new head's places, the title and tag are kept,
// and inputs fed by fields that found no place are disconnected.
void UpgradeHead(NdrFile& program);

// Connects the inputs a plain read left as text (NdrFile::
// LinkTextConnections, with `report` its boxes), then upgrades the head.
// Returns how many inputs are left unresolved.
int ResolveConnections(NdrFile& program, bool report);

}  // namespace morvelin
