#pragma once
// The recording-level indicator: every 0.2 to 0.8 seconds it lights a random
// number of its child bars, from one up to five of six.

#include <cstdint>
#include <random>

#include "engine/SwitchableComponent.h"

class CVoiceSignAnim : public engine::SwitchableComponent {
public:
    static constexpr int32_t LEVEL_MAX = 6;
    static constexpr int32_t LEVEL_MIN = 1;
    static constexpr float INTERVAL_MAX = 0.8f;
    static constexpr float INTERVAL_MIN = 0.2f;

    int32_t mLevel = 6;
    float mInterval = 0;

protected:
    void Update() override;

private:
    std::minstd_rand m_random{std::random_device{}()};
};
