// Serial ports over a real pseudo-terminal: the test plays the receiver on the master side.
#include "CString.h"
#include "CommApi.h"
#include "FileApi.h"
#include "FixoraConfig.h"
#include "SerialPseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Used by OpenWithMask. The tests compare the reported events with EV_RXCHAR for equality, so a
// break or an error reported alongside the input would fail them.
constexpr DWORD kAppMask = EV_RXCHAR | EV_BREAK | EV_ERR;
// 72 bytes with its CR and LF. The tests use its size as the count to read, and one of them relies
// on it being longer than a 64-byte buffer.
const std::string kGga =
    "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n";

// Each test gets a fresh pseudo-terminal: the code under test opens the slave side as COM7:, while
// m_pty sends, receives and hangs up on the master side. Handles opened through Open are
// remembered in m_open until Close takes them out, so a test that stops at a failed assertion
// still releases its port in TearDown.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { FixoraConfig::Instance().SetPortDevice("COM7:", m_pty.SlavePath()); }
    void TearDown() override {
        for (HANDLE h : m_open)
            CloseHandle(h);
        // The configuration is shared by the whole process. Without the reload, the port names set
        // here would go on pointing at a pseudo-terminal that ends with this test.
        FixoraConfig::Instance().Reload();
    }

    // A failed open is returned as it is and not remembered. Nothing else runs on that path, so
    // the caller can still read the error CreateFileW set.
    HANDLE Open(const wchar_t* name = L"COM7:") {
        HANDLE h =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            m_open.push_back(h);
        return h;
    }
    // A failed open is reported but does not stop the test, because EXPECT lets the helper go on
    // and return the invalid handle.
    HANDLE OpenWithMask() {
        HANDLE h = Open();
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetCommMask(h, kAppMask));
        return h;
    }
    void Close(HANDLE h) {
        // The handle leaves the list before it is closed, otherwise TearDown would close it a
        // second time.
        std::erase(m_open, h);
        EXPECT_TRUE(CloseHandle(h));
    }
    // Reads until count bytes came or a read failed.
    static std::string ReadBytes(HANDLE h, size_t count) {
        std::string out;
        char buffer[1024];
        DWORD n = 0;
        // A read takes whatever has arrived, up to 1023 bytes, so the result can be longer than
        // count. There is no time limit here: if fewer bytes come and no read fails, the call
        // keeps waiting.
        while (out.size() < count && ReadFile(h, buffer, sizeof buffer - 1, &n, nullptr)) {
            EXPECT_GT(n, 0u) << "a successful read of 0 bytes";
            out.append(buffer, n);
        }
        return out;
    }
    static bool Write(HANDLE h, const std::string& bytes) {
        DWORD written = 0;
        BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        // Success must mean that the full count was written, and a failure must report a smaller
        // count. A partial write reported as success fails here for whichever test made it.
        EXPECT_EQ(ok != FALSE, written == bytes.size());
        return ok != FALSE;
    }
    // Fills the line towards the receiver, which reads nothing, until a write would block.
    void FillOutput(HANDLE h) {
        // With a limit of 0 a write the line cannot take comes back as refused instead of blocking
        // the test.
        ASSERT_TRUE(SetCommWriteTimeout(h, 0));
        // The line discipline moves output on to the other side a moment later, and takes a
        // small write where it refuses a large one, so the line is full only once even a
        // single byte has kept being refused for a while.
        std::string block(4096, 'x');
        // The block halves at each full refusal, 4096, 2048 and so on down to 1. Then five
        // refusals of a single byte in a row, 10 ms apart, end the loop, and a write that succeeds
        // in between starts that count again. A failed write that still moved some bytes changes
        // neither number and is simply tried again.
        for (int refusals = 0; refusals < 5;) {
            DWORD written = 0;
            if (WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) {
                refusals = 0;
            } else if (written == 0 && block.size() > 1) {
                block.resize(block.size() / 2);
            } else if (written == 0) {
                ++refusals;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // The writes that follow are meant to block on the full line, which they would not do with
        // the limit still at 0. A test that wants another limit must set it after this call.
        ASSERT_TRUE(SetCommWriteTimeout(h, SerialPortDefaultTimeout()));
    }
    static DWORD SerialPortDefaultTimeout() { return 3000; }

    // Shows that another thread is really inside its call before the test purges, closes or sends.
    // Without it the waking action could come first and the test would prove nothing. The ten
    // seconds only bound a failure, and the assertion leaves this helper, not the test that called
    // it.
    static void WaitUntilBlocked(HANDLE h, int calls = 1) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (BlockedCommCalls(h) < calls && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GE(BlockedCommCalls(h), calls) << "the call never blocked";
    }

    SerialPseudoTerminal m_pty;
    std::vector<HANDLE> m_open;
};

} // namespace

