#pragma once
// Long press in real time: "START" when the press begins, the long-press
// key (targetKey, or "ING" for an empty key) once per press after Duration
// seconds, "END" when it ends. Reachable from the scripts.

#include <memory>
#include <optional>
#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CMonUIManager;

class CLongPress : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CLongPress>& f);

    std::string EventID;
    // Null passes through as a null key; only the empty text becomes "ING".
    std::optional<std::string> targetKey = std::string();
    float Duration = 2;
    std::shared_ptr<CMonUIManager> m_UIManager;

    double _lastPress = -1;
    bool m_bPress = false;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    void CopyFrom(const engine::Component& source) override;

protected:
    void Update() override;
};
