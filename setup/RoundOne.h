#pragma once
// The number of games of a series on the set-up screen: `round` shows the
// stored "NbManches" when the screen opens and is read back into it when the
// component starts and whenever its control changes the number.
//
// The number is a whole number of games from 1 to 99. A stored number outside
// that range (never set, 0, or a damaged value) opens as 1 and is stored so;
// a label that does not hold such a number is refused: the stored number stays
// and the label shows it again.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"

class RoundOne : public engine::CloneableComponent<RoundOne> {
public:
    static constexpr int32_t kMinRounds = 1;
    static constexpr int32_t kMaxRounds = 99;

    engine::Ref<engine::InputField> round;  // shows and edits the number
    int32_t nbRound = 0;                    // the number read from the settings

    // Stores the number `round` shows and saves.
    void SetRoundNumber();
    // Shows the stored number, storing 1 first when there is none.
    void initRound();

    // The number of games a label holds: digits only, surrounding spaces
    // allowed, from kMinRounds to kMaxRounds.
    static std::optional<int32_t> parseRounds(std::string_view label);

protected:
    void onEnable() override;
    void start() override;
};
