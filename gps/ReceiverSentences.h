#pragma once
// The receiver's proprietary input sentences that Fixora sends, as fixed texts with their
// checksums and line endings.
class ReceiverSentences {
public:
    static constexpr const char* kDevelopmentDataOff = "$PSRF105,0*3F\r\n";
    static constexpr const char* kDevelopmentDataOn = "$PSRF105,1*3E\r\n";
    // Navigation initialisation by mode: hot start, warm start, cold start, clear memory.
    static constexpr const char* kNavInit[4] = {
        "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,1*2D\r\n",
        "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,2*2E\r\n",
        "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,4*28\r\n",
        "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,8*24\r\n",
    };
};
