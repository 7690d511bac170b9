#pragma once
// Whether the Settings page opens its port as soon as it appears, as for a replayed capture:
// the command line asks for it, the page does it.
class PortAutoOpen {
public:
    static void Set(bool open);
    static bool Requested();
};
