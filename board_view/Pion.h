#pragma once
// The pawn pictures each board theme offers, in the theme's order: index 0
// is the default white pawn, index 1 the default black one. Read by the pawn
// chooser of the set-up screen.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

class Pion : public engine::CloneableComponent<Pion> {
public:
    std::vector<std::string> simplewoodPions{"simplewood_pawn_maple",  "simplewood_pawn_ebony",
                                             "simplewood_pawn_walnut", "simplewood_pawn_cherry",
                                             "simplewood_pawn_ash",    "simplewood_pawn_olive"};
    std::vector<std::string> microcosmosPions{
        "microcosmos_pawn_pebble", "microcosmos_pawn_ladybird", "microcosmos_pawn_leaf",
        "microcosmos_pawn_acorn",  "microcosmos_pawn_snail",    "microcosmos_pawn_clover"};
    std::vector<std::string> oldpaperPions{"oldpaper_pawn_redseal",  "oldpaper_pawn_inkseal",
                                           "oldpaper_pawn_goldseal", "oldpaper_pawn_greenseal",
                                           "oldpaper_pawn_compass",  "oldpaper_pawn_quill"};
    std::vector<std::string> sweetcandyPions{
        "sweetcandy_pawn_mint",      "sweetcandy_pawn_cherry",   "sweetcandy_pawn_lemon",
        "sweetcandy_pawn_blueberry", "sweetcandy_pawn_licorice", "sweetcandy_pawn_marshmallow"};

    // The list of a theme by its scene name ("SIMPLEWOOD", ...); null for an
    // unknown theme.
    const std::vector<std::string>* forTheme(std::string_view theme) const;
};
