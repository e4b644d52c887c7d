#include "system/ui/text/TextServices.h"

#include <nlohmann/json.hpp>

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
    using json = nlohmann::json;
    ComponentRegistry::Register<AddFilter>("AddFilter");
    ComponentRegistry::Register<SwitchUseEmoji>("SwitchUseEmoji");
    ComponentRegistry::Register<CLabelLine>("CLabelLine", [](CLabelLine& c, const std::string& f, const json& v) {
        if (!v.is_number_integer()) return false;
        if (f == "prefix")
            c.prefix = v.get<int>();
        else if (f == "subfix")
            c.subfix = v.get<int>();
        else if (f == "spaceRadio")
            c.spaceRadio = v.get<int>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<CAlignToLabel>("CAlignToLabel");
    ComponentRegistry::Register<UI_FictionLabelSet>("UI_FictionLabelSet",
                                                    [](UI_FictionLabelSet& c, const std::string& f, const json& v) {
                                                        if (!v.is_number_integer()) return false;
                                                        if (f == "textType")
                                                            c.textType = v.get<int>();
                                                        else if (f == "addWordsNum")
                                                            c.addWordsNum = v.get<int>();
                                                        else
                                                            return false;
                                                        return true;
                                                    });
    ComponentRegistry::Register<CNumBerRoll>("CNumBerRoll", [](CNumBerRoll& c, const std::string& f, const json& v) {
        if (f != "speed" || !v.is_number()) return false;
        c.speed = v.get<float>();
        return true;
    });
    ComponentRegistry::Register<CTextMeshSetValue>("CTextMeshSetValue",
                                                   [](CTextMeshSetValue& c, const std::string& f, const json& v) {
                                                       if (f == "strFontName" && v.is_string())
                                                           c.strFontName = v.get<std::string>();
                                                       else if (f == "renderQueue" && v.is_number_integer())
                                                           c.renderQueue = v.get<int>();
                                                       else if (f == "resetShadow" && v.is_boolean())
                                                           c.resetShadow = v.get<bool>();
                                                       else
                                                           return false;
                                                       return true;
                                                   });
}
