/*
 * Registers thirteen effect components, among them the blood bars, the mesh and scroll effects and
 * the bloom, under the names that scenes and templates use. All thirteen also appear, with the
 * same keys, in RegisterEffectComponents, which covers the larger set.
 */
#include "system/effects/EffectsComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/effects/BloodSlider.h"
#include "system/effects/CFollowBlood.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/CGray.h"
#include "system/effects/CMeshFilter.h"
#include "system/effects/CMeshFilterUVOffset.h"
#include "system/effects/CMeshRenderAnimation.h"
#include "system/effects/CMeshRenderSlider.h"
#include "system/effects/CMeshRenderSliderProcess.h"
#include "system/effects/CScrollEffect.h"
#include "system/effects/CUiEffect.h"
#include "system/effects/TextureAnimation.h"
#include "system/effects/IMGE_Bloom.h"

void RegisterEffectsComponents() {
    using engine::ComponentRegistry;
    // Each string must equal the type name used in the data, since the compiler checks only the
    // template argument. Adding a type here does not add it to RegisterEffectComponents, and the
    // reverse is also true.
    ComponentRegistry::Register<BloodSlider>("BloodSlider");
    ComponentRegistry::Register<CFollowBlood>("CFollowBlood");
    ComponentRegistry::Register<CBattleManager>("CBattleManager");
    ComponentRegistry::Register<CGray>("CGray");
    ComponentRegistry::Register<CMeshFilter>("CMeshFilter");
    ComponentRegistry::Register<CMeshFilterUVOffset>("CMeshFilterUVOffset");
    ComponentRegistry::Register<CMeshRenderAnimation>("CMeshRenderAnimation");
    ComponentRegistry::Register<CMeshRenderSlider>("CMeshRenderSlider");
    ComponentRegistry::Register<CMeshRenderSliderProcess>("CMeshRenderSliderProcess");
    ComponentRegistry::Register<CScrollEffect>("CScrollEffect");
    ComponentRegistry::Register<CUiEffect>("CUiEffect");
    ComponentRegistry::Register<TextureAnimation>("TextureAnimation");
    ComponentRegistry::Register<IMGE_Bloom>("IMGE_Bloom");
}
