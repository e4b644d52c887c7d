#include "system/ui/text/TextServices.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/ui/text/AddFilter.h"
#include "system/ui/text/CAlignToLabel.h"
#include "system/ui/text/CLabelLine.h"
#include "system/ui/text/CNumBerRoll.h"
#include "system/ui/text/CTextMeshSetValue.h"
#include "system/ui/text/DefaultEmojiProvider.h"
#include "system/ui/text/SwitchUseEmoji.h"
#include "system/ui/text/UI_FictionLabelSet.h"
#include "toolkit/text/UILabel.h"

void RegisterTextComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<AddFilter>("AddFilter");
    ComponentRegistry::Register<SwitchUseEmoji>("SwitchUseEmoji");
    ComponentRegistry::Register<CLabelLine>("CLabelLine");
    ComponentRegistry::Register<CAlignToLabel>("CAlignToLabel");
    ComponentRegistry::Register<UI_FictionLabelSet>("UI_FictionLabelSet");
    ComponentRegistry::Register<CNumBerRoll>("CNumBerRoll");
    ComponentRegistry::Register<CTextMeshSetValue>("CTextMeshSetValue");
    toolkit::EmojiProvider::SetDefault(
        []() -> std::shared_ptr<toolkit::EmojiProvider> { return DefaultEmojiProvider::instance(); });
    toolkit::UILabel::SetAfterFrame([](std::function<void()> fn) {
        TimeManager::RunAfterFrame(
            1, [fn = std::move(fn)](const script::Value&) { fn(); }, script::Value());
    });
}
