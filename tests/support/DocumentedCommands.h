#pragma once
// Each receiver family's commands as the receivers' own documents give them, byte for byte:
// one table for the tests of what Fixora sends (the family table) and of what the simulated
// receiver obeys, so that both are held to the same bytes and neither to the other's code.
#include <array>
#include <string>
#include <vector>

struct DocumentedCommands {
    const char* name; // as --protocol names the family
    // Hot, warm, cold and clear-memory restarts, each whole with its CR LF or a whole frame.
    std::array<std::string, 4> restarts;
    // Development data on, then off; none for a family without it.
    std::vector<std::string> developmentData;
};

inline const DocumentedCommands kDocumentedCommands[] = {
    {"psrf",
     {"$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,1*2D\r\n",
      "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,2*2E\r\n",
      "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,4*28\r\n",
      "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,8*24\r\n"},
     {"$PSRF105,1*3E\r\n", "$PSRF105,0*3F\r\n"}},
    {"pmtk", {"$PMTK101*32\r\n", "$PMTK102*31\r\n", "$PMTK103*30\r\n", "$PMTK104*37\r\n"}, {}},
    {"ubx",
     {std::string("\xB5\x62\x06\x04\x04\x00\x00\x00\x02\x00\x10\x68", 12),
      std::string("\xB5\x62\x06\x04\x04\x00\x01\x00\x02\x00\x11\x6C", 12),
      std::string("\xB5\x62\x06\x04\x04\x00\xFF\xFF\x02\x00\x0E\x61", 12),
      // Its checksum holds a carriage return: a frame is not cut at line ends.
      std::string("\xB5\x62\x06\x04\x04\x00\xFF\xFF\x01\x00\x0D\x5F", 12)},
     {}},
    {"pair", {"$PAIR004*3E\r\n", "$PAIR005*3F\r\n", "$PAIR006*3C\r\n", "$PAIR007*3D\r\n"}, {}},
};
