/*
 * Binds the recycling list to Lua. Scripts set the layout fields directly on the C++ object, then
 * start the list with Init or GotoIndex, and fill their rows in the handlers. The handlers can be
 * replaced from a script but not read back.
 */
#include "script/Class.h"
#include "system/ui/widgets/CLoopScrollView.h"

void RegisterCLoopScrollView(lua_State* L) {
    using C = CLoopScrollView;
    script::Class<C>(L, "CLoopScrollView")
        .Base<engine::SwitchableComponent>()
        .Method("Init", &C::Init)
        .Method("GotoIndex", &C::GotoIndex)
        .Method("Clear", &C::Clear)
        .Method("SetEnDisable", &C::SetEnDisable)
        .Field("arrangeDirection", &C::arrangeDirection)
        .Field("itemPrefab", &C::itemPrefab)
        // The chain's nodes stay on the C++ side; the scripts see their items.
        .Property("itemsList",
                  [](const C& c) {
                      // Built anew on each read, so changing the result does not change the chain.
                      // A node without a widget still adds a null entry, which keeps positions
                      // equal to those in the chain.
                      std::vector<engine::Ref<engine::GameObject>> out;
                      for (const CLoopItemObject* i : c.itemsList)
                          out.emplace_back(i->widget ? i->widget->GetGameObject() : nullptr);
                      return out;
                  })
        .Field("maxCount", &C::maxCount)
        .Field("scrollView", &C::scrollView)
        .Field("itemParent", &C::itemParent)
        .Field("poolParent", &C::poolParent)
        .Field("itemStartPos", &C::itemStartPos)
        .Field("rowNum", &C::rowNum)
        .Field("maxRowNum", &C::maxRowNum)
        .Field("height", &C::height)
        .Field("width", &C::width)
        .Field("eventID", &C::eventID)
        .WriteOnlyProperty("OnItemInit", [](C& c, C::DelegateHandler f) { c.OnItemInit = std::move(f); })
        .WriteOnlyProperty("OnItemRecycle", [](C& c, C::DelegateHandler f) { c.OnItemRecycle = std::move(f); });
}
