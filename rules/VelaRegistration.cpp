#include "rules/VelaRegistration.h"

#include "engine/storage/Settings.h"

// Reads, writes and compares the stored registration text. Game set-up goes through forThisGame,
// which ignores the stored text online without erasing it.
std::string VelaRegistration::stored() {
    return engine::Settings::instance().getString(kKey);
}

std::string VelaRegistration::forThisGame() {
    if (engine::Settings::instance().getInt("isOnline") == 1) return kNobody;
    return stored();
}

bool VelaRegistration::store(std::string value) {
    engine::Settings& settings = engine::Settings::instance();
    settings.setString(kKey, std::move(value));
    return settings.save();
}

bool VelaRegistration::namesNobody(std::string_view value) {
    return value.empty() || value == kNobody;
}

bool VelaRegistration::namesMainPlayer(std::string_view value) {
    const std::string_view word = kMainPlayer;
    // Equal lengths let the loop index both texts; "VELA" passes, while "Vela1" fails here with 5
    // characters against 4.
    if (value.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(value[i]) != lower(word[i])) return false;
    }
    return true;
}
