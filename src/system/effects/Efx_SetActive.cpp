/*
 * Runs its own clock over a list of objects with start times. A play merely raises isReStart; the
 * next update hides the listed objects, zeroes the clock and then starts showing those that are
 * due. When the clock reaches lifeTime the run ends, and the component's own object is hidden if
 * so configured.
 */
#include "system/effects/Efx_SetActive.h"

#include "engine/BundleRefs.h"
#include "engine/ComponentFields.h"

void Efx_SetActive::DeclareFields(engine::Fields<Efx_SetActive>& f) {
    f.Base<BaseEffect>()
        .Custom("agoSet",
                [](Efx_SetActive& c, const nlohmann::json& v) {
                    // [{"go": {"ref": id}, "deltaTime": s}, ...]
                    if (!v.is_array() || v.size() > 4096) return false;
                    // Built aside and moved in at the end, so a bad entry refuses the whole list
                    // and leaves agoSet as it was.
                    std::vector<ActiveGO> items;
                    for (const auto& e : v) {
                        if (!e.is_object()) return false;
                        ActiveGO item;
                        // A missing or null "go" is accepted and gives an entry without an object,
                        // which the later loops skip.
                        if (e.contains("go") && !e["go"].is_null() && !engine::BundleRefs::Read(e["go"], item.go))
                            return false;
                        if (e.contains("deltaTime")) {
                            if (!e["deltaTime"].is_number()) return false;
                            item.deltaTime = e["deltaTime"].get<float>();
                        }
                        items.push_back(std::move(item));
                    }
                    c.agoSet = std::move(items);
                    return true;
                })
        .Field("lifeTime", &Efx_SetActive::lifeTime)
        .Field("IsDisableWhileDone", &Efx_SetActive::IsDisableWhileDone)
        .Field("isReStart", &Efx_SetActive::isReStart);
}

void Efx_SetActive::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    if (const auto* o = dynamic_cast<const Efx_SetActive*>(&source)) agoSet = o->agoSet;
}

void Efx_SetActive::RemapReferences(const engine::ReferenceMap& map) {
    BaseEffect::RemapReferences(map);
    // These references sit inside list entries read by a custom reader, so they are remapped one
    // by one.
    for (ActiveGO& item : agoSet) map.Remap(item.go);
}

void Efx_SetActive::stop() {
    for (const ActiveGO& item : agoSet) {
        if (item.go && item.go->GetActiveSelf()) item.go->SetActive(false);
    }
}

void Efx_SetActive::onEffectPlay() {
    if (engine::GameObject* go = GetGameObject(); go && !go->GetActiveSelf()) go->SetActive(true);
    isReStart = true;
}

void Efx_SetActive::onUpdate() {
    if (isReStart) {
        stop();
        m_bIsPlay = true;
        m_clock = 0;
        isReStart = false;
    } else if (!m_bIsPlay) {
        return;
    }
    // Read before the clock advances, so the first update after a restart works at 0.
    const float t = m_clock;
    if (t >= lifeTime) {
        engine::GameObject* go = GetGameObject();
        if (IsDisableWhileDone && go && go->GetActiveSelf()) go->SetActive(false);
        m_bIsPlay = false;
        return;
    }
    for (const ActiveGO& item : agoSet) {
        // Strictly later than the start time: an entry at 0 appears on the second update, not the
        // first. The lifeTime test comes earlier, so with a lifeTime of 10 an entry at 10 is not
        // shown.
        if (item.go && item.deltaTime < t && !item.go->GetActiveSelf()) item.go->SetActive(true);
    }
    m_clock += FrameDelta();
}
