// Where the game scene puts each side's controls, whatever the window's
// shape: every control in the view, none over another, none over a theme's
// decoration, and a side that nobody plays on this device offering none.
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "localization/LanguageManager.h"
#include "scenes/HintControl.h"
#include "scenes/MoveList.h"
#include "scenes/TakeBackControls.h"
#include "scenes/ThemeDecorations.h"

namespace {

using engine::GameObject;
using engine::Rect;

struct Shape {
    const char* name;
    int w, h;
};
// 16:9 at two sizes, 4:3 and 21:9.
constexpr Shape kShapes[] = {
    {"16:9", 1280, 720}, {"16:9", 1920, 1080}, {"4:3", 1024, 768}, {"21:9", 2520, 1080}};

struct Placed {
    std::string name;
    const GameObject* object;
    Rect rect;  // world, y up, the box around the turned corners
};

Rect bounds(const GameObject& o) {
    engine::Vec2 k[4];
    o.getComponent<engine::RectTransform>()->worldCorners(k);
    float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
    for (const engine::Vec2& p : k) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool meet(const Rect& a, const Rect& b) {
    constexpr float e = 0.5f;  // edges that touch do not meet
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

std::string show(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + "," +
           std::to_string(static_cast<int>(r.y)) + " " + std::to_string(static_cast<int>(r.w)) +
           "x" + std::to_string(static_cast<int>(r.h)) + ")";
}

class GameLayout : public GameSceneFixture {
protected:
    void resize(const Shape& s) { engine::Screen::set(s.w, s.h); }

    // Each side's controls and the plates beside them, shown or not: every
    // control of the sides' area, the name and thinking plates.
    std::vector<Placed> sideParts() {
        std::vector<Placed> out;
        const GameObject* area = ctl->name[0]->gameObject().parent()->parent();
        for (const engine::Selectable* s : area->getComponentsInChildren<engine::Selectable>(true))
            out.push_back({s->gameObject().name(), &s->gameObject(), bounds(s->gameObject())});
        for (int i = 0; i < 2; ++i) {
            const GameObject* plate = ctl->name[i]->gameObject().parent();
            out.push_back({plate->name(), plate, bounds(*plate)});
            out.push_back(
                {ctl->thinking[i]->name(), ctl->thinking[i].get(), bounds(*ctl->thinking[i])});
        }
        return out;
    }
};

TEST_F(GameLayout, EveryControlOfBothSidesLiesInsideTheView) {
    for (const char* language : LanguageManager::kLanguages)
        for (const Shape& shape : kShapes) {
            resize(shape);
            freshGameSettings();
            engine::Settings::instance().setString(GameInit::kLanguageKey, language);
            load("SIMPLEWOOD");
            const std::vector<Placed> parts = sideParts();
            // Both sides: end of turn, pause, take-back, hint and move list each.
            std::vector<std::string> names;
            for (const Placed& p : parts) names.push_back(p.name);
            const std::pair<const char*, int> wanted[] = {{"White hint", 1},   {"Black hint", 1},
                                                          {"Take back", 2},    {"Pause", 2},
                                                          {"Moves toggle", 2}, {"Face", 2}};
            for (const auto& [name, count] : wanted)
                EXPECT_EQ(std::count(names.begin(), names.end(), name), count) << name;
            const Rect view{0, 0, static_cast<float>(shape.w), static_cast<float>(shape.h)};
            for (const Placed& p : parts) {
                const Rect& r = p.rect;
                EXPECT_TRUE(r.x >= view.x - 0.5f && r.y >= view.y - 0.5f &&
                            r.x + r.w <= view.w + 0.5f && r.y + r.h <= view.h + 0.5f)
                    << language << " " << shape.w << "x" << shape.h << ": " << p.name << " at "
                    << show(r);
            }
            eng.scenes().loadScene("void");
            frames(2);
        }
}

// No control sits on another or on a plate: each can be seen and touched
// whole, whichever of them are shown at a time. A side's hint and its
// thinking share one place: the first is offered only to a person here, the
// second shown only for a side played elsewhere.
TEST_F(GameLayout, NoControlOrPlateOfASideCoversAnother) {
    for (const Shape& shape : kShapes) {
        resize(shape);
        load("SWEETCANDY");
        const auto* hint = eng.world().findComponent<HintControl>();
        ASSERT_NE(hint, nullptr);
        auto sharePlace = [&](const GameObject* a, const GameObject* b) {
            for (int i = 0; i < 2; ++i) {
                const GameObject* h = &hint->buttons[i]->gameObject();
                const GameObject* t = ctl->thinking[i].get();
                if ((a == h && b == t) || (a == t && b == h)) return true;
            }
            return false;
        };
        const std::vector<Placed> parts = sideParts();
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                const Placed &a = parts[i], &b = parts[j];
                if (a.object->isDescendantOf(*b.object) || b.object->isDescendantOf(*a.object))
                    continue;
                if (sharePlace(a.object, b.object)) continue;
                EXPECT_FALSE(meet(a.rect, b.rect))
                    << shape.w << "x" << shape.h << ": " << a.name << " " << show(a.rect)
                    << " meets " << b.name << " " << show(b.rect);
            }
        eng.scenes().loadScene("void");
        frames(2);
    }
}

// A theme's decorations stand clear of the board and of every control and
// plate of both sides, at every window shape.
TEST_F(GameLayout, NoDecorationMeetsAControlOrTheBoard) {
    for (std::string_view t : kGameThemes) {
        const std::string theme(t);
        for (const Shape& shape : kShapes) {
            resize(shape);
            load(theme);
            const GameObject* area = ctl->gameObject().findChild("Decorations");
            ASSERT_NE(area, nullptr) << theme;
            EXPECT_EQ(area->children().size(), themeDecorations(theme).size()) << theme;
            std::vector<Placed> fixed = sideParts();
            fixed.push_back({"Board", &ctl->board->gameObject(), bounds(ctl->board->gameObject())});
            for (const GameObject* d : area->children()) {
                const Rect r = bounds(*d);
                for (const Placed& p : fixed)
                    EXPECT_FALSE(meet(r, p.rect))
                        << theme << " " << shape.w << "x" << shape.h << ": " << d->name() << " "
                        << show(r) << " meets " << p.name << " " << show(p.rect);
            }
            eng.scenes().loadScene("void");
            frames(2);
        }
    }
    // The themes that have any.
    for (const char* theme : {"MICROCOSMOS", "OLDPAPER", "SWEETCANDY"})
        EXPECT_FALSE(themeDecorations(theme).empty()) << theme;
}

// The computer's side, or the remote player's, offers none of its controls:
// neither its end of turn, its pause, its take-back nor its hint.
TEST_F(GameLayout, ASidePlayedElsewhereShowsNoControls) {
    struct Case {
        const char* what;
        const char* white;
        const char* black;
        int online;  // 1: the remote player has `remote`
        int remote;
    };
    const Case cases[] = {
        {"computer black", "Rova", "Conqueror(AI)", 0, 0},
        {"computer white", "Glutton(AI)", "Soa", 0, 0},
        {"remote black", "Rova", "Soa", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshGameSettings();
        engine::Settings& s = engine::Settings::instance();
        s.setString(GameInit::kLanguageKey, "English");
        s.setString("nameJWhite", c.white);
        s.setString("nameJBlack", c.black);
        s.setInt("playerMain", 1);
        s.setInt("isOnline", c.online);
        if (c.online) board().nonHumanPlayer = c.remote;
        load("OLDPAPER");
        frames(3);
        const int elsewhere = board().nonHumanPlayer;
        ASSERT_TRUE(elsewhere == 1 || elsewhere == 2);
        const auto* takeBack = eng.world().findComponent<TakeBackControls>();
        ASSERT_NE(takeBack, nullptr);
        for (int player = 1; player <= 2; ++player) {
            const bool here = player != elsewhere;
            const int i = player - 1;
            EXPECT_EQ(ctl->endTurn[i]->activeInHierarchy(), here) << player;
            EXPECT_EQ(ctl->pauseButton[i]->gameObject().activeInHierarchy(), here) << player;
            // Online there is no take-back on either side.
            EXPECT_EQ(takeBack->button[i]->gameObject().activeInHierarchy(), here && !c.online)
                << player;
            if (!here) {
                const auto* hint = eng.world().findComponent<HintControl>();
                EXPECT_FALSE(hint->buttons[i]->gameObject().activeInHierarchy()) << player;
            }
        }
        eng.scenes().loadScene("void");
        frames(2);
        board().nonHumanPlayer = 0;
    }
}

}  // namespace
