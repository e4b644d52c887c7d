// The choice list driven by clicks, the hint after a hover, text by key with
// a live language switch, and options kept across a restart of the client.

#include <gmock/gmock.h>

#include "engine/PlayerPrefs.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/text/UILocalizedLabel.h"
#include "toolkit/text/UITextTable.h"
#include "toolkit/widgets/UIChoiceList.h"
#include "toolkit/widgets/UIHintBox.h"
#include "toolkit/widgets/UIHintSource.h"
#include "toolkit/widgets/UIOptionSaver.h"
#include "toolkit/widgets/UIToggle.h"

using engine::Input;
using engine::PlayerPrefs;
using engine::Ref;
using support::ToolkitFixture;
using namespace toolkit;

// The text table is static and outlives a single test, so each test's TearDown empties it before
// the base teardown runs.
class Widgets : public ToolkitFixture {
protected:
    void TearDown() override {
        UITextTable::Clear();
        ToolkitFixture::TearDown();
    }
    // Moves, presses and releases with a frame after each change, so widgets see the pointer
    // arrive before the button goes down, and see down and up in separate frames. Without the
    // middle Step both changes would fall into one frame.
    void Click(float x, float y) {
        MouseTo(x, y);
        Step();
        Input::InjectMouseButton(0, true);
        Step();
        Input::InjectMouseButton(0, false);
        Step();
    }
};

TEST_F(Widgets, ChoiceListOpensOnClickAndPicksTheEntryClicked) {
    auto w = Add("list", 0, 100, 120, 30, 1);  // bottom edge at y 85
    auto list = w->GetGameObject()->AddComponent<UIChoiceList>();
    list->items = {"Low", "Medium", "High"};
    std::vector<std::string> changes;
    list->onChange.Add([&] { changes.push_back(UIChoiceList::current->value()); });
    // No value has been set; after one frame the list must report its first item.
    Step();
    EXPECT_EQ(list->value(), "Low");
    Click(0, 100);
    ASSERT_TRUE(list->isOpen());
    // Entries 30 high from the list's bottom edge down: "High" is centred at 85 - 75.
    Click(0, 10);
    // "Low" covers y 85 to 55, "Medium" 55 to 25 and "High" 25 to -5, so the click at 10 hits the
    // middle of the third entry.
    EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(list->value(), "High");
    // A click elsewhere closes without a change.
    Click(0, 100);
    ASSERT_TRUE(list->isOpen());
    Click(400, -300);
    EXPECT_FALSE(list->isOpen());
    // One record only: neither the initial "Low" nor the click that closed the list may raise
    // onChange.
    EXPECT_THAT(changes, ::testing::ElementsAre("High"));
    // A value that is not among the items is refused and the selection stays.
    EXPECT_FALSE(list->SetValue("Ultra"));
    EXPECT_EQ(list->value(), "High");
}

TEST_F(Widgets, HintShowsAfterTheHoverDelayAndHidesOnPress) {
    auto box = UIKit::AddWidget<UILabel>(panelGo.get(), 9);  // no hit box: the pointer passes
    auto hint = box->GetGameObject()->AddComponent<UIHintBox>();
    auto w = Add("button", -200, 0, 100, 40, 1);
    auto src = w->GetGameObject()->AddComponent<UIHintSource>();
    src->text = "Opens the bag";
    src->delay = 0.5f;
    MouseTo(-200, 0);
    Step(10, 0.04f);  // 0.4 s
    EXPECT_FALSE(UIHintBox::isShown());
    // 13 frames of 0.04 s make 0.52 s, just past the 0.5 s delay.
    Step(3, 0.04f);
    EXPECT_TRUE(UIHintBox::isShown());
    EXPECT_EQ(box->text(), "Opens the bag");
    // Pointer and button share x -200, so this does not tell which of them the box follows; y is
    // left open.
    EXPECT_NEAR(box->GetTransform()->GetLocalPosition().x, -200, 1e-3);
    // The pointer stays on the button, so it is the press alone that must hide the hint.
    Input::InjectMouseButton(0, true);
    Step();
    EXPECT_FALSE(UIHintBox::isShown());
    Input::InjectMouseButton(0, false);
    Step();
}

