#include "FamilyGreeting.h"

#include "NmeaWriter.h"

std::vector<std::string> FamilyGreeting::Lines(ReceiverProtocol protocol) {
    switch (protocol) {
    case ReceiverProtocol::Psrf:
        return {NmeaWriter::Version()};
    case ReceiverProtocol::Pmtk:
        // The start-up message: "001" is the start itself.
        return {NmeaWriter::Sentence("PMTK010,001")};
    case ReceiverProtocol::Ubx:
        // The text banner naming the maker, as the first of the few lines such modules send.
        return {NmeaWriter::Sentence("GPTXT,01,01,02,u-blox ag - www.u-blox.com")};
    case ReceiverProtocol::Pair:
        // Modules of this family say little of their own at start; an acknowledgement in the
        // family's own sentence stands in for it.
        return {NmeaWriter::Sentence("PAIR001,002,0")};
    }
    return {};
}

std::vector<std::string> FamilyGreeting::AfterRestart(ReceiverProtocol protocol, RestartMode mode) {
    const ReceiverFamily& family = ReceiverFamily::For(protocol);
    std::vector<std::string> out;
    if (family.versionAfterRestart) {
        out.push_back(NmeaWriter::Version());
    }
    for (const std::string& body : family.RestartAcks(mode)) {
        out.push_back(NmeaWriter::Sentence(body));
    }
    return out;
}
