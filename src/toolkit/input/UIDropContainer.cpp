/*
 * Declares reparentTarget as a loadable field; the drop itself is carried out by UIDragDropItem.
 */
#include "toolkit/input/UIDropContainer.h"

#include "engine/ComponentFields.h"

namespace toolkit {

void UIDropContainer::DeclareFields(engine::Fields<UIDropContainer>& f) {
    f.Field("reparentTarget", &UIDropContainer::reparentTarget);
}

}  // namespace toolkit
