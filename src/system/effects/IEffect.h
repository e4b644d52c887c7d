#pragma once
// What the effect controller asks of each part of an effect.

class IEffect {
public:
    virtual ~IEffect() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};
