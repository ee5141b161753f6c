/*
 * Matches the theme name exactly, case included; the returned list belongs to the component and
 * lives only as long.
 */
#include "board_view/Pion.h"

const std::vector<std::string>* Pion::forTheme(std::string_view theme) const {
    if (theme == "SIMPLEWOOD") return &simplewoodPions;
    if (theme == "MICROCOSMOS") return &microcosmosPions;
    if (theme == "OLDPAPER") return &oldpaperPions;
    if (theme == "SWEETCANDY") return &sweetcandyPions;
    return nullptr;
}
