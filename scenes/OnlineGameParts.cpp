#include "scenes/OnlineGameParts.h"

#include "localization/TextLocalize.h"
#include "online/DrawManagerOnline.h"
#include "online/OnlineGameScene.h"
#include "online/QuitOnline.h"
#include "online/SmartFoxManager.h"
#include "scenes/GameScene.h"
#include "scenes/UiKit.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

// Bound for the button's whole life: the handlers hold only Refs.
void onClick(Button* button, std::function<void()> action) {
    // A button the scene does not have is skipped, so callers pass their pointers unchecked.
    if (!button) return;
    Subscription s = button->onClick.subscribe(std::move(action));
    // The subscription is a local; releasing it lets the handler outlast this function.
    s.release();
}

void addHostWaitingDialog(GameObject& canvas) {
    const uikit::Palette& p = uikit::palette();
    GameObject& wait = GameObject::create("OnlineWaitingPlayerDialog", &canvas);
    wait.addComponent<RectTransform>().stretch();
    auto& veil = wait.addComponent<Image>();
    veil.color = {6, 8, 14, 170};
    veil.raycastTarget = true;  // the board waits with the player
    // Centred on 1920 by 1080: (1920 - 800) / 2 is 560 and (1080 - 320) / 2 is 380.
    GameObject& window = uikit::element("Window", wait, 560, 380, 800, 320);
    uikit::panel(window, p.panel, 40).shaded = true;
    Text& text = uikit::label("Text", window, 48, 104, 704, 112, "LOBBY_WAITING", 44, p.text, true,
                              TextAnchor::MiddleCenter);
    text.gameObject().addComponent<TextLocalize>();
    wait.setActive(false);
}

// Over the board once the game's connection ends: what happened, that the
// game cannot go on, and the way to the menu.
void addConnectionLostDialog(GameObject& canvas, GameSceneController& scene, GameObject& quit) {
    const uikit::Palette& p = uikit::palette();
    GameObject& lost = GameObject::create("OnlineConnectionLostDialog", &canvas);
    lost.addComponent<RectTransform>().stretch();
    auto& veil = lost.addComponent<Image>();
    veil.color = {6, 8, 14, 190};
    veil.raycastTarget = true;  // nothing more is played on this board
    GameObject& window = uikit::element("Window", lost, 360, 300, 1200, 480);
    uikit::panel(window, p.panel, 40).shaded = true;
    uikit::label("Title", window, 48, 40, 1104, 112, "ONLINE_GAME_LOST", 44, p.text, true,
                 TextAnchor::MiddleCenter)
        .gameObject()
        .addComponent<TextLocalize>();
    uikit::label("Note", window, 48, 160, 1104, 136, "ONLINE_GAME_LOST_NOTE", uikit::kTextSize,
                 p.mutedText, false, TextAnchor::MiddleCenter)
        .gameObject()
        .addComponent<TextLocalize>();
    Button& menu = uikit::button("Menu", window, 400, 328, 400, GameTexts::endMenu, true);
    if (GameObject* caption = menu.gameObject().findChild("Text"))
        caption->addComponent<TextLocalize>();
    onClick(&menu, [self = Ref<GameSceneController>(&scene), quitRef = Ref<GameObject>(&quit)] {
        if (GameObject* q = quitRef.get()) q->setActive(true);
        if (GameSceneController* s = self.get()) s->toMenu();
    });
    lost.setActive(false);
}

}  // namespace

void addOnlineGameParts(GameObject& canvas, GameObject& rules, GameObject& drawDialog,
                        GameSceneController& scene) {
    const OnlineGameObjects online = addOnlineGameComponents(rules, &drawDialog);
    // Each half of the scene's draw dialog faces its player, black's with
    // the rest of black's side.
    if (DrawManagerOnline* d = online.draw.get()) d->turnsToFaceBlack = false;
    for (int i = 0; i < 2; ++i) {
        const int player = i + 1;
        const Ref<DrawManagerOnline> draw = online.draw;
        onClick(scene.acceptDraw[i].get(), [draw, player] {
            if (DrawManagerOnline* d = draw.get()) d->AcceptDrawOnline(player);
        });
        onClick(scene.refuseDraw[i].get(), [draw, player] {
            if (DrawManagerOnline* d = draw.get()) d->RefuseDrawOnline(player);
        });
        onClick(scene.withdrawDraw[i].get(), [draw, player] {
            if (DrawManagerOnline* d = draw.get()) d->RefuseDrawOnline(player);
        });
    }
    // The offer carries the offerer's agreement: the remote side hears it as
    // an acceptance, as it would from a peer whose offerer also accepted.
    scene.onDrawOffered
        .subscribe([draw = online.draw](int player) {
            if (DrawManagerOnline* d = draw.get()) d->AcceptDrawOnline(player);
        })
        .release();
    // Under the online object, so that leaving a local game does not touch
    // online play (a QuitOnline makes the connection if there is none).
    GameObject& quit = GameObject::create("QuitOnline", online.onlineManager.get());
    quit.addComponent<QuitOnline>();
    quit.setActive(false);
    const Ref<GameObject> quitRef = &quit;
    for (Button* leave : {scene.menuButton.get(), scene.endMenuButton.get()})
        onClick(leave, [quitRef] {
            if (GameObject* q = quitRef.get()) q->setActive(true);
        });
    addHostWaitingDialog(canvas);
    addConnectionLostDialog(canvas, scene, quit);
}

void sendHomeOnIdleLoss() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SmartFoxManager::idleLost
        .subscribe([] { LoadScene::instance().callScene(LoadScene::SCENE_HOME); })
        .release();
}
