/*
 * Keeps an input field and the stored number of rounds in step. Enabling the component puts the
 * stored number in the label; starting it, and later calls of SetRoundNumber(), parse the label
 * back into the settings. Text that does not parse never reaches the settings: the label is reset
 * from them instead.
 */
#include "setup/RoundOne.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace {

constexpr const char* kKey = "NbManches";

bool inRange(int32_t n) {
    return n >= RoundOne::kMinRounds && n <= RoundOne::kMaxRounds;
}

}  // namespace

void RoundOne::onEnable() {
    initRound();
}

void RoundOne::start() {
    SetRoundNumber();
}

// Trims spaces and tabs at both ends, then accepts digits only: " 12 " gives 12, while "+5", "1 2"
// and "3.5" give nothing.
std::optional<int32_t> RoundOne::parseRounds(std::string_view label) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!label.empty() && space(label.front())) label.remove_prefix(1);
    while (!label.empty() && space(label.back())) label.remove_suffix(1);
    if (label.empty()) return std::nullopt;
    for (char c : label)
        if (c < '0' || c > '9') return std::nullopt;
    int32_t n = 0;
    const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), n);
    // from_chars reports a number too large for int32_t as an error, so "99999999999" is refused
    // here, as "0" and "100" are by the range; "007" gives 7.
    if (error != std::errc() || end != label.data() + label.size() || !inRange(n))
        return std::nullopt;
    return n;
}

void RoundOne::initRound() {
    engine::Settings& settings = engine::Settings::instance();
    nbRound = settings.getInt(kKey);
    // The correction is saved as well as shown, so other readers of the key do not meet the bad
    // number.
    if (!inRange(nbRound)) {
        nbRound = kMinRounds;
        settings.setInt(kKey, nbRound);
        settings.save();
    }
    if (engine::InputField* label = round.get())
        label->setText(std::to_string(nbRound));
    else
        engine::Log::warning("RoundOne on " + name() + ": no round label set");
}

void RoundOne::SetRoundNumber() {
    engine::InputField* label = round.get();
    if (!label) {
        engine::Log::warning("RoundOne on " + name() + ": no round label set");
        return;
    }
    engine::Settings& settings = engine::Settings::instance();
    const std::optional<int32_t> rounds = parseRounds(label->text());
    if (!rounds) {
        nbRound = settings.getInt(kKey, kMinRounds);
        engine::Log::warning("ROUND refused: \"" + label->text() +
                             "\" is not a number of games from " + std::to_string(kMinRounds) +
                             " to " + std::to_string(kMaxRounds) + "; keeping " +
                             std::to_string(nbRound));
        label->setText(std::to_string(nbRound));
        return;
    }
    nbRound = *rounds;
    settings.setInt(kKey, nbRound);
    settings.save();
    engine::Log::info("ROUND = " + std::to_string(settings.getInt(kKey)));
}
