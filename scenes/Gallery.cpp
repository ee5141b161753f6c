/*
 * Builds a demo scene of interface widgets and reports what the user does with them.
 * buildGallery() lays out three cards and a status bar, and stores references to the live widgets
 * in a GalleryController on the canvas. When enabled, the controller subscribes to those widgets.
 * The handlers end in report(), which writes a log line, refreshes the status text and plays a
 * click. References have to be filled before onEnable() runs, because an empty one is skipped
 * without a message.
 */
#include "scenes/Gallery.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"
#include "engine/render/TextMarkup.h"
#include "scenes/UiKit.h"

using namespace engine;

namespace {
// Three columns fill the 1920-unit width exactly: the last card starts at 96 + 2 * (544 + 48) =
// 1280 and ends at 1824, which leaves the same 96-unit margin on the right. Changing one of these
// values means rebalancing the others.
constexpr float kCardW = 544, kCardH = 784, kCardY = 160, kGap = 48, kMargin = 96;
constexpr float kInner = kCardW - 96;  // controls leave 48 units each side

// Positions a card by its zero-based column and returns it as the parent for that column's
// widgets, whose coordinates are then relative to the card. The title occupies y 32 to 88, so
// content has to start below that.
GameObject& card(GameObject& canvas, int column, const std::string& title) {
    GameObject& c = uikit::element("Card " + title, canvas, kMargin + column * (kCardW + kGap),
                                   kCardY, kCardW, kCardH);
    auto& img = uikit::panel(c, uikit::palette().panel, 32);
    img.raycastTarget = false;
    uikit::label("Title", c, 48, 32, kInner, 56, title, 44, uikit::palette().text, true);
    return c;
}

// The regions of Madagascar: a list longer than any screen, to show a
// drop-down list that opens on the side with more room and scrolls.
const std::vector<std::string>& regions() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order matters, since buildGallery() preselects an entry by its index.
    static const std::vector<std::string> r = {"Alaotra-Mangoro",
                                               "Amoron'i Mania",
                                               "Analamanga",
                                               "Analanjirofo",
                                               "Androy",
                                               "Anosy",
                                               "Atsimo-Andrefana",
                                               "Atsimo-Atsinanana",
                                               "Atsinanana",
                                               "Betsiboka",
                                               "Boeny",
                                               "Bongolava",
                                               "Diana",
                                               "Fitovinany",
                                               "Haute Matsiatra",
                                               "Ihorombe",
                                               "Itasy",
                                               "Melaky",
                                               "Menabe",
                                               "Sava",
                                               "Sofia",
                                               "Vakinankaratra",
                                               "Vatovavy"};
    return r;
}

AudioClipPtr clickClip() {
    // The clip is synthesised once, on the first report, and every later call hands out the same
    // one.
    static AudioClipPtr clip = synth::toClip(
        "click", synth::mix(synth::tone(880, 0.08, synth::Wave::Triangle, {0.002, 0.03, 0.3, 0.04}),
                            synth::noise(0.02, 7, 3000, {0.001, 0.01, 0.2, 0.01}, 0.2f)));
    return clip;
}
}  // namespace

// The log gets the raw text, while the status line gets it escaped: a typed name such as "<b>"
// would otherwise be read as markup. The label and the audio source are both optional, and the log
// line is written even without them.
void GalleryController::report(const std::string& what) {
    Log::info("gallery: " + what);
    if (Text* s = status.get())
        s->setRichText("<b>Last action:</b> <color=#F0A030FF>" + escapeMarkup(what) + "</color>");
    if (auto* src = gameObject().getComponent<AudioSource>()) src->playOneShot(clickClip());
}

