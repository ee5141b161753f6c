#pragma once
// The board's picture catching up with the board. A pawn that moves glides
// from where it was last seen (its old point, or where the finger let it go)
// to its new point; the pawns a move removes fade out one after the other, in
// the order the board removed them. Only the picture moves: the board has
// changed at once, so the rules, the computer and the network never wait.
//
// It goes on the board object and works on the Spots among its children. The
// gliding pawn is a picture of its own over the board; the destination
// point's image is kept invisible but still takes touches, so a pawn that
// has just moved can be pressed again before it lands. A removed pawn's
// picture stands over its already empty point while it fades.
//
// A glide ends at its point when another move starts, when the board no
// longer holds the pawn there (a step taken back, a new game), and when the
// component goes (the scene unloaded). A fading picture goes at once when a
// pawn stands on its point again. Motion runs on game time, so the pause
// holds it with the rest of the game.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

class Spot;

class PawnMotion : public engine::CloneableComponent<PawnMotion> {
public:
    static constexpr float kGlideSeconds = 0.2f;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kFadeStagger = 0.06f;  // between two pawns of one capture
    // Frame times summed in floats fall a hair short of a whole duration.
    static constexpr float kTimeSlack = 1e-4f;

    PawnMotion() = default;
    PawnMotion(const PawnMotion& other);

    // The gliding pawn's picture; null when nothing glides.
    engine::GameObject* glider() const;
    // The fading pictures, oldest first.
    std::vector<engine::GameObject*> fading() const;
    // Ends every motion now: the moved pawn shown on its point, the removed
    // ones gone.
    void finishAll();

protected:
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    struct Glide {
        engine::Ref<engine::GameObject> picture;
        engine::Ref<Spot> to;
        std::uint32_t colour = 0;
        engine::Vec2 from;  // world position
        float fromScale = 1.0f, toScale = 1.0f;
        float elapsed = 0.0f;
        std::uint8_t hiddenAlpha = 255;  // the destination image's own alpha
    };
    struct Fade {
        engine::Ref<engine::GameObject> picture;
        int col = 0, row = 0;
        float delay = 0.0f;
        float elapsed = 0.0f;
    };

    Spot* spotAt(int col, int row) const;
    void startGlide(int fromCol, int fromRow, int toCol, int toRow);
    void startFade(int col, int row);
    void endGlide();
    bool placeGlide();  // false once the glide has ended
    void advanceFades(float dt);

    engine::SubscriptionSet subs_;
    Glide glide_;
    bool gliding_ = false;
    std::vector<Fade> fades_;
    int takenInMove_ = 0;  // pawns removed by the move being made
};
