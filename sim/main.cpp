// fixora-receiver: a simulated GPS receiver on a pseudo-terminal, for trying Fixora
// without a device and for its end-to-end tests. See README.md beside this file.

#include "ReceiverApp.h"
#include "ReceiverOptions.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    ReceiverOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        std::fprintf(stderr, "fixora-receiver: %s\nTry 'fixora-receiver --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ReceiverOptions::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("fixora-receiver " FIXORA_VERSION);
        return 0;
    }
    ReceiverApp app(options);
    return app.run();
}