// The handlers capture this, so each subscription goes into subs_ and must not outlive the enabled
// period. Widgets are looked up again inside the handlers because a reference may have become
// empty by the time an event arrives.
void GalleryController::onEnable() {
    if (Button* b = playButton.get())
        subs_.add(b->onClick.subscribe([this] {
            ++clicks;
            report("button \"Play\" clicked (" + std::to_string(clicks) + ")");
        }));
    if (Button* b = animateButton.get())
        subs_.add(b->onClick.subscribe([this] {
            // Only fires the trigger; the transitions declared in buildGallery() decide what plays
            // and how the emblem returns to rest.
            if (Animator* a = emblem.get()) a->setTrigger("pop");
            report("animate");
        }));
    if (Toggle* t = soundToggle.get())
        subs_.add(t->onValueChanged.subscribe(
            [this](bool on) { report(std::string("sound effects ") + (on ? "on" : "off")); }));
    if (Toggle* t = dimToggle.get())
        subs_.add(t->onValueChanged.subscribe([this](bool on) {
            // The bool mirrors the toggle, and one value drives both directions: true leads from
            // idle to dim, false from dim back to idle.
            if (Animator* a = emblem.get()) a->setBool("dim", on);
            report(std::string("dim ") + (on ? "on" : "off"));
        }));
    if (Slider* s = volume.get())
        subs_.add(s->onValueChanged.subscribe([this](float v) {
            // Rounds to the nearest whole percent instead of truncating, so 0.756 shows as "76 %",
            // while the report below gives the same value as "0.76".
            const int pct = static_cast<int>(std::lround(v * 100));
            if (Text* l = volumeLabel.get()) l->setText("Volume: " + std::to_string(pct) + " %");
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", v);
            report(std::string("volume ") + buf);
        }));
    if (Dropdown* d = language.get())
        subs_.add(d->onValueChanged.subscribe([this](int i) {
            // The event carries only an index, so the name is read from the current options. The
            // index is used as it comes and must lie within that list.
            Dropdown* dd = language.get();
            report("language " + (dd ? dd->options[static_cast<std::size_t>(i)] : std::string()));
        }));
    if (Dropdown* d = region.get())
        subs_.add(d->onValueChanged.subscribe([this](int i) {
            Dropdown* dd = region.get();
            report("region " + (dd ? dd->options[static_cast<std::size_t>(i)] : std::string()));
        }));
    if (InputField* f = nameField.get())
        subs_.add(f->onEndEdit.subscribe(
            [this](const std::string& text) { report("name \"" + text + "\""); }));
    if (ScrollRect* s = list.get()) {
        // Set before the subscription below, so this handler does not hear the initial jump to the
        // top, which matches the starting value of listEnd_.
        s->setVerticalNormalizedPosition(1.0f);
        // The ends only: every step of a scroll would flood the log.
        subs_.add(s->onValueChanged.subscribe([this](float v) {
            // Scrolling through 1.0, 0.6, 0.2 and 0.0 gives 1, 0, 0 and -1, so only the arrival at
            // the bottom is reported.
            const int end = v >= 1.0f ? 1 : v <= 0.0f ? -1 : 0;
            if (end == listEnd_) return;
            // The middle is remembered too, though not reported; without that, leaving an end and
            // coming back to it would look like no change.
            listEnd_ = end;
            if (end != 0) report(end > 0 ? "list at the top" : "list at the bottom");
        }));
    }
}

void GalleryController::onDisable() {
    // Drops every handler at once, so that enabling again does not subscribe twice and report each
    // action double. The click count is kept.
    subs_.clear();
}

