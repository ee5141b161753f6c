// The game scenes, played through pointer events on the points and controls.
#include <set>

#include "GameSceneFixture.h"
#include "ai/AICharacters.h"
#include "audio/MenuClips.h"
#include "audio/MusicManager.h"
#include "board_view/CallEndGame.h"
#include "board_view/InGameSoundManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "localization/LanguageManager.h"
#include "localization/LocalizationCheck.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "rules/GameController.h"
#include "rules/VelaRegistration.h"
#include "scenes/Contrast.h"
#include "scenes/MoveList.h"
#include "scenes/TakeBackControls.h"

using engine::Color;
using engine::Vec2;

// Adds the scene's label list and a scripted surrender to the shared fixture. The per-player
// arrays in ctl are indexed from 0, white first, while the board numbers the players 1 and 2, so
// player p owns element p - 1; mixing the two presses the opponent's control.
class GameScene : public GameSceneFixture {
protected:
    // The argument true takes in labels on inactive objects, so the texts of closed dialogs are
    // checked without opening them. The pointers belong to the scene loaded at that moment and
    // have to be fetched again after each load.
    std::vector<engine::Text*> labels() const {
        return ctl->gameObject().getComponentsInChildren<engine::Text>(true);
    }
    // The side that opens the pause menu is the side that gives up, so the pause and confirm
    // buttons need the same index: the confirm button on the other half stays hidden. It works on
    // white's turn too, which is how callers get a quick win for white. The two frames let the end
    // dialog appear.
    void blackGivesUp() {
        click(ctl->pauseButton[1]);
        click(ctl->giveUpButton);
        click(ctl->confirmGiveUp[1]);
        frames(2);
    }
};

// The object's path in the scene, for messages.
std::string pathOf(const engine::GameObject& o) {
    // Recurses up to the root first and appends each name on the way back, so a label reads as
    // root/panel/label. An object without a parent is just its own name.
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name();
}

TEST(Contrast, RatiosMatchTheGuidelinesAroundTheThreshold) {
    // With relative luminance 1 for white and 0 for black, the guideline's formula gives (1 +
    // 0.05) / (0 + 0.05) = 21, the largest ratio there is. Equal colours give 1, the smallest.
    const Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_NEAR(contrast::ratio(black, white), 21.0f, 0.01f);
    EXPECT_NEAR(contrast::ratio(white, white), 1.0f, 1e-4f);
    // The lightest grey that still reads on white, and the next one up.
    EXPECT_GE(contrast::ratio(Color{0x76, 0x76, 0x76, 255}, white), 4.5f);
    // One step of grey crosses the limit: 0x76 on white comes to about 4.54 and 0x77 to about
    // 4.48. A rounding error or a wrong gamma curve in the luminance would show up at this pair
    // first.
    EXPECT_LT(contrast::ratio(Color{0x77, 0x77, 0x77, 255}, white), 4.5f);
    // A readable face is kept; a failing one is moved just far enough, the
    // right way for the caption.
    const Color darkGreen{0x1F, 0x2D, 0x14, 255};
    EXPECT_EQ(contrast::faceFor(darkGreen, white).r, darkGreen.r);
    // The two captions pull in opposite ways. On this red, white already reaches about 4.8, so the
    // face has next to no reason to change. The dark brown reaches only about 3.3, and since even
    // a black face would give it less than 1.5, the face has to become lighter.
    for (const Color text : {white, Color{0x2E, 0x20, 0x14, 255}}) {
        const Color face = contrast::faceFor(Color{0xC8, 0x46, 0x2E, 255}, text, 4.5f, false);
        EXPECT_GE(contrast::ratio(face, text), 4.5f);
        // The upper bound catches a search that overshoots, for instance one that jumps to plain
        // white or black. That would pass the 4.5 check above and still lose the theme's colour.
        EXPECT_LT(contrast::ratio(face, text), 4.9f) << "moved further than needed";
    }
}

// The flat face a label is read on: the nearest enclosing panel that is not
// fully transparent (a picture's colours cannot be judged).
const engine::Image* faceUnder(const engine::Text& t) {
    // The walk starts at the parent, so an image on the label's own object is not considered.
    // Fully transparent panels are passed over, and the first visible one decides: a plain colour
    // is returned, while a picture ends the search with null even if a flat panel lies further
    // out.
    for (const engine::GameObject* o = t.gameObject().parent(); o; o = o->parent())
        if (const auto* img = o->getComponent<engine::Image>())
            if (img->color.a > 0) return img->sprite.empty() ? img : nullptr;
    return nullptr;
}

