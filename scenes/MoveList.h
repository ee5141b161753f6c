#pragma once
// Each player's move list in the game scene: a small control in the strip
// along the player's edge of the board, beside the name, opens, and closes
// again, a panel on that player's side of the
// board listing the game in the notation, one turn a line under its round
// number, the turn being played as its steps come, and the result. The panel
// stands in the strip beside the board, so it never hides a point; black's is
// turned by 180 degrees like the rest of black's side. It follows the
// recorder's onRecordChanged and scrolls to its newest line; older lines are
// reached by dragging or the wheel.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

namespace engine {
class Button;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine
class GameRecorder;
struct GameRecord;

struct MoveListTexts {
    static constexpr const char* title = "MOVE_LIST_TITLE";
    static constexpr const char* open = "MOVE_LIST_OPEN";
};

class MoveList : public engine::CloneableComponent<MoveList> {
public:
    // Characters on one line of the panel at its font size: a long chain
    // goes on under its first line, indented.
    static constexpr std::size_t kLineChars = 12;

    engine::Ref<GameRecorder> recorder;
    engine::Ref<engine::GameObject> panel;  // shown while the list is open
    engine::Ref<engine::Button> toggle;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::Text> text;
    int player = 1;  // whose list; its toggle is hidden while the computer or the remote player has
                     // that side

    bool isOpen() const;
    void setOpen(bool open);
    // Rewrites the list from the record and shows its end.
    void refresh();

    // The list's text: "12. f3-e3W" for the first player's turn of a round,
    // the other's indented under it (four no-break spaces). A chain too long
    // for a line is broken after a step's '-' and goes on deeper (six
    // no-break spaces), so that no line but a turn's first starts a move.
    // `width` measures a line in the unit of `room`; without them a line
    // holds kLineChars characters.
    static std::string listText(const GameRecord& record);
    static std::string listText(const GameRecord& record,
                                const std::function<float(std::string_view)>& width, float room);
    // The text as this list lays it out, at its label's font and width.
    std::string textFor(const GameRecord& record) const;

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    engine::SubscriptionSet subs_;
};

struct MoveListStyle {
    engine::Color surface;  // the panel, opaque
    engine::Color text;     // on the surface
    engine::Color control;  // the toggle's face
    engine::Color caption;  // on the toggle
};

// The toggle in the strip along `player`'s edge of the board, where a
// computer's thinking sign stands on its side (a side that shows one has no
// person to open a list), and the panel beside the board on that side, in the
// stage's reference units.
MoveList& addMoveList(engine::GameObject& stage, int player, GameRecorder& recorder,
                      const MoveListStyle& style);
