/*
 * Answers keyboard and "Go to module" queries by plain scans, keeping no state between calls: the
 * caller passes in the current module and gets back a module, a step or a name. Program order, as
 * NavigableModules yields it, decides ties and wrapping. Typed text can pass from GoToCompletions
 * through CompleteGoTo to ResolveGoTo, which both draw on the same module list, so a completed
 * name resolves while the program is unchanged.
 */
#include "core/graphic/graphic_navigation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "core/dbase/ndr_dbase.h"
#include "core/graphic/graphic_geometry.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"

namespace morvelin {

namespace {

// Twice the box centre, so no half unit is lost.
LPoint centre2(const Module& m) {
    return LPoint{m.m_Box.left + m.m_Box.right, m.m_Box.top + m.m_Box.bottom};
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<Module*> NavigableModules(const NdrFile& program) {
    std::vector<Module*> out;
    for (Module* m : program.modules())
        if (m != program.m_Head && m != program.m_Tail && !m->IsComment()) out.push_back(m);
    return out;
}

// Both distances are doubled alike, so the ranking is unaffected. Going Right, a centre 300 ahead
// scores 600, while one 100 ahead and 150 aside scores 200 + 2 * 300 = 800 and loses.
Module* NearestInDirection(const std::vector<Module*>& modules, const Module& from,
                           StepDirection direction) {
    const LPoint o = centre2(from);
    Module* best = nullptr;
    long bestScore = std::numeric_limits<long>::max();
    for (Module* m : modules) {
        if (m == &from) continue;
        const LPoint c = centre2(*m);
        const long dx = long(c.x) - o.x, dy = long(c.y) - o.y;
        long along = 0, across = 0;
        switch (direction) {
        case StepDirection::Left: along = -dx, across = dy; break;
        case StepDirection::Right: along = dx, across = dy; break;
        case StepDirection::Up: along = -dy, across = dx; break;
        case StepDirection::Down: along = dy, across = dx; break;
        }
        // A centre exactly level with the start is rejected too, so a module straight above is not
        // reached by Left or Right.
        if (along <= 0) continue;
        const long score = along + 2 * std::labs(across);
        if (score < bestScore) {
            bestScore = score;
            best = m;
        }
    }
    return best;
}

Module* NextInOrder(const std::vector<Module*>& modules, const Module* from, bool forward) {
    if (modules.empty()) return nullptr;
    const auto at = std::find(modules.begin(), modules.end(), from);
    if (at == modules.end()) return forward ? modules.front() : modules.back();
    const size_t i = size_t(at - modules.begin()), n = modules.size();
    // Adding n - 1 steps back without unsigned underflow: with n = 4, index 0 goes to 3.
    return modules[forward ? (i + 1) % n : (i + n - 1) % n];
}

LPoint KeyboardStep(StepDirection direction) {
    switch (direction) {
    case StepDirection::Left: return LPoint{-kGridStep, 0};
    case StepDirection::Right: return LPoint{kGridStep, 0};
    case StepDirection::Up: return LPoint{0, -kGridStep};
    case StepDirection::Down: return LPoint{0, kGridStep};
    }
    return LPoint{0, 0};
}

float ReadableRatio(float current) { return std::max(current, kReadableRatio); }

std::vector<std::string> GoToCompletions(const NdrFile& program) {
    std::vector<std::string> names;
    for (Module* m : NavigableModules(program)) {
        const std::string name = InstanceName(*m);
        if (!name.empty()) names.push_back(name);
        names.push_back(m->TypeName());
    }
    // Names equal but for case must end up adjacent, because unique compares neighbours only. The
    // exact-spelling tie-break fixes which one survives: "Add" before "add".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) {
                                return EqualsIgnoreCase(a, b);
                            }),
                names.end());
    return names;
}

std::string CompleteGoTo(const std::vector<std::string>& names, const std::string& text) {
    const std::string want = lower(text);
    const std::string* only = nullptr;
    int holding = 0;
    for (const std::string& n : names) {
        if (EqualsIgnoreCase(n, text)) return n;
        // An empty text is found in every name, so without the first test a list of one name would
        // complete it.
        if (!want.empty() && lower(n).find(want) != std::string::npos) {
            only = &n;
            ++holding;
        }
    }
    return holding == 1 ? *only : text;
}

// Instance names are searched first across all modules, so one that equals an operator name hides
// the walk through that operator's modules.
Module* ResolveGoTo(const NdrFile& program, const std::string& text, const Module* after) {
    if (text.empty()) return nullptr;
    const std::vector<Module*> modules = NavigableModules(program);
    for (Module* m : modules)
        if (EqualsIgnoreCase(InstanceName(*m), text)) return m;
    const auto at = std::find(modules.begin(), modules.end(), after);
    // Starting one past `after` makes it the last one tried, so an operator's sole module is found
    // again.
    const size_t start = at == modules.end() ? 0 : size_t(at - modules.begin()) + 1;
    for (size_t k = 0; k < modules.size(); ++k) {
        Module* m = modules[(start + k) % modules.size()];
        if (EqualsIgnoreCase(m->TypeName(), text)) return m;
    }
    return nullptr;
}

}  // namespace morvelin
