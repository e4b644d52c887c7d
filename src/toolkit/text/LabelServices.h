#pragma once
// What labels ask of the program above the toolkit: the shared emoji provider
// of labels that set none (it lives above, beside the asset pools) and a
// one-frame delay through its scheduler. Without the service a label draws no
// emojis but its own and redraws them through a task of its own.

#include <functional>
#include <memory>

#include "engine/Service.h"

namespace toolkit {

class EmojiProvider;

class LabelServices : public engine::Service<LabelServices> {
public:
    static constexpr const char* kServiceName = "toolkit::LabelServices";

    virtual std::shared_ptr<EmojiProvider> GetDefaultEmojiProvider() = 0;
    // Runs fn one frame later.
    virtual void RunAfterFrame(std::function<void()> fn) = 0;
};

}  // namespace toolkit
