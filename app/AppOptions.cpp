/*
 * Turns the command-line arguments into an AppOptions and builds the usage text, both from one
 * table of options. Each row of the table holds an option's spelling, its help and a function that
 * checks a value and stores it. parseOptions finds the row for an argument, settles where its
 * value comes from and calls that function, stopping at the first error. Checks that involve two
 * options wait until every argument is read, so the order on the command line does not matter to
 * them.
 */
#include "app/AppOptions.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <string_view>

#include "ai/AICharacters.h"
#include "online/AutoPlay.h"
#include "online/GameServerAddress.h"

namespace {
// A row drives both parsing and help: valueName decides whether parseOptions demands a value and
// is also the placeholder usageText prints.
struct Option {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* help;
    // Called with an empty string for a flag. The functions store nothing when they return an
    // error.
    std::function<std::string(AppOptions&, const std::string&)> apply;  // error text or ""
};

// Zero is refused because a frames field of 0 means no limit was given, which the --screenshot
// check in parseOptions relies on.
std::string setFrames(AppOptions& o, const std::string& v) {
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars stops quietly at the first character it cannot use: "12x" yields 12 with end at
    // the x, so end must be compared too. A number too large for 64 bits is reported through ec.
    if (ec != std::errc() || end != v.data() + v.size() || n == 0)
        return "--frames needs a positive whole number, not '" + v + "'";
    o.frames = n;
    return {};
}

// Only s is lowered, so suffix must be passed in lower case: "A.PNG" matches ".png", but nothing
// would match ".PNG".
bool endsWithNoCase(const std::string& s, std::string_view suffix) {
    // Keeps the unsigned subtraction in the loop from wrapping round when s is the shorter.
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

const std::vector<Option>& table() {
    // Built on the first call and kept for the whole run, so parseOptions may hold a pointer to a
    // row. The order of the rows is the order of the help.
    static const std::vector<Option> options = {
        {"--help", nullptr, "show this help and exit",
         [](AppOptions& o, const std::string&) {
             // Only records the request: parsing goes on, so a mistake later on the command line
             // is still reported as an error.
             o.help = true;
             return std::string();
         }},
        {"--version", nullptr, "print the version and exit",
         [](AppOptions& o, const std::string&) {
             o.version = true;
             return std::string();
         }},
        {"--headless", nullptr, "run without a window; frames step by 1/60 s without waiting",
         [](AppOptions& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--frames", "N", "run N frames, then exit", setFrames},
        {"--continue", nullptr, "continue the saved local game in progress, without asking",
         [](AppOptions& o, const std::string&) {
             o.continueGame = true;
             return std::string();
         }},
        {"--scene", "NAME", "start at the scene NAME",
         [](AppOptions& o, const std::string& v) {
             o.scene = v;
             return std::string();
         }},
        {"--config-dir", "DIR", "keep the settings in DIR (else $QUILLON_CONFIG_DIR, XDG)",
         [](AppOptions& o, const std::string& v) {
             o.configDir = v;
             return std::string();
         }},
        {"--data-dir", "DIR", "keep the data files in DIR (else $QUILLON_DATA_DIR, XDG)",
         [](AppOptions& o, const std::string& v) {
             o.dataDir = v;
             return std::string();
         }},
        {"--assets", "DIR", "read the game's assets from DIR (else $QUILLON_ASSETS, found)",
         [](AppOptions& o, const std::string& v) {
             o.assets = v;
             return std::string();
         }},
        {"--screenshot", "FILE", "save the last frame as FILE, a .png (with --frames)",
         [](AppOptions& o, const std::string& v) {
             if (!endsWithNoCase(v, ".png"))
                 return "--screenshot needs a file name ending in .png, not '" + v + "'";
             o.screenshot = v;
             return std::string();
         }},
        {"--orientation", "SIDE", "landscape (default) or landscape-right (turned by 180 degrees)",
         [](AppOptions& o, const std::string& v) {
             if (v != "landscape" && v != "landscape-left" && v != "landscape-right")
                 return "--orientation is landscape or landscape-right, not '" + v + "'";
             o.orientation = v;
             return std::string();
         }},
        {"--autoplay", "CHARACTER", "a computer character plays this side of an online game",
         [](AppOptions& o, const std::string& v) {
             // What gets stored is the name characterName returns, not the text as typed.
             const auto name = AutoPlay::characterName(v);
             if (!name) {
                 std::string known;
                 for (std::string_view n : AICharacters::kNames)
                     known += (known.empty() ? "" : ", ") + std::string(n);
                 return "--autoplay needs a computer character (" + known + "), not '" + v + "'";
             }
             o.autoplay = *name;
             return std::string();
         }},
        {"--max-turns", "N", "with --autoplay: a game still going after N turns is a draw",
         [](AppOptions& o, const std::string& v) {
             int n = 0;
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
             // A signed parse accepts "-3", so the range test is what rejects it. It rejects 0 as
             // well, which in maxTurns stands for the default.
             if (ec != std::errc() || end != v.data() + v.size() || n < 1)
                 return "--max-turns needs a whole number of turns, 1 or more, not '" + v + "'";
             o.maxTurns = n;
             return std::string();
         }},
        {"--host-room", "ROLE", "with --autoplay: meet in a host's room, as host or client",
         [](AppOptions& o, const std::string& v) {
             if (v != "host" && v != "client")
                 return "--host-room is host or client, not '" + v + "'";
             o.hostRoom = v;
             return std::string();
         }},
        {"--server", "HOST:PORT", "the game server for this run (else the stored settings)",
         [](AppOptions& o, const std::string& v) {
             const auto address = GameServerAddress::parse(v);
             if (!address)
                 return "--server needs HOST:PORT with a port 1 to 65535, not '" + v + "'";
             o.serverHost = address->host;
             o.serverPort = address->port;
             return std::string();
         }},
        {"--replay", "FILE", "import the game file FILE and open it in the game viewer",
         [](AppOptions& o, const std::string& v) {
             o.replay = v;
             return std::string();
         }},
        {"--replay-step", "N", "with --replay: open the viewer after N steps of the game",
         [](AppOptions& o, const std::string& v) {
             std::uint64_t n = 0;
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
             // Unlike --frames, 0 is accepted here.
             if (ec != std::errc() || end != v.data() + v.size())
                 return "--replay-step needs a whole number of steps, not '" + v + "'";
             o.replayStep = n;
             return std::string();
         }},
    };
    return options;
}
}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    // The field cannot show whether the option was given, since "--replay-step 0" leaves it at its
    // default.
    bool replayStepGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A copy, because it is cut down to the bare option name below; the unknown-option message
        // quotes the untouched args[i].
        std::string arg = args[i];
        if (arg == "-h") arg = "--help";
        std::string value;
        bool inlineValue = false;
        // Splits at the first equals sign only, so "--scene=a=b" gives the value "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const Option* opt = nullptr;
        for (const auto& o : table())
            if (arg == o.name) opt = &o;
        if (!opt) {
            out.error = "unknown option '" + args[i] + "'";
            return out;
        }
        if (opt->valueName && !inlineValue) {
            // "--scene --headless" is a forgotten value, not a scene named "--headless".
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                out.error = std::string(opt->name) + " needs a value " + opt->valueName;
                return out;
            }
            // Advancing i consumes the value, so the loop does not read it as an option next.
            value = args[++i];
        } else if (!opt->valueName && inlineValue) {
            // inlineValue, not the value's text, is tested, so "--help=" is refused like
            // "--help=1".
            out.error = std::string(opt->name) + " takes no value";
            return out;
        }
        // An empty value is a forgotten one; for a folder it would otherwise
        // mean "the default", i.e. the user's real files.
        if (opt->valueName && value.empty()) {
            out.error = std::string(opt->name) + " needs a value " + opt->valueName;
            return out;
        }
        // A repeated option overwrites the earlier one, so the last wins.
        if (std::string e = opt->apply(out.options, value); !e.empty()) {
            out.error = e;
            return out;
        }
        replayStepGiven = replayStepGiven || std::string_view(opt->name) == "--replay-step";
    }
    // At most one of these conflicts is reported, the first that applies.
    if (replayStepGiven && out.options.replay.empty())
        out.error = "--replay-step needs --replay FILE (the game to open at that step)";
    else if (!out.options.replay.empty() && !out.options.scene.empty())
        out.error = "--replay opens the game viewer; it cannot go with --scene";
    else if (!out.options.screenshot.empty() && out.options.frames == 0)
        out.error = "--screenshot needs --frames N (the frame to save)";
    return out;
}

const char* gameVersion() {
    return QUILLON_VERSION;
}

// Walks the same table that parsing uses, so a new row shows up in the help without a change here.
std::string usageText(const std::string& program) {
    std::string text = "Usage: " + program + " [options]\n\nOptions:\n";
    for (const auto& o : table()) {
        // -h is read as --help, so the help names it too.
        const std::string alias = std::string_view(o.name) == "--help" ? ", -h" : "";
        std::string left = std::string("  ") + o.name + alias +
                           (o.valueName ? std::string(" ") + o.valueName : "");
        // Pads only: without the test, resize would cut a longer entry short. "  --autoplay
        // CHARACTER" is exactly 22 characters and still gets its separating space from the next
        // line.
        if (left.size() < 22) left.resize(22, ' ');
        text += left + " " + o.help + "\n";
    }
    return text;
}
