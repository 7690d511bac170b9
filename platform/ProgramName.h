#pragma once
// The name a message on standard error starts with. The settings, the port and the file
// code are shared by every program, and a message they print must name the program that is
// running, so that the user knows which one speaks: fixora-ttff's, not fixora's.
class ProgramName {
public:
    // Called first thing in main, before any thread starts; name must outlive the program.
    static void Set(const char* name);
    // "fixora" until Set is called.
    static const char* Get();
};
