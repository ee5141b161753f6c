#pragma once
// The screen the interface is laid out for: size in pixels, density and
// orientation. Set by the platform each frame; tests set it by hand.
#include "engine/render/Graphics.h"

namespace engine {

class Screen {
public:
    static int width() { return state().width; }
    static int height() { return state().height; }
    static float dpi() { return state().dpi; }
    static Orientation orientation() { return state().orientation; }
    static void set(int width, int height, float dpi = 96.0f,
                    Orientation o = Orientation::LandscapeLeft) {
        state() = {width, height, dpi, o};
    }

private:
    struct State {
        int width = 1920;
        int height = 1080;
        float dpi = 96.0f;
        Orientation orientation = Orientation::LandscapeLeft;
    };
    static State& state() {
        static State s;
        return s;
    }
};

}  // namespace engine
