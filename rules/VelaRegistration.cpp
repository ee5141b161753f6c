#include "rules/VelaRegistration.h"

#include "engine/storage/Settings.h"
#include "rules/match/Match.h"

std::string VelaRegistration::stored() {
    return engine::Settings::instance().getString(kKey);
}

std::string VelaRegistration::current() {
    return currentFacts().vela;
}

std::string VelaRegistration::forThisGame() {
    const MatchFacts facts = currentFacts();
    // A series is this device's own: an online game never plays under it.
    return facts.online() ? std::string(kNobody) : facts.vela;
}

bool VelaRegistration::store(std::string value) {
    if (Match* match = findMatch()) match->setVela(value);
    engine::Settings& settings = engine::Settings::instance();
    settings.setString(kKey, std::move(value));
    return settings.save();
}

bool VelaRegistration::namesNobody(std::string_view value) {
    return value.empty() || value == kNobody;
}

bool VelaRegistration::namesMainPlayer(std::string_view value) {
    const std::string_view word = kMainPlayer;
    if (value.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(value[i]) != lower(word[i])) return false;
    }
    return true;
}
