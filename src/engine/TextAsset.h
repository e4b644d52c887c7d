#pragma once

#include <string>

#include "engine/Object.h"

namespace engine {

// A shipped text or binary resource.
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string bytes) : Object(std::move(name)), m_bytes(std::move(bytes)) {}

    // The content as UTF-8 text, without a leading byte-order mark.
    std::string GetText() const {
        if (m_bytes.size() >= 3 && m_bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return m_bytes.substr(3);
        return m_bytes;
    }
    // The content exactly as stored.
    const std::string& GetBytes() const { return m_bytes; }
    size_t GetSize() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

}  // namespace engine
