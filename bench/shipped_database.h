#pragma once
// The module database the editor finds (the shipped demo one in a build
// tree), loaded once for a benchmark run; a run without it cannot measure
// anything and stops.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"

namespace morvelin {

inline const NdrDbase& ShippedDatabase() {
    static std::unique_ptr<NdrDbase> db = [] {
        auto d = std::make_unique<NdrDbase>();
        const std::string path = DatabaseFileName().path;
        if (!d->LoadDatabase(path, 0)) {
            std::fprintf(stderr, "cannot load the module database %s\n", path.c_str());
            std::exit(1);
        }
        d->AddNodeOperators();
        return d;
    }();
    return *db;
}

}  // namespace morvelin
