/*
 * Counts blits and, while logging is on, records their inputs, all in one State that is built on
 * first use.
 */
#include "engine/Graphics.h"

#include "engine/Time.h"

namespace engine {

namespace {
struct State {
    bool logging = false;
    std::vector<BlitRecord> log;
    int count = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Graphics::Blit(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination,
                    const Ref<Material>& material, int pass) {
    State& s = S();
    ++s.count;
    if (!s.logging) return;
    BlitRecord r;
    r.source = source;
    r.destination = destination;
    r.material = material;
    r.pass = pass;
    r.frame = Time::GetFrameCount();
    // Without a material the record's value maps stay empty.
    if (material) {
        r.floats = material->GetFloats();
        r.colors = material->GetColors();
        r.vectors = material->GetVectors();
        r.renderTextures = material->GetRenderTextures();
    }
    s.log.push_back(std::move(r));
}

void Graphics::SetBlitLogging(bool on) { S().logging = on; }
const std::vector<BlitRecord>& Graphics::GetBlitLog() { return S().log; }
// Leaves the count and the logging switch as they are.
void Graphics::ClearBlitLog() { S().log.clear(); }
int Graphics::GetBlitCount() { return S().count; }
// Also switches logging off, so a caller that wants a log must turn it on again.
void Graphics::Reset() { S() = State{}; }

}  // namespace engine
