#pragma once
// The active quality level's settings: here, its render-pipeline asset.
// Assigning the asset (again) is what makes a changed asset take effect.

#include "engine/RenderPipelineAsset.h"

namespace engine {

class QualitySettings {
public:
    static const Ref<RenderPipelineAsset>& GetRenderPipeline();
    static void SetRenderPipeline(Ref<RenderPipelineAsset> asset);
    // How often a pipeline asset was assigned since the last reset.
    static int GetRenderPipelineAssignCount();
    static void Reset();
};

}  // namespace engine
