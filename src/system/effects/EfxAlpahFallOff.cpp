/*
 * Runs a small per-frame state machine that computes one alpha value and writes it to the
 * materials of all listed renderers. Start and onEffectPlay both rewind it through stop; onUpdate
 * then calls Step, which first waits out timeDelta and then advances by fallOffMode. One-shot
 * modes finish in Done, while loop modes rewind themselves and wait again.
 */
#include "system/effects/EfxAlpahFallOff.h"

#include <cmath>

#include "engine/ComponentFields.h"

void EfxAlpahFallOff::DeclareFields(engine::Fields<EfxAlpahFallOff>& f) {
    f.Base<BaseEffect>()
        .Field("fallOffMode", &EfxAlpahFallOff::fallOffMode)
        .Field("renderObject", &EfxAlpahFallOff::renderObject)
        .OwnTree()
        .Field("speedFallOff", &EfxAlpahFallOff::speedFallOff)
        .Field("alpha", &EfxAlpahFallOff::alpha)
        .Field("alphaStart", &EfxAlpahFallOff::alphaStart)
        .Field("timeDelta", &EfxAlpahFallOff::timeDelta)
        .Field("IsDisableWhileDone", &EfxAlpahFallOff::IsDisableWhileDone)
        .Field("NAME_SHADER_ALPHA_ID", &EfxAlpahFallOff::NAME_SHADER_ALPHA_ID);
}

void EfxAlpahFallOff::Start() {
    stop();
    // A list filled in the data is kept; only an empty one is collected from the tree, without
    // inactive children.
    if (renderObject.empty()) {
        if (engine::GameObject* go = GetGameObject())
            renderObject = go->GetComponentsInChildren<engine::Renderer>(false);
    }
}

void EfxAlpahFallOff::stop() {
    m_sinAngle = 0;
    m_cosAngle = 0;
    m_waited = 0;
    alpha = alphaStart;
}

void EfxAlpahFallOff::onEffectPlay() {
    // Done may have switched the object off at the end of the last play, so it is switched on
    // again here.
    if (engine::GameObject* go = GetGameObject(); go && !go->GetActiveSelf()) go->SetActive(true);
    stop();
}

void EfxAlpahFallOff::Done() {
    if (!IsDisableWhileDone) return;
    if (engine::GameObject* go = GetGameObject()) go->SetActive(false);
}

void EfxAlpahFallOff::Step() {
    const float dt = FrameDelta();
    // The frame that completes the wait does not fade yet: with timeDelta 0.1 and frames of 0.04,
    // three frames wait and the fourth starts the fade. A timeDelta of 0 skips the wait.
    if (m_waited < timeDelta) {
        m_waited += dt;
        return;
    }
    const float s = dt * speedFallOff;
    switch (fallOffMode) {
        case TO_ZERO:
        case TO_ZERO_LOOP:
            if (alpha > 0) {
                // The last step may overshoot: alpha 0.01 with s 0.02 gives -0.01 for one frame,
                // and the next frame sets exactly 0 and calls Done.
                alpha -= s;
            } else if (fallOffMode == TO_ZERO) {
                alpha = 0;
                Done();
            } else {
                // Alpha jumps back to alphaStart and holds there while the wait runs again.
                m_waited = 0;
                alpha = alphaStart;
            }
            break;
        case TO_ONE:
        case TO_ONE_LOOP:
            if (alpha < 1) {
                alpha += s;
            } else if (fallOffMode == TO_ONE) {
                alpha = 1;
                Done();
            } else {
                m_waited = 0;
                alpha = alphaStart;
            }
            break;
        case TO_SIN:
            // Half a sine wave: alpha rises from 0 to alphaStart at a quarter turn and falls back
            // to about 0 at pi.
            if (m_sinAngle < m_pi) {
                m_sinAngle += s;
                alpha = alphaStart * std::sin(m_sinAngle);
            } else {
                Done();
            }
            break;
        case TO_COS:
            if (m_cosAngle < m_pi) {
                m_cosAngle += s;
                // The absolute value makes the second half rise again: alpha goes from alphaStart
                // to 0 at pi/2 and back to alphaStart at pi.
                alpha = std::fabs(alphaStart * std::cos(m_cosAngle));
            } else {
                Done();
            }
            break;
        case TO_SIN_LOOP:
            m_sinAngle += s;
            // On wrapping, the angle returns to 0, so the sine loop waits at alpha 0, whereas the
            // cosine loop below waits at alphaStart.
            if (m_sinAngle > m_pi) {
                m_sinAngle = 0;
                m_waited = 0;
            }
            alpha = alphaStart * std::sin(m_sinAngle);
            break;
        case TO_COS_LOOP:
            m_cosAngle += s;
            if (m_cosAngle > m_pi) {
                m_cosAngle = 0;
                m_waited = 0;
            }
            alpha = std::fabs(alphaStart * std::cos(m_cosAngle));
            break;
    }
}

void EfxAlpahFallOff::onUpdate() {
    if (!m_bIsPlay) return;
    // Step comes first so the materials get this frame's value; even when Done switches the object
    // off, the loop below still writes the final alpha.
    Step();
    for (size_t i = 0; i < renderObject.size(); ++i) {
        engine::Renderer* r = renderObject[i].get();
        if (!r) continue;
        for (const auto& m : r->GetMaterials()) {
            if (m) m->SetFloat(NAME_SHADER_ALPHA_ID, alpha);
        }
    }
}
