// fixora-decode [--each | --values [--format json|csv]] [--talkers auto|GP|any]
//               [--checksums verify|ignore] [--lf] [FILE ...]
//
// Decodes raw receiver output, recorded as the reader thread would receive it, with the very
// byte rules and parser of Fixora, and prints the decoded state as JSON: once at the end, or
// with --each after every sentence. The files are read in turn as one continuous stream;
// none, or "-", is standard input. Memory stays the same whatever the input's size. A
// terminal device (a receiver's adapter), or a source such as tcp:// or gpsd://, is read as
// the window reads its port, locked where it is a device, until it hangs up or Ctrl-C ends
// the decoding.
#include "nmea/TalkerChoice.h"
#include "platform/ByteSource.h"
#include "platform/ProgramName.h"
#include "platform/SerialPort.h"
#include "platform/SourceName.h"
#include "tools/DecodeSession.h"
#include "tools/GpxWriter.h"
#include "tools/TrackFile.h"
#include "tools/cli/JsonWriter.h"
#include "tools/cli/OptionTable.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;
constexpr size_t kReadSize = 64 * 1024;
// How often a read of a terminal looks for a stop signal.
constexpr int kStopLookMs = 200;

std::atomic<int> g_stop{0};

extern "C" void OnStopSignal(int signal) {
    g_stop.store(signal);
}
constexpr std::string_view kTalkers[] = {"auto", "GP", "any"};
constexpr std::string_view kChecksums[] = {"verify", "ignore"};
constexpr std::string_view kFormats[] = {"json", "csv"};

const OptionTable& CommandLine() {
    static const OptionTable table({
        {"each", "", "one JSON object per line after every sentence, with its \"sentence\""},
        {"talkers", "auto|GP|any",
         "any: GGA, RMC, GSA and GSV of every talker (GN, GL, GA, GB, ...),\n"
         "each satellite with its \"constellation\"; GP: the GP talker only;\n"
         "auto (the default): GP while the input has $GPGGA or $GPRMC, any\n"
         "once GGA and RMC come only from other talkers"},
        {"checksums", "verify|ignore",
         "verify (the default): a sentence whose checksum is wrong is not\n"
         "decoded, and a position that cannot be true is none; ignore:\n"
         "every sentence decoded as it stands"},
        {"lf", "", "a line feed alone ends a line too"},
        {"gpx", "FILE", "also write the fixes as a GPX 1.1 track to FILE"},
        {"values", "",
         "numbers instead of the pages' texts: per epoch a TPV object (time,\n"
         "position, speed, track, mode) and a SKY object (DOPs, satellites), in\n"
         "the shape gpsd's clients read"},
        {"format", "json|csv", "with --values: JSON objects (the default) or CSV rows"},
        {"help", "", "this text", 'h'},
        {"version", "", "the version", 'V'},
    });
    return table;
}

// The help's lines above the options.
const char kAbout[] =
    "usage: fixora-decode [--each | --values [--format json|csv]] [--talkers auto|GP|any]\n"
    "                     [--checksums verify|ignore] [--lf] [--gpx FILE]\n"
    "                     [FILE ...]\n"
    "Decodes raw GPS receiver output (NMEA 0183, lines ended by a carriage return) from the\n"
    "FILEs in turn as one stream, or from standard input when there is none or FILE is -,\n"
    "and prints the decoded state as JSON. A terminal device, tcp://HOST:PORT,\n"
    "udp://[HOST]:PORT or gpsd://[HOST[:PORT]][/DEVICE] is read live until it ends or\n"
    "Ctrl-C.\n";

std::string Usage() {
    return kAbout + CommandLine().HelpText();
}

int BadCommandLine(const std::string& error) {
    std::fprintf(stderr, "fixora-decode: %s\n%s", error.c_str(), Usage().c_str());
    return kExitBadInput;
}

// Prints the help or the version; a full disk or a closed output is said as such.
int PrintOut(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "fixora-decode: cannot write the output: %s\n", std::strerror(errno));
        return kExitWriteFailed;
    }
    return 0;
}

