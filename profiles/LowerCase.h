#pragma once
// Lower-casing of player names for comparisons that ignore letter case. Covers
// ASCII and the accented Latin capitals French and Malagasy names use (Latin-1
// and Latin Extended-A); everything else, malformed UTF-8 included, is kept
// byte for byte, so two names that differ there still differ.
#include <string>
#include <string_view>

std::string lowerCased(std::string_view utf8);