TEST_F(GameScene, EveryLabelReadsOnAnOpaquePanelInEveryTheme) {
    // 214 of 255 is about 84 percent of full brightness. Dark text that just passes on the plain
    // face colour can fail on this darker end, which is why shaded panels are measured twice.
    const Color shade{214, 214, 214, 255};  // the darkest part of a shaded panel
    for (std::string_view theme : kGameThemes) {
        load(std::string(theme));
        for (const engine::Text* t : labels()) {
            const std::string where = std::string(theme) + " " + pathOf(t->gameObject());
            const engine::Image* face = faceUnder(*t);
            // Null means either that no visible panel encloses the label or that the nearest one
            // is a picture. The assertion leaves the test here because the checks below read
            // through the pointer.
            ASSERT_NE(face, nullptr) << where << ": not on a panel";
            // The ratio is computed from the panel's own colour, so it describes what the player
            // sees only if nothing shows through. With an alpha below 255 the real background
            // would be a mixture and the contrast figure below would mean nothing.
            EXPECT_EQ(face->color.a, 255) << where << ": what is behind shows through";
            EXPECT_GE(contrast::ratio(t->color, face->color), contrast::kReadable) << where;
            if (face->shaded) {
                EXPECT_GE(contrast::ratio(t->color, face->color * shade), contrast::kReadable)
                    << where << " (shaded bottom)";
            }
        }
        // A button on a dialog stands apart from it.
        for (const engine::Button* b :
             ctl->gameObject().getComponentsInChildren<engine::Button>(true)) {
            const auto* own = b->gameObject().getComponent<engine::Image>();
            // The comparison needs two flat colours. Buttons without an image of their own, with a
            // picture, or at the root are left out here, and two lines further down so are those
            // whose enclosing panel is missing, pictured or transparent.
            if (!own || !own->sprite.empty() || !b->gameObject().parent()) continue;
            const auto* under = b->gameObject().parent()->getComponentInParent<engine::Image>();
            if (!under || !under->sprite.empty() || under->color.a == 0) continue;
            // This is about the button's shape, not its caption, which the label loop has already
            // measured. A ratio of 1 would be a button in exactly its dialog's colour; 1.5 asks
            // for a visible edge.
            EXPECT_GE(contrast::ratio(own->color, under->color), 1.5f)
                << theme << " " << pathOf(b->gameObject()) << " melts into its dialog";
        }
        // Leaves the game scene before the next theme is loaded, so that each pass starts from a
        // new one. Whatever was reached through ctl belongs to the old scene and is not used
        // beyond this point.
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameScene, EveryTextItShowsHasAKeyWithATextInEveryLanguage) {
    load();
    // Two sources make up the key list: what the scene's objects carry, gathered here, and the
    // texts that code looks up by key while the game runs, appended below. A key used by code and
    // absent from GameTexts::lookedUp would escape this test.
    std::vector<std::string> keys = LocalizedKeys(ctl->gameObject());
    // Guards the test against itself. If the gathering returned nothing, there would be no missing
    // text to report and the check would pass without having looked at a single label; these three
    // keys prove that the search reached the scene.
    for (const char* k : {GameTexts::endTurn, GameTexts::drawQuestion, GameTexts::playAgain})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    keys.insert(keys.end(), GameTexts::lookedUp.begin(), GameTexts::lookedUp.end());
    // Reports each gap as a separate failure instead of stopping at the first, so one run lists
    // everything to translate. A key unknown to the tables is told apart from one that lacks a
    // text in certain languages.
    for (const MissingText& m : MissingTexts(keys)) {
        std::string langs;
        for (const auto& l : m.languages) langs += " " + l;
        ADD_FAILURE() << m.key << (m.absent ? " is not in the tables" : " has no text in" + langs);
    }
    // Every label is localized but the ones the scene fills with names.
    std::set<const engine::Text*> named = {ctl->name[0].get(),         ctl->name[1].get(),
                                           ctl->winText.get(),         ctl->velaName.get(),
                                           ctl->drawDeclined[0].get(), ctl->drawDeclined[1].get()};
    // The move lists show the notation, the same in every language.
    for (const auto& list : ctl->moveList) named.insert(list->text.get());
    // Works by exclusion: a label added to the scene fails here until it gets a TextLocalize
    // component or is entered in the set above as one whose text is filled in by code.
    for (const engine::Text* t : labels())
        if (!named.count(t)) {
            EXPECT_NE(t->gameObject().getComponent<TextLocalize>(), nullptr)
                << pathOf(t->gameObject()) << " shows \"" << t->text() << "\" as it is";
        }
}

TEST_F(GameScene, TheSceneSpeaksTheStoredLanguage) {
    // The expected French win text is spelled with escapes because its spaces matter: a no-break
    // space inside the verb and a narrow one before the exclamation mark. An ordinary space there
    // looks the same in an editor and fails the comparison.
    struct Case {
        const char* language;
        const char* white;
        const char* endTurn;
        const char* wins;
    } cases[] = {
        {"Français", "Blanc", "Fin du tour", "Blanc a\u00A0gagn\u00e9\u202F!"},
        {"English", "White", "End turn", "White wins!"},
        {"Malagasy", "Fotsy", "Hamarana ny anjara", "Fotsy no nandresy!"},
    };
    for (const Case& k : cases) {
        // The language is stored before load(), since the scene's texts and default names are
        // expected to be in it as soon as loading is done.
        engine::Settings::instance().setString(GameInit::kLanguageKey, k.language);
        load();
        EXPECT_EQ(ctl->name[0]->text(), k.white) << k.language;
        EXPECT_EQ(ctl->endTurn[0]->getComponentInChildren<engine::Text>(true)->text(), k.endTurn);
        // Black gives up, so the winner's sentence is about white and has to contain the same
        // localized name that the name label showed a moment ago.
        blackGivesUp();
        ASSERT_TRUE(endDialogShown()) << k.language;
        EXPECT_EQ(ctl->winText->text(), k.wins);
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameScene, ADefaultNameFollowsTheLanguageAPersonsNameStays) {
    engine::Settings& s = engine::Settings::instance();
    s.setString(GameInit::kLanguageKey, "Malagasy");
    // The stored name is a default, only in another language than the current one. It has to be
    // recognized as such and translated, while black's name matches no default and has to come
    // through unchanged.
    s.setString("nameJWhite", "White");  // stored by a game in English
    s.setString("nameJBlack", "Rasoherina");
    load();
    EXPECT_EQ(ctl->name[0]->text(), "Fotsy");
    EXPECT_EQ(ctl->name[1]->text(), "Rasoherina");
    // The translated name is written back to the settings as well. Without that the label would
    // say Fotsy while anything stored under the player's name still went by White.
    EXPECT_EQ(s.getString("nameJWhite"), "Fotsy") << "the series record uses the shown name";
}

// On a 16:9 screen and on the wider phones and squarer tablets, where the
// canvas is wider or taller than the reference area.
TEST_F(GameScene, EveryThemeLaysItsPointsOverTheBoardsPoints) {
    struct Size {
        int w, h;
    } screens[] = {{1920, 1080}, {2400, 1080}, {1440, 1080}, {1920, 1200}};
    for (const Size& screen : screens)
        for (std::string_view theme : kGameThemes) {
            // The screen size is set before loading, so the layout is worked out for it from the
            // start. The four sizes cover 16:9, 20:9, 4:3 and 16:10, each combined with every
            // theme.
            engine::Screen::set(screen.w, screen.h);
            const std::string on = std::string(theme) + " " + std::to_string(screen.w) + "x" +
                                   std::to_string(screen.h);
            load(std::string(theme));
            const auto* rt = ctl->board.get();
            ASSERT_NE(rt, nullptr);
            // height() is in canvas units, not pixels, which is why one number serves the four
            // screens: 0.75 x 1080 = 810. The board keeps its size when the canvas grows beyond
            // the reference area in either direction.
            EXPECT_NEAR(rt->height(), 810.0f, 0.5f) << "three quarters of the height";
            // Corners 0 and 2 are opposite each other: 0 has the smallest x and y, 2 the largest.
            // The expected points, the board's box and the dialogs' middle are all derived from
            // these two.
            Vec2 k[4];
            rt->worldCorners(k);
            // The point is taken as a fraction of the picture and laid over the corners. For c =
            // 4, r = 2 that is 500 / 1000 and 300 / 600, the exact middle of the board; for c = 0,
            // r = 0 it is a tenth in from the left and a sixth down from the top. World y grows
            // upwards, so rows are subtracted from the top edge.
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 9; ++c) {
                    // The picture's point (100 + 100 c, 100 + 100 r) of 1000 x 600, y down.
                    const Vec2 expected{k[0].x + (100 + 100 * c) / 1000.0f * (k[2].x - k[0].x),
                                        k[2].y - (100 + 100 * r) / 600.0f * (k[2].y - k[0].y)};
                    const Spot* s = ctl->spots[r][c].get();
                    ASSERT_NE(s, nullptr);
                    EXPECT_NEAR(centre(*s).x, expected.x, 1e-2) << on << " " << c << "," << r;
                    EXPECT_NEAR(centre(*s).y, expected.y, 1e-2) << on << " " << c << "," << r;
                }
            EXPECT_EQ(ctl->name[0]->text(), "White");
            EXPECT_EQ(ctl->name[1]->text(), "Black");
            EXPECT_EQ(board().currentPlayer, 1) << "white opens a direct start";
            // Black's controls face the other end of the device.
            const auto* blackSide =
                ctl->endTurn[1]->parent()->getComponent<engine::RectTransform>();
            EXPECT_FLOAT_EQ(blackSide->localRotation, 180.0f);
            // Each player's controls, name and thinking indicator lie on the
            // screen, off the board, and clear of one another.
            struct Box {
                std::string what;
                float x0, y0, x1, y1;
            };
            // Black's controls are turned by 180 degrees, so their corner 0 lies at the upper
            // right. Taking the smaller and larger value of each pair restores x0 <= x1 and y0 <=
            // y1, which the overlap and screen tests below rely on.
            auto boxOf = [](const std::string& what, const engine::GameObject& o) {
                Vec2 e[4];
                o.getComponent<engine::RectTransform>()->worldCorners(e);
                return Box{what, std::min(e[0].x, e[2].x), std::min(e[0].y, e[2].y),
                           std::max(e[0].x, e[2].x), std::max(e[0].y, e[2].y)};
            };
            std::vector<Box> parts;
            for (int p = 0; p < 2; ++p) {
                const std::string who = p ? "black " : "white ";
                parts.push_back(boxOf(who + "end turn", *ctl->endTurn[p]));
                parts.push_back(boxOf(who + "pause", ctl->pauseButton[p]->gameObject()));
                parts.push_back(boxOf(who + "name", *ctl->name[p]->gameObject().parent()));
                parts.push_back(boxOf(who + "thinking", *ctl->thinking[p]));
            }
            const Box onBoard{"the board", k[0].x, k[0].y, k[2].x, k[2].y};
            // Two boxes overlap when their ranges cross on both axes. The comparisons are strict,
            // so boxes that merely share an edge count as clear of each other.
            auto overlap = [](const Box& a, const Box& b) {
                return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            };
            // World coordinates are compared directly with the screen size, so they are pixels
            // with the origin in one corner, unlike the canvas units of height() above.
            auto onScreen = [&](const Box& a) {
                return a.x0 >= 0 && a.y0 >= 0 && a.x1 <= screen.w && a.y1 <= screen.h;
            };
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const Box& a = parts[i];
                EXPECT_TRUE(onScreen(a)) << on << ": " << a.what << " leaves the screen";
                EXPECT_FALSE(overlap(a, onBoard)) << on << ": " << a.what << " covers the board";
                // Starting at i + 1 compares each pair once and never a box with itself. Four
                // parts for each of two players make 8 boxes and 28 pairs, white's against black's
                // included.
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(overlap(a, parts[j]))
                        << on << ": " << a.what << " and " << parts[j].what;
            }
            // The dialogs open over the middle of the board.
            std::vector<Box> dialogs = {boxOf("pause menu", *ctl->pauseAdapter->menuPanel),
                                        boxOf("end dialog", ctl->endDialog->gameObject())};
            for (int p = 0; p < 2; ++p) {
                dialogs.push_back(boxOf("draw half", *ctl->acceptDraw[p]->gameObject().parent()));
                // Each player's half is reached through its button: one parent up for the draw,
                // two for giving up, where the confirm button sits one level deeper. Moving a
                // button to another level of the hierarchy changes which box is measured here.
                dialogs.push_back(
                    boxOf("give-up half", *ctl->confirmGiveUp[p]->gameObject().parent()->parent()));
            }
            for (const Box& d : dialogs) {
                EXPECT_TRUE(onScreen(d)) << on << ": " << d.what << " leaves the screen";
                // Only the horizontal middle is compared. The halves of a dialog sit towards their
                // players, so their vertical middles are not those of the board.
                EXPECT_NEAR((d.x0 + d.x1) / 2, (k[0].x + k[2].x) / 2, 0.5f)
                    << on << ": " << d.what << " is off the board's middle";
            }
            eng.scenes().loadScene("void");
            frames(2);
        }
}