// Starting values are set through the WithoutNotify calls, so that building the scene does not
// count as a user action and the status line still reads "none yet".
void buildGallery(SceneBuild& scene) {
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = uikit::canvas("Gallery", p.background);
    auto& ctl = canvas.addComponent<GalleryController>();
    // report() looks for the audio source on the controller's own object, so it has to be added to
    // the canvas and not to a child.
    canvas.addComponent<AudioSource>().volume = 0.6f;

    uikit::label("Heading", canvas, kMargin, 56, 1200, 80, "Widget gallery", uikit::kTitleSize,
                 p.text, true);
    uikit::label("Subheading", canvas, kMargin + 620, 64, 1100, 72,
                 "Every control at 96 units or more, text at 32 or more", 32, p.mutedText);

    // Column 1: buttons and toggles.
    GameObject& c1 = card(canvas, 0, "Buttons & toggles");
    ctl.playButton = &uikit::button("Play", c1, 48, 120, kInner, "Play");
    Button& disabled = uikit::button("Disabled", c1, 48, 264, kInner, "Disabled", false);
    disabled.interactable = false;
    ctl.soundToggle = &uikit::checkbox("Sound", c1, 48, 408, kInner, "Sound effects");
    ctl.soundToggle->setIsOnWithoutNotify(true);
    uikit::label("Level label", c1, 48, 528, kInner, 48, "Level", 32, p.mutedText);
    GameObject& seg = uikit::element("Level", c1, 48, 584, kInner, uikit::kControlHeight);
    auto& group = seg.addComponent<ToggleGroup>();
    // Three segments and two 12-unit gaps fill the inner width: (448 - 24) / 3 is about 141.3, and
    // the third segment ends at 448.
    const float segW = (kInner - 24) / 3;
    const char* levels[] = {"Easy", "Medium", "Hard"};
    for (int i = 0; i < 3; ++i) {
        Toggle& t = uikit::segment(levels[i], seg, i * (segW + 12), 0, segW, levels[i], group);
        // Starts the group with "Medium" selected.
        if (i == 1) t.setIsOnWithoutNotify(true);
    }

    // Column 2: values.
    GameObject& c2 = card(canvas, 1, "Values");
    ctl.volumeLabel =
        &uikit::label("Volume label", c2, 48, 112, kInner, 48, "Volume: 50 %", 32, p.mutedText);
    ctl.volume = &uikit::slider("Volume", c2, 48, 160, kInner);
    // No change event follows, so the label text above has to state the same starting value, 50 %.
    ctl.volume->setValueWithoutNotify(0.5f);
    uikit::label("Language label", c2, 48, 280, kInner, 48, "Language", 32, p.mutedText);
    ctl.language =
        &uikit::dropdown("Language", c2, 48, 328, kInner, {"Fran\u00e7ais", "English", "Malagasy"});
    uikit::label("Name label", c2, 48, 448, kInner, 48, "Player name", 32, p.mutedText);
    ctl.nameField = &uikit::inputField("Name", c2, 48, 496, kInner, "Type a name");
    ctl.nameField->selectionColor = p.accent.withAlpha(0.4f);
    uikit::label("Palette label", c2, 48, 612, kInner, 40, "Themes", 32, p.mutedText);
    GameObject& grid = uikit::element("Swatches", c2, 48, 656, kInner, 80);
    auto& gl = grid.addComponent<GridLayoutGroup>();
    gl.cellSize = {96, 72};
    // Four cells and three gaps take 4 * 96 + 3 * 21 = 447 of the 448 units available; a wider gap
    // would overflow the row.
    gl.spacing = {21, 12};
    gl.columns = 4;
    const Color swatches[] = {
        {176, 120, 70, 255}, {96, 140, 72, 255}, {214, 190, 140, 255}, {240, 170, 200, 255}};
    for (int i = 0; i < 4; ++i) {
        GameObject& s = GameObject::create("Swatch " + std::to_string(i), &grid);
        s.addComponent<RectTransform>();
        auto& img = uikit::panel(s, swatches[i], 16);
        img.shaded = true;
        img.raycastTarget = false;
    }

    // Column 3: a scrolled list, a long drop-down list and an animated picture.
    GameObject& c3 = card(canvas, 2, "Lists & motion");
    ScrollRect& list = uikit::scrollList("Players", c3, 48, 112, kInner, 240);
    for (int i = 1; i <= 12; ++i) {
        GameObject& row =
            GameObject::create("Row " + std::to_string(i), &list.content->gameObject());
        row.addComponent<RectTransform>().sizeDelta = {0, uikit::kControlHeight};
        auto& img = uikit::panel(row, p.control, 18);
        img.raycastTarget = true;
        GameObject& name = GameObject::create("Name", &row);
        auto& nrt = name.addComponent<RectTransform>();
        nrt.stretch();
        // Makes the text area 64 units narrower than the row it stretches over.
        nrt.sizeDelta = {-64, 0};
        auto& t = name.addComponent<Text>();
        if (i == 1)
            t.setRichText("<b>Joueur 1</b>  <color=#F0A030FF>\u2605 main</color>");
        else
            t.setText("Joueur " + std::to_string(i));
        t.color = p.text;
        t.fontSize = uikit::kTextSize;
    }
    ctl.list = &list;
    uikit::label("Region label", c3, 48, 368, kInner, 40, "Region", 32, p.mutedText);
    ctl.region = &uikit::dropdown("Region", c3, 48, 412, kInner, regions());
    ctl.region->setValueWithoutNotify(2);  // Analamanga

    GameObject& em = uikit::element("Emblem", c3, 48, 548, 176, 176);
    auto& emImg = em.addComponent<Image>();
    emImg.sprite = "emblem";
    emImg.preserveAspect = true;
    emImg.raycastTarget = false;
    auto& anim = em.addComponent<Animator>();
    anim.addState("idle", {{}, Vec2{1, 1}, 0.0f, 1.0f}, 0.2f);
    // A passing state: its next state is idle, so the emblem needs no second trigger to settle.
    anim.addState("pop", {{}, Vec2{1.25f, 1.25f}, 18.0f, {}}, 0.15f, Ease::OutBack).next = "idle";
    anim.addState("dim", {{}, Vec2{0.9f, 0.9f}, 0.0f, 0.35f}, 0.25f);
    // The "*" source lets the trigger start the pop from whichever state is current, dim included.
    anim.addTransition("*", "pop", "pop");
    anim.addBoolTransition("idle", "dim", "dim", true);
    anim.addBoolTransition("dim", "idle", "dim", false);
    anim.defaultState = "idle";
    ctl.emblem = &anim;
    // Sits to the right of the emblem, which ends at x 224. Starting at 256 with a width of 448 -
    // 208 = 240, it ends at 496, level with the full-width controls above.
    ctl.animateButton = &uikit::button("Animate", c3, 256, 532, kInner - 208, "Animate");
    ctl.dimToggle = &uikit::checkbox("Dim", c3, 256, 664, kInner - 208, "Dim");

    // Status line with the chat markup.
    GameObject& bar = uikit::element("Status bar", canvas, kMargin, 976, 1920 - 2 * kMargin, 80);
    auto& barImg = uikit::panel(bar, p.panel, 24);
    barImg.raycastTarget = false;
    // Inset by 32 units on both sides of the bar: 1728 - 64 = 1664.
    Text& status = uikit::label("Status", bar, 32, 0, 1920 - 2 * kMargin - 64, 80, "", 32);
    status.setRichText("<b>Last action:</b> <color=#A8B2C4FF>none yet</color>");
    ctl.status = &status;
    (void)scene;
}
