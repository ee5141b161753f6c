/*
 * Tests the control that registers a player as Vela in the stored key "velaActive". Each test puts
 * the control two levels below a dialog, or on its own, calls Register() or Clear() directly, and
 * checks the key, the dialog and the log. The last test follows the stored name into a game, where
 * it decides velaMasterPlayer at the next reset.
 */
#include <string>

#include "engine/ui/Graphic.h"
#include "rules/MatchLogger.h"
#include "rules/MatchSetter.h"
#include "setup/RegisterVela.h"
#include "tests/rules/game/GameFixture.h"

namespace {

class RegisterVelaTest : public GameFixture {
protected:
    // dialog / row / control, the control labelled with `label`.
    engine::GameObject& dialog = engine::GameObject::create("VelaDialog");
    engine::GameObject& row = engine::GameObject::create("Row", &dialog);
    engine::GameObject& control = engine::GameObject::create("Register", &row);
    RegisterVela& vela = control.addComponent<RegisterVela>();

    engine::Text& label(const char* text) {
        engine::Text& t = control.addComponent<engine::Text>();
        t.setText(text);
        return t;
    }
    std::string saved() {
        settings().reload();
        return settings().getString("velaActive", "<none>");
    }
};

TEST_F(RegisterVelaTest, RegisterStoresTheLabelSavesAndClosesTheDialog) {
    label("Ana");
    vela.Register();
    EXPECT_EQ(saved(), "Ana");
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_TRUE(row.activeSelf());
}

TEST_F(RegisterVelaTest, AnEmptyLabelRegistersNobodyAndKeepsTheDialog) {
    settings().setString("velaActive", "Bo");
    // Without this save, the reload in saved() would lose "Bo", and the test could not tell
    // whether the key was kept.
    settings().save();
    label("");
    vela.Register();
    EXPECT_EQ(saved(), "Bo");
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "empty label"));
}

TEST_F(RegisterVelaTest, WithoutALabelNothingIsStored) {
    vela.Register();
    EXPECT_EQ(saved(), "<none>");
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no text label"));
}

TEST_F(RegisterVelaTest, AControlOutsideADialogStillRegisters) {
    engine::GameObject& lone = engine::GameObject::create("Lone");
    lone.addComponent<engine::Text>().setText("Vela");
    lone.addComponent<RegisterVela>().Register();
    EXPECT_EQ(saved(), "Vela");
    EXPECT_TRUE(lone.activeSelf());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no dialog two levels up"));
}

TEST_F(RegisterVelaTest, ClearStoresNobody) {
    label("Ana");
    vela.Register();
    vela.Clear();
    // Clearing writes this name in place of a player and keeps the key. The last test shows that
    // it leads to no Vela master.
    EXPECT_EQ(saved(), "Riatra");
}

TEST_F(RegisterVelaTest, TheRegisteredPlayerIsVelaMasterOfTheNextGame) {
    settings().setString("nameJWhite", "Ana");
    settings().setString("nameJBlack", "Bo");
    engine::GameObject& scene = engine::GameObject::create("GameScene");
    MatchSetter& series = scene.addComponent<MatchSetter>();
    series.logger = &scene.addComponent<MatchLogger>();
    frame();
    // 0 means that neither player is Vela master. "Ana" plays white, so once she is registered and
    // the game reset, the number becomes 1.
    EXPECT_EQ(game.velaMasterPlayer, 0u);

    label("Ana");
    vela.Register();
    game.reset();
    EXPECT_EQ(game.velaMasterPlayer, 1u);
    vela.Clear();
    game.reset();
    EXPECT_EQ(game.velaMasterPlayer, 0u);
}

}  // namespace