TEST_F(GameScene, EachAcceptedMoveIsLoggedWithTheBoard) {
    load();
    // The capture starts after load(), so messages from setting up the scene cannot satisfy or
    // spoil the checks. It keeps growing through the test, which is why the absence of any move
    // has to be checked before the first real step.
    engine::LogCapture log;
    drag(5, 2, Vec2{-cell() * 0.3f, 0});  // too short: nothing to log
    EXPECT_FALSE(log.contains("moved"));
    // In the board text the rows run from the top, separated by slashes, and a dot is an empty
    // point. The middle row starts as wbwb.wbwb. While the choice is pending the pawn has moved
    // but nothing is taken: wbwbw.bwb still shows both black candidates, at columns 3 and 6.
    step(5, 2, -1, 0);  // approach (3,2) or withdrawal (6,2)
    EXPECT_TRUE(
        log.contains("game scene: white moved 5,2 -> 4,2, choice pending; board "
                     "bbbbbbbbb/bbbbbbbbb/wbwbw.bwb/wwwwwwwww/wwwwwwwww"));
    tap(at(3, 2));
    EXPECT_TRUE(
        log.contains("game scene: capture chosen at 3,2; board "
                     "bbbbbbbbb/bbbbbbbbb/wbw.w.bwb/wwwwwwwww/wwwwwwwww"));
    endTurn(1);
    EXPECT_TRUE(log.contains("game scene: turn to black"));
    // Black goes from column 6 to column 5. Ahead stands the white pawn on column 4, behind the
    // one on column 7; choosing the latter turns wbw.w.bwb into wbw.wb..b. Column 8 stays because
    // it is black's own.
    step(6, 2, -1, 0);  // approach (4,2) or withdrawal (7,2)
    tap(at(7, 2));
    EXPECT_TRUE(
        log.contains("game scene: capture chosen at 7,2; board "
                     "bbbbbbbbb/bbbbbbbbb/wbw.wb..b/wwwwwwwww/wwwwwwwww"));
    endTurn(2);
    // The diagonal step runs on into (7,1) and (8,0), which both fall. Behind the start lies
    // (4,4), a white pawn, so there is no withdrawal to choose and the message appears at once,
    // without a pending choice.
    step(5, 3, 1, -1);  // approach only: (7,1), (8,0)
    EXPECT_TRUE(
        log.contains("game scene: white moved 5,3 -> 6,2; board "
                     "bbbbbbbb./bbbbbbb.b/wbw.wbw.b/wwwww.www/wwwwwwwww"));
}