// Reads the command line into decode and inputs; false, with the status to exit with, when
// the program ends here (--help, --version, a bad command line).
bool ReadCommandLine(int argc, char** argv, DecodeSession::Options& decode,
                     std::vector<std::string>& inputs, std::string& gpxPath, int& status) {
    OptionTable::Values values;
    std::string error;
    if (!CommandLine().Parse(std::vector<std::string>(argv + 1, argv + argc), values, error)) {
        status = BadCommandLine(error);
        return false;
    }
    const auto talkers = values.Choice("talkers", "auto", kTalkers, error);
    const auto checksums =
        talkers ? values.Choice("checksums", "verify", kChecksums, error) : std::nullopt;
    if (!checksums) {
        status = BadCommandLine(error);
        return false;
    }
    if (values.Has("help") || values.Has("version")) {
        status = PrintOut(values.Has("help") ? Usage() : "fixora-decode " FIXORA_VERSION "\n");
        return false;
    }
    const auto format = values.Choice("format", "json", kFormats, error);
    if (!format) {
        status = BadCommandLine(error);
        return false;
    }
    if (values.Has("format") && !values.Has("values")) {
        status = BadCommandLine("--format goes with --values");
        return false;
    }
    if (values.Has("values") && values.Has("each")) {
        status = BadCommandLine("--values writes every epoch already; --each is for the texts");
        return false;
    }
    if (values.Has("values"))
        decode.output = *format == "csv" ? DecodeSession::Options::Output::Csv
                                         : DecodeSession::Options::Output::Values;
    decode.each = values.Has("each");
    decode.lineFeeds = values.Has("lf");
    gpxPath = values.Get("gpx");
    if (values.Has("gpx") && gpxPath.empty()) {
        status = BadCommandLine("--gpx wants a file name, not \"\"");
        return false;
    }
    decode.talkers = *TalkerChoice::Parse(*talkers);
    decode.verifyChecksums = *checksums == "verify";
    decode.notices = stderr;
    inputs = values.Operands();
    return true;
}

bool IsStdin(const std::string& name) {
    return name == "-";
}

void CannotRead(const std::string& name, int error) {
    std::fprintf(stderr, "fixora-decode: cannot read %s: %s\n", name.c_str(), std::strerror(error));
}