TEST_F(SerialPortTest, ASentenceTravelsBothWays) {
    HANDLE h = OpenWithMask();
    // The sentence is sent before the wait begins, so input that is already there has to satisfy
    // the wait as well.
    m_pty.Send(kGga);
    DWORD events = 0;
    ASSERT_TRUE(WaitCommEvent(h, &events, nullptr));
    EXPECT_EQ(events, EV_RXCHAR);
    EXPECT_EQ(ReadBytes(h, kGga.size()), kGga);

    EXPECT_TRUE(Write(h, "$PSRF105,0*3F\r\n"));
    EXPECT_EQ(m_pty.Receive(15), "$PSRF105,0*3F\r\n");
}

TEST_F(SerialPortTest, TheLineIsRawEightBitsWithoutEchoOrTranslation) {
    HANDLE h = OpenWithMask();
    // The settings are taken after the open, so they show what the open made of the line.
    termios tio = m_pty.Settings();
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // ICANON would hold input back until a line end, and ISIG would turn ^C into a signal instead
    // of a byte.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    // Every byte value, control characters (^C, XON, XOFF, CR) and the high half included.
    std::string all;
    // The counter is an int because an eight-bit one could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    m_pty.Send(all);
    EXPECT_EQ(ReadBytes(h, all.size()), all);

    // With output processing on, a terminal commonly sends CR LF for a line feed, and the first
    // byte received would then be the CR.
    EXPECT_TRUE(Write(h, "\n"));
    EXPECT_EQ(m_pty.Receive(1), "\n") << "a line feed became something else on the way out";
    EXPECT_EQ(m_pty.Pending(), "") << "the port echoed what it received";
}

TEST_F(SerialPortTest, TheDriversSpeedStaysUntilOneIsChosen) {
    // Set before the open, so that an open which put in a speed of its own would be noticed.
    m_pty.SetSpeed(B4800);
    HANDLE h = OpenWithMask();
    termios atOpen = m_pty.Settings();
    EXPECT_EQ(cfgetospeed(&atOpen), static_cast<speed_t>(B4800));

    struct Case {
        DWORD baud;
        speed_t speed; // B0: refused, the speed stays
    } cases[] = {
        {9600, B9600}, {115200, B115200}, {0, B0},         {300, B0},       {14400, B0},
        {4800, B4800}, {19200, B19200},   {38400, B38400}, {57600, B57600}, {230400, B0},
    };
    // Holds the last speed accepted. After 115200 the rates 0, 300 and 14400 are refused and the
    // line must still run at 115200; the final 230400 must leave it at 57600.
    speed_t current = B4800;
    for (const auto& c : cases) {
        // Clears the error of the round before, so that a refusal which sets none cannot pass on
        // an old value.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SetCommBaudRate(h, c.baud) != FALSE, c.speed != B0) << c.baud;
        if (c.speed == B0)
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.baud;
        else
            current = c.speed;
        termios tio = m_pty.Settings();
        EXPECT_EQ(cfgetospeed(&tio), current) << c.baud;
        EXPECT_EQ(cfgetispeed(&tio), current) << c.baud;
    }
}

