#pragma once
// Receiver families: the commands "Nav. Init." and the development-data list send to each, and
// what a receiver says that gives its family away. One constant row per family; the commands
// are bytes (a binary frame for ubx), their checksums computed from the bodies when the table
// is built. The Settings page, the start-test campaign tool and the simulated receiver all
// read this table, so sender and receiver cannot drift apart.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ReceiverProtocol { Psrf, Pmtk, Ubx, Pair };

// The mode list's items, by index: Hot Start, Warm Start, Cold Start, Clear Memory.
enum class RestartMode { Hot = 0, Warm = 1, Cold = 2, ClearMemory = 3 };
inline constexpr std::array<RestartMode, 4> kRestartModes = {
    RestartMode::Hot, RestartMode::Warm, RestartMode::Cold, RestartMode::ClearMemory};

// Something a receiver says unasked that gives its family away.
struct ReceiverTrigger {
    enum class Where {
        SentenceStart, // a sentence begins with the text: "$PMTK010"
        Identifier,    // a sentence's identifier (up to its first comma) holds the text
        TextSentence,  // a $--TXT sentence of any talker names the text (the module's maker)
        // A whole UBX frame with a right checksum anywhere in the stream, as read; the text
        // is its sync. The sync alone is not enough: noise at a wrong line speed holds it
        // every few thousand bytes.
        UbxFrame,
    };
    Where where;
    std::string text;
};

struct ReceiverFamily {
    ReceiverProtocol protocol;
    std::string_view name; // as the settings and command lines spell it: "psrf", ...
    // What a receiver of this family sends unasked: any one of them seen in its output tells
    // the family (for "auto").
    std::vector<ReceiverTrigger> triggers;
    // Development data off and on; empty for a family that has none.
    std::string developmentDataOff;
    std::string developmentDataOn;
    // The restart commands by RestartMode, each a whole sentence with CR LF or a whole frame.
    std::array<std::string, 4> restart;
    // What a receiver of this family sends once it has taken a restart, by RestartMode: the
    // sentences' bodies, the text between "$" and "*" ("PMTK010,001"). Any one of them that
    // arrives after the command shows the restart was taken, beside the fix it loses; the
    // simulated receiver sends them all after each restart. Empty for a family whose receivers
    // acknowledge nothing.
    std::array<std::vector<std::string>, 4> restartAcks;
    // Whether the receiver sends its version sentence (the one the Information page reads)
    // again after each restart, as the handset's receiver introduces itself anew.
    bool versionAfterRestart = false;

    const std::string& Restart(RestartMode mode) const {
        return restart[static_cast<size_t>(mode)];
    }
    bool HasDevelopmentData() const { return !developmentDataOn.empty(); }
    const std::vector<std::string>& RestartAcks(RestartMode mode) const {
        return restartAcks[static_cast<size_t>(mode)];
    }
    // Whether a sentence (from its "$", the checksum and line end optional) is this family's
    // sign that a restart of mode was taken.
    bool AcknowledgesRestart(std::string_view sentence, RestartMode mode) const;
    // Which restart a command received whole asks for (the exact bytes of one of the four,
    // with or without its CR LF); empty for anything else.
    std::optional<RestartMode> RestartOf(std::string_view command) const;

    static const ReceiverFamily& For(ReceiverProtocol protocol);
    static const std::vector<ReceiverFamily>& All();
    // "psrf", "pmtk", "ubx" or "pair", in any case; empty for other names ("auto" included).
    static std::optional<ReceiverProtocol> FromName(std::string_view name);
    static std::string_view NameOf(ReceiverProtocol protocol);
    // The families' names in the table's order, for a message that says what may be given.
    static std::vector<std::string_view> Names();
    static std::optional<RestartMode> RestartModeFromName(std::string_view name); // hot, warm,
                                                                                  // cold, clear
    static std::string_view RestartModeName(RestartMode mode);
    // "hot", "warm", "cold", "clear", in the mode list's order.
    static std::vector<std::string_view> RestartModeNames();

    // "$" body "*" checksum CR LF, the checksum the XOR of the body's bytes in two hex digits.
    static std::string NmeaSentence(std::string_view body);
    // A UBX frame: sync B5 62, class, id, little-endian length, payload, then the 8-bit
    // Fletcher checksum over class, id, length and payload.
    static std::string UbxFrame(unsigned char cls, unsigned char id, std::string_view payload);
};
