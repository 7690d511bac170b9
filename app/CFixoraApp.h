#pragma once
// The application object: start-up, the serial-port connection and the sentence parser.
#include "nmea/SentenceGate.h"
#include "platform/CWinApp.h"

#include <atomic>
#include <cstddef>

class CMainSheet;

class CFixoraApp : public CWinApp {
public:
    CFixoraApp();
    ~CFixoraApp() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    BOOL InitInstance() override;

    // Serial-port connection.
    BOOL OpenPort();
    void ClosePort();
    BOOL SendCommand(const char* sentence);
    // The same for a command of length bytes: a binary frame may hold zero bytes.
    BOOL SendCommand(const char* bytes, size_t length);

    // Sentence parser and its text helpers.
    void ParseSentence(const char* sentence);
    static CString GetNmeaField(const char* sentence, int n);
    static double CStringToDbl(CString text);
    static int CStringToInt(CString text);
    // A new stream for the parser, with the talkers and checksums settings as they are now:
    // at each Open, and for a new sheet. Not while a reader runs.
    void RestartSentenceGate();

    CMainSheet* m_pMainSheet = nullptr;
    CString m_strPortName;
    int m_nBaudRate = 0;
    std::atomic<int> m_bPortOpen{0};
    // Read by the reader thread before each wait and read; written by the UI thread.
    std::atomic<HANDLE> m_hPort{nullptr};
    // The running reader, kept so that a close can wait for it to end.
    HANDLE m_hReadThread = nullptr;
    // Which sentences the parser decodes, and by which talkers' rule; the reader thread's
    // alone while a port is open.
    SentenceGate m_sentenceGate;
};

extern CFixoraApp theApp;
