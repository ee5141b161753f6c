/*
 * Cuts, cleans and checks the names, texts and variables of users. Nothing here keeps state, and
 * lengths are counted in bytes, not characters. checkVariables only judges an update and
 * applyVariables carries one out without checking it, so the check has to come first for the
 * limits to hold.
 */
#include "gameserver/protocol/Text.h"

#include <algorithm>

namespace gameserver {

std::string truncateUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[cut] is the first byte dropped; if it continues a sequence, the cut moves back to that
    // sequence's lead byte. Cutting "aé" (61 C3 A9) to 2 bytes starts at A9, steps to C3 and keeps
    // "a".
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so no sequence is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string sanitizeName(const std::string& name) {
    std::string kept;
    // Read as unsigned, so that the bytes of UTF-8 sequences, 0x80 and up, pass the test where
    // char is signed.
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7f) kept.push_back(static_cast<char>(c));
    auto first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    auto last = kept.find_last_not_of(' ');
    kept = kept.substr(first, last - first + 1);
    // The cut can leave a space from inside the name as its new last byte, hence the second trim.
    kept = truncateUtf8(kept, kMaxNameBytes);
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    return kept;
}

bool isValidVarName(const std::string& name) {
    if (name.empty() || name.size() > kMaxVarNameBytes) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

namespace {
bool holds(const VarList& vars, const std::string& name) {
    return std::any_of(vars.begin(), vars.end(), [&](const auto& v) { return v.first == name; });
}
}  // namespace

VariablesCheck checkVariables(const VarList& held, const VarList& update) {
    if (update.size() > kMaxVarsPerUser) return {VariablesFault::TooMany, 0};
    for (std::size_t i = 0; i < update.size(); ++i)
        if (!isValidVarName(update[i].first)) return {VariablesFault::BadName, i};
    std::size_t total = held.size();
    // Counts each new name once: with a held and an update of b, b, a the total is 2.
    for (std::size_t i = 0; i < update.size(); ++i) {
        const std::string& name = update[i].first;
        const bool earlier = std::any_of(update.begin(), update.begin() + static_cast<long>(i),
                                         [&](const auto& v) { return v.first == name; });
        if (!earlier && !holds(held, name)) ++total;
    }
    if (total > kMaxVarsPerUser) return {VariablesFault::TooMany, 0};
    return {};
}

std::string variablesFaultText(VariablesFault fault) {
    switch (fault) {
        case VariablesFault::BadName:
            return "variable names have 1 to " + std::to_string(kMaxVarNameBytes) + " bytes";
        case VariablesFault::TooMany:
            return "at most " + std::to_string(kMaxVarsPerUser) + " variables per user";
        case VariablesFault::None:
            break;
    }
    return {};
}

// A name repeated in the update ends with its last value, as the later entry finds the one
// appended before.
void applyVariables(VarList& vars, const VarList& update) {
    for (const auto& [name, value] : update) {
        auto it = std::find_if(vars.begin(), vars.end(), [&](auto& v) { return v.first == name; });
        if (it != vars.end())
            it->second = value;
        else
            vars.emplace_back(name, value);
    }
}

}  // namespace gameserver