TEST_F(SerialPortTest, AnyOpenOfAnOpenDeviceIsRefusedUntilItIsClosed) {
    // The process ID keeps test runs side by side apart. A link left by a run that broke off is
    // removed first, because create_symlink throws when the name exists.
    std::string link = "/tmp/fixora-kernel-" + std::to_string(getpid()) + "-gps";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(m_pty.SlavePath(), link);
    FixoraConfig::Instance().SetPortDevice("COM8", link);

    HANDLE first = Open();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The same device is tried by its own name, through the symbolic link, and in lower case
    // without the colon. COM8 is configured without a colon and opened with one, so both spellings
    // must lead to the same port.
    for (const wchar_t* name : {L"COM7:", L"COM8:", L"com7"}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Open(name), INVALID_HANDLE_VALUE)
            << "second open through " << CString(name).ToUtf8();
        EXPECT_TRUE(GetLastError() == ERROR_SHARING_VIOLATION ||
                    GetLastError() == ERROR_ACCESS_DENIED)
            << GetLastError();
    }
    Close(first);
    // Opened by the other name on purpose: closing COM7: has to free the device itself and not
    // just that port name.
    HANDLE again = Open(L"COM8:");
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "the device stayed taken after its close";
    if (again != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(SetCommMask(again, kAppMask));
        m_pty.Send("$");
        EXPECT_EQ(ReadBytes(again, 1), "$") << "the symbolic link does not reach the device";
    }
    std::filesystem::remove(link);
}

TEST_F(SerialPortTest, APortWithoutAUsableDeviceIsNotFound) {
    std::string plain = "/tmp/fixora-kernel-" + std::to_string(getpid()) + "-plain";
    { std::ofstream(plain) << "not a terminal"; }
    // Three ways to have no usable device: an empty path, a path that does not exist, and a
    // regular file. The caller must see the same error for each.
    FixoraConfig::Instance().SetPortDevice("COM9:", "");
    FixoraConfig::Instance().SetPortDevice("COM10:", "/dev/fixora-no-such-tty");
    FixoraConfig::Instance().SetPortDevice("COM11:", plain);
    for (const wchar_t* name : {L"COM9:", L"COM10:", L"COM11:"}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Open(name), INVALID_HANDLE_VALUE) << CString(name).ToUtf8();
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << CString(name).ToUtf8();
    }
    std::filesystem::remove(plain);
}

