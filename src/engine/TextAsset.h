#pragma once

#include <string>

#include "engine/Asset.h"

namespace engine {

// A shipped text or binary resource, or a text asset from a bundle.
class TextAsset : public Asset {
public:
    TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), m_bytes(std::move(bytes)) {}

    AssetKind GetKind() const override { return AssetKind::Text; }
    Ref<Asset> Clone() const override { return MakeRef<TextAsset>(GetName(), m_bytes); }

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
