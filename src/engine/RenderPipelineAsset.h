#pragma once
// The settings asset of a render pipeline. The engine draws nothing, but
// the settings are real stored fields: written to JSON and overwritten from
// it by JsonUtility, as the engine's own serialiser does for any asset.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/Object.h"

namespace engine {

class RenderPipelineAsset : public Object {
public:
    using Object::Object;
    // The pipeline this asset configures (callers check it before use).
    virtual const char* GetPipelineKind() const = 0;
    // Every stored field under its stored name.
    virtual nlohmann::json WriteFields() const = 0;
    // Overwrites the fields the object names; others keep their values. A
    // value of the wrong form leaves its field unchanged and is named in
    // `error` (the other fields are still applied); false then.
    virtual bool ReadFields(const nlohmann::json& fields, std::string* error) = 0;
};

}  // namespace engine
