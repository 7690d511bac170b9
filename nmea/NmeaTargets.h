#pragma once
// What the decoders write into: the Information texts, the satellite table and a listener for
// fixes, each of which may be missing (a decoder then writes nothing of its own for it), and
// which talkers are decoded. The application gives its pages; fixora-decode, the tests and the
// benchmarks give plain values.
#include <mutex>

class FixListener;
class SatelliteTable;
class SentenceGate;
struct InformationTexts;

struct NmeaTargets {
    InformationTexts* information = nullptr;
    SatelliteTable* satellites = nullptr;
    // Held while the satellite table is written, when there is one: a paint reads the table
    // on another thread.
    std::mutex* satelliteLock = nullptr;
    // GGA needs one, as it needs the texts: without it GGA writes nothing.
    FixListener* fixListener = nullptr;
    // False: only the GP talker is decoded, into the handset's table. True: any two-letter
    // talker, into the satellite table's per-talker groups.
    bool allTalkers = false;
    // The stream's gate, when it has one: it refuses a damaged sentence, has fields tested
    // before they are believed, and chooses the talkers (allTalkers then follows it, and the
    // table's layout with it). Without one everything is decoded as it stands.
    SentenceGate* gate = nullptr;
};
