#pragma once
// A grid of button items made from one template, in rows of lineCount items
// and optionally in pages of onePage items standing side by side. Each item
// is named after its number and that name is its button's key, so a click
// reaches the scripts with the item's name.

#include <mutex>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

class CMonGrid : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CMonGrid>& f);

    int m_nItemWidth = 116;
    int m_nItemHeight = 116;
    engine::Ref<engine::GameObject> m_sItemFileName;
    int m_nSpaceRow = 32;
    int m_nSpaceColumn = 10;
    int m_nSize = 1;
    std::vector<engine::Ref<engine::GameObject>> m_lstItems;
    int m_nLineCount = 5;
    int m_nBaseX = 0;
    int m_nBaseY = 0;
    int m_nOnePage = 20;
    float m_nScale = 1;
    engine::Ref<engine::GameObject> m_goFirst;
    float m_fScaleW = 1;
    float m_fScaleH = 1;

    int itemWidth() const { return m_nItemWidth; }
    void itemWidth(int v) { m_nItemWidth = v; }
    int itemHeight() const { return m_nItemHeight; }
    void itemHeight(int v) { m_nItemHeight = v; }
    engine::GameObject* itemPrefab() const { return m_sItemFileName.get(); }
    void itemPrefab(engine::GameObject* v) { m_sItemFileName = engine::Ref<engine::GameObject>(v); }
    int spaceRow() const { return m_nSpaceRow; }
    void spaceRow(int v) { m_nSpaceRow = v; }
    int spaceColumn() const { return m_nSpaceColumn; }
    void spaceColumn(int v) { m_nSpaceColumn = v; }
    int size() const { return m_nSize; }
    void size(int v) { m_nSize = v; }
    const std::vector<engine::Ref<engine::GameObject>>& lstItems() const { return m_lstItems; }
    int lineCount() const { return m_nLineCount; }
    void lineCount(int v) { m_nLineCount = v; }
    int baseX() const { return m_nBaseX; }
    void baseX(int v) { m_nBaseX = v; }
    int baseY() const { return m_nBaseY; }
    void baseY(int v) { m_nBaseY = v; }
    int onePage() const { return m_nOnePage; }
    void onePage(int v) { m_nOnePage = v; }
    float scale() const { return m_nScale; }
    void scale(float v) { m_nScale = v; }

    void resetAll() { initData(); }
    void resetPlace() { updateAllItemPlace(); }
    void initData();
    void checkItem();
    void addItem(int count);
    void delItem(int count);
    void setItemPlace(int index);
    void updateAllItemPlace();

    void CopyFrom(const engine::Component& source) override;

private:
    void AddOne(engine::GameObject* from, const std::string& baseName);
    std::recursive_mutex mLock;
};
