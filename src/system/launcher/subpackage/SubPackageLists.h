#pragma once
// The sub-package server's two texts, parsed apart from the download so
// that they can be checked on their own: the descriptor answer
// ("1|total|prefix|id|version|macro") and the list file (names split on ',').

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SubPackageLists {
public:
    struct Descriptor {
        int64_t total = 0;   // bytes of the whole package
        std::string prefix;  // URL (or path below the asset domain) the names follow
        int32_t id = 0;
        int32_t version = 0;
        int32_t macro = 0;         // the platform it was made for
        std::string listFileName;  // "{version}_{id}" + the bundle extension
    };
    enum class DescriptorFault { none, shape, number };

    // The descriptor, or none with the fault: six fields with "1" first
    // (shape), and numbers where numbers belong, a total not below zero.
    static std::optional<Descriptor> ParseDescriptor(const std::string& text, DescriptorFault* fault = nullptr);
    // The names of a list file: empty entries skipped; a name that would
    // leave the asset folder, or that names the list itself, goes to refused
    // (when given) and not into the result.
    static std::vector<std::string> ParseList(const std::string& text, const std::string& listFileName,
                                              std::vector<std::string>* refused = nullptr);
    // text cut at every sep; n seps give n + 1 pieces.
    static std::vector<std::string> Split(const std::string& text, char sep);
};
