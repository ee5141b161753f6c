/*
 * Converts the profile list to and from one separator-delimited settings text. Callers change
 * profilList directly and then call SaveProfil(), which does not check names itself.
 */
#include "profiles/PersitanceChecker.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

void PersitanceChecker::Initialize() {
    const std::string stored = engine::Settings::instance().getString(KEY_PROFILS);
    profilList.clear();
    std::size_t begin = 0;
    // For "A;;B;" the pieces are "A", an empty one that is skipped, and "B". The final separator
    // leaves begin equal to the size, which gives one more empty piece before the loop ends.
    while (begin <= stored.size()) {
        std::size_t end = stored.find(kSeparator, begin);
        if (end == std::string::npos) end = stored.size();
        if (end > begin) profilList.emplace_back(stored.substr(begin, end - begin));
        begin = end + 1;
    }
    if (profilList.empty()) {
        for (const char* name : kDefaultProfiles) profilList.emplace_back(name);
        SaveProfil();
    }
}

void PersitanceChecker::SaveProfil() {
    std::string joined;
    for (const Profil& p : profilList) {
        joined += p.playerName;
        joined += kSeparator;
    }
    engine::Settings& settings = engine::Settings::instance();
    settings.setString(KEY_PROFILS, joined);
    settings.save();
    engine::Log::info("profils : " + settings.getString(KEY_PROFILS));
}

std::vector<std::string> PersitanceChecker::names() const {
    std::vector<std::string> out;
    out.reserve(profilList.size());
    for (const Profil& p : profilList) out.push_back(p.playerName);
    return out;
}

bool PersitanceChecker::isStorableName(std::string_view name) {
    return !name.empty() && name.find(kSeparator) == std::string_view::npos;
}
