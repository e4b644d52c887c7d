#include "system/effects/EffectsComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/effects/IMGE_Bloom.h"

void RegisterEffectsComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<IMGE_Bloom>("IMGE_Bloom");
}