// Whether a name can be read, found out without opening it: opening a named pipe waits for
// its writer, and would take the output that writer means for a later turn.
bool Readable(const std::string& name) {
    struct stat st {};
    bool found = ::stat(name.c_str(), &st) == 0;
    int error = 0;
    if (!found || ::faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    if (error != 0)
        CannotRead(name, error);
    return error == 0;
}

// Opens a file for reading when its turn comes (a named pipe waits here for its writer, as
// cat does); prints why not.
int OpenInput(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        CannotRead(name, errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        CannotRead(name, EISDIR);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Feeds one input to the session; false, with a message, when reading fails. Stops early once
// the output cannot be written: nobody reads the rest.
bool DecodeInput(int fd, const std::string& name, DecodeSession& session, const JsonWriter& out,
                 std::vector<char>& buffer) {
    while (out.Ok()) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            session.Feed(buffer.data(), static_cast<size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            std::fprintf(stderr, "fixora-decode: cannot read %s: %s\n",
                         IsStdin(name) ? "standard input" : name.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// Reads a terminal as Fixora's serial port: raw, so that its carriage returns arrive as sent,
// and locked, so that no other program shares the line (a refusal names the holder); a
// network source as the window reads it. A signal
// ends the reading, and the state decoded so far is still printed; a hang-up ends this input.
bool DecodePort(const std::string& name, DecodeSession& session, JsonWriter& out,
                std::vector<char>& buffer) {
    auto port = SourceName::Open(name, name);
    if (!port)
        return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    while (out.Ok() && g_stop.load() == 0) {
        DWORD n = 0;
        if (!port->ReadWithin(buffer.data(), static_cast<DWORD>(buffer.size()), &n, kStopLookMs))
            break;
        session.Feed(buffer.data(), n);
        // A live source's decoding is watched as it happens (tail -f, a pipe): what a read
        // brought goes out now, not when a buffer fills.
        if (n > 0)
            out.Flush();
    }
    port->Close();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ProgramName::Set("fixora-decode");
    DecodeSession::Options decode;
    std::vector<std::string> inputs;
    std::string gpxPath;
    if (int status = 0; !ReadCommandLine(argc, argv, decode, inputs, gpxPath, status))
        return status;
    if (inputs.empty())
        inputs.push_back("-");
    // The track's file is made before anything is read, so that a wrong folder fails at once.
    TrackFile track;
    std::unique_ptr<GpxWriter> gpx;
    if (!gpxPath.empty()) {
        std::string error;
        if (!track.Open(gpxPath, inputs, error)) {
            std::fprintf(stderr, "fixora-decode: %s\n", error.c_str());
            return kExitBadInput;
        }
        gpx = std::make_unique<GpxWriter>(track.Stream(), "fixora-decode " FIXORA_VERSION);
        decode.gpx = gpx.get();
    }

    // Every file must be readable before anything is decoded, so that a typing error in the
    // last name does not come after a screenful of output. Nothing is opened yet: each input
    // is opened when its turn comes, so one writer may fill several named pipes in turn.
    bool readable = true;
    for (const std::string& name : inputs) {
        if (!IsStdin(name) && !SourceName::HasScheme(name) && !Readable(name))
            readable = false;
    }
    if (!readable)
        return kExitBadInput;

    // A reader that goes away (| head) makes writes fail, said as such, instead of ending the
    // program by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // A file that reaches a size limit fails its write, said as such, instead of ending the
    // program with the track's temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    JsonWriter out(stdout);
    DecodeSession session(out, decode);
    std::vector<char> buffer(kReadSize);
    for (const std::string& name : inputs) {
        if (!IsStdin(name) && (SourceName::HasScheme(name) || SerialPort::IsSerialDevice(name))) {
            if (!DecodePort(name, session, out, buffer)) {
                status = kExitBadInput;
                break;
            }
            if (g_stop.load() != 0) {
                status = 128 + g_stop.load();
                break;
            }
            continue;
        }
        int fd = IsStdin(name) ? STDIN_FILENO : OpenInput(name);
        bool ok = fd >= 0 && DecodeInput(fd, name, session, out, buffer);
        if (fd > STDIN_FILENO)
            ::close(fd);
        if (!ok) {
            // What was decoded so far is still printed.
            status = kExitBadInput;
            break;
        }
    }
    session.Finish();
    if (gpx) {
        // A track that could not be written whole is never put in place (the temporary
        // file goes with the TrackFile).
        std::string error;
        if (!gpx->Finish())
            error = "cannot write " + gpxPath + ": " + std::strerror(gpx->Error()) + "; " +
                    gpxPath + " is left as it was";
        if (!error.empty() || !track.Commit(error)) {
            std::fprintf(stderr, "fixora-decode: %s\n", error.c_str());
            return kExitWriteFailed;
        }
    }
    if (!out.Flush()) {
        std::fprintf(stderr, "fixora-decode: cannot write the output: %s\n",
                     std::strerror(out.Error()));
        return kExitWriteFailed;
    }

    if (session.WrongChecksums() > 0)
        std::fprintf(stderr,
                     "fixora-decode: %lld sentence(s) with a wrong checksum were not decoded "
                     "(--checksums ignore decodes them as they stand)\n",
                     session.WrongChecksums());
    if (decode.talkers == Talkers::Auto && !session.TalkersChosen() && session.Sentences() > 0)
        std::fprintf(stderr, "fixora-decode: talkers auto: no GGA or RMC in the input chose the "
                             "talkers, so only the GP talker's sentences were decoded\n");
    if (session.CutLines() > 0)
        std::fprintf(stderr,
                     "fixora-decode: %lld line(s) ran past %d bytes without a carriage return; "
                     "a sentence longer than that is not decoded, a shorter one within such a "
                     "line is\n",
                     session.CutLines(), LineAssembler::kMaxLength);
    if (decode.lineFeeds && session.UnfinishedBytes() > 0)
        std::fprintf(stderr,
                     "fixora-decode: the input ends with %d byte(s) after the last line end (a "
                     "carriage return or a line feed), so they were not decoded\n",
                     session.UnfinishedBytes());
    else if (session.Lines() == 0 && session.UnfinishedBytes() > 0)
        std::fprintf(stderr, "fixora-decode: the input holds no carriage return, so no complete "
                             "line: lines end only at a carriage return (a file with line feeds "
                             "alone is not raw receiver output; --lf takes a line feed as a line "
                             "end too)\n");
    else if (session.UnfinishedBytes() > 0)
        std::fprintf(stderr,
                     "fixora-decode: the input ends with %d byte(s) after the last carriage "
                     "return; lines end only at a carriage return, so they were not decoded\n",
                     session.UnfinishedBytes());
    return status;
}
