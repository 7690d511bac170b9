#pragma once
// How long the load tests push: FIXORA_LOAD_SECONDS seconds of flood, by default 30, or 8 in
// a sanitizer build, where the reader and the console run several times slower and the suite
// runs three times over.
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FIXORA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FIXORA_UNDER_SANITIZER 1
#endif
#endif

inline bool UnderSanitizer() {
#ifdef FIXORA_UNDER_SANITIZER
    return true;
#else
    return false;
#endif
}

inline int LoadSeconds() {
    if (const char* s = std::getenv("FIXORA_LOAD_SECONDS")) {
        int n = std::atoi(s);
        if (n > 0)
            return n;
    }
    return UnderSanitizer() ? 8 : 30;
}

// The flood's line speed: far beyond any serial receiver, and more than the 16 KB the
// receiver's backlog and the terminal's buffer hold between two reads.
constexpr long kFloodBaud = 4000000;
// Bytes of an average flood line with its CR LF (GGA, RMC, GSA and three GSV an epoch).
constexpr long kAverageLineBytes = 68;
