/*
 * Ties each component class to a string key that equals its class name, in one call with no state
 * of its own.
 */
#include "system/ui/text/TextServices.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/ui/text/AddFilter.h"
#include "system/ui/text/CAlignToLabel.h"
#include "system/ui/text/CLabelLine.h"
#include "system/ui/text/CNumBerRoll.h"
#include "system/ui/text/CTextMeshSetValue.h"
#include "system/ui/text/SwitchUseEmoji.h"
#include "system/ui/text/UI_FictionLabelSet.h"

void RegisterTextComponents() {
    using engine::ComponentRegistry;
    // The string is the key, apart from the C++ name: renaming a class leaves its key as it was,
    // and changing the string breaks lookups by the old one.
    ComponentRegistry::Register<AddFilter>("AddFilter");
    ComponentRegistry::Register<SwitchUseEmoji>("SwitchUseEmoji");
    ComponentRegistry::Register<CLabelLine>("CLabelLine");
    ComponentRegistry::Register<CAlignToLabel>("CAlignToLabel");
    ComponentRegistry::Register<UI_FictionLabelSet>("UI_FictionLabelSet");
    ComponentRegistry::Register<CNumBerRoll>("CNumBerRoll");
    ComponentRegistry::Register<CTextMeshSetValue>("CTextMeshSetValue");
}