TEST_F(SerialPortTest, AStaleHandleNeverReachesTheDeviceOpenedAfterIt) {
    HANDLE old = OpenWithMask();
    Close(old);
    HANDLE current = OpenWithMask();
    // The new handle must differ in value from the closed one. If the value were used again at
    // once, the calls on the old handle below would act on the new port.
    EXPECT_NE(current, old);
    // Input is waiting while the stale handle is tried, so a call that did reach the device would
    // succeed or take bytes, and the last check would find some missing.
    m_pty.Send(kGga);
    DWORD events = 0;
    EXPECT_FALSE(WaitCommEvent(old, &events, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    char buffer[8];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(old, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ReadBytes(current, kGga.size()), kGga) << "the stale handle took bytes";
}

TEST_F(SerialPortTest, AWaitNeedsAnEventMask) {
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // With input already there, the missing mask is the reason left for the wait to fail. The 99
    // shows that a failed wait still sets the events to 0.
    m_pty.Send(kGga);
    DWORD events = 99;
    EXPECT_FALSE(WaitCommEvent(h, &events, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(events, 0u);
}

TEST_F(SerialPortTest, InfraredEscapesDoNothingAndOthersAreRefused) {
    HANDLE h = OpenWithMask();
    EXPECT_TRUE(EscapeCommFunction(h, CLRIR));
    EXPECT_TRUE(EscapeCommFunction(h, SETIR));
    EXPECT_FALSE(EscapeCommFunction(h, 5));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A blocked call, the call that wakes it, and what the blocked call then reports.
TEST_F(SerialPortTest, CloseAndPurgeWakeABlockedCallAtOnce) {
    auto wait = [](HANDLE h) {
        DWORD events = 0;
        return WaitCommEvent(h, &events, nullptr);
    };
    auto read = [](HANDLE h) {
        char buffer[1024];
        DWORD n = 0;
        return ReadFile(h, buffer, 1023, &n, nullptr);
    };
    auto write = [](HANDLE h) {
        std::string block(4096, 'y');
        DWORD n = 0;
        return WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &n, nullptr);
    };
    // Abort and clear for both directions. The cases with an abort flag alone show that ending a
    // blocked call does not depend on the clear flags.
    constexpr DWORD kAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
    struct Case {
        const char* legend;
        std::function<BOOL(HANDLE)> call;
        bool fillOutputFirst;
        DWORD purge; // 0: woken by CloseHandle
        DWORD error;
    } cases[] = {
        {"WaitCommEvent, closed", wait, false, 0, ERROR_INVALID_HANDLE},
        {"ReadFile, closed", read, false, 0, ERROR_INVALID_HANDLE},
        {"ReadFile, purged", read, false, kAll, ERROR_OPERATION_ABORTED},
        {"ReadFile, purged with RX abort alone", read, false, PURGE_RXABORT,
         ERROR_OPERATION_ABORTED},
        {"WriteFile on a full line, closed", write, true, 0, ERROR_INVALID_HANDLE},
        {"WriteFile on a full line, purged", write, true, kAll, ERROR_OPERATION_ABORTED},
        {"WriteFile on a full line, purged with TX abort alone", write, true, PURGE_TXABORT,
         ERROR_OPERATION_ABORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        HANDLE h = OpenWithMask();
        if (c.fillOutputFirst)
            FillOutput(h);
        // Starts as TRUE, so the check after the join passes only if the call itself returned a
        // failure.
        BOOL result = TRUE;
        DWORD error = 0;
        std::thread caller([&] {
            result = c.call(h);
            // Read inside the thread that made the call, because the last error belongs to a
            // thread.
            error = GetLastError();
        });
        WaitUntilBlocked(h);
        HANDLE reopened = INVALID_HANDLE_VALUE;
        // A closed port is opened again while the woken call may still be on its way out, which
        // shows that the close does not wait for it to free the name. A purged port stays open
        // under the same handle.
        if (c.purge == 0) {
            Close(h);
            // The woken call may still hold the port for a moment; the name is free already.
            reopened = Open();
            EXPECT_NE(reopened, INVALID_HANDLE_VALUE) << "the closed port is still taken";
        } else {
            EXPECT_TRUE(PurgeComm(h, c.purge));
        }
        // After the join, result and error can be read without a lock, since their writer has
        // ended.
        caller.join();
        EXPECT_FALSE(result);
        EXPECT_EQ(error, c.error);
        // One handle is open at this point, the new one after a close or the old one after a
        // purge. Left open, it would make the next round's open fail.
        Close(c.purge == 0 ? reopened : h);
        m_pty.Pending(); // what the full line left behind
    }
}

TEST_F(SerialPortTest, APurgeEndsOnlyTheReadsBlockedAtThatMoment) {
    HANDLE h = OpenWithMask();
    // Gives the bytes read, or the error number as text, so one comparison covers both the outcome
    // and its reason.
    auto read = [h] {
        char buffer[1024];
        DWORD n = 0;
        BOOL ok = ReadFile(h, buffer, 1023, &n, nullptr);
        return std::make_pair(ok, ok ? std::string(buffer, n) : std::to_string(GetLastError()));
    };
    std::pair<BOOL, std::string> first, second;
    std::thread a([&] { first = read(); });
    WaitUntilBlocked(h);
    EXPECT_TRUE(PurgeComm(h, 0x0F));
    a.join();
    EXPECT_EQ(first, std::make_pair(FALSE, std::to_string(ERROR_OPERATION_ABORTED)));

    std::thread b([&] { second = read(); });
    // The second read must be blocked before the byte is sent. A purge that stayed in force would
    // end it with an abort instead, and a read that started late would find the byte waiting and
    // not show the difference.
    WaitUntilBlocked(h);
    m_pty.Send("$");
    b.join();
    EXPECT_EQ(second, std::make_pair(TRUE, std::string("$")))
        << "a read after the purge did not block";
}

// Closing the port purges it first: the reader's wait must then end by the close, silently,
// and not by the purge.
TEST_F(SerialPortTest, APurgeLeavesAWaitForAnEventBlocked) {
    HANDLE h = OpenWithMask();
    BOOL ok = FALSE;
    DWORD events = 0, error = 0;
    std::thread waiter([&] {
        ok = WaitCommEvent(h, &events, nullptr);
        error = GetLastError();
    });
    WaitUntilBlocked(h);
    EXPECT_TRUE(PurgeComm(h, 0x0F));
    // Sent after the purge has returned, so the purge cannot clear it. The wait has to end because
    // of this input.
    m_pty.Send(kGga);
    waiter.join();
    EXPECT_TRUE(ok) << "the purge ended the wait, error " << error;
    EXPECT_EQ(events, EV_RXCHAR);
}

TEST_F(SerialPortTest, APurgeWithoutAbortLeavesTheWaitBlockedAndEmptiesTheInput) {
    HANDLE h = OpenWithMask();
    m_pty.Send("stale bytes");
    DWORD events = 0;
    // Waits until stale input has arrived. A purge made earlier could find nothing to clear, and
    // the bytes would turn up after it.
    ASSERT_TRUE(WaitCommEvent(h, &events, nullptr));
    EXPECT_TRUE(PurgeComm(h, PURGE_RXCLEAR));
    char buffer[64];
    DWORD n = 0;
    BOOL ok = FALSE;
    std::thread reader([&] { ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr); });
    // The read blocking is itself the proof that the input was emptied, since leftover bytes would
    // have satisfied it at once.
    WaitUntilBlocked(h);
    EXPECT_TRUE(PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR)) << "a purge of the other direction";
    m_pty.Send(kGga);
    reader.join();
    EXPECT_TRUE(ok);
    // The buffer holds 64 bytes and the sentence has 72, and a read may return fewer still, so
    // what came is compared with the start of the sentence.
    EXPECT_EQ(kGga.substr(0, n), std::string(buffer, n)) << "stale input survived the purge";
}

TEST_F(SerialPortTest, AHungUpLineFailsEveryWaitAndRead) {
    HANDLE h = OpenWithMask();
    DWORD events = 0;
    BOOL waited = TRUE;
    DWORD waitError = 0;
    std::thread reader([&] {
        waited = WaitCommEvent(h, &events, nullptr);
        waitError = GetLastError();
    });
    WaitUntilBlocked(h);
    m_pty.CloseMaster();
    reader.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(waitError, ERROR_GEN_FAILURE);

    // The failure has to last. A call that worked again after the first error would keep a reader
    // loop alive on a dead line.
    for (int retry = 0; retry < 3; ++retry) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(WaitCommEvent(h, &events, nullptr)) << "retry " << retry;
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE) << "retry " << retry;
        char buffer[16];
        // Starts at 99 to show that a failed read sets the count to 0 and does not leave the old
        // value for the caller to use.
        DWORD n = 99;
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &n, nullptr)) << "retry " << retry;
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE) << "retry " << retry;
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(Write(h, "$PSRF105,1*3E\r\n")) << "retry " << retry;
    }
}

