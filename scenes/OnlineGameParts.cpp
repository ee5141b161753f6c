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
    if (!button) return;
    Subscription s = button->onClick.subscribe(std::move(action));
    s.release();
}

void addHostWaitingDialog(GameObject& canvas) {
    const uikit::Palette& p = uikit::palette();
    GameObject& wait = GameObject::create("OnlineWaitingPlayerDialog", &canvas);
    wait.addComponent<RectTransform>().stretch();
    auto& veil = wait.addComponent<Image>();
    veil.color = {6, 8, 14, 170};
    veil.raycastTarget = true;  // the board waits with the player
    GameObject& window = uikit::element("Window", wait, 560, 380, 800, 320);
    uikit::panel(window, p.panel, 40).shaded = true;
    Text& text = uikit::label("Text", window, 48, 104, 704, 112, "LOBBY_WAITING", 44, p.text, true,
                              TextAnchor::MiddleCenter);
    text.gameObject().addComponent<TextLocalize>();
    wait.setActive(false);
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
}

void sendHomeOnIdleLoss() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SmartFoxManager::idleLost
        .subscribe([] { LoadScene::instance().callScene(LoadScene::SCENE_HOME); })
        .release();
}
