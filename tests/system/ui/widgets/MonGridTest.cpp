// The item grid: names and button keys of the items, places by row and
// page, rebuilding for a new size, and removal.

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "system/ui/widgets/CMonGrid.h"
#include "toolkit/widgets/UIButton.h"

using engine::Vector3;

namespace {

class MonGrid : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        templ = engine::GameObject::Create("slot");
        templ->AddComponent<toolkit::UIButton>();
        grid = engine::GameObject::Create("grid")->AddComponent<CMonGrid>();
        grid->itemPrefab(templ.get());
    }
    engine::Ref<engine::GameObject> templ;
    engine::Ref<CMonGrid> grid;
};

TEST_F(MonGrid, ItemsAreNamedByNumberAndThatNameIsTheButtonKey) {
    grid->size(3);
    grid->resetAll();
    ASSERT_EQ(grid->lstItems().size(), 3u);
    // The engine names a copy "slot(Clone)"; the working copy adds "_1".
    EXPECT_EQ(grid->m_goFirst->GetName(), "slot(Clone)_1");
    EXPECT_FALSE(grid->m_goFirst->GetActiveSelf());
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* item = grid->lstItems()[i].get();
        EXPECT_EQ(item->GetName(), "slot(Clone)_" + std::to_string(i + 1));
        EXPECT_EQ(item->GetComponent<toolkit::UIButton>()->btnKey, item->GetName());
        EXPECT_EQ(item->GetTransform()->GetParent(), grid->GetTransform());
        EXPECT_TRUE(item->GetActiveSelf());
    }
    // Same size again: nothing is built.
    engine::GameObject* first = grid->lstItems()[0].get();
    grid->resetAll();
    EXPECT_EQ(grid->lstItems()[0].get(), first);
}

TEST_F(MonGrid, PlacesFollowRowsAndPages) {
    grid->size(24);
    grid->resetAll();
    auto at = [&](int i) { return grid->lstItems()[i]->GetTransform()->GetLocalPosition(); };
    // Pages of 5 x 4, 740 wide.
    EXPECT_EQ(at(7), Vector3(296, -126, 0));
    EXPECT_EQ(at(23), Vector3(1184, 0, 0));
    EXPECT_EQ(at(19), Vector3(592, -378, 0));
    grid->onePage(0);
    grid->resetPlace();
    EXPECT_EQ(at(7), Vector3(296, -126, 0));
    EXPECT_EQ(at(23), Vector3(444, -504, 0));
    // No line length: one row, with or without pages.
    for (int page : {0, 20}) {
        grid->onePage(page);
        grid->lineCount(0);
        grid->resetPlace();
        EXPECT_EQ(at(23), Vector3(23 * 148, 0, 0)) << page;
    }
    grid->m_fScaleW = 0.5f;
    grid->setItemPlace(3);
    EXPECT_EQ(grid->lstItems()[3]->GetTransform()->GetLocalScale(), Vector3(0.5f, 1, 1));
}

TEST_F(MonGrid, RebuildHidesTheEarlierItemsAndRemovalStopsAtEmpty) {
    grid->size(2);
    grid->resetAll();
    auto old = grid->lstItems();
    grid->size(4);
    grid->resetAll();
    EXPECT_EQ(grid->lstItems().size(), 4u);
    for (auto& o : old) EXPECT_FALSE(o->GetActiveSelf());
    EXPECT_EQ(grid->lstItems()[3]->GetName(), "slot(Clone)_4");
    grid->delItem(10);
    EXPECT_TRUE(grid->lstItems().empty());
    // checkItem adds what is missing.
    grid->checkItem();
    EXPECT_EQ(grid->lstItems().size(), 4u);
}

TEST_F(MonGrid, NoTemplateIsAnError) {
    grid->itemPrefab(nullptr);
    grid->addItem(2);
    EXPECT_TRUE(grid->lstItems().empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "no item template"));
}

}  // namespace
