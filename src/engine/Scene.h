/*
 * Identifies a scene by name and build index; an empty name means no scene.
 */
#pragma once

#include <string>

namespace engine {

struct Scene {
    std::string name;
    int buildIndex = -1;
    bool IsValid() const { return !name.empty(); }
    friend bool operator==(const Scene& a, const Scene& b) { return a.name == b.name && a.buildIndex == b.buildIndex; }
};

}  // namespace engine
