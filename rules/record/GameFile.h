#pragma once
// A finished (or abandoned) game as a text file: a format line, the header
// fields, a blank line and the move text of the notation.
//
//   Quillon game 1
//   White: "Ravo"
//   Black: "Glutton(AI)"
//   Theme: "SIMPLEWOOD"
//   Date: 2024-05-01T12:34:56Z
//   First: white
//   Vela: none
//   Result: black gives up
//
//   1. f3-e3W d4-e3A
//   black gives up
//
// Names and the theme come from outside (other players' devices, the game
// server), so they are quoted and escaped: a quote, a backslash, a control
// character or a byte that is not UTF-8 is written as an escape, and no value
// can end its line or the header early. Parsing gives back the very bytes.
//
// A game against "Master(AI)" also keeps the computer's seed for the game
// ("Seed: 123456789"), with which the same turns give the same answers. Such
// a file is of format 2, so that a reader of format 1 calls it a file of a
// later format rather than a damaged one; a game without a seed is written
// as format 1, as before.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/record/GameRecord.h"
#include "rules/record/Notation.h"

struct GameFile {
    // The first line's number; later layouts raise it. Format 2 is format 1
    // with the Seed field.
    static constexpr int kFormat = 2;
    static constexpr int kFormatWithoutSeed = 1;

    std::string whiteName;
    std::string blackName;
    std::string theme;  // the board theme's scene name
    std::string date;   // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    GameRecord game;    // First, Vela and Result are its firstPlayer, velaMaster, result
    std::optional<uint64_t> seed =
        std::nullopt;  // the computer's seed for the game, when it keeps one

    friend bool operator==(const GameFile&, const GameFile&) = default;
};

std::string writeGameFile(const GameFile& file);
// Refuses a text that is not a game file of this format, whose header lacks a
// field or has an unknown one, or whose moves are not a game the rules allow.
// A file of a later format gives an error with newerFormat set.
Parsed<GameFile> parseGameFile(std::string_view text);

// The header's date of a moment.
std::string dateText(std::chrono::system_clock::time_point when);

// A value as the header writes it, quotes included, and back. unquote answers
// nullopt, with `error` at the offending byte's offset, for a malformed value.
std::string quoted(std::string_view value);
std::optional<std::string> unquote(std::string_view text, std::size_t& errorAt, std::string& error);
