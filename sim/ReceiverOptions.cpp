/*
 * Turns the command line into a ReceiverOptions by way of one static table, in which an option's
 * help text sits beside the lambda that checks and stores its value. Parse lets the option table
 * split the arguments, applies the lambda of each option given, and then refuses combinations that
 * make no sense. Usage draws its list from the same table, so an option added there is parsed,
 * applied and listed together. A refusal comes back as false with a message in the caller's
 * string, and fields set before it keep their new values.
 */
#include "ReceiverOptions.h"

#include "LinePacer.h"
#include "ReceiverCommand.h"
#include "SatelliteOrbits.h"

#include "tools/cli/OptionTable.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

// One value of the command line, with the option it was given for and where a refusal of
// it goes; the checks are the option table's, so every refusal has the one form.
struct OptionValue {
    // These members borrow from the caller and copy nothing, so an OptionValue must not outlive
    // the strings it was built on. Parse makes one as a temporary for the length of a single apply
    // call.
    std::string_view name;
    const std::string& text;
    std::string& error;

    // Returns false in every case, so that a lambda can end in "attempt || Refuse(...)". It
    // overwrites error, so a refusal written here replaces the one a reader left just before.
    bool Refuse(std::string_view wanted) const {
        error = OptionTable::Refusal(name, wanted, text);
        return false;
    }
    // T may be a plain double or an optional one, as with durationS, which stays empty unless the
    // option is given.
    template <typename T> bool Number(double min, double max, T& out) const {
        return Store(OptionTable::ReadNumber(name, text, min, max, error), out);
    }
    // A whole number within bounds, into a count, a line speed or an optional seed alike.
    template <typename T> bool Whole(std::uint64_t min, std::uint64_t max, T& out) const {
        return Store(OptionTable::ReadWhole(name, text, min, max, error), out);
    }
    bool Path(std::string& out) const {
        // An empty path has to be refused because the fields use an empty string for "not given":
        // Replaying() would be false after an accepted but empty --replay.
        if (text.empty()) {
            return Refuse("a path");
        }
        out = text;
        return true;
    }

private:
    // Leaves out untouched when there is no value. The cast does no range check of its own, so the
    // bounds passed by the caller must fit T: at most 32 for the int satellites, at most 10000000
    // for the long baud.
    template <typename V, typename T> static bool Store(const std::optional<V>& value, T& out) {
        if (!value) {
            return false;
        }
        out = static_cast<T>(*value);
        return true;
    }
};

// "now" or YYYY-MM-DDThh:mm:ss with an optional Z.
bool ToUtc(const std::string& text, std::optional<std::int64_t>& out) {
    // "now" is kept as an empty value; the clock is not read here.
    if (text == "now") {
        out.reset();
        return true;
    }
    std::tm tm{};
    int consumed = 0;
    // %n stores how many characters were read and does not count towards the result, so a full
    // match returns 6, not 7. On a shorter match consumed may still be 0, but then it is not used.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6) {
        return false;
    }
    // What follows the seconds must be nothing or exactly "Z": "2024-06-01T12:00:00+02:00" leaves
    // "+02:00" and is refused. The year and month are still as typed at this point, which is why
    // the bounds are 1980 to 2079 and 1 to 12.
    const std::string_view rest = std::string_view(text).substr(static_cast<std::size_t>(consumed));
    if (!(rest.empty() || rest == "Z") || tm.tm_year < 1980 || tm.tm_year > 2079 || tm.tm_mon < 1 ||
        tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59) {
        return false;
    }
    // std::tm counts years from 1900 and months from 0, so 2024-06 becomes 124 and 5. This has to
    // come after the range checks above.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm takes the fields as UTC, where mktime would apply the local time zone.
    // 2024-06-01T12:00:00 gives 1717243200 s, stored as 1717243200000 ms, the same as
    // kSeededStartUtcMs.
    out = static_cast<std::int64_t>(timegm(&tm)) * 1000;
    return true;
}

// A restart by its name or by its reset configuration.
bool ToRestartMode(const std::string& text, std::optional<RestartMode>& out) {
    // Both "cold" and "4" give Cold. The configurations are compared as text, not as numbers, so
    // "04" matches none of them.
    if (const auto named = ReceiverFamily::RestartModeFromName(text)) {
        out = named;
        return true;
    }
    for (const RestartMode mode : kRestartModes) {
        if (text == ReceiverCommand::ResetConfig(mode)) {
            out = mode;
            return true;
        }
    }
    return false;
}