TEST_F(Widgets, LanguageSwitchUpdatesLiveLabelsAndIsRemembered) {
    // The rows cover a quoted field with a comma and doubled quotes, a CRLF ending, and a row
    // shorter than the header, which is accepted.
    ASSERT_TRUE(
        UITextTable::LoadSheet("KEY,English,Chinese\n"
                               "ok,OK,\xE7\xA1\xAE\xE5\xAE\x9A\n"
                               "greet,\"Hello, \"\"friend\"\"\",\xE4\xBD\xA0\xE5\xA5\xBD\r\n"
                               "only_en,Only\n"));
    EXPECT_THAT(UITextTable::knownLanguages(), ::testing::ElementsAre("English", "Chinese"));
    auto label = Add<UILabel>("l", 0, 0, 100, 20, 1);
    auto loc = label->GetGameObject()->AddComponent<UILocalizedLabel>();
    loc->key = "greet";
    loc->Refresh();
    auto hidden = Add<UILabel>("h", 0, 0, 100, 20, 1);
    hidden->GetGameObject()->AddComponent<UILocalizedLabel>()->key = "ok";
    // Switched off before the language changes and never refreshed by hand, so its text has to
    // come from the later activation.
    hidden->GetGameObject()->SetActive(false);
    EXPECT_EQ(label->text(), "Hello, \"friend\"");
    // No Step follows, so the live label must change within this call.
    ASSERT_TRUE(UITextTable::SetLanguage("Chinese"));
    EXPECT_EQ(label->text(), "\xE4\xBD\xA0\xE5\xA5\xBD");
    EXPECT_EQ(UITextTable::Get("only_en"), "only_en");  // missing: the key itself
    hidden->GetGameObject()->SetActive(true);           // catches up when shown
    EXPECT_EQ(hidden->text(), "\xE7\xA1\xAE\xE5\xAE\x9A");
    EXPECT_FALSE(UITextTable::SetLanguage("Klingon"));
    // The choice survives a restart: a fresh store reads it back.
    PlayerPrefs::Save();
    PlayerPrefs::Reset();
    UITextTable::Clear();
    UITextTable::Load("English", {{"ok", "OK"}});
    UITextTable::Load("Chinese", {{"ok", "\xE7\xA1\xAE\xE5\xAE\x9A"}});
    // English was loaded first and "Klingon" was refused, yet the stored choice still wins.
    EXPECT_EQ(UITextTable::language(), "Chinese");
    // Malformed sheets change nothing.
    EXPECT_FALSE(UITextTable::LoadSheet("KEY\n"));
    // The quote is never closed; the next sheet has a row with three fields under a two-column
    // header.
    EXPECT_FALSE(UITextTable::LoadSheet("KEY,English\nk,\"open"));
    EXPECT_FALSE(UITextTable::LoadSheet("KEY,English\nk,a,b\n"));
    EXPECT_EQ(UITextTable::Get("k"), "k");
}

TEST_F(Widgets, SavedOptionsSurviveARestartOfTheClient) {
    // Run once before and once after the restart. The key names are the only link between the two
    // sets, and the defaults, true and "Low", are the opposite of what gets saved.
    auto make = [&](const char* name) {
        auto go = toolkit::UIKit::AddChild(panelGo.get());
        go->SetName(name);
        auto t = go->AddComponent<UIToggle>();
        t->startsActive = true;
        go->AddComponent<UIOptionSaver>()->keyName = "Option.Music";
        auto listGo = toolkit::UIKit::AddChild(panelGo.get());
        auto list = listGo->AddComponent<UIChoiceList>();
        list->items = {"Low", "High"};
        listGo->AddComponent<UIOptionSaver>()->keyName = "Option.Quality";
        Step();
        return std::make_pair(t, list);
    };
    auto [toggle, list] = make("music");
    toggle->SetValue(false);
    list->SetValue("High");
    // Restart: the objects go, the store is forgotten and read again from its file.
    engine::GameObject::Destroy(panelGo.get());
    // Nothing here calls Save, so the options must have reached the file by the end of this frame,
    // before Reset drops the store.
    Step();
    PlayerPrefs::Reset();
    panelGo = toolkit::UIKit::AddChild(root.get());
    // The lambda captures panelGo by reference and so builds under the new panel.
    auto [toggle2, list2] = make("music");
    EXPECT_FALSE(toggle2->value());
    EXPECT_EQ(list2->value(), "High");
}
