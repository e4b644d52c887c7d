#pragma once
// What a draw call is drawn with: a main texture and a tint. Widgets that
// share a material (and texture) batch into one draw call.

#include "engine/Color.h"
#include "engine/Object.h"
#include "toolkit/render/PixelTexture.h"

namespace toolkit {

class UIMaterial : public engine::Object {
public:
    explicit UIMaterial(std::string name = "UIMaterial", engine::Ref<PixelTexture> texture = nullptr)
        : engine::Object(std::move(name)), mainTexture(std::move(texture)) {}
    static engine::Ref<UIMaterial> Create(std::string name, engine::Ref<PixelTexture> texture) {
        return engine::Ref<UIMaterial>(new UIMaterial(std::move(name), std::move(texture)));
    }
    engine::Ref<PixelTexture> mainTexture;
    engine::Color color = engine::Color::white();
};

}  // namespace toolkit
