#include "system/ui/widgets/UICamCtrl.h"

#include "engine/ComponentFields.h"

void UICamCtrl::DeclareFields(engine::Fields<UICamCtrl>& f) {
    // Set on the screen that carries it.
    f.Field("targetTransform", &UICamCtrl::targetTransform);
    f.Field("m_distance", &UICamCtrl::m_distance).Field("m_rotationX", &UICamCtrl::m_rotationX);
}
