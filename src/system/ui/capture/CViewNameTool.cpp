/*
 * Renames objects in the component's hierarchy from two parallel lists: entry i of matchName is
 * compared with the whole object name, and entry i of formatName builds the new one. The lists
 * must be equally long and not empty, or nothing is renamed.
 */
#include "system/ui/capture/CViewNameTool.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

void CViewNameTool::DeclareFields(engine::Fields<CViewNameTool>& f) {
    f.Field("matchName", &CViewNameTool::matchName)
        .Field("formatName", &CViewNameTool::formatName)
        .Field("startIndex", &CViewNameTool::startIndex);
}

// The engine only ever runs the game here, never an editor session.
void CViewNameTool::Start() { SetEnabled(false); }

void CViewNameTool::rename() {
    if (matchName.empty() || formatName.empty() || matchName.size() != formatName.size()) {
        engine::Log::Error("Please input the Match Name and Format Name first!");
        return;
    }
    // One counter per pair, each from startIndex. With "item", "item_#" and 1, the matches become
    // item_1, item_2 and so on in visiting order.
    std::vector<int32_t> counters(matchName.size(), startIndex);
    GetGameObject()->VisitHierarchy(true, [&](engine::GameObject& go) {
        for (size_t i = 0; i < matchName.size(); ++i) {
            // The name is read afresh for each pair, so a later pair can match the name an earlier
            // one has just set.
            if (matchName[i].empty() || go.GetName() != matchName[i]) continue;
            std::string name;
            for (char c : formatName[i]) {
                if (c == '#')
                    name += std::to_string(counters[i]);
                else
                    name += c;
            }
            ++counters[i];
            go.SetName(name);
        }
        return true;
    });
}
