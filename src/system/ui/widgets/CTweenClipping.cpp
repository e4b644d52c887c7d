/*
 * Lowers a panel's clip offset frame by frame; enabling rewinds changePos, and reaching to.y
 * switches the object off until it is enabled again.
 */
#include "system/ui/widgets/CTweenClipping.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void CTweenClipping::DeclareFields(engine::Fields<CTweenClipping>& f) {
    // Set on the screen that carries it.
    f.Field("uiPanel", &CTweenClipping::uiPanel);
    f.Field("time", &CTweenClipping::time).Field("form", &CTweenClipping::form).Field("to", &CTweenClipping::to);
}

void CTweenClipping::OnEnable() {
    changePos = form;
    if (uiPanel) uiPanel->SetClipOffset(form);
    GetGameObject()->SetActive(true);
}

void CTweenClipping::Update() {
    if (!(time > 0)) return;
    // From 0 to -200 with a time of 2, this takes off 100 per second.
    changePos.y -= static_cast<float>(std::fabs(to.y) / time * engine::Time::GetDeltaTime());
    if (uiPanel) uiPanel->SetClipOffset(changePos);
    if (changePos.y <= to.y) GetGameObject()->SetActive(false);
}