TEST_F(GameScene, DragsMoveOnlyAnActivePawnByOneStep) {
    load();
    const float c = cell();
    // The order matters, since the cases share one game: the four refused drags come first and
    // leave the starting position intact, and the accepted one is last. Screen y grows upwards
    // while rows count downwards, so a drag of {0, c} goes from row 3 to row 2. The black pawn at
    // (3,2) is dragged to the empty centre, so only its colour speaks against the move.
    struct Case {
        const char* what;
        int col, row;
        Vec2 by;
        bool moves;
    } cases[] = {
        {"too short", 4, 3, {0, c * 0.3f}, false}, {"too long", 4, 3, {0, c * 4.0f}, false},
        {"inactive pawn", 0, 4, {0, c}, false},    {"the other colour", 3, 2, {c, 0}, false},
        {"active pawn north", 4, 3, {0, c}, true},
    };
    for (const Case& k : cases) {
        const uint32_t before = pawnAt(k.col, k.row);
        drag(k.col, k.row, k.by);
        if (k.moves) {
            EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE) << k.what;
            EXPECT_EQ(pawnAt(4, 3), Board::PAWN_IS_NONE) << k.what;
            EXPECT_EQ(pawnAt(4, 1), Board::PAWN_IS_NONE) << k.what << ": approach capture";
        } else {
            EXPECT_EQ(pawnAt(k.col, k.row), before) << k.what;
            // The pawn staying in place is not enough: the centre must be empty and the move count
            // still zero, or a drag could have been half carried out.
            EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_NONE) << k.what;
            EXPECT_EQ(board().moveCount, 0) << k.what;
        }
    }
}

TEST_F(GameScene, TouchingAMarkedPawnChoosesThatCapture) {
    load();
    step(5, 2, -1, 0);  // approach takes (3,2), withdrawal (6,2): the choice is pending
    ASSERT_TRUE(board().isWaitingCapture);
    // getPawnAt() returns the point's flags together with its colour, so a mark is tested with a
    // bitwise and. pawnAt() gives a value that can be compared with a colour directly.
    EXPECT_TRUE(board().getPawnAt(3, 2) & Board::POSITION_IS_WAITING_CAPTURE);
    EXPECT_TRUE(board().getPawnAt(6, 2) & Board::POSITION_IS_WAITING_CAPTURE);
    // White has moved, which would normally allow the turn to end. Here it must not, because the
    // step's capture is still open and black would otherwise play on an unsettled board.
    endTurn(1);
    EXPECT_EQ(board().currentPlayer, 1) << "no end of turn while a choice is pending";
    tap(at(6, 2));
    EXPECT_FALSE(board().isWaitingCapture);
    EXPECT_EQ(pawnAt(6, 2), Board::PAWN_IS_NONE) << "withdrawal chosen";
    // The line not chosen keeps its pawn; one step takes in one direction, never in both.
    EXPECT_EQ(pawnAt(3, 2), Board::PAWN_IS_BLACK);
}

TEST_F(GameScene, TheEndOfTurnControlPassesOnlyAfterAMove) {
    load();
    endTurn(1);
    EXPECT_EQ(board().currentPlayer, 1) << "white has not moved";
    // Wrong on two counts, the control's owner and the missing move. The first accepted end of
    // turn comes only after white's own step, through white's own control.
    endTurn(2);
    EXPECT_EQ(board().currentPlayer, 1) << "black's control during white's turn";
    step(4, 3, 0, -1);
    endTurn(1);
    EXPECT_EQ(board().currentPlayer, 2);
}

TEST_F(GameScene, APawnTappedThenItsDestinationTappedMovesAsADragWould) {
    load();
    tap(at(4, 3));
    // The first tap only selects; the second one, on the destination, makes the move. Until then
    // the selection is a flag on the pawn's point, and the board is otherwise unchanged.
    EXPECT_TRUE(board().getPawnAt(4, 3) & Board::PAWN_IS_SELECTED);
    tap(at(4, 2));  // the empty centre
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(4, 3), Board::PAWN_IS_NONE);
    EXPECT_EQ(pawnAt(4, 1), Board::PAWN_IS_NONE) << "the same approach capture as a drag";
    EXPECT_EQ(pawnAt(4, 0), Board::PAWN_IS_NONE);
}

TEST_F(GameScene, ATapBesideTheBoardTakesTheWaitingPawnBack) {
    load();
    // at() gives the middle of a point, so half a cell further out is the edge of the outermost
    // column's touch area. The board is centred on the screen, hence twice its x is the right
    // edge: a board at 960 means a screen 1920 wide.
    const float boardLeft = at(0, 2).x - cell() / 2;
    const float boardRight = at(8, 2).x + cell() / 2;
    const float screenRight = 2 * ctl->board->position().x;
    const engine::Vec2 where[] = {
        {boardLeft / 2, at(0, 2).y + cell()},                   // the strip on the left
        {(boardRight + screenRight) / 2, at(8, 2).y - cell()},  // the strip on the right
        {boardLeft / 2, at(0, 0).y},                            // higher on the left
    };
    for (const engine::Vec2 p : where) {
        // The pawn is selected again for each place, and the assertion confirms it. Otherwise a
        // second or third tap would find nothing selected and pass without testing anything.
        tap(at(4, 3));
        ASSERT_TRUE(board().getPawnAt(4, 3) & Board::PAWN_IS_SELECTED);
        tap(p);
        EXPECT_FALSE(board().getPawnAt(4, 3) & Board::PAWN_IS_SELECTED) << p.x << "," << p.y;
        EXPECT_EQ(board().moveCount, 0);
    }
}

