#include "ReceiverOptions.h"

#include "Constellation.h"
#include "LinePacer.h"

#include "tools/OptionTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

bool toDouble(const std::string& text, double min, double max, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// A whole number within bounds, into a count, a line speed or an optional seed alike.
template <typename T>
bool toUnsigned(const std::string& text, std::uint64_t min, std::uint64_t max, T& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) {
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

// "now" or YYYY-MM-DDThh:mm:ss with an optional Z.
bool toUtc(const std::string& text, std::optional<std::int64_t>& out) {
    if (text == "now") {
        out.reset();
        return true;
    }
    std::tm tm{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6) {
        return false;
    }
    const std::string_view rest = std::string_view(text).substr(static_cast<std::size_t>(consumed));
    if (!(rest.empty() || rest == "Z") || tm.tm_year < 1980 || tm.tm_year > 2079 || tm.tm_mon < 1 ||
        tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59) {
        return false;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    out = static_cast<std::int64_t>(timegm(&tm)) * 1000;
    return true;
}

bool toResetMode(const std::string& text, std::optional<ResetMode>& out) {
    for (const ResetMode mode :
         {ResetMode::Hot, ResetMode::Warm, ResetMode::Cold, ResetMode::ClearMemory}) {
        if (text == resetModeName(mode) || text == std::to_string(static_cast<int>(mode))) {
            out = mode;
            return true;
        }
    }
    return false;
}

// What an option does with its value; false for a value it does not take.
using Apply = bool (*)(ReceiverOptions& options, const std::string& value);

// One option: its line of the help, what a bad value should have been, and what it sets.
// A heading has neither of the last two; a switch takes no value, so it has no "expected".
struct Setting {
    OptionTable::Option option;
    std::string_view expected = {};
    Apply apply = nullptr;
};

bool nonEmpty(const std::string& value, std::string& out) {
    out = value;
    return !value.empty();
}

const std::vector<Setting>& settings() {
    using O = ReceiverOptions;
    static const std::vector<Setting> table = {
        {OptionTable::Heading("Connection:")},
        {{"link", "PATH",
          "also make PATH a symbolic link to the terminal (an old link\n"
          "there is replaced; the link is removed on exit)"},
         "a path",
         [](O& o, const std::string& v) { return nonEmpty(v, o.linkPath); }},
        {{"duration", "SECONDS", "exit after this many wall-clock seconds"},
         "seconds greater than 0",
         [](O& o, const std::string& v) {
             double d = 0.0;
             if (!toDouble(v, 0.0, 1e9, d) || d <= 0.0) {
                 return false;
             }
             o.durationS = d;
             return true;
         }},
        {{"write-log", "FILE", "write a copy of every line a listener read whole to FILE"},
         "a file",
         [](O& o, const std::string& v) { return nonEmpty(v, o.writeLogPath); }},
        {{"verbose", "",
          "report connections, commands, ignored input and statistics\n"
          "on standard error",
          'v'},
         {},
         [](O& o, const std::string&) { return o.verbose = true; }},

        {OptionTable::Heading("Simulation:")},
        {{"rate", "HZ", "epochs per simulated second (default 1, 0.01 to 50)"},
         "a rate from 0.01 to 50 Hz",
         [](O& o, const std::string& v) { return toDouble(v, 0.01, 50.0, o.rateHz); }},
        {{"time-scale", "F",
          "simulated time runs F times faster than the wall clock\n"
          "(default 1, 0.01 to 10000): epochs and times to first fix shrink"},
         "a factor from 0.01 to 10000",
         [](O& o, const std::string& v) { return toDouble(v, 0.01, 10'000.0, o.timeScale); }},
        {{"seed", "N",
          "seed of the constellation, signals and restart times; the same\n"
          "seed gives the same stream for the same input and timing. A\n"
          "seeded run starts at 2024-06-01T12:00:00Z unless --utc is given"},
         "a whole number",
         [](O& o, const std::string& v) { return toUnsigned(v, 0, UINT64_MAX, o.seed); }},
        {{"utc", "TIME", "simulated start time, YYYY-MM-DDThh:mm:ss[Z] or now (default)"},
         "YYYY-MM-DDThh:mm:ss (1980 to 2079) or now",
         [](O& o, const std::string& v) { return toUtc(v, o.utcStartMs); }},
        {{"lat", "DEG", "receiver latitude  (default 37.387815, the start sentences' seed)"},
         "degrees from -89.9999 to 89.9999",
         [](O& o, const std::string& v) {
             return toDouble(v, -89.9999, 89.9999, o.position.latitudeDeg);
         }},
        {{"lon", "DEG", "receiver longitude (default -121.972586)"},
         "degrees from -180 to 180",
         [](O& o, const std::string& v) {
             return toDouble(v, -180.0, 180.0, o.position.longitudeDeg);
         }},
        {{"alt", "M", "receiver height in metres (default 25)"},
         "metres from -1000 to 18000",
         [](O& o, const std::string& v) {
             return toDouble(v, -1'000.0, 18'000.0, o.position.heightM);
         }},
        {{"speed", "KNOTS", "move at this speed over the ground (default 0)"},
         "knots from 0 to 1000",
         [](O& o, const std::string& v) { return toDouble(v, 0.0, 1'000.0, o.speedKnots); }},
        {{"course", "DEG", "course over the ground, degrees true (default 0)"},
         "degrees from 0 to below 360",
         [](O& o, const std::string& v) {
             return toDouble(v, 0.0, 360.0, o.courseDeg) && o.courseDeg < 360.0;
         }},
        {{"satellites", "N", "satellites in the constellation (default 31, 24 to 32)"},
         "a count from 24 to 32",
         [](O& o, const std::string& v) {
             return toUnsigned(v, Constellation::kMinSatellites, Constellation::kMaxSatellites,
                               o.satellites);
         }},
        {{"boot", "MODE",
          "start with a restart: hot, warm, cold or clear (or 1, 2, 4, 8);\n"
          "by default the receiver starts with a fix"},
         "hot, warm, cold or clear",
         [](O& o, const std::string& v) { return toResetMode(v, o.bootMode); }},
        {{"protocol", "FAMILY",
          "the receiver family it is: psrf (default), pmtk, ubx or pair.\n"
          "It obeys that family's restart commands only and greets as\n"
          "receivers of that family do"},
         "psrf, pmtk, ubx or pair",
         [](O& o, const std::string& v) {
             const auto named = ReceiverFamily::FromName(v);
             if (!named) {
                 return false;
             }
             o.protocol = *named;
             return true;
         }},
        {{"talkers", "SET",
          "gp: GPS only, as the handset's receiver (default); gn: NMEA 4.10\n"
          "multi-system output of GPS, GLONASS, Galileo and BeiDou"},
         "gp or gn",
         [](O& o, const std::string& v) {
             if (v != "gp" && v != "gn") {
                 return false;
             }
             o.talkers = v == "gp" ? Talkers::Gp : Talkers::Gn;
             return true;
         }},

        {OptionTable::Heading("Replay:")},
        {{"replay", "FILE",
          "send a recorded capture instead of simulating, one epoch (the\n"
          "lines up to the next GGA) per epoch period"},
         "a file",
         [](O& o, const std::string& v) { return nonEmpty(v, o.replayPath); }},
        {{"replay-raw", "", "send the capture's bytes as fast as the line speed allows"},
         {},
         [](O& o, const std::string&) { return o.replayRaw = true; }},
        {{"baud", "BAUD",
          "line speed for --replay-raw, and only with it (default 57600,\n"
          "10 bits a byte)"},
         "a line speed from 50 to 10000000",
         [](O& o, const std::string& v) { return toUnsigned(v, 50, 10'000'000, o.baud); }},
        {{"loop", "",
          "start the capture again at its end; without it the receiver\n"
          "falls silent there and stays open"},
         {},
         [](O& o, const std::string&) { return o.loop = true; }},

        {OptionTable::Heading("Load:")},
        {{"flood", "BAUD",
          "send simulated sentences back to back, as fast as a serial\n"
          "line at BAUD (10 bits a byte) carries them, ignoring the rate;\n"
          "max: as fast as the terminal takes them"},
         "a line speed from 50 to 10000000, or max",
         [](O& o, const std::string& v) {
             if (v == "max") {
                 o.floodBaud = LinePacer::kUnpaced;
                 return true;
             }
             return toUnsigned(v, 50, 10'000'000, o.floodBaud);
         }},
        {{"flood-lines", "N",
          "stop the flood once N lines have reached listeners whole,\n"
          "greetings included, and stay open"},
         "a count of at least 1",
         [](O& o, const std::string& v) { return toUnsigned(v, 1, UINT64_MAX, o.floodLines); }},

        {OptionTable::Heading("Start tests:")},
        {{"ttff-log", "FILE",
          "append a line per first fix after a restart:\n"
          "MODE RESETCFG SIM_MS WALL_MS ARRIVED_UTC_MS FIX_UTC_MS,\n"
          "e.g. \"cold 4 40250 2013 1798106400123 1798106402136\""},
         "a file",
         [](O& o, const std::string& v) { return nonEmpty(v, o.ttffLogPath); }},

        {OptionTable::Heading("")},
        {{"help", "", "show this text", 'h'},
         {},
         [](O& o, const std::string&) { return o.help = true; }},
        {{"version", "", "print the version and exit"},
         {},
         [](O& o, const std::string&) { return o.version = true; }},
    };
    return table;
}

const OptionTable& optionTable() {
    static const OptionTable table = [] {
        std::vector<OptionTable::Option> options;
        for (const Setting& setting : settings()) {
            options.push_back(setting.option);
        }
        return OptionTable(std::move(options));
    }();
    return table;
}

const Setting& settingOf(const std::string& name) {
    for (const Setting& setting : settings()) {
        if (setting.option.name == name) {
            return setting;
        }
    }
    std::abort(); // the table parsed an option it does not hold
}

} // namespace

std::string ReceiverOptions::usage() {
    return R"(Usage: fixora-receiver [OPTION]...
Simulated GPS receiver on a pseudo-terminal. Prints the terminal's path as the first
line of standard output, then speaks NMEA 0183 on it until SIGINT, SIGTERM or SIGHUP.

)" + optionTable().HelpText() +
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

bool ReceiverOptions::parse(int argc, char** argv, std::string& error) {
    OptionTable::Values values;
    if (!optionTable().Parse(std::vector<std::string>(argv + 1, argv + argc), values, error)) {
        return false;
    }
    if (!values.Operands().empty()) {
        error = "unexpected argument " + values.Operands().front();
        return false;
    }
    // In the order given, so that the first bad value is the one named.
    for (const OptionTable::Values::Given& given : values.InOrder()) {
        const Setting& setting = settingOf(given.name);
        if (!setting.apply(*this, given.value)) {
            error = "bad value '" + given.value + "' for --" + given.name + ": expected " +
                    std::string(setting.expected);
            return false;
        }
    }

    if (replaying() && flooding()) {
        error = "--replay and --flood cannot be combined";
        return false;
    }
    if (replaying() && bootMode) {
        error = "--boot has no meaning with --replay";
        return false;
    }
    if (replaying() && talkers != Talkers::Gp) {
        error = "--talkers has no meaning with --replay";
        return false;
    }
    if (!replaying() && (replayRaw || loop)) {
        error = std::string(replayRaw ? "--replay-raw" : "--loop") + " needs --replay";
        return false;
    }
    if (values.Has("baud") && !replayRaw) {
        error = "--baud needs --replay-raw (a flood takes its speed from --flood)";
        return false;
    }
    if (floodLines && !flooding()) {
        error = "--flood-lines needs --flood";
        return false;
    }
    return true;
}
