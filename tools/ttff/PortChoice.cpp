/*
 * Takes a --port text apart at its commas: the first piece is the port, the others are key=value
 * settings. Settings not given stay empty for the caller to fill. On false, the choice may be
 * partly filled and only the error text counts.
 */
#include "tools/ttff/PortChoice.h"

#include "gps/BaudRates.h"
#include "gps/ProtocolSetting.h"
#include "platform/FixoraConfig.h"
#include "tools/cli/OptionTable.h"

#include <algorithm>

bool PortChoice::Parse(const std::string& text, PortChoice& choice, std::string& error) {
    // Clears an earlier result. The tests for a repeated key below also depend on both settings
    // being empty at the start.
    choice = PortChoice{};
    size_t at = text.find(',');
    choice.port = text.substr(0, at);
    // A port is a device path or a name of the port map; any other text names no port on
    // any machine, so it is a bad command line rather than a port that failed to open.
    if (choice.port.find('/') == std::string::npos && FixoraConfig::PortKey(choice.port).empty()) {
        error = OptionTable::Refusal("port", FixoraConfig::PortNames() + " or a device path",
                                     choice.port);
        return false;
    }
    while (at != std::string::npos) {
        const size_t next = text.find(',', at + 1);
        // In "/dev/ttyUSB0,protocol=ubx,baud=115200" the commas are at 12 and 25, so the first
        // part starts at 13 and is 25 - 12 - 1 = 12 long. The last part runs to the end. A
        // trailing comma yields an empty part, which the final branch refuses.
        const std::string part =
            text.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        at = next;
        const size_t equals = part.find('=');
        const std::string key = part.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : part.substr(equals + 1);
        // A second protocol fails this test, falls through and is refused by the final branch.
        if (key == "protocol" && equals != std::string::npos && !choice.protocol) {
            choice.protocol = ProtocolChoice::FromName(value);
            if (!choice.protocol) {
                error = "--port " + text;
                error +=
                    ": protocol wants " + ProtocolSetting::Choices() + ", not \"" + value + "\"";
                return false;
            }
        } else if (key == "baud" && equals != std::string::npos && !choice.baud) {
            const auto& bauds = BaudRates::kTexts;
            if (std::find(bauds.begin(), bauds.end(), value) == bauds.end()) {
                error = "--port " + text;
                error += ": baud wants " + OptionTable::ListText(bauds) + ", not \"" + value + "\"";
                return false;
            }
            // Only a text found in the list of bauds gets here, so other input is turned away
            // before the conversion.
            choice.baud = std::stoi(value);
        } else {
            error = "--port " + text;
            error += ": \"" + part + "\" is not protocol=NAME or baud=BAUD (each at most once)";
            return false;
        }
    }
    return true;
}
