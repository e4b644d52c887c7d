/*
 * Measures JSON nesting with a counter in a single pass, so the check itself needs no deeper stack
 * for deeper input.
 */
#include "engine/JsonDocument.h"

namespace engine {

int JsonDocument::Depth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // [[1],{}] counts 1, 2, 1, 2, 1, 0 and gives 2.
            if (++depth > deepest && (deepest = depth) > limit) return limit + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace engine
