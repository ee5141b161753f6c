#pragma once
// The rules for names, texts and user variables, in one place for the server
// that enforces them and the client that applies them before sending: both
// cut and refuse alike, so the client's own copy of its user never holds a
// value the server dropped.
#include <cstddef>
#include <string>

#include "gameserver/protocol/Limits.h"
#include "gameserver/protocol/Messages.h"

namespace gameserver {

// `text` cut to at most `maxBytes` without splitting a UTF-8 sequence.
std::string truncateUtf8(const std::string& text, std::size_t maxBytes);
// A name as the server keeps it: control characters dropped, spaces trimmed,
// cut to kMaxNameBytes on a character boundary.
std::string sanitizeName(const std::string& name);
// A requested name as error replies repeat it.
inline std::string echoedName(const std::string& requested) {
    return truncateUtf8(requested, kMaxEchoedNameBytes);
}

// 1 to kMaxVarNameBytes bytes, no control characters.
bool isValidVarName(const std::string& name);

enum class VariablesFault { None, BadName, TooMany };
struct VariablesCheck {
    VariablesFault fault = VariablesFault::None;
    std::size_t badName = 0;  // index in the update of the first bad name (BadName)
    explicit operator bool() const { return fault == VariablesFault::None; }
};
// Whether a user holding `held` may set `update`: the request holds at most
// kMaxVarsPerUser entries, every name is valid, and the user ends with at most
// kMaxVarsPerUser variables.
VariablesCheck checkVariables(const VarList& held, const VarList& update);
// The server's warning text for a refused update.
std::string variablesFaultText(VariablesFault fault);
// Sets the values of `update` in `vars`; names not held yet are appended in
// the order of the update.
void applyVariables(VarList& vars, const VarList& update);

}  // namespace gameserver
