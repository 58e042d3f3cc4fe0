// The gadgets that a window layer keeps until the process ends, and what it looks up among
// them, the same on every system: each system's registry holds one over its own Gadget, which
// has a kind (with Window and TextArea among its values), a parent and children. Main thread
// only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <typename G>
struct GadgetRegistry {
    std::vector<std::unique_ptr<G>> gadgets;
    std::vector<G*> textAreas;
    G* mainWindow = nullptr;  // the first window made

    // Takes ownership of gadget, adds it to its parent's children, and returns it.
    G* Keep(std::unique_ptr<G> gadget) {
        using Kind = decltype(gadget->kind);
        G* kept = gadgets.emplace_back(std::move(gadget)).get();
        if (kept->parent) kept->parent->children.push_back(kept);
        if (kept->kind == Kind::TextArea) textAreas.push_back(kept);
        if (kept->kind == Kind::Window && !mainWindow) mainWindow = kept;
        return kept;
    }
};
