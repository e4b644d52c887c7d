/*
 * Fills the component registry with the effect types, pairing each C++ class with the string that
 * stands for it in data. One call makes all the registrations and keeps no state of its own. The
 * headers above are needed because each Register call is instantiated on a concrete class. A new
 * effect component needs both its include and its line in the function before its name can be
 * resolved through this list.
 */
#include "system/effects/EffectComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/effects/IMGE_Bloom.h"
#include "system/effects/TextureAnimation.h"
#include "system/effects/CUiEffect.h"
#include "system/effects/CScrollEffect.h"
#include "system/effects/CMeshRenderSliderProcess.h"
#include "system/effects/CMeshRenderSlider.h"
#include "system/effects/CMeshRenderAnimation.h"
#include "system/effects/CMeshFilterUVOffset.h"
#include "system/effects/CMeshFilter.h"
#include "system/effects/CGray.h"
#include "system/effects/ClipParticle.h"
#include "system/effects/ParticleClip.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/CFollowBlood.h"
#include "system/effects/BloodSlider.h"
#include "system/effects/CEffectModel.h"
#include "system/effects/CEffectMove.h"
#include "system/effects/CEfxOnUISet.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/EfxAlpahFallOff.h"
#include "system/effects/Efx_Animation.h"
#include "system/effects/Efx_EventCall.h"
#include "system/effects/Efx_FollowAvatar.h"
#include "system/effects/Efx_ParticlePlayer.h"
#include "system/effects/Efx_RenderAlpha.h"
#include "system/effects/Efx_RenderColor.h"
#include "system/effects/Efx_RenderUVOffset.h"
#include "system/effects/Efx_SetActive.h"
#include "system/effects/Efx_SoundPlayer.h"
#include "system/effects/Efx_TimeScale.h"
#include "system/effects/Efx_TramsEular.h"
#include "system/effects/Efx_TramsPosition.h"
#include "system/effects/Efx_TramsScale.h"
#include "system/effects/Efx_UIAnimation.h"
#include "system/effects/Efx_UIFloatWord.h"
#include "system/effects/FXController.h"
#include "system/effects/FXControllerData.h"
#include "system/effects/TEfx_FaceCamera.h"

// The template argument is checked by the compiler but the string is not: a mistyped name still
// builds and registers the class under a key that no template uses. Keep the two identical on each
// line.
void RegisterEffectComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<FXControllerData>("FXControllerData");
    ComponentRegistry::Register<FXController>("FXController");
    ComponentRegistry::Register<CEfxManager>("CEfxManager");
    ComponentRegistry::Register<CEffectMove>("CEffectMove");
    ComponentRegistry::Register<CEfxOnUISet>("CEfxOnUISet");
    ComponentRegistry::Register<CEffectModel>("CEffectModel");
    // The key repeats the class's spelling letter for letter. Changing it here alone would cut off
    // templates that name the type this way; the same holds for the Efx_Trams keys below.
    ComponentRegistry::Register<EfxAlpahFallOff>("EfxAlpahFallOff");
    // BaseEffect has no line of its own in this list. Derived effects such as this one bring in
    // its fields through Base<BaseEffect>() in their DeclareFields.
    ComponentRegistry::Register<Efx_Animation>("Efx_Animation");
    ComponentRegistry::Register<Efx_EventCall>("Efx_EventCall");
    ComponentRegistry::Register<Efx_ParticlePlayer>("Efx_ParticlePlayer");
    ComponentRegistry::Register<Efx_RenderAlpha>("Efx_RenderAlpha");
    ComponentRegistry::Register<Efx_RenderColor>("Efx_RenderColor");
    ComponentRegistry::Register<Efx_RenderUVOffset>("Efx_RenderUVOffset");
    ComponentRegistry::Register<Efx_SetActive>("Efx_SetActive");
    ComponentRegistry::Register<Efx_SoundPlayer>("Efx_SoundPlayer");
    ComponentRegistry::Register<Efx_TimeScale>("Efx_TimeScale");
    ComponentRegistry::Register<Efx_TramsEular>("Efx_TramsEular");
    ComponentRegistry::Register<Efx_TramsPosition>("Efx_TramsPosition");
    ComponentRegistry::Register<Efx_TramsScale>("Efx_TramsScale");
    ComponentRegistry::Register<Efx_UIFloatWord>("Efx_UIFloatWord");
    ComponentRegistry::Register<Efx_FollowAvatar>("Efx_FollowAvatar");
    ComponentRegistry::Register<Efx_UIAnimation>("Efx_UIAnimation");
    ComponentRegistry::Register<TEfx_FaceCamera>("TEfx_FaceCamera");
    // This entry and the eight after it, together with the last four of the function, are also
    // registered by RegisterEffectsComponents, so a renamed class or key among them has to be
    // changed in both places.
    ComponentRegistry::Register<BloodSlider>("BloodSlider");
    ComponentRegistry::Register<CFollowBlood>("CFollowBlood");
    ComponentRegistry::Register<CBattleManager>("CBattleManager");
    ComponentRegistry::Register<CGray>("CGray");
    ComponentRegistry::Register<CMeshFilter>("CMeshFilter");
    ComponentRegistry::Register<CMeshFilterUVOffset>("CMeshFilterUVOffset");
    ComponentRegistry::Register<CMeshRenderAnimation>("CMeshRenderAnimation");
    ComponentRegistry::Register<CMeshRenderSlider>("CMeshRenderSlider");
    ComponentRegistry::Register<CMeshRenderSliderProcess>("CMeshRenderSliderProcess");
    // Two different classes with mirrored names: ParticleClip supplies the property names kMinY
    // and kMaxY, and ClipParticle writes the band to them. Swapping the strings would still
    // compile but attach the wrong behaviour.
    ComponentRegistry::Register<ParticleClip>("ParticleClip");
    ComponentRegistry::Register<ClipParticle>("ClipParticle");
    ComponentRegistry::Register<CScrollEffect>("CScrollEffect");
    ComponentRegistry::Register<CUiEffect>("CUiEffect");
    ComponentRegistry::Register<TextureAnimation>("TextureAnimation");
    ComponentRegistry::Register<IMGE_Bloom>("IMGE_Bloom");
}
