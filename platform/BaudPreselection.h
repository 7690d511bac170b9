#pragma once
// The speed the Settings page's Baudrate list starts on, when the command line chose one;
// the list's own default otherwise.
class BaudPreselection {
public:
    // Index into the list "4800", "9600", "19200", "38400", "57600", "115200"; -1 for none.
    static void Set(int listIndex);
    static int ListIndex(int listDefault);
};
