/*
 * Keeps the current pipeline asset and a count of its assignments in one function-local static,
 * built on first use.
 */
#include "engine/QualitySettings.h"

namespace engine {

namespace {
struct State {
    Ref<RenderPipelineAsset> pipeline;
    int assigned = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

const Ref<RenderPipelineAsset>& QualitySettings::GetRenderPipeline() { return S().pipeline; }
void QualitySettings::SetRenderPipeline(Ref<RenderPipelineAsset> asset) {
    S().pipeline = std::move(asset);
    // Assigning the same asset again counts too.
    ++S().assigned;
}
int QualitySettings::GetRenderPipelineAssignCount() { return S().assigned; }
void QualitySettings::Reset() { S() = State{}; }

}  // namespace engine