// Here the hang-up meets a read already under way, while the test before starts its reads after
// the line is gone.
TEST_F(SerialPortTest, AReadBlockedWhenTheLineHangsUpFails) {
    HANDLE h = OpenWithMask();
    BOOL ok = TRUE;
    DWORD error = 0;
    std::thread reader([&] {
        char buffer[64];
        DWORD n = 0;
        ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr);
        error = GetLastError();
    });
    WaitUntilBlocked(h);
    m_pty.CloseMaster();
    reader.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_GEN_FAILURE);
}

// The application's reader: wait, read until a read fails, wait again; a wait that fails ends
// it. When the receiver goes away it must end, having read all lines, without spinning.
TEST_F(SerialPortTest, TheReaderLoopEndsWhenTheReceiverGoesAway) {
    HANDLE h = OpenWithMask();
    std::mutex mutex;
    std::condition_variable arrived;
    std::string received;
    int rounds = 0, emptyReads = 0;
    DWORD endError = 0;
    std::thread reader([&] {
        constexpr int kEnough = 1000; // far more than three lines need
        int round = 0;
        DWORD events = 0;
        while (round < kEnough && WaitCommEvent(h, &events, nullptr)) {
            char buffer[1024];
            DWORD n = 0;
            // Each attempt to read counts, failed ones too. If waits kept succeeding and reads
            // kept failing, the count would still reach 1000 and end both loops, so a spinning
            // reader fails the test instead of hanging it.
            while (++round < kEnough && ReadFile(h, buffer, 1023, &n, nullptr)) {
                std::lock_guard lock(mutex);
                emptyReads += n == 0;
                received.append(buffer, n);
                arrived.notify_all();
            }
        }
        // Taken right after the loop, so on a normal end it is the error of the wait that failed.
        endError = GetLastError();
        rounds = round;
    });
    std::string lines =
        kGga + kGga + "$GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A*43\r\n";
    m_pty.Send(lines);
    {
        std::unique_lock lock(mutex);
        // The line is hung up only once the three sentences are in, so input lost in the hang-up
        // cannot be the cause of a mismatch.
        arrived.wait(lock, [&] { return received.size() >= lines.size(); });
    }
    m_pty.CloseMaster();
    reader.join();
    EXPECT_EQ(received, lines);
    EXPECT_EQ(endError, ERROR_GEN_FAILURE);
    EXPECT_EQ(emptyReads, 0);
    // A normal run needs a few successful reads and a failed one. The margin allows for sentences
    // arriving in pieces, while a spinning reader would come to 1000.
    EXPECT_LT(rounds, 50) << "the reader went round without progress";
}

