// fixora-receiver: a simulated GPS receiver on a pseudo-terminal, for trying Fixora
// without a device and for its end-to-end tests. See README.md beside this file.

#include "ReceiverApp.h"
#include "ReceiverOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Prints the help or the version; a full disk or a closed output is a runtime error.
int PrintOut(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "fixora-receiver: cannot write the output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ReceiverOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "fixora-receiver: %s\nTry 'fixora-receiver --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        return PrintOut(ReceiverOptions::Usage());
    }
    if (options.version) {
        return PrintOut("fixora-receiver " FIXORA_VERSION "\n");
    }
    ReceiverApp app(options);
    return app.Run();
}
