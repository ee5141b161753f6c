// scene_trees FOLDER: the object tree of the set-up, lobby, viewer and game
// scenes in each language, as text, once built and again after the first
// second: every object with its active flag, its components in order with
// their type and enabled flag, the rect, graphic and text fields and the
// rects as laid out; then every object in the order it was made. Written
// as FOLDER/<language>-<scene>-<frames>.txt, to compare with `cmp` before
// and after reworking a builder that should build the same scene. Not a
// test: it checks nothing.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "online/GameServerAddress.h"
#include "rules/record/GameFile.h"
#include "scenes/GameScene.h"
#include "scenes/GameViewer.h"
#include "scenes/SceneRegistry.h"
#include "tests/scenes/ShotsStart.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Black's second turn is a chain of three captures: the viewer's list has
// rows of several steps.
constexpr const char* kGame =
    "Quillon game 1\n"
    "White: \"Ravo\"\n"
    "Black: \"Glutton(AI)\"\n"
    "Theme: \"OLDPAPER\"\n"
    "Date: 2024-05-01T12:34:56Z\n"
    "First: white\n"
    "Vela: none\n"
    "Result: black gives up\n"
    "\n"
    "1. f3-e3W h4-g3A-f3W-f2A\n"
    "2. e3-f3W f4-e3A-d3A-d2A\n"
    "black gives up\n";

std::string typeName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? d.get() : mangled;
}

std::string str(Vec2 v) {
    std::ostringstream o;
    o << v.x << "," << v.y;
    return o.str();
}

std::string str(Color c) {
    std::ostringstream o;
    o << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    return o.str();
}

void component(std::ostream& out, const Component& c, const std::string& indent) {
    out << indent << "+ " << typeName(c) << (c.enabled() ? "" : " (disabled)");
    if (const auto* r = dynamic_cast<const RectTransform*>(&c)) {
        Vec2 corners[4];
        r->worldCorners(corners);
        out << " min " << str(r->anchorMin) << " max " << str(r->anchorMax) << " pivot "
            << str(r->pivot) << " pos " << str(r->anchoredPosition) << " size " << str(r->sizeDelta)
            << " rot " << r->localRotation << " scale " << str(r->localScale) << " world "
            << str(corners[0]) << " " << str(corners[2]);
    }
    if (const auto* g = dynamic_cast<const Graphic*>(&c))
        out << " color " << str(g->color) << " ray " << g->raycastTarget;
    if (const auto* i = dynamic_cast<const Image*>(&c))
        out << " sprite '" << i->sprite << "' radius " << i->cornerRadius << " shaded " << i->shaded
            << " aspect " << i->preserveAspect;
    if (const auto* t = dynamic_cast<const Text*>(&c))
        out << " text '" << t->text() << "' rich " << t->richText() << " size " << t->fontSize
            << " bold " << t->bold << " align " << static_cast<int>(t->alignment) << " wrap "
            << t->wrap;
    if (const auto* s = dynamic_cast<const Selectable*>(&c))
        out << " interactable " << s->interactable;
    if (const auto* t = dynamic_cast<const Toggle*>(&c)) out << " on " << t->isOn();
    if (const auto* f = dynamic_cast<const InputField*>(&c)) out << " limit " << f->characterLimit;
    if (const auto* l = dynamic_cast<const LayoutElement*>(&c))
        out << " preferred " << l->preferredHeight;
    out << "\n";
}

void tree(std::ostream& out, const GameObject& o, const std::string& indent) {
    out << indent << o.name() << (o.activeSelf() ? "" : " [inactive]") << "\n";
    for (const auto& c : o.components()) component(out, *c, indent + "  ");
    for (const GameObject* child : o.children()) tree(out, *child, indent + "  ");
}

std::string path(const GameObject& o) {
    return o.parent() ? path(*o.parent()) + "/" + o.name() : o.name();
}

// The roots of the loaded scenes in the order the world made them, then every
// object in that order: the trees alone do not show which of two objects
// under different parents came first, and finding an object or a component
// by name or type takes the first made.
void dump(Engine& eng, const fs::path& file) {
    std::ofstream out(file);
    for (const GameObject* o : eng.world().objects())
        if (!o->parent()) tree(out, *o, "");
    out << "-- in the order made\n";
    for (const GameObject* o : eng.world().objects()) out << path(*o) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path& out = *folder;
    // The lobby connects as it opens: to a closed port on this machine only.
    GameServerAddress::overrideForRun({"127.0.0.1", 1});
    const fs::path assets(QUILLON_ASSETS);
    const Parsed<GameFile> game = parseGameFile(kGame);
    if (!game) {
        std::fprintf(stderr, "the viewer's game does not read: %s\n", game.error().text().c_str());
        return 1;
    }
    std::vector<std::string> scenes = {"Launcher", "OnlineLobby", "GameViewer", "GameViewer-empty"};
    for (std::string_view t : kGameThemes) scenes.emplace_back(t);
    for (const char* language : {"Français", "English", "Malagasy"}) {
        for (const std::string& scene : scenes) {
            Engine eng;
            PlatformOptions o;
            o.headless = true;
            o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / "SIMPLEWOOD"};
            Platform platform(o);
            if (!platform.attach(eng)) return 1;
            registerScenes(eng.scenes());
            Settings::instance().setString("Langue", language);
            std::string load = scene;
            if (scene == "GameViewer") ViewerSelection::set({"game.txt", game.value(), 3});
            if (scene == "GameViewer-empty") {
                ViewerSelection::clear();
                load = kViewerScene;
            }
            eng.scenes().loadScene(load);
            eng.runFrame(1.0 / 60.0);
            dump(eng, out / (std::string(language) + "-" + scene + "-1.txt"));
            for (int i = 0; i < 59; ++i) eng.runFrame(1.0 / 60.0);
            dump(eng, out / (std::string(language) + "-" + scene + "-60.txt"));
            platform.detach(eng);
            TextLocalization::Reset();
        }
    }
    fs::remove(out / "settings.json");
    return 0;
}