// What an option does with its value; false, with the refusal, for a value it does not take.
using Apply = bool (*)(ReceiverOptions& options, const OptionValue& value);

// One option: its line of the help and what it sets. A heading sets nothing.
struct Setting {
    OptionTable::Option option;
    // Null for a heading. Parse calls it without a check, so an option that can be given on the
    // command line needs one.
    Apply apply = nullptr;
};

// The order of the entries is the order they are handed to the option table. The lambdas capture
// nothing, as Apply is a plain function pointer; a flag's "return o.verbose = true" both sets the
// field and reports success. The table is built on the first call and lives to the end of the
// program, so the reference may be kept.
const std::vector<Setting>& Settings() {
    using O = ReceiverOptions;
    using V = OptionValue;
    static const std::vector<Setting> table = {
        {OptionTable::Heading("Connection:")},
        {{"link", "PATH",
          "also make PATH a symbolic link to the terminal (an old link\n"
          "there is replaced; the link is removed on exit)"},
         [](O& o, const V& v) { return v.Path(o.linkPath); }},
        {{"duration", "SECONDS", "exit after this many wall-clock seconds"},
         [](O& o, const V& v) { return v.Number(0.001, 1e9, o.durationS); }},
        {{"write-log", "FILE", "write a copy of every line a listener read whole to FILE"},
         [](O& o, const V& v) { return v.Path(o.writeLogPath); }},
        {{"verbose", "",
          "report connections, commands, ignored input and statistics\n"
          "on standard error",
          'v'},
         [](O& o, const V&) { return o.verbose = true; }},

        {OptionTable::Heading("Simulation:")},
        {{"rate", "HZ", "epochs per simulated second (default 1, 0.01 to 50)"},
         [](O& o, const V& v) { return v.Number(0.01, 50.0, o.rateHz); }},
        {{"time-scale", "F",
          "simulated time runs F times faster than the wall clock\n"
          "(default 1, 0.01 to 10000): epochs and times to first fix shrink"},
         [](O& o, const V& v) { return v.Number(0.01, 10'000.0, o.timeScale); }},
        {{"seed", "N",
          "seed of the constellation, signals and restart times; the same\n"
          "seed gives the same stream for the same input and timing. A\n"
          "seeded run starts at 2024-06-01T12:00:00Z unless --utc is given"},
         [](O& o, const V& v) { return v.Whole(0, UINT64_MAX, o.seed); }},
        {{"utc", "TIME", "simulated start time, YYYY-MM-DDThh:mm:ss[Z] or now (default)"},
         [](O& o, const V& v) {
             // ToUtc writes no message itself, so Refuse supplies it, and it runs just when ToUtc
             // has returned false.
             return ToUtc(v.text, o.utcStartMs) ||
                    v.Refuse("YYYY-MM-DDThh:mm:ss (1980 to 2079) or now");
         }},
        {{"lat", "DEG", "receiver latitude  (default 37.387815, the start sentences' seed)"},
         [](O& o, const V& v) { return v.Number(-89.9999, 89.9999, o.position.latitudeDeg); }},
        {{"lon", "DEG", "receiver longitude (default -121.972586)"},
         [](O& o, const V& v) { return v.Number(-180.0, 180.0, o.position.longitudeDeg); }},
        {{"alt", "M", "receiver height in metres (default 25)"},
         [](O& o, const V& v) { return v.Number(-1'000.0, 18'000.0, o.position.heightM); }},
        {{"noise-m", "SIGMA",
          "report the position with a Gaussian error of SIGMA metres on the\n"
          "east and north axes each (1.5 SIGMA up), drawn afresh each epoch,\n"
          "in place of the slow wander (default 0: the wander; at most 1000)"},
         [](O& o, const V& v) { return v.Number(0.0, 1'000.0, o.noiseM); }},
        {{"restart-bias-m", "M",
          "after each restart, add an error of M metres in a seeded direction\n"
          "that falls to 1/e every 10 s (default 0; at most 10000)"},
         [](O& o, const V& v) { return v.Number(0.0, 10'000.0, o.restartBiasM); }},
        {{"speed", "KNOTS", "move at this speed over the ground (default 0)"},
         [](O& o, const V& v) { return v.Number(0.0, 1'000.0, o.speedKnots); }},
        {{"course", "DEG", "course over the ground, degrees true (default 0)"},
         [](O& o, const V& v) {
             // 360 is north again, but a course is written below it.
             double course = 0.0;
             // Number's upper bound lets 360 itself through, so a second test takes it out: 359.9
             // passes, 360 does not. Both failures end in the same wording, and the local variable
             // keeps courseDeg unchanged on a refusal.
             if (!v.Number(0.0, 360.0, course) || course >= 360.0) {
                 return v.Refuse("a number from 0 to below 360");
             }
             o.courseDeg = course;
             return true;
         }},
        {{"satellites", "N", "satellites in the constellation (default 31, 24 to 32)"},
         [](O& o, const V& v) {
             // The bounds are the constellation's own constants, so the option follows them if
             // they change; the numbers in the help text do not.
             return v.Whole(SatelliteOrbits::kMinSatellites, SatelliteOrbits::kMaxSatellites,
                            o.satellites);
         }},
        {{"boot", "MODE",
          "start with a restart: hot, warm, cold or clear (or 1, 2, 4, 8);\n"
          "by default the receiver starts with a fix"},
         [](O& o, const V& v) {
             // The names in the refusal come from the family table, while the numbers after them
             // are written by hand.
             return ToRestartMode(v.text, o.bootMode) ||
                    v.Refuse(OptionTable::ListText(ReceiverFamily::RestartModeNames()) +
                             " (or 1, 2, 4, 8)");
         }},
        {{"protocol", "FAMILY",
          "the receiver family it is: psrf (default), pmtk, ubx or pair.\n"
          "It obeys that family's restart commands only and greets as\n"
          "receivers of that family do"},
         [](O& o, const V& v) {
             const auto named = ReceiverFamily::FromName(v.text);
             if (!named) {
                 return v.Refuse(OptionTable::ListText(ReceiverFamily::Names()));
             }
             o.protocol = *named;
             return true;
         }},
        {{"talkers", "SET",
          "gp: GPS only, as the handset's receiver (default); gn: NMEA 4.10\n"
          "multi-system output of GPS, GLONASS, Galileo and BeiDou"},
         [](O& o, const V& v) {
             // The result is an index into kSets, so the order here carries the meaning: 0 is Gp
             // and anything else Gn. A third set would need its own case below.
             static constexpr std::string_view kSets[] = {"gp", "gn"};
             const auto set = OptionTable::ReadChoice(v.name, v.text, kSets, v.error);
             if (!set) {
                 return false;
             }
             o.talkers = *set == 0 ? Talkers::Gp : Talkers::Gn;
             return true;
         }},

        {OptionTable::Heading("Replay:")},
        {{"replay", "FILE",
          "send a recorded capture instead of simulating, one epoch (the\n"
          "lines up to the next GGA) per epoch period"},
         [](O& o, const V& v) { return v.Path(o.replayPath); }},
        {{"replay-raw", "", "send the capture's bytes as fast as the line speed allows"},
         [](O& o, const V&) { return o.replayRaw = true; }},
        {{"baud", "BAUD",
          "line speed for --replay-raw, and only with it (default 57600,\n"
          "10 bits a byte)"},
         [](O& o, const V& v) { return v.Whole(50, 10'000'000, o.baud); }},
        {{"loop", "",
          "start the capture again at its end; without it the receiver\n"
          "falls silent there and stays open"},
         [](O& o, const V&) { return o.loop = true; }},

        {OptionTable::Heading("Load:")},
        {{"flood", "BAUD",
          "send simulated sentences back to back, as fast as a serial\n"
          "line at BAUD (10 bits a byte) carries them, ignoring the rate;\n"
          "max: as fast as the terminal takes them"},
         [](O& o, const V& v) {
             // "max" shares floodBaud with the real speeds. Flooding() tests for a value above 0,
             // so kUnpaced must be positive for this to count as a flood.
             if (v.text == "max") {
                 o.floodBaud = LinePacer::kUnpaced;
                 return true;
             }
             // Whole leaves a refusal that knows nothing of "max", so it is replaced by one that
             // names both forms.
             return v.Whole(50, 10'000'000, o.floodBaud) ||
                    v.Refuse("a whole number from 50 to 10000000, or max");
         }},
        {{"flood-lines", "N",
          "stop the flood once N lines have reached listeners whole,\n"
          "greetings included, and stay open"},
         [](O& o, const V& v) { return v.Whole(1, UINT64_MAX, o.floodLines); }},

        {OptionTable::Heading("Start tests:")},
        {{"ttff-log", "FILE",
          "append a line per first fix after a restart:\n"
          "MODE RESETCFG SIM_MS WALL_MS ARRIVED_UTC_MS FIX_UTC_MS,\n"
          "e.g. \"cold 4 40250 2013 1798106400123 1798106402136\""},
         [](O& o, const V& v) { return v.Path(o.ttffLogPath); }},

        {OptionTable::Heading("")},
        {{"help", "", "show this text", 'h'}, [](O& o, const V&) { return o.help = true; }},
        {{"version", "", "print the version and exit", 'V'},
         [](O& o, const V&) { return o.version = true; }},
    };
    return table;
}

// Copies just the option part of each setting, once, so the parser and the lambdas work from the
// same list.
const OptionTable& Table() {
    static const OptionTable table = [] {
        std::vector<OptionTable::Option> options;
        for (const Setting& setting : Settings()) {
            options.push_back(setting.option);
        }
        return OptionTable(std::move(options));
    }();
    return table;
}

// Searches by the long name alone, so a short form such as -v has to arrive here already turned
// into "verbose".
const Setting& SettingOf(const std::string& name) {
    for (const Setting& setting : Settings()) {
        if (setting.option.name == name) {
            return setting;
        }
    }
    std::abort(); // the table parsed an option it does not hold
}

} // namespace

// The option list is placed between two fixed texts. The paragraph on input repeats by hand which
// commands each family obeys, so a change to those commands has to be made here too.
std::string ReceiverOptions::Usage() {
    return R"(Usage: fixora-receiver [OPTION]...
Simulated GPS receiver on a pseudo-terminal. Prints the terminal's path as the first
line of standard output, then speaks NMEA 0183 on it until SIGINT, SIGTERM or SIGHUP.

)" + Table().HelpText() +
           R"(
Input: sentences and UBX frames with a correct checksum only. psrf: $PSRF105,1*3E
switches development data (extra debug lines each epoch) on, $PSRF105,0*3F off, and
$PSRF101,...,CFG*hh restarts: CFG 1 hot, 2 warm, 4 cold, 8 clear memory. pmtk:
$PMTK101 to $PMTK104, pair: $PAIR004 to $PAIR007, ubx: the CFG-RST frames, for hot,
warm, cold and clear memory. Another family's commands are ignored.

Exit status: 0 on a signal or at the end of --duration, 1 on a runtime error,
2 on a bad command line.
)";
}

// Needs argc of at least 1, as argv[0], the program's name, is skipped. After a false return the
// object may be partly filled and should not be used. --help and --version are just recorded;
// acting on them is left to the caller.
bool ReceiverOptions::Parse(int argc, char** argv, std::string& error) {
    OptionTable::Values values;
    if (!Table().Parse(std::vector<std::string>(argv + 1, argv + argc), values, error)) {
        return false;
    }
    if (!values.Operands().empty()) {
        error = "unexpected argument " + values.Operands().front();
        return false;
    }
    // In the order given, so that the first bad value is the one named.
    for (const OptionTable::Values::Given& given : values.InOrder()) {
        if (!SettingOf(given.name).apply(*this, OptionValue{given.name, given.value, error})) {
            return false;
        }
    }

    // These checks wait until all options are applied, so the order given does not matter: --flood
    // before --replay is refused just as the reverse is.
    if (Replaying() && Flooding()) {
        error = "--replay and --flood cannot be combined";
        return false;
    }
    if (Replaying() && bootMode) {
        error = "--boot has no meaning with --replay";
        return false;
    }
    // Looks at the value, not at whether the option was given, so --talkers gp, which equals the
    // default, passes with --replay.
    if (Replaying() && talkers != Talkers::Gp) {
        error = "--talkers has no meaning with --replay";
        return false;
    }
    // With both flags set and no --replay, the message names --replay-raw.
    if (!Replaying() && (replayRaw || loop)) {
        error = std::string(replayRaw ? "--replay-raw" : "--loop") + " needs --replay";
        return false;
    }
    // Asks whether the option was given instead of comparing with the default, so an explicit
    // --baud 57600 without --replay-raw is refused as well.
    if (values.Has("baud") && !replayRaw) {
        error = "--baud needs --replay-raw (a flood takes its speed from --flood)";
        return false;
    }
    if (floodLines && !Flooding()) {
        error = "--flood-lines needs --flood";
        return false;
    }
    return true;
}