TEST_F(SerialPortTest, WritesFromTwoThreadsNeverInterleave) {
    HANDLE h = OpenWithMask();
    constexpr int kSentences = 40;
    // Longer than the line's buffer, so that each write is split into several.
    auto sentence = [](char who) { return "$" + std::string(6000, who) + "\r\n"; };
    auto writer = [&](char who) {
        for (int i = 0; i < kSentences; ++i)
            EXPECT_TRUE(Write(h, sentence(who)));
    };
    std::thread a(writer, 'A'), b(writer, 'B');
    // A sentence is 1 + 6000 + 2 = 6003 bytes, so 80 of them make 480,240.
    size_t total = 2 * kSentences * sentence('A').size();
    // Read while the writers are still running. Joining them first would leave the line full and
    // their writes would run into the time limit.
    std::string stream = m_pty.Receive(total);
    a.join();
    b.join();
    ASSERT_EQ(stream.size(), total);
    // The stream is cut every 6003 bytes and each piece must be one writer's whole sentence. Which
    // writer comes next is left open, as the threads may take turns in any order.
    for (size_t at = 0; at < stream.size(); at += sentence('A').size()) {
        std::string piece = stream.substr(at, sentence('A').size());
        ASSERT_TRUE(piece == sentence('A') || piece == sentence('B'))
            << "sentences interleaved at byte " << at;
    }
}

