#pragma once
// Null-or-empty test for arrays and collections; none is a null pointer or
// an empty optional.

#include <optional>

class UtilArray {
public:
    template <typename Collection>
    static bool IsNullOrEmpty(const Collection* collection) {
        return collection == nullptr || collection->size() == 0;
    }
    template <typename Collection>
    static bool IsNullOrEmpty(const std::optional<Collection>& collection) {
        return !collection || collection->size() == 0;
    }
    template <typename Collection>
    static bool IsNullOrEmpty(const Collection& collection) {
        return collection.size() == 0;
    }
};
