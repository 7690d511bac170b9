#pragma once
// The one way a source is named, wherever a port is given (the [ports] map, FIXORA_PORT_COMn,
// fixora --port, fixora-ttff run --port, fixora-decode):
//   /dev/ttyUSB0                      a serial device
//   tcp://HOST:PORT                   a TCP stream (a serial server, an NMEA app)
//   udp://[HOST]:PORT                 datagrams to a local port (HOST: the address to bind)
//   gpsd://[HOST[:PORT]][/DEVICE]     gpsd's NMEA of one device (localhost:2947 by default)
//   replay://FILE[?loop][&speed=X]    a capture played at its recorded pace
#include <memory>
#include <string>

class ByteSource;

class SourceName {
public:
    enum class Kind { Device, Tcp, Udp, Gpsd, Replay };

    // False, with what is wrong in error, for a name that is none of the forms above.
    static bool Parse(const std::string& text, SourceName& name, std::string& error);
    // Whether text is meant as one of the network or replay forms (it has a scheme), so that
    // it is not taken for a relative file name.
    static bool HasScheme(const std::string& text);
    // Opens the source text names for port (which only labels messages). Null with the last
    // error set, and the reason reported, when it cannot be opened.
    static std::shared_ptr<ByteSource> Open(const std::string& port, const std::string& text);

    Kind kind = Kind::Device;
    std::string host;   // Tcp, Udp (empty: every local address), Gpsd
    std::string port;   // the service, as text
    std::string path;   // Device: the device; Gpsd: the device asked for; Replay: the file
    bool loop = false;  // Replay: start again at the end
    double speed = 1.0; // Replay: times the recorded pace

    static constexpr const char* kGpsdDefaultHost = "localhost";
    static constexpr const char* kGpsdDefaultPort = "2947";
};
