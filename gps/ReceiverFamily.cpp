#include "gps/ReceiverFamily.h"

#include "gps/SentenceId.h"

#include <cctype>
#include <cstdio>

namespace {

// The position, clock and channel seed of the SiRF-style start sentence, then the reset bits.
constexpr const char* kPsrfStartBody = "PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,";
constexpr const char* kPsrfResetBits[4] = {"1", "2", "4", "8"};

// UBX CFG-RST: navBbrMask (u16 LE) by mode, then resetMode 2 (a controlled GNSS-only software
// reset, which keeps a USB link up) or 1 (controlled software reset) for Clear Memory.
std::string UbxReset(unsigned mask, unsigned char resetMode) {
    std::string payload;
    payload += static_cast<char>(mask & 0xFF);
    payload += static_cast<char>((mask >> 8) & 0xFF);
    payload += static_cast<char>(resetMode);
    payload += '\0';
    return ReceiverFamily::UbxFrame(0x06, 0x04, payload);
}

using Acks = std::array<std::vector<std::string>, 4>;

// The same acknowledgement after a restart of any mode.
Acks EveryMode(const std::vector<std::string>& bodies) {
    return {bodies, bodies, bodies, bodies};
}

std::vector<ReceiverFamily> BuildTable() {
    using F = ReceiverFamily;
    using W = ReceiverTrigger::Where;
    std::vector<ReceiverFamily> table;

    // No sentence of its own answers $PSRF101: the receiver introduces itself again with its
    // version sentence, as it does when it is switched on.
    const std::string version(SentenceId::kVersionToken);
    ReceiverFamily psrf{ReceiverProtocol::Psrf,
                        "psrf",
                        {{W::SentenceStart, "$PSRF"}, {W::Identifier, version}},
                        F::NmeaSentence("PSRF105,0"),
                        F::NmeaSentence("PSRF105,1"),
                        {},
                        {},
                        true};
    for (size_t i = 0; i < 4; ++i)
        psrf.restart[i] = F::NmeaSentence(std::string(kPsrfStartBody) + kPsrfResetBits[i]);
    table.push_back(psrf);

    // A restart is answered as a power-up is, by the boot messages: the text "MTKGPS" and the
    // system message "001" (start-up). $PMTK001, the acknowledgement of the configuration
    // commands, is not what receivers send for these four.
    table.push_back({ReceiverProtocol::Pmtk,
                     "pmtk",
                     {{W::SentenceStart, "$PMTK010"}, {W::SentenceStart, "$PMTK011"}},
                     "",
                     "",
                     {F::NmeaSentence("PMTK101"), F::NmeaSentence("PMTK102"),
                      F::NmeaSentence("PMTK103"), F::NmeaSentence("PMTK104")},
                     EveryMode({"PMTK011,MTKGPS", "PMTK010,001"}),
                     false});

    // CFG-RST is acknowledged by nothing: no ACK-ACK, and the GNSS-only reset of the first
    // three modes keeps the module running, so no banner either. The fix it loses is the
    // evidence; a module that reboots (Clear Memory) also falls silent for a while.
    table.push_back({ReceiverProtocol::Ubx,
                     "ubx",
                     {{W::UbxFrame, "\xB5\x62"}, {W::TextSentence, "u-blox"}},
                     "",
                     "",
                     {UbxReset(0x0000, 0x02), UbxReset(0x0001, 0x02), UbxReset(0xFFFF, 0x02),
                      UbxReset(0xFFFF, 0x01)},
                     {},
                     false});

    // $PAIR001 acknowledges a command by its number; result 0 is "done".
    table.push_back({ReceiverProtocol::Pair,
                     "pair",
                     {{W::SentenceStart, "$PAIR"}},
                     "",
                     "",
                     {F::NmeaSentence("PAIR004"), F::NmeaSentence("PAIR005"),
                      F::NmeaSentence("PAIR006"), F::NmeaSentence("PAIR007")},
                     {{{"PAIR001,004,0"}, {"PAIR001,005,0"}, {"PAIR001,006,0"}, {"PAIR001,007,0"}}},
                     false});
    return table;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

constexpr std::string_view kRestartModeNames[4] = {"hot", "warm", "cold", "clear"};

} // namespace

const std::vector<ReceiverFamily>& ReceiverFamily::All() {
    static const std::vector<ReceiverFamily> table = BuildTable();
    return table;
}

const ReceiverFamily& ReceiverFamily::For(ReceiverProtocol protocol) {
    return All()[static_cast<size_t>(protocol)];
}

std::optional<ReceiverProtocol> ReceiverFamily::FromName(std::string_view name) {
    for (const ReceiverFamily& family : All()) {
        if (SameName(family.name, name))
            return family.protocol;
    }
    return std::nullopt;
}

std::string_view ReceiverFamily::NameOf(ReceiverProtocol protocol) {
    return For(protocol).name;
}

std::vector<std::string_view> ReceiverFamily::Names() {
    std::vector<std::string_view> names;
    for (const ReceiverFamily& family : All())
        names.push_back(family.name);
    return names;
}

std::optional<RestartMode> ReceiverFamily::RestartModeFromName(std::string_view name) {
    for (const RestartMode mode : kRestartModes) {
        if (SameName(RestartModeName(mode), name))
            return mode;
    }
    return std::nullopt;
}

std::vector<std::string_view> ReceiverFamily::RestartModeNames() {
    return {std::begin(kRestartModeNames), std::end(kRestartModeNames)};
}

std::string_view ReceiverFamily::RestartModeName(RestartMode mode) {
    return kRestartModeNames[static_cast<size_t>(mode) & 3];
}

std::optional<RestartMode> ReceiverFamily::RestartOf(std::string_view command) const {
    for (const RestartMode mode : kRestartModes) {
        std::string_view known = Restart(mode);
        if (command == known)
            return mode;
        if (known.size() >= 2 && known.substr(known.size() - 2) == "\r\n" &&
            command == known.substr(0, known.size() - 2))
            return mode;
    }
    return std::nullopt;
}

bool ReceiverFamily::AcknowledgesRestart(std::string_view sentence, RestartMode mode) const {
    if (sentence.empty() || sentence[0] != '$')
        return false;
    const std::string_view body = sentence.substr(1, sentence.find_first_of("*\r\n") - 1);
    for (const std::string& ack : RestartAcks(mode)) {
        if (body == ack)
            return true;
    }
    if (!versionAfterRestart)
        return false;
    return SentenceId::Version(SentenceId::Of(sentence)).has_value();
}

std::string ReceiverFamily::NmeaSentence(std::string_view body) {
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + std::string(body) + tail;
}

std::string ReceiverFamily::UbxFrame(unsigned char cls, unsigned char id,
                                     std::string_view payload) {
    std::string frame = "\xB5\x62";
    frame += static_cast<char>(cls);
    frame += static_cast<char>(id);
    frame += static_cast<char>(payload.size() & 0xFF);
    frame += static_cast<char>((payload.size() >> 8) & 0xFF);
    frame += payload;
    unsigned char a = 0, b = 0;
    for (size_t i = 2; i < frame.size(); ++i) {
        a = static_cast<unsigned char>(a + static_cast<unsigned char>(frame[i]));
        b = static_cast<unsigned char>(b + a);
    }
    frame += static_cast<char>(a);
    frame += static_cast<char>(b);
    return frame;
}
