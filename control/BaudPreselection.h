#pragma once
// The speed the Settings page's Baudrate list starts on, when the command line chose one;
// the list's own default otherwise.
class BaudPreselection {
public:
    // Index into BaudRates::kTexts; -1 for none.
    static void Set(int listIndex);
    static int ListIndex(int listDefault);
};
