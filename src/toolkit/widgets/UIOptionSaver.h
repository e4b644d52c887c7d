#pragma once
// Keeps the value of the toggle or choice list on its object in the small
// settings store under keyName: restored when enabled, stored (and the store
// written) whenever it changes. A group of toggles below the object is kept
// as the name of the one that is on.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

namespace toolkit {

class UIOptionSaver : public engine::SwitchableComponent {
public:
    std::string keyName;
    void Save();
    void Restore();
    static void DeclareFields(engine::Fields<UIOptionSaver>& f);

protected:
    void OnEnable() override { Restore(); }
    void Start() override;
    void OnDisable() override { Save(); }

private:
    std::string Key() const;
    bool mHooked = false;
    bool mRestoring = false;
};

}  // namespace toolkit
