/*
 * Gives the words for a start's mode, result and evidence. Neither switch has a default; the last
 * enumerator breaks out to the final return, so a value outside the enum still yields a word
 * instead of running off the end.
 */
#include "tools/ttff/StartRecord.h"

std::optional<std::string> StartRecord::ModeName() const {
    if (!mode)
        return std::nullopt;
    return std::string(ReceiverFamily::RestartModeName(*mode));
}

const char* StartRecord::ResultName(StartResult result) {
    switch (result) {
    case StartResult::Fix:
        return "fix";
    case StartResult::Timeout:
        return "timeout";
    case StartResult::Unconfirmed:
        return "unconfirmed";
    case StartResult::Failed:
        break;
    }
    return "failed";
}

const char* StartRecord::EvidenceName(RestartEvidence evidence) {
    switch (evidence) {
    case RestartEvidence::Acknowledged:
        return "acknowledged";
    case RestartEvidence::FixLost:
        return "fix lost";
    case RestartEvidence::Silent:
        return "silent";
    case RestartEvidence::Assumed:
        break;
    }
    return "assumed";
}