TEST_F(SerialPortTest, AWriteTheLineNeverTakesFailsAfterItsTimeout) {
    HANDLE h = OpenWithMask();
    ASSERT_TRUE(SetCommWriteTimeout(h, 20));
    // One mebibyte, far more than the line takes while nobody reads, so the write stops partway
    // and its 20 ms run out.
    std::string big(1 << 20, 'z');
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(h, big.data(), static_cast<DWORD>(big.size()), &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_LT(written, big.size());
    // A caller that carries on after a partial write depends on this count, so exactly that many
    // bytes from the start of the block must have gone out.
    EXPECT_EQ(m_pty.Receive(written), big.substr(0, written))
        << "the count written is not what went out";
}

TEST_F(SerialPortTest, QueuedWritesReturnAtOnceAndGoOutInOrderOnceTheLineTakesThem) {
    HANDLE h = OpenWithMask();
    // A line that keeps up takes the write before the call returns.
    auto now = WriteCommQueued(h, kGga.data(), static_cast<DWORD>(kGga.size()));
    EXPECT_TRUE(now->Done());
    EXPECT_TRUE(now->Succeeded());
    EXPECT_EQ(m_pty.Receive(kGga.size()), kGga);

    FillOutput(h);
    const std::string first = "$FIRST\r\n", second = "$SECOND\r\n";
    auto a = WriteCommQueued(h, first.data(), static_cast<DWORD>(first.size()));
    auto b = WriteCommQueued(h, second.data(), static_cast<DWORD>(second.size()));
    // The call has returned although the line is full, so the write must still be pending.
    EXPECT_FALSE(a->Done());
    EXPECT_FALSE(b->Done());
    // The receiver reads again: what filled the line, then the two, in the order handed over.
    std::string stream;
    // Reads byte by byte until the stream ends with the second sentence. The filler is nothing but
    // x, so it cannot be mistaken for that ending.
    while (stream.size() < second.size() ||
           stream.compare(stream.size() - second.size(), second.size(), second) != 0) {
        const std::string more = m_pty.Receive(1);
        ASSERT_FALSE(more.empty()) << "the queued writes never came";
        stream += more;
    }
    // The last 17 bytes, 8 for the first sentence and 9 for the second, must be the two in order
    // with nothing between them.
    EXPECT_EQ(stream.substr(stream.size() - first.size() - second.size()), first + second);
    // The bytes can reach the receiver a moment before the write is marked as done, hence the
    // wait. The first write was ahead in the queue, so it must be done by then too.
    b->Wait();
    EXPECT_TRUE(a->Done());
    EXPECT_TRUE(a->Succeeded());
    EXPECT_TRUE(b->Succeeded());
}

TEST_F(SerialPortTest, QueuedWritesTheLineNeverTakesEndWithTheirErrorAndNoneGoesOut) {
    struct Case {
        const char* legend;
        DWORD timeoutMs;
        std::function<void(HANDLE)> end; // how the wait for the line ends, if not by time
        // True where the end step has closed the handle itself. It went past Close, so the test
        // must take the handle out of m_open or TearDown would close it again.
        bool closes;
        DWORD error;
    } cases[] = {
        {"the write's time-limit", 100, [](HANDLE) {}, false, ERROR_GEN_FAILURE},
        {"a purge of the output", 3000,
         [](HANDLE h) { PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR); }, false,
         ERROR_OPERATION_ABORTED},
        {"closing the port", 3000, [](HANDLE h) { CloseHandle(h); }, true, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        HANDLE h = OpenWithMask();
        FillOutput(h);
        // Has to come after FillOutput, which puts the limit back to 3000 ms. In the two cases
        // that keep 3000, the purge or the close is meant to end the writes well before the time
        // does.
        ASSERT_TRUE(SetCommWriteTimeout(h, c.timeoutMs));
        auto a = WriteCommQueued(h, "$A\r\n", 4);
        auto b = WriteCommQueued(h, "$B\r\n", 4);
        WaitUntilBlocked(h); // the first is under way, the second waits behind it
        c.end(h);
        a->Wait();
        b->Wait();
        EXPECT_FALSE(a->Succeeded());
        EXPECT_FALSE(b->Succeeded());
        EXPECT_EQ(a->Error(), c.error);
        // The second write had not begun when the first one ended, yet it must report the same
        // error and not be sent in its place.
        EXPECT_EQ(b->Error(), c.error);
        if (c.closes)
            std::erase(m_open, h);
        else
            Close(h);
        // The receiver reads again: neither may come now.
        std::string stream;
        // Ten empty polls of 10 ms each are needed to stop. When bytes arrive the count starts
        // over, so the filler still draining from the line does not end the watch early.
        for (int quiet = 0; quiet < 10; ++quiet) {
            const std::string more = m_pty.Pending();
            if (!more.empty())
                quiet = 0;
            stream += more;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The filler holds no dollar sign, so a single one in the stream must come from a queued
        // write that was reported as failed.
        EXPECT_EQ(stream.find('$'), std::string::npos) << "a write went out after all";
    }
}
