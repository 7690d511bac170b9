#include "ReceiverOptions.h"

#include "Constellation.h"
#include "LinePacer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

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

bool toUnsigned(const std::string& text, std::uint64_t min, std::uint64_t max, std::uint64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) {
        return false;
    }
    out = value;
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

} // namespace

std::string ReceiverOptions::usage() {
    return R"(Usage: fixora-receiver [OPTION]...
Simulated GPS receiver on a pseudo-terminal. Prints the terminal's path as the first
line of standard output, then speaks NMEA 0183 on it until SIGINT, SIGTERM or SIGHUP.

Connection:
  --link PATH          also make PATH a symbolic link to the terminal (an old link
                       there is replaced; the link is removed on exit)
  --duration SECONDS   exit after this many wall-clock seconds
  --write-log FILE     write a copy of every line a listener read whole to FILE
  --verbose, -v        report connections, commands, ignored input and statistics
                       on standard error

Simulation:
  --rate HZ            epochs per simulated second (default 1, 0.01 to 50)
  --time-scale F       simulated time runs F times faster than the wall clock
                       (default 1, 0.01 to 10000): epochs and times to first fix shrink
  --seed N             seed of the constellation, signals and restart times; the same
                       seed gives the same stream for the same input and timing. A
                       seeded run starts at 2024-06-01T12:00:00Z unless --utc is given
  --utc TIME           simulated start time, YYYY-MM-DDThh:mm:ss[Z] or now (default)
  --lat DEG            receiver latitude  (default 37.387815, the start sentences' seed)
  --lon DEG            receiver longitude (default -121.972586)
  --alt M              receiver height in metres (default 25)
  --speed KNOTS        move at this speed over the ground (default 0)
  --course DEG         course over the ground, degrees true (default 0)
  --satellites N       satellites in the constellation (default 31, 24 to 32)
  --boot MODE          start with a restart: hot, warm, cold or clear (or 1, 2, 4, 8);
                       by default the receiver starts with a fix
  --protocol FAMILY    the receiver family it is: psrf (default), pmtk, ubx or pair.
                       It obeys that family's restart commands only and greets as
                       receivers of that family do
  --talkers SET        gp: GPS only, as the handset's receiver (default); gn: NMEA 4.10
                       multi-system output of GPS, GLONASS, Galileo and BeiDou

Replay:
  --replay FILE        send a recorded capture instead of simulating, one epoch (the
                       lines up to the next GGA) per epoch period
  --replay-raw         send the capture's bytes as fast as the line speed allows
  --baud BAUD          line speed for --replay-raw, and only with it (default 57600,
                       10 bits a byte)
  --loop               start the capture again at its end; without it the receiver
                       falls silent there and stays open

Load:
  --flood BAUD         send simulated sentences back to back, as fast as a serial
                       line at BAUD (10 bits a byte) carries them, ignoring the rate;
                       max: as fast as the terminal takes them
  --flood-lines N      stop the flood once N lines have reached listeners whole,
                       greetings included, and stay open

Start tests:
  --ttff-log FILE      append a line per first fix after a restart:
                       MODE RESETCFG SIM_MS WALL_MS ARRIVED_UTC_MS FIX_UTC_MS,
                       e.g. "cold 4 40250 2013 1798106400123 1798106402136"

  --help, -h           show this text
  --version            print the version and exit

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
    bool replayRawGiven = false;
    bool loopGiven = false;
    bool baudGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (const std::size_t eq = arg.find('=');
            arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        auto flag = [&]() {
            if (inlineValue) {
                error = "option " + arg + " takes no value";
                return false;
            }
            return true;
        };
        auto take = [&]() {
            if (inlineValue) {
                return true;
            }
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto bad = [&](const char* expected) {
            error = "bad value '";
            error += value;
            error += "' for ";
            error += arg;
            error += ": expected ";
            error += expected;
            return false;
        };

        std::uint64_t u = 0;
        double d = 0.0;
        if (arg == "--help" || arg == "-h") {
            if (!flag()) {
                return false;
            }
            help = true;
        } else if (arg == "--version") {
            if (!flag()) {
                return false;
            }
            version = true;
        } else if (arg == "--verbose" || arg == "-v") {
            if (!flag()) {
                return false;
            }
            verbose = true;
        } else if (arg == "--replay-raw") {
            if (!flag()) {
                return false;
            }
            replayRaw = replayRawGiven = true;
        } else if (arg == "--loop") {
            if (!flag()) {
                return false;
            }
            loop = loopGiven = true;
        } else if (arg == "--link") {
            if (!take()) {
                return false;
            }
            if (value.empty()) {
                return bad("a path");
            }
            linkPath = value;
        } else if (arg == "--duration") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, 0.0, 1e9, d) || d <= 0.0) {
                return bad("seconds greater than 0");
            }
            durationS = d;
        } else if (arg == "--rate") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, 0.01, 50.0, rateHz)) {
                return bad("a rate from 0.01 to 50 Hz");
            }
        } else if (arg == "--time-scale") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, 0.01, 10'000.0, timeScale)) {
                return bad("a factor from 0.01 to 10000");
            }
        } else if (arg == "--seed") {
            if (!take()) {
                return false;
            }
            if (!toUnsigned(value, 0, UINT64_MAX, u)) {
                return bad("a whole number");
            }
            seed = u;
        } else if (arg == "--utc") {
            if (!take()) {
                return false;
            }
            if (!toUtc(value, utcStartMs)) {
                return bad("YYYY-MM-DDThh:mm:ss (1980 to 2079) or now");
            }
        } else if (arg == "--lat") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, -89.9999, 89.9999, position.latitudeDeg)) {
                return bad("degrees from -89.9999 to 89.9999");
            }
        } else if (arg == "--lon") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, -180.0, 180.0, position.longitudeDeg)) {
                return bad("degrees from -180 to 180");
            }
        } else if (arg == "--alt") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, -1'000.0, 18'000.0, position.heightM)) {
                return bad("metres from -1000 to 18000");
            }
        } else if (arg == "--speed") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, 0.0, 1'000.0, speedKnots)) {
                return bad("knots from 0 to 1000");
            }
        } else if (arg == "--course") {
            if (!take()) {
                return false;
            }
            if (!toDouble(value, 0.0, 360.0, courseDeg) || courseDeg >= 360.0) {
                return bad("degrees from 0 to below 360");
            }
        } else if (arg == "--satellites") {
            if (!take()) {
                return false;
            }
            if (!toUnsigned(value, Constellation::kMinSatellites, Constellation::kMaxSatellites,
                            u)) {
                return bad("a count from 24 to 32");
            }
            satellites = static_cast<int>(u);
        } else if (arg == "--boot") {
            if (!take()) {
                return false;
            }
            if (!toResetMode(value, bootMode)) {
                return bad("hot, warm, cold or clear");
            }
        } else if (arg == "--protocol") {
            if (!take()) {
                return false;
            }
            const auto named = ReceiverFamily::FromName(value);
            if (!named) {
                return bad("psrf, pmtk, ubx or pair");
            }
            protocol = *named;
        } else if (arg == "--talkers") {
            if (!take()) {
                return false;
            }
            if (value == "gp") {
                talkers = Talkers::Gp;
            } else if (value == "gn") {
                talkers = Talkers::Gn;
            } else {
                return bad("gp or gn");
            }
        } else if (arg == "--replay") {
            if (!take()) {
                return false;
            }
            if (value.empty()) {
                return bad("a file");
            }
            replayPath = value;
        } else if (arg == "--baud") {
            if (!take()) {
                return false;
            }
            if (!toUnsigned(value, 50, 10'000'000, u)) {
                return bad("a line speed from 50 to 10000000");
            }
            baud = static_cast<long>(u);
            baudGiven = true;
        } else if (arg == "--flood") {
            if (!take()) {
                return false;
            }
            if (value == "max") {
                floodBaud = LinePacer::kUnpaced;
            } else if (!toUnsigned(value, 50, 10'000'000, u)) {
                return bad("a line speed from 50 to 10000000, or max");
            } else {
                floodBaud = static_cast<long>(u);
            }
        } else if (arg == "--flood-lines") {
            if (!take()) {
                return false;
            }
            if (!toUnsigned(value, 1, UINT64_MAX, u)) {
                return bad("a count of at least 1");
            }
            floodLines = u;
        } else if (arg == "--write-log") {
            if (!take()) {
                return false;
            }
            if (value.empty()) {
                return bad("a file");
            }
            writeLogPath = value;
        } else if (arg == "--ttff-log") {
            if (!take()) {
                return false;
            }
            if (value.empty()) {
                return bad("a file");
            }
            ttffLogPath = value;
        } else {
            error = arg.rfind('-', 0) == 0 ? "unknown option " + arg : "unexpected argument " + arg;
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
    if (!replaying() && (replayRawGiven || loopGiven)) {
        error = std::string(replayRawGiven ? "--replay-raw" : "--loop") + " needs --replay";
        return false;
    }
    if (baudGiven && !replayRaw) {
        error = "--baud needs --replay-raw (a flood takes its speed from --flood)";
        return false;
    }
    if (floodLines && !flooding()) {
        error = "--flood-lines needs --flood";
        return false;
    }
    return true;
}
