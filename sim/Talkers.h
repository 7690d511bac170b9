#pragma once

// What the receiver speaks: the handset's GPS-only sentences (GPGGA, GPRMC, GPGSA, one
// GPGSV group of at most 12), or NMEA 4.10 multi-system output (GNGGA, GNRMC, a GNGSA
// per system with its system ID, a GSV group per system under its own talker).
enum class Talkers {
    Gp,
    Gn,
};
