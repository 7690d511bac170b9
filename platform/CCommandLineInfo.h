#pragma once
// The parsed command line: Fixora has no options of its own, so it always asks for a new,
// empty document.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileNothing };
    ShellCommand m_nShellCommand = FileNew;
};