TEST_F(GameScene, ATurnThatCannotGoOnEndsByItselfUnlessTheOptionIsOff) {
    for (const bool on : {true, false}) {
        // The option is stored before loading. Both passes then play the same step with the same
        // waits, so the difference at the end comes from the option alone.
        engine::Settings::instance().setInt("autoEndTurn", on ? 1 : 0);
        load();
        auto* face = ctl->endTurn[0]->findChild("Face")->getComponent<engine::Button>();
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->interactable) << "nothing to end before a move";
        // The step has to leave no further capture, as that is what makes the turn end by itself.
        // The pawns behind (4,3) are white's own, so there is no choice to make either.
        step(4, 3, 0, -1);  // takes (4,1) and (4,0); nothing more from (4,2)
        ASSERT_EQ(board().moveCount, 1);
        EXPECT_TRUE(face->interactable) << "white may end the turn";
        frames(10);  // the 0.06 s of the step, and 0.2 s more
        EXPECT_EQ(board().currentPlayer, 1) << "the result stays in sight a moment";
        // Two people: time to reach the take-back before the turn is over.
        frames(50);
        EXPECT_EQ(board().currentPlayer, 1) << "still white's after 1.26 s";
        // A frame is 0.02 s here: 10 and 50 frames plus the step's 0.06 s gave 1.26 s, and 25 more
        // bring it to 1.76 s. The turn has to pass between those two times, so a change of the
        // delay beyond either end fails one of the checks.
        frames(25);
        EXPECT_EQ(board().currentPlayer, on ? 2 : 1) << (on ? "on" : "off");
        // With the option on, the turn has passed and white has nothing left to end. With it off,
        // the control stays available, as it is the only way to hand over the turn.
        EXPECT_EQ(face->interactable, !on);
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameScene, TheSideThatMustChooseACaptureIsToldSo) {
    struct Case {
        const char* language;
        const char* prompt;
    } cases[] = {
        {"Français", "Choisissez la ligne \u00e0 prendre"},
        {"English", "Choose which line to take"},
        {"Malagasy", "Fidio ny tsipika hohaninao"},
    };
    for (const Case& k : cases) {
        engine::Settings::instance().setString(GameInit::kLanguageKey, k.language);
        load();
        EXPECT_FALSE(ctl->choicePrompt[0]->activeSelf()) << k.language;
        step(5, 2, -1, 0);  // approach (3,2) or withdrawal (6,2)
        ASSERT_TRUE(board().isWaitingCapture);
        // The prompt appears on the side that moved and goes away with the choice, so its
        // visibility follows isWaitingCapture for that player.
        EXPECT_TRUE(ctl->choicePrompt[0]->activeSelf()) << k.language;
        EXPECT_FALSE(ctl->choicePrompt[1]->activeSelf()) << "black has nothing to choose";
        EXPECT_EQ(ctl->choicePrompt[0]->getComponentInChildren<engine::Text>()->text(), k.prompt);
        tap(at(3, 2));
        EXPECT_FALSE(ctl->choicePrompt[0]->activeSelf()) << k.language << ": chosen";
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameScene, TheLastTurnsPathStaysFaintUntilTheNextStep) {
    load();
    engine::GameObject* last = ctl->board->gameObject().findChild("Last turn");
    engine::GameObject* trails = ctl->board->gameObject().findChild("Trails");
    ASSERT_TRUE(last && trails);
    // An object asked to be destroyed can remain among its parent's children for a while. Counting
    // only the others gives what is going to stay, without having to wait for the removal.
    auto live = [](engine::GameObject* o) {
        int n = 0;
        for (engine::GameObject* c : o->children())
            if (!c->destroyRequested()) ++n;
        return n;
    };
    step(4, 3, 0, -1);
    ASSERT_EQ(live(trails), 1);
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    // Ending the turn moves the path from one container to the other: the trails of the running
    // turn are empty and the faint one holds white's step.
    EXPECT_EQ(live(trails), 0);
    EXPECT_EQ(live(last), 1) << "white's step still shows";
    const auto* faint = last->getComponent<engine::CanvasGroup>();
    ASSERT_NE(faint, nullptr);
    EXPECT_GT(faint->alpha, 0.0f);
    EXPECT_LT(faint->alpha, 1.0f) << "drawn faintly";
    // The faint path lies over the board's points. If it took part in hit testing, it could
    // swallow the taps meant for the pawns below it.
    EXPECT_FALSE(faint->blocksRaycasts);
    frames(100);
    EXPECT_EQ(live(last), 1) << "as long as black has not moved";
    ASSERT_TRUE(personActs());  // black's first step
    // White had already made a step, so a count of 1 shows that moveCount starts anew with each
    // turn. This first step is also the moment the old path gives way to a new trail.
    ASSERT_EQ(board().moveCount, 1);
    EXPECT_EQ(live(last), 0);
    EXPECT_EQ(live(trails), 1);
}

TEST_F(GameScene, TheComputersControlsDoNothing) {
    // The name alone decides who plays: a character's name stored for black makes player 2 the
    // computer when the scene loads.
    engine::Settings::instance().setString("nameJBlack", "CareFree(AI)");
    load();
    EXPECT_EQ(board().nonHumanPlayer, 2);
    click(ctl->pauseButton[1]);
    EXPECT_FALSE(ctl->pauseMenu->activeSelf()) << "black's pause belongs to the computer";
    step(4, 3, 0, -1);
    // White has moved, so the turn could end, but not through the computer's control. The same
    // request from white's side is accepted two lines below.
    endTurn(2);
    EXPECT_EQ(board().currentPlayer, 1) << "the computer's end of turn";
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    EXPECT_TRUE(ctl->thinking[1]->activeSelf()) << "the computer side shows it is thinking";
    // Its name and thinking face the person, not the empty end of the table.
    EXPECT_FLOAT_EQ(ctl->thinking[1]->getComponent<engine::RectTransform>()->localRotation, 0.0f);
    EXPECT_FLOAT_EQ(
        ctl->name[1]->gameObject().parent()->getComponent<engine::RectTransform>()->localRotation,
        0.0f);
    // It is the computer's turn at this point. The person's pause button does not depend on whose
    // turn it is.
    click(ctl->pauseButton[0]);
    EXPECT_TRUE(ctl->pauseMenu->activeSelf()) << "white's pause works";
    EXPECT_TRUE(PauseManager::isPaused);
}

TEST_F(GameScene, PauseMenuDrawAndGiveUp) {
    load();
    click(ctl->pauseButton[1]);
    ASSERT_TRUE(ctl->pauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(
        ctl->pauseAdapter->menuPanel->getComponent<engine::RectTransform>()->localRotation, 180)
        << "the menu faces black, who opened it";
    click(ctl->resumeButton);
    EXPECT_FALSE(ctl->pauseMenu->activeSelf());
    EXPECT_FALSE(PauseManager::isPaused);

    // The offerer's half says the offer waits; only the other half asks.
    GameController& c = *ctl->controller;
    // Plays one offer from either side and checks both halves of the dialog, where each pair of
    // controls shows on exactly one half. An assertion that fails inside the lambda leaves the
    // lambda only, so the test would go on with the clicks after it.
    auto offeredBy = [&](int player) {
        click(ctl->pauseButton[player - 1]);
        click(ctl->drawButton);
        ASSERT_TRUE(ctl->drawDialog->activeSelf());
        for (int i = 0; i < 2; ++i) {
            const bool offerer = i + 1 == player;
            SCOPED_TRACE(offerer ? "the offerer's half" : "the other half");
            EXPECT_EQ(ctl->drawAsk[i]->activeInHierarchy(), !offerer);
            EXPECT_EQ(ctl->acceptDraw[i]->gameObject().activeInHierarchy(), !offerer);
            EXPECT_EQ(ctl->drawOffer[i]->activeInHierarchy(), offerer);
            EXPECT_EQ(ctl->drawWaiting[i]->activeInHierarchy(), offerer);
            EXPECT_EQ(ctl->withdrawDraw[i]->gameObject().activeInHierarchy(), offerer);
        }
        EXPECT_EQ(c.drawAccepted1, player == 1) << "the offer is the offerer's agreement";
        EXPECT_EQ(c.drawAccepted2, player == 2);
    };
    offeredBy(1);
    // Player 1 offered, so element 1, black's half, holds the refusal. It closes the dialog
    // without ending the game.
    click(ctl->refuseDraw[1]);
    EXPECT_FALSE(ctl->drawDialog->activeSelf());
    EXPECT_FALSE(endDialogShown());
    offeredBy(2);
    // An agreement left over from the refused offer would complete black's new one at once, and
    // the game would be drawn although white had said nothing this time.
    EXPECT_FALSE(c.drawAccepted1) << "the refusal forgot white's earlier offer";
    click(ctl->withdrawDraw[1]);
    EXPECT_FALSE(ctl->drawDialog->activeSelf()) << "withdrawn";
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_FALSE(c.drawAccepted1 || c.drawAccepted2);
    EXPECT_FALSE(endDialogShown());
    offeredBy(1);
    click(ctl->acceptDraw[1]);
    frames(2);
    ASSERT_TRUE(endDialogShown()) << "one acceptance besides the offer concludes the draw";
    EXPECT_TRUE(ctl->endDialog->drawMessage->activeSelf());
    EXPECT_FALSE(ctl->velaBox->activeSelf()) << "no winner to register after a draw";
}

TEST_F(GameScene, GivingUpEndsTheGameForTheOpponent) {
    load();
    click(ctl->pauseButton[0]);
    click(ctl->giveUpButton);
    ASSERT_TRUE(ctl->surrenderDialog->activeSelf());
    EXPECT_FALSE(ctl->pauseMenu->activeSelf());
    // Until white confirms nothing is decided: black's half reads only that
    // the game waits.
    std::vector<std::string> blackReads;
    // Gathers hidden labels too and then keeps those really in sight. Comparing the whole list,
    // not searching it for one sentence, makes any extra text on black's half a failure.
    for (const engine::Text* t :
         ctl->surrender->surrendMessage2->parent()->getComponentsInChildren<engine::Text>(true))
        if (t->gameObject().activeInHierarchy()) blackReads.push_back(t->text());
    EXPECT_EQ(blackReads, std::vector<std::string>{"The game is paused\u2026"});
    EXPECT_TRUE(ctl->confirmGiveUp[0]->gameObject().activeInHierarchy());
    EXPECT_FALSE(ctl->confirmGiveUp[1]->gameObject().activeInHierarchy());
    // The cancelled attempt comes first to show that it leaves nothing behind; the same three
    // steps, confirmed this time, then end the game.
    click(ctl->cancelGiveUp[0]);
    EXPECT_FALSE(ctl->surrenderDialog->activeSelf());
    EXPECT_FALSE(endDialogShown());
    click(ctl->pauseButton[0]);
    click(ctl->giveUpButton);
    click(ctl->confirmGiveUp[0]);
    frames(2);
    ASSERT_TRUE(endDialogShown());
    EXPECT_EQ(ctl->winText->text(), "Black wins!");
    // The vela offer says what being vela means.
    ASSERT_TRUE(ctl->velaBox->activeInHierarchy());
    std::vector<std::string> velaReads;
    for (const engine::Text* t : ctl->velaBox->getComponentsInChildren<engine::Text>(true))
        if (t->gameObject().activeInHierarchy()) velaReads.push_back(t->text());
    // The order is that of the labels in the hierarchy: question, explanation, then the winner's
    // name. Rearranging the box changes the list even if no text does.
    const std::vector<std::string> vela = {
        "Who plays vela in the next game?",
        "The vela player has a handicap: one move per turn and one pawn per capture.", "Black"};
    EXPECT_EQ(velaReads, vela);
    EXPECT_FLOAT_EQ(
        ctl->endDialog->gameObject().getComponent<engine::RectTransform>()->localRotation, 180.0f)
        << "black's win faces black";
}

// A draw offered to a computer character gets its answer: it declines, the
// person reads so on their half, the dialog closes and the game goes on; the
// person's agreement, given by the offer, goes with it.
TEST_F(GameScene, AComputerCharacterDeclinesADrawAndTheGameGoesOn) {
    engine::Settings::instance().setString("nameJBlack", "Glutton(AI)");
    load();
    click(ctl->pauseButton[0]);
    click(ctl->drawButton);
    ASSERT_TRUE(ctl->drawDialog->activeSelf());
    EXPECT_TRUE(ctl->drawOffer[0]->activeInHierarchy()) << "the person offered";
    EXPECT_TRUE(ctl->drawWaiting[0]->activeInHierarchy());
    EXPECT_FALSE(ctl->acceptDraw[1]->interactable) << "nobody answers for the computer here";
    EXPECT_TRUE(ctl->controller->drawAccepted1);
    // The checks fall after 30, 70 and 200 frames. The answer has to arrive between the first two,
    // and the dialog has to stay long enough to be read at the second and be gone by the third.
    frames(30);  // half a second: no answer yet
    EXPECT_TRUE(ctl->drawDialog->activeSelf());
    EXPECT_FALSE(ctl->drawDeclined[0]->gameObject().activeSelf());
    frames(40);
    ASSERT_TRUE(ctl->drawDialog->activeSelf());
    ASSERT_TRUE(ctl->drawDeclined[0]->gameObject().activeSelf());
    EXPECT_EQ(ctl->drawDeclined[0]->text(), "Glutton(AI) declines the draw.");
    EXPECT_FALSE(ctl->drawWaiting[0]->activeSelf());
    // Once declined, the offer can no longer be taken back; a withdrawal at this point would act
    // on an offer that has its answer.
    EXPECT_FALSE(ctl->withdrawDraw[0]->interactable) << "the answer is given";
    frames(130);
    EXPECT_FALSE(ctl->drawDialog->activeSelf());
    EXPECT_FALSE(ctl->drawDeclined[0]->gameObject().activeSelf());
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_FALSE(endDialogShown()) << "no draw against a computer that declined";
    // The person's agreement has to be cleared with the dialog. Kept, it would count as half of a
    // draw nobody is offering any more.
    EXPECT_FALSE(ctl->controller->drawAccepted1 || ctl->controller->drawAccepted2);
    step(4, 3, 0, -1);
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE) << "the game goes on";
}

// The take-back control and the pause menu's way back to the game are two
// different things: they never read alike.
TEST_F(GameScene, TheTakeBackAndTheResumeReadApartInEveryLanguage) {
    for (const char* language : LanguageManager::kLanguages) {
        engine::Settings::instance().setString(GameInit::kLanguageKey, language);
        load();
        const auto* takeBack = ctl->gameObject().getComponentInChildren<TakeBackControls>(true);
        ASSERT_NE(takeBack, nullptr);
        click(ctl->pauseButton[0]);  // both in sight, as a player sees them
        ASSERT_TRUE(ctl->pauseMenu->activeInHierarchy());
        for (const auto& b : takeBack->button) {
            ASSERT_TRUE(b);
            const std::string back =
                b->gameObject().getComponentInChildren<engine::Text>(true)->text();
            const std::string resume =
                ctl->resumeButton->gameObject().getComponentInChildren<engine::Text>(true)->text();
            // An empty caption differs from any other text, so the comparison below would accept
            // it. Ruling out blanks first makes the difference meaningful.
            EXPECT_FALSE(back.empty() || resume.empty()) << language;
            EXPECT_NE(back, resume) << language;
        }
        eng.scenes().loadScene("void");
        frames(2);
    }
}

// Once the end dialog shows, the game is over: nothing around the dialog
// plays on, neither a person's control nor the computer.
TEST_F(GameScene, NothingPlaysOnOnceTheGameIsOver) {
    for (const bool computer : {false, true}) {
        SCOPED_TRACE(computer ? "against the computer" : "two people");
        // The second pass stores a computer's name for black, and each pass begins by resetting
        // the settings so that none carry over. The language is set again after the reset, not
        // before.
        freshGameSettings();
        engine::Settings::instance().setString(GameInit::kLanguageKey, "English");
        if (computer) engine::Settings::instance().setString("nameJBlack", "Glutton(AI)");
        load();
        step(4, 3, 0, -1);
        if (computer) {
            // White gives up while the computer is thinking about its turn.
            endTurn(1);
            // Five frames are well short of the computer's reply, so the surrender comes while its
            // turn is under way. That is the case in which a move already being thought out could
            // still arrive after the end.
            frames(5);
            ASSERT_EQ(board().currentPlayer, 2);
        }
        int announced = 0;
        auto counted = board().onGameOver.subscribe([&](int) { ++announced; });
        click(ctl->pauseButton[0]);
        click(ctl->giveUpButton);
        click(ctl->confirmGiveUp[0]);
        frames(2);
        ASSERT_TRUE(endDialogShown());
        ASSERT_EQ(announced, 1);
        // Turn and move count are noted once the dialog shows and compared after the wait and the
        // clicks. The log capture begins here as well, so the moves made before the surrender do
        // not count.
        const int player = board().currentPlayer;
        const int moves = board().moveCount;
        engine::LogCapture log;
        // Past the computer's time limit: the computer neither moves nor
        // loses on time.
        frames(100 * 50);
        // 5000 frames of 0.02 s are 100 s. The log would show a move even if a later end of turn
        // had set the move count back to the same number.
        EXPECT_FALSE(log.contains("moved")) << "a move after the end";
        EXPECT_EQ(board().moveCount, moves);
        EXPECT_EQ(announced, 1) << "the end announced again";
        EXPECT_FALSE(ctl->thinking[1]->activeSelf()) << "thinking after the end";
        // Tries the controls of both sides, as either might be the one still listening after the
        // end.
        for (int p = 1; p <= 2; ++p) {
            endTurn(p);
            click(ctl->pauseButton[p - 1]);
        }
        EXPECT_EQ(board().currentPlayer, player) << "an end of turn after the end";
        EXPECT_FALSE(ctl->pauseMenu->activeSelf()) << "a pause after the end";
        EXPECT_FALSE(PauseManager::isPaused);
        eng.scenes().loadScene("void");
        frames(2);
    }
}

// The end dialog faces the person who reads it: in a game between two people
// the winner, at either end of the device; against the computer the person,
// who sees the board from their own side, black's when they play black.
TEST_F(GameScene, TheEndDialogFacesItsReader) {
    // givesUp names the loser, so 1 makes black the winner. The last two rows have a person losing
    // to the computer: the dialog faces the loser there, because no one sits at the winner's end.
    struct Case {
        const char* white;
        const char* black;
        int givesUp;
        bool readFromTheTop;  // upside down on the screen
    } cases[] = {
        {"White", "Black", 1, true},          // black wins, at the top end
        {"White", "Black", 2, false},         // white wins
        {"CareFree(AI)", "Rasoa", 2, false},  // the computer wins; the person reads
        {"Rasoa", "CareFree(AI)", 1, false},  // the same from white's side
    };
    for (const Case& k : cases) {
        const std::string what = std::string(k.white) + " - " + k.black;
        freshGameSettings();
        engine::Settings& s = engine::Settings::instance();
        s.setString(GameInit::kLanguageKey, "English");
        s.setString("nameJWhite", k.white);
        s.setString("nameJBlack", k.black);
        load();
        click(ctl->pauseButton[k.givesUp - 1]);
        click(ctl->giveUpButton);
        click(ctl->confirmGiveUp[k.givesUp - 1]);
        frames(2);
        ASSERT_TRUE(endDialogShown()) << what;
        const auto* rt = ctl->endDialog->gameObject().getComponent<engine::RectTransform>();
        // On the screen the view's own turn counts too.
        const bool viewTurned =
            engine::Screen::orientation() == engine::Orientation::LandscapeRight;
        // The first matrix element is negative when the dialog is turned by half a turn. A turned
        // view adds another half turn, and two cancel out, which the inequality expresses: turned
        // dialog in a turned view, true != true, gives false, upright for the reader.
        EXPECT_EQ((rt->localToWorld().a < 0) != viewTurned, k.readFromTheTop) << what;
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameScene, ATwoPersonGamePlayedByDragsEndsWithTheWinnersMessage) {
    // Set before load(), which shows that the board outlives the scene: a value from an earlier
    // game is still there when the next one starts, and loading has to clear it.
    board().nonHumanPlayer = 2;  // left over from a game against the computer
    load();
    EXPECT_EQ(board().nonHumanPlayer, 0) << "a game between two people clears it";
    int actions = 0;
    // The condition also plays the game: each call makes at most one action and then reports that
    // the end is not reached. The limits of 3000 actions and 20000 rounds turn an endless game
    // into a failure with the counts printed.
    ASSERT_TRUE(runUntil(
        [&] {
            if (endDialogShown()) return true;
            // Player 0 means that nobody is to move, and the order of the tests keeps personActs()
            // from being called then. Only actions that were really carried out are counted.
            if (board().currentPlayer != 0 && actions < 3000 && personActs()) ++actions;
            return false;
        },
        20000))
        << actions << " actions, " << board().countPawn(1) << " white, " << board().countPawn(2)
        << " black, player " << int(board().currentPlayer) << " moves " << board().moveCount;
    const int w = board().countPawn(1), b = board().countPawn(2);
    // No one gives up or agrees to a draw here, so the game can end only by one side losing its
    // last pawn. The side with pawns left is then the winner the text has to name.
    ASSERT_TRUE(w == 0 || b == 0) << w << " white, " << b << " black";
    const std::string winner = w > 0 ? "White" : "Black";
    EXPECT_EQ(ctl->winText->text(), winner + " wins!");
    EXPECT_TRUE(ctl->endDialog->winMessage->activeSelf());
    EXPECT_FALSE(ctl->endDialog->loseMessage->activeSelf());
}

class GameAgainstComputer : public GameSceneFixture,
                            public ::testing::WithParamInterface<std::string_view> {};

TEST_P(GameAgainstComputer, APersonPlaysTheCharacterToTheEnd) {
    engine::Settings::instance().setString("nameJBlack", std::string(GetParam()));
    load();
    ASSERT_EQ(board().nonHumanPlayer, 2);
    int turns = 0;
    // Counts the changes of turn, by which the loop below recognizes a game that goes nowhere.
    auto counted = board().onPlayerSwitched.subscribe([&](int) { ++turns; });
    ASSERT_TRUE(runUntil(
        [&] {
            if (endDialogShown()) return true;
            // The computer plays its own turns; the person only theirs, and
            // gives up when the game goes nowhere.
            if (board().currentPlayer == 1 && !PauseManager::isPaused) {
                // Past 300 changes of turn the person gives up, which bounds the test for
                // characters that avoid the final capture. The result is then a win for player 2,
                // and the checks below hold for it as well.
                if (turns > 300) {
                    click(ctl->pauseButton[0]);
                    click(ctl->giveUpButton);
                    click(ctl->confirmGiveUp[0]);
                } else {
                    personActs();
                }
            }
            return false;
        },
        200000))
        << turns << " turns";
    const int winner = ctl->endDialog->winner;
    ASSERT_TRUE(winner == 1 || winner == 2);
    // Against the computer there is one reader, so the message depends on who won: lost if the
    // winner is player 2, won if it is player 1. Between two people the win message shows either
    // way.
    EXPECT_EQ(ctl->endDialog->loseMessage->activeSelf(), winner == 2);
    EXPECT_EQ(ctl->endDialog->winMessage->activeSelf(), winner == 1);
    EXPECT_GT(turns, 2);
}

INSTANTIATE_TEST_SUITE_P(EveryCharacter, GameAgainstComputer,
                         ::testing::ValuesIn(AICharacters::kNames.begin(),
                                             AICharacters::kNames.end()),
                         [](const auto& info) {
                             // Test names may not contain parentheses, so the name is cut before
                             // the first one: Glutton(AI) becomes Glutton. A name without one
                             // stays whole, as find() then returns npos.
                             std::string n(info.param);
                             return n.substr(0, n.find('('));
                         });

TEST_F(GameScene, ASeriesRegistersTheWinnerAsVelaMasterAndLiftsItAtFivePawns) {
    engine::Settings::instance().setInt("NbManches", 3);
    load();
    // White becomes the winner without a pawn being taken, which gets to the vela offer by the
    // shortest way.
    blackGivesUp();
    ASSERT_TRUE(endDialogShown());
    ASSERT_TRUE(ctl->velaBox->activeSelf());
    EXPECT_EQ(ctl->velaName->text(), "White");
    click(ctl->velaButton);
    EXPECT_EQ(VelaRegistration::stored(), "White");
    EXPECT_FALSE(ctl->velaBox->activeSelf()) << "the offer closes once taken";

    click(ctl->playAgainButton);
    frames(4);
    // Playing again loads the scene anew, so the old ctl no longer points to a live controller and
    // has to be looked up before anything else is read through it.
    ctl = eng.world().findComponent<GameSceneController>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_FALSE(endDialogShown());
    EXPECT_EQ(board().velaMasterPlayer, 1u) << "white plays under the vela rule";
    EXPECT_EQ(board().currentPlayer, 2) << "black opens against the vela master";
    ASSERT_TRUE(runUntil(
        [&] {
            // The comparison is <= and not ==, because one capture can take several pawns and go
            // from 7 to 4, say. The end of the game stops the loop too, so which of the two
            // happened is sorted out below.
            if (board().countPawn(1) <= 5 || endDialogShown()) return true;
            if (board().currentPlayer != 0) personActs();
            return false;
        },
        40000));
    EXPECT_FALSE(endDialogShown());
    EXPECT_GT(board().countPawn(2), 0);
    if (board().countPawn(1) <= 5) {
        // The rule is not necessarily lifted within the capture itself; the two frames give the
        // game time to notice the new count.
        frames(2);
        EXPECT_EQ(board().velaMasterPlayer, 0u) << "lifted at five pawns";
    } else {
        ADD_FAILURE() << "the game ended before the vela master was down to five: "
                      << board().countPawn(1) << " white, " << board().countPawn(2) << " black";
    }
}

TEST_F(GameScene, MenuLeadsToTheHomeMenu) {
    load();
    click(ctl->pauseButton[0]);
    click(ctl->menuButton);
    // The change of scene needs some frames. The three checks together show that the game is gone
    // and that the menu is not just loaded but the active scene.
    frames(10);
    EXPECT_EQ(eng.world().findComponent<GameSceneController>(), nullptr);
    EXPECT_TRUE(eng.scenes().isLoaded("Menu"));
    EXPECT_EQ(eng.scenes().activeScene(), "Menu");
}

TEST_F(GameScene, TheMenusMusicIsHandedToTheGamesSoundsAndPausedPlayingOrNot) {
    // A silent device lets playing and pausing be observed without sound hardware. The guard after
    // it removes the device on every way out, including an assertion that ends the test early.
    engine::AudioDevice::install(engine::AudioDevice::openSilent());
    struct Uninstall {
        ~Uninstall() { engine::AudioDevice::install(nullptr); }
    } uninstall;
    engine::AudioDevice& device = engine::AudioDevice::current();
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "not started");
        // The menus' music, kept across scene changes.
        engine::GameObject& music = engine::GameObject::create("Music");
        // The object is inactive while it is put together, so the clip and playOnAwake are in
        // place before the source wakes up. Added to an active object, the source would wake
        // before playOnAwake had its value.
        music.setActive(false);
        auto& source = music.addComponent<engine::AudioSource>();
        source.clip = MenuClips::music();
        source.playOnAwake = playing;
        auto& manager = music.addComponent<MusicManager>();
        music.dontDestroyOnLoad();
        music.setActive(true);
        frames(2);
        ASSERT_EQ(device.musicPlaying(), playing);

        load();
        const auto* sounds = eng.world().findComponent<InGameSoundManager>();
        ASSERT_NE(sounds, nullptr);
        // Compares addresses: the sounds of the game must have taken over this very source, not
        // one of their own with the same clip.
        EXPECT_EQ(sounds->music.get(), &source);
        frames(10);
        // Either way of being silent is accepted, paused or never started. The second pass needs
        // this, as its music was not playing when the game began.
        EXPECT_FALSE(device.musicPlaying() && !device.musicPaused()) << "heard during the game";
        // The pause must not outlast the game: starting the music again has to make it heard, also
        // for a source that had never played.
        manager.startMusic();  // as the menus do
        EXPECT_TRUE(device.musicPlaying() && !device.musicPaused());
        // A change of scene does not remove this object, since it was marked to survive one. Left
        // in place, it would meet the second pass's music and the game could pick up the wrong
        // source.
        music.destroy();
        eng.scenes().loadScene("void");
        frames(2);
    }
}
