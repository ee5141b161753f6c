#pragma once
// SHA-256 of a byte string, as 64 lower-case hex digits.
#include <string>
#include <string_view>

namespace engine {
std::string sha256Hex(std::string_view data);
}
