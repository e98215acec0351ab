#pragma once
// What the benchmarks share: the module database the editor finds (the
// shipped demo one in a build tree), programs of any size built from it,
// and the way a run is set up.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"

namespace morvelin {

// Loaded once for a run; a run without it cannot measure anything and
// stops.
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

// A program of `n` modules between head and tail: knobs, each feeding the
// filter and the delay that follow it, in one signal chain from the head's
// left input to its first output. Every third module is a knob. With
// `placedKnobs` the knobs carry places on a grid of 50 columns, the rest
// none.
inline std::string ChainProgram(int n, bool placedKnobs) {
    std::string body;
    std::string prev = "adc-left";
    std::string knob = "adc-zero";
    for (int i = 0; i < n; ++i) {
        const std::string name = "m" + std::to_string(i);
        switch (i % 3) {
        case 0:
            body += "KNOB " + name + " \"Knob " + std::to_string(i) + "\" 0 1 0.5 0";
            if (placedKnobs)
                body += " ;=" + std::to_string(100 + (i % 50) * 150) + "," +
                        std::to_string((i / 50) * 150) + ",100,0";
            body += "\r\n";
            knob = name + "-out";
            break;
        case 1:
            body += "FILTER " + name + " " + prev + " 0 " + knob + " 0.707\r\n";
            prev = name + "-out";
            break;
        default:
            body += "DELAY " + name + " " + prev + " 1000 " + knob + " 0.3 0.5\r\n";
            prev = name + "-out";
            break;
        }
    }
    return "HEADM adc \"Bench\" bench 2 2 " + prev + " adc-null 4 adc-nullobj adc-nullobj\r\n" +
           body + "TAIL tail\r\n";
}

// Sizes interleaved, medians of five: a size measured alone would have
// the caches to itself. Flags given on the command line come after these
// and win.
inline void InitializeInterleaved(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::string reps = "--benchmark_repetitions=5";
    static std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {interleave.data(), reps.data(), aggregates.data()});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

}  // namespace morvelin
