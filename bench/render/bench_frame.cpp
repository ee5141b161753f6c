// One 1920 x 1080 frame with 45 sprites (a board's pawns) and 60 labels, drawn
// by the engine (a full frame on the headless platform: events, layout, canvas
// drawing, present) and by a bare SDL loop copying the same pre-rasterised
// textures. Prints the ratio engine / bare at the end; the goal is < 1.3.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/Platform.h"
#include "engine/render/FontCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
constexpr int kSprites = 45, kLabels = 60, kPawn = 120, kFont = 32;
// Both stay 0 until a median arrives, for instance when a filter leaves one benchmark out; main
// then prints no ratio.
double gEngineNs = 0, gBareNs = 0;

// Nine columns by five rows, 150 pixels apart. Pawn 10 is in column 1, row 1, at (510, 350); the
// last, 44, is at (1560, 800) and with its 120 pixels still fits the frame.
Vec2 pawnAt(int i) {
    return {360.0f + (i % 9) * 150.0f, 200.0f + (i / 9) * 150.0f};
}  // y down
// Four columns by fifteen rows; label 59 is at (1450, 964), so a 440 x 50 box stays inside the
// frame.
Vec2 labelAt(int i) {
    return {40.0f + (i % 4) * 470.0f, 40.0f + (i / 4) * 66.0f};
}
// The number makes every text different, so no two labels can share a rasterised texture.
std::string labelText(int i) {
    return "Label " + std::to_string(i) + " \u2014 Joueur";
}

// A file that can't be opened gives an empty string, not an error.
std::string readFile(const char* p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the scene once, outside the timed loop, with the positions and texts that bareFrame uses.
// Change one side's content and the other must follow, or the ratio compares different work.
void engineFrame(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine eng;
    PlatformOptions o;
    o.headless = true;
    o.spriteFolders.push_back(QUILLON_ASSETS "/ui");
    Platform platform(o);
    if (!platform.attach(eng)) {
        state.SkipWithError("platform did not start");
        return;
    }
    GameObject& canvas = GameObject::create("Canvas");
    canvas.addComponent<RectTransform>().stretch();
    canvas.addComponent<Canvas>();
    for (int i = 0; i < kSprites; ++i) {
        GameObject& p = GameObject::create("Pawn", &canvas);
        const Vec2 at = pawnAt(i);
        // pawnAt counts y downwards, so its sign is flipped for the top-left anchor: pawn 10 goes
        // to (510, -350).
        p.addComponent<RectTransform>().place({0, 1}, {at.x, -at.y}, {kPawn, kPawn}, {0, 1});
        p.addComponent<Image>().sprite = "emblem";
    }
    for (int i = 0; i < kLabels; ++i) {
        GameObject& l = GameObject::create("Label", &canvas);
        const Vec2 at = labelAt(i);
        l.addComponent<RectTransform>().place({0, 1}, {at.x, -at.y}, {440, 50}, {0, 1});
        auto& t = l.addComponent<Text>();
        t.setText(labelText(i));
        t.fontSize = kFont;
        t.wrap = false;
    }
    eng.runFrame(1.0 / 60);  // warm the caches
    for (auto _ : state) eng.runFrame(1.0 / 60);
    state.counters["rasterised_labels"] =
        static_cast<double>(platform.graphics().texts().rasterisedCount());
    // platform is destroyed before eng, being declared after it, so the two are separated while
    // both still exist.
    platform.detach(eng);
}

// Rasterising, font loading and texture creation come before the loop; only the clear, the copies
// and the flush are timed.
void bareFrame(benchmark::State& state) {
    SDL_Surface* frame =
        SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const std::string svg = readFile(QUILLON_ASSETS "/ui/emblem.svg");
    // SDL reads straight from this memory without copying it, so svg must outlive rw.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* ps = IMG_LoadSizedSVG_RW(rw, kPawn, kPawn);
    SDL_RWclose(rw);
    SDL_Texture* pawn = SDL_CreateTextureFromSurface(r, ps);
    // The texture has its own copy of the pixels, so the surface can go.
    SDL_FreeSurface(ps);
    // The function runs once or more per repetition, and the engine may have started SDL_ttf
    // already.
    if (!TTF_WasInit()) TTF_Init();
    const std::string font = std::string(FontCache::kDefaultFolder) + "/" + FontCache::kRegularFile;
    TTF_Font* f = TTF_OpenFont(font.c_str(), kFont);
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> labels;
    for (int i = 0; i < kLabels; ++i) {
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(f, labelText(i).c_str(), SDL_Color{255, 255, 255, 255});
        const Vec2 at = labelAt(i);
        // Centres the text vertically in the 50-pixel box: a surface 38 high is moved down by 6.
        labels.push_back({SDL_CreateTextureFromSurface(r, s),
                          SDL_Rect{static_cast<int>(at.x), static_cast<int>(at.y + (50 - s->h) / 2),
                                   s->w, s->h}});
        SDL_FreeSurface(s);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 18, 22, 32, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kSprites; ++i) {
            const Vec2 at = pawnAt(i);
            const SDL_FRect d{at.x, at.y, kPawn, kPawn};
            SDL_RenderCopyF(r, pawn, nullptr, &d);
        }
        for (auto& [t, d] : labels) SDL_RenderCopy(r, t, nullptr, &d);
        // SDL may queue draw calls; the flush makes the drawing happen within the iteration that
        // is timed.
        SDL_RenderFlush(r);
    }
    // Textures belong to the renderer and go before it, and the renderer goes before the surface
    // it draws into.
    for (auto& [t, d] : labels) SDL_DestroyTexture(t);
    TTF_CloseFont(f);
    SDL_DestroyTexture(pawn);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(frame);
}

// Keeps the median frame time of each benchmark's repetitions for the ratio;
// the median shrugs off bursts of load from other processes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    // Prints as usual first, then picks out the median aggregates, which exist only because the
    // benchmarks are repeated.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            // The value is in the benchmark's own unit, milliseconds for both here. The ratio
            // holds only while both are registered with the same unit.
            const double ns = run.GetAdjustedRealTime();
            // Tests for a prefix, since the full name also carries suffixes for the run's settings
            // and the aggregate. Renaming a benchmark function means changing its prefix here.
            if (run.benchmark_name().rfind("BM_EngineFrame", 0) == 0) gEngineNs = ns;
            if (run.benchmark_name().rfind("BM_BareSdlFrame", 0) == 0) gBareNs = ns;
        }
    }
};

void BM_EngineFrame(benchmark::State& s) {
    engineFrame(s);
}
void BM_BareSdlFrame(benchmark::State& s) {
    bareFrame(s);
}
}  // namespace

// --benchmark_enable_random_interleaving=true mixes the repetitions of the two.
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The goal is only printed; a ratio above it doesn't change the exit status.
    if (gEngineNs > 0 && gBareNs > 0)
        std::printf("engine / bare SDL frame time (medians): %.3f (goal < 1.3)\n",
                    gEngineNs / gBareNs);
    benchmark::Shutdown();
    return 0;
}
