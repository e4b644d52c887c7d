/*
 * Collects the tweens and the first label of a tree, unless they are already set, and restarts the
 * tweens at each play.
 */
#include "system/effects/Efx_UIFloatWord.h"

#include "engine/ComponentFields.h"

void Efx_UIFloatWord::DeclareFields(engine::Fields<Efx_UIFloatWord>& f) {
    f.Base<BaseEffect>()
        .Field("tweeners", &Efx_UIFloatWord::tweeners)
        .OwnTree()
        .Field("label", &Efx_UIFloatWord::label)
        .OwnTree()
        .Field("Offset", &Efx_UIFloatWord::Offset);
}

void Efx_UIFloatWord::Start() {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    if (!label) {
        // A label set in the template wins; otherwise the first one found is taken, with inactive
        // children searched too.
        const auto labels = go->GetComponentsInChildren<toolkit::UILabel>(true);
        if (!labels.empty()) label = labels.front();
    }
    if (tweeners.empty()) onInit();
}

void Efx_UIFloatWord::onInit() {
    if (engine::GameObject* go = GetGameObject()) tweeners = go->GetComponentsInChildren<toolkit::UITweener>(true);
}

void Efx_UIFloatWord::onEffectPlay() {
    for (size_t i = 0; i < tweeners.size(); ++i) {
        toolkit::UITweener* t = tweeners[i].get();
        if (!t) continue;
        // Rewound first, so that a tween which has already run to its end plays again from its
        // start.
        t->ResetToBeginning();
        t->PlayForward();
    }
}
