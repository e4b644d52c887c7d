/*
 * Start finds the label on the parent, and Update moves this object when that label's width
 * changes.
 */
#include "system/ui/text/CAlignToLabel.h"

#include "engine/Transform.h"

void CAlignToLabel::Start() {
    engine::Transform* parent = GetTransform()->GetParent();
    if (parent) labelComp = parent->GetGameObject()->GetComponent<toolkit::UILabel>();
    if (!labelComp) SetEnabled(false);
}

void CAlignToLabel::Update() {
    if (!labelComp) return;
    const float w = labelComp->localSize().x;
    if (w == labelLength) return;
    labelLength = w;
    using A = toolkit::UILabel::Alignment;
    float x = 0;
    // A width of 120 gives x = 120 for left, 60 for centre and 0 for other alignments, before
    // offset is added.
    if (labelComp->alignment() == A::Left)
        x = w;
    else if (labelComp->alignment() == A::Center)
        x = w / 2;
    GetTransform()->SetLocalPosition(offset + engine::Vector3(x, 0, 0));
}
