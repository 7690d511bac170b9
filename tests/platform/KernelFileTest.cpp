// Files: the open dispositions, exclusive opening, the file pointer and the documents folder.
#include "CString.h"
#include "ConfigEnvironment.h"
#include "FileApi.h"
#include "FixoraConfig.h"
#include "KernelTempFolder.h"

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs the file calls against real files in a fresh temporary folder that also serves as the
// configured documents folder. Tests prepare content through m_folder, act through Open, Write and
// Close, and then read the result back from disk without going through the handles. Open records
// each handle it gets, so a test that stops early still leaves nothing open: TearDown closes what
// remains before the folder is removed, and reloads the configuration.
class KernelFileTest : public ::testing::Test {
protected:
    void SetUp() override { FixoraConfig::Instance().SetDocumentsFolder(m_folder.Path()); }
    void TearDown() override {
        for (HANDLE h : m_open)
            CloseHandle(h);
        FixoraConfig::Instance().Reload();
    }

    // Opens name (a path in the folder unless it starts with '\' or '/'); the fixture closes it.
    HANDLE Open(const std::string& name, DWORD creation, DWORD access = GENERIC_WRITE,
                DWORD share = 0) {
        // A name with a leading separator goes through untouched, so "\My Documents\x.txt" reaches
        // the path mapping under test. Anything else is placed in the temporary folder, since a
        // bare relative name would be refused.
        std::string full = name[0] == '\\' || name[0] == '/' ? name : m_folder.PathOf(name);
        HANDLE h = CreateFileW(CString::FromUtf8(full).GetString(), access, share, nullptr,
                               creation, 0, nullptr);
        // Refused opens are not recorded, so TearDown closes real handles only.
        if (h != INVALID_HANDLE_VALUE)
            m_open.push_back(h);
        return h;
    }
    void Close(HANDLE h) {
        // Taken off the list before closing, or TearDown would close the same handle a second
        // time.
        std::erase(m_open, h);
        EXPECT_TRUE(CloseHandle(h));
    }
    static void Write(HANDLE h, const std::string& text) {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        EXPECT_EQ(written, text.size());
    }
    // A move of zero bytes from the current position changes nothing and returns where the pointer
    // stands.
    static DWORD Position(HANDLE h) { return SetFilePointer(h, 0, nullptr, FILE_CURRENT); }

    KernelTempFolder m_folder;
    // Handles still to be closed by TearDown; Close takes its handle out.
    std::vector<HANDLE> m_open;
};

} // namespace

TEST_F(KernelFileTest, OpenAlwaysKeepsTheContentAndWritesFromTheStart) {
    m_folder.Write("log.txt", "xyz123");
    HANDLE h = Open("log.txt", OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Position(h), 0u);
    // The two bytes replace "xy" in place. The other four stay, which shows that the open neither
    // truncated the file nor moved to its end.
    Write(h, "AB");
    Close(h);
    EXPECT_EQ(m_folder.Read("log.txt"), "ABz123");
}

TEST_F(KernelFileTest, SeekingToTheEndAppends) {
    m_folder.Write("log.txt", "001 00:00:41\r\n");
    HANDLE h = Open("log.txt", OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The line is 12 characters plus the two of "\r\n", so the end is at 14. The next write starts
    // there, where without the seek it would overwrite the first line.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 14u);
    Write(h, "002 00:00:39\r\n");
    Close(h);
    EXPECT_EQ(m_folder.Read("log.txt"), "001 00:00:41\r\n002 00:00:39\r\n");
}

TEST_F(KernelFileTest, EachDispositionCreatesTruncatesOrRefusesAsOnTheHandset) {
    // One row per disposition and starting state. A refused open must also leave an existing file
    // as it was, hence "old" in the refused rows.
    struct Case {
        const char* legend;
        DWORD creation;
        bool exists;
        DWORD error;              // 0: the open succeeds
        const char* contentAfter; // nullptr: no file
    } cases[] = {
        {"CREATE_NEW on a new name", CREATE_NEW, false, 0, ""},
        {"CREATE_NEW on an existing file", CREATE_NEW, true, ERROR_FILE_EXISTS, "old"},
        {"CREATE_ALWAYS on a new name", CREATE_ALWAYS, false, 0, ""},
        {"CREATE_ALWAYS on an existing file", CREATE_ALWAYS, true, 0, ""},
        {"OPEN_EXISTING on a new name", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"OPEN_EXISTING on an existing file", OPEN_EXISTING, true, 0, "old"},
        {"OPEN_ALWAYS on a new name", OPEN_ALWAYS, false, 0, ""},
        {"OPEN_ALWAYS on an existing file", OPEN_ALWAYS, true, 0, "old"},
        {"an unknown disposition", 5, true, ERROR_INVALID_PARAMETER, "old"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own name, so a file made by one row can't change whether the next
        // row's file exists.
        std::string name = "case" + std::to_string(n++);
        if (c.exists)
            m_folder.Write(name, "old");
        // Cleared first, so that an error left by an earlier row can't pass for this one's.
        SetLastError(ERROR_SUCCESS);
        HANDLE h = Open(name, c.creation);
        if (c.error == 0) {
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << c.legend;
            if (h != INVALID_HANDLE_VALUE)
                Close(h);
        } else {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.legend;
            EXPECT_EQ(GetLastError(), c.error) << c.legend;
        }
        // An accepted handle is closed by now, so the content is read after the file call has
        // fully ended. An empty string means that the file must exist and be empty; Read alone
        // would also give "" for a missing file.
        if (c.contentAfter)
            EXPECT_EQ(m_folder.Read(name), c.contentAfter) << c.legend;
        else
            EXPECT_FALSE(m_folder.Exists(name)) << c.legend;
    }
}

TEST_F(KernelFileTest, AFileOpenedWithoutSharingCannotBeOpenedAgainUntilClosed) {
    HANDLE first = Open("log.txt", OPEN_ALWAYS);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    Write(first, "kept");

    // first stays open throughout the loop, so each disposition meets the same exclusive holder.
    for (DWORD creation : {OPEN_ALWAYS, CREATE_ALWAYS, OPEN_EXISTING}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Open("log.txt", creation), INVALID_HANDLE_VALUE) << "disposition " << creation;
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "disposition " << creation;
    }
    SetLastError(ERROR_SUCCESS);
    // Asking to share isn't enough: the holder opened with share 0, and its refusal counts as
    // well.
    EXPECT_EQ(Open("log.txt", OPEN_EXISTING, GENERIC_READ, 1), INVALID_HANDLE_VALUE)
        << "a sharing open of a file held without sharing";
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // The sharing check has to come before any truncation. If CREATE_ALWAYS emptied the file first
    // and was refused afterwards, "kept" would be gone although the open failed.
    EXPECT_EQ(m_folder.Read("log.txt"), "kept") << "a refused CREATE_ALWAYS truncated the file";

    Close(first);
    EXPECT_NE(Open("log.txt", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
}

TEST_F(KernelFileTest, SharingOpensCoexistButKeepAnExclusiveOneOut) {
    m_folder.Write("data", "abc");
    HANDLE a = Open("data", OPEN_EXISTING, GENERIC_READ, 1);
    HANDLE b = Open("data", OPEN_EXISTING, GENERIC_READ, 1);
    EXPECT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_NE(b, INVALID_HANDLE_VALUE);
    // The reverse of the test above: here the holders share and the newcomer doesn't, and that is
    // refused as well.
    EXPECT_EQ(Open("data", OPEN_EXISTING, GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(KernelFileTest, ReadingGivesTheBytesThenZeroAtTheEnd) {
    m_folder.Write("data", "hello");
    HANDLE h = Open("data", OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "hello");
    // The end of the file isn't an error: the call succeeds and reports zero bytes, which is how a
    // reading loop knows to stop.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
}

TEST_F(KernelFileTest, WritingThroughAReadOnlyHandleIsDenied) {
    m_folder.Write("data", "hello");
    HANDLE h = Open("data", OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at a value the call would not report, so the zero expected below must have been
    // written by the failed call itself.
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(m_folder.Read("data"), "hello");
}

TEST_F(KernelFileTest, AFolderIsNotAFile) {
    mkdir(m_folder.PathOf("sub").c_str(), 0755);
    // Reading is tried as well as writing, because Linux itself lets a folder be opened for
    // reading; the refusal can't be left to the system's open.
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
        EXPECT_EQ(Open("sub", OPEN_EXISTING, access), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

// The steps share one handle, so each starts where the last success left the pointer. In the
// ten-byte file, 3 + 2 gives 5, 10 - 4 gives 6, and 10 + 5 gives 15, since a position past the end
// is allowed. From 15, a move of -16 would land at -1 and is refused.
TEST_F(KernelFileTest, TheFilePointerMovesFromEachOrigin) {
    m_folder.Write("data", "0123456789");
    HANDLE h = Open("data", OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    struct Step {
        LONG distance;
        DWORD method;
        DWORD position; // INVALID_SET_FILE_POINTER: refused, the position stays
    } steps[] = {
        {3, FILE_BEGIN, 3},
        {2, FILE_CURRENT, 5},
        {-4, FILE_END, 6},
        {0, FILE_END, 10},
        {5, FILE_END, 15},
        {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER},
        {-16, FILE_CURRENT, INVALID_SET_FILE_POINTER},
    };
    // The last accepted position. Refused steps don't change it, so the check at the end of the
    // loop proves that the pointer stayed put, at 15 for the last two steps.
    DWORD expected = 0;
    for (const auto& s : steps) {
        DWORD result = SetFilePointer(h, s.distance, nullptr, s.method);
        EXPECT_EQ(result, s.position) << s.distance << " from " << s.method;
        if (s.position == INVALID_SET_FILE_POINTER) {
            EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
        } else {
            // A success must leave ERROR_SUCCESS behind, because callers rely on it to tell a
            // position of 0xFFFFFFFF from a failure.
            EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
            expected = s.position;
        }
        EXPECT_EQ(Position(h), expected);
    }
    // An origin that is none of the three is refused for the argument itself, not as a negative
    // seek.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(KernelFileTest, TheHighPartOfTheFilePointerCarriesBeyondFourGigabytes) {
    // OPEN_ALWAYS makes an empty file even with read access only. Seeking far past its end needs
    // no disk space, because nothing is written there.
    HANDLE h = Open("data", OPEN_ALWAYS, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The high part goes in and comes back through the same variable. High 1 and low 0x10 make the
    // position 0x100000010, of which the return value carries just the low 32 bits.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 0x10, &high, FILE_BEGIN), 0x10u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // With a high part given, the low part counts as unsigned: high 0 and low -1 mean 4294967295,
    // not one byte before the start.
    high = 0;
    // 0xFFFFFFFF is a real position here: the cleared last error tells it from a failure.
    EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), 0xFFFFFFFFu);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST_F(KernelFileTest, MyDocumentsNamesLandInTheDocumentsFolder) {
    for (const char* name : {"\\My Documents\\QYM_GPS_20240102_030405.txt",
                             "\\my documents\\QYM_GPS_NAV_INIT_HS_20240102_030405.txt"}) {
        // "\My Documents\" is 14 characters long, so this leaves the bare file name. The second
        // name has the folder in lower case, which must map to the same place.
        std::string file = std::string(name).substr(14);
        CString wide = CString::FromUtf8(name);
        EXPECT_EQ(ResolveDocumentsPath(wide), m_folder.PathOf(file)) << name;
        HANDLE h = Open(name, OPEN_ALWAYS);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        Write(h, "$GPGGA\r\n");
        Close(h);
        EXPECT_EQ(m_folder.Read(file), "$GPGGA\r\n") << name;
    }
}

TEST_F(KernelFileTest, NamesThatReachOutOfTheDocumentsFolderAreRefused) {
    // docs lies one level below the temporary folder, so a name that climbed out with ".." would
    // land where the check at the end can see it. docs/sub really exists, so the names below it
    // are refused for their form and not because a folder is missing.
    mkdir(m_folder.PathOf("docs").c_str(), 0755);
    mkdir(m_folder.PathOf("docs/sub").c_str(), 0755);
    FixoraConfig::Instance().SetDocumentsFolder(m_folder.PathOf("docs"));
    // Both separators are tried after the prefix, as are an empty name and the dot names. The last
    // one shows that two dots are refused even inside an ordinary file name.
    for (const char* name : {"\\My Documents\\..\\escape.txt", "\\My Documents\\..",
                             "\\My Documents\\sub\\x.txt", "\\My Documents\\sub/x.txt",
                             "\\My Documents\\", "\\My Documents\\.", "\\My Documents\\a..b.txt"}) {
        CString wide = CString::FromUtf8(name);
        // An empty result is how ResolveDocumentsPath reports a refusal; the open then has to turn
        // it into ERROR_ACCESS_DENIED.
        EXPECT_EQ(ResolveDocumentsPath(wide), "") << name;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Open(name, OPEN_ALWAYS), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << name;
    }
    EXPECT_FALSE(m_folder.Exists("escape.txt"));
    EXPECT_FALSE(m_folder.Exists("docs/sub/x.txt"));
}

TEST_F(KernelFileTest, NamesOutsideTheKnownPlacesAreNotFound) {
    for (const char* name : {"\\Windows\\fixora.txt", "relative.txt"}) {
        EXPECT_EQ(ResolveDocumentsPath(CString::FromUtf8(name)), "") << name;
        // Called directly, because Open would put "relative.txt" into the temporary folder and so
        // hide the case. These names give ERROR_FILE_NOT_FOUND, unlike the refused names under
        // "\My Documents\", which give ERROR_ACCESS_DENIED.
        EXPECT_EQ(CreateFileW(CString::FromUtf8(name), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0,
                              nullptr),
                  INVALID_HANDLE_VALUE)
            << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

// /sys refuses every new file only where it is the kernel's own file system; elsewhere (a
// container without it) it is a plain folder that root may write.
bool SysIsSysfs() {
    struct statfs fs {};
    // f_type is looked at only after statfs succeeded, so a machine with no /sys counts as not
    // having it.
    return statfs("/sys", &fs) == 0 && fs.f_type == SYSFS_MAGIC;
}

TEST_F(KernelFileTest, AConfiguredFolderThatCannotTakeTheFileFails) {
    m_folder.Write("plain-file", "");
    struct Case {
        const char* legend;
        std::string folder;
    };
    std::vector<Case> cases = {
        {"a file, not a folder", m_folder.PathOf("plain-file")},
        {"a folder below a file", m_folder.PathOf("plain-file/deeper")},
    };
    if (SysIsSysfs())
        cases.push_back({"a kernel folder nobody may write", "/sys"});
    for (const auto& c : cases) {
        FixoraConfig::Instance().SetDocumentsFolder(c.folder);
        // Makes sure that the folder under test is the configured one, and that no fallback to the
        // default took its place.
        ASSERT_FALSE(FixoraConfig::Instance().DocumentsFolderIsDefault());
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Open("\\My Documents\\QYM_GPS_20240102_030405.txt", OPEN_ALWAYS),
                  INVALID_HANDLE_VALUE)
            << c.legend;
        // The cases fail for different reasons, so either error will do. What matters is that the
        // open fails and says why.
        EXPECT_TRUE(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_ACCESS_DENIED)
            << c.legend << ": error " << GetLastError();
    }
}

TEST_F(KernelFileTest, AConfiguredFolderThatIsMissingIsMadeOnFirstUse) {
    // Two levels are missing, so making just the last one would not be enough.
    FixoraConfig::Instance().SetDocumentsFolder(m_folder.PathOf("gps-logs/deeper"));
    ASSERT_FALSE(FixoraConfig::Instance().DocumentsFolderIsDefault());
    HANDLE h = Open("\\My Documents\\QYM_GPS_20240102_030405.txt", OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(m_folder.Exists("gps-logs/deeper/QYM_GPS_20240102_030405.txt"));
}

TEST_F(KernelFileTest, AReadOnlyConfiguredFolderIsDenied) {
    chmod(m_folder.Path().c_str(), 0555);
    // Mode bits don't hold back root, for whom the open would succeed; access tells whether the
    // mode has any effect on this user. KernelTempFolder gives the owner's permissions back before
    // it removes the folder.
    if (access(m_folder.Path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    EXPECT_EQ(Open("\\My Documents\\QYM_GPS_20240102_030405.txt", OPEN_ALWAYS),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Uses no fixture, since KernelFileTest configures a documents folder of its own and the default
// would never be reached.
TEST(KernelDocumentsFolderTest, TheDesktopsFolderIsMadeOnFirstUseWhenMissing) {
    KernelTempFolder home;
    struct Case {
        const char* legend;
        const char* xdgDocuments; // nullptr: unset
        std::string expected;
    } cases[] = {
        {"~/Documents", nullptr, home.PathOf("Documents")},
        {"$XDG_DOCUMENTS_DIR, nested", "/xdg/a/b", home.PathOf("xdg/a/b")},
    };
    for (const auto& c : cases) {
        ConfigEnvironment env;
        env.Set("HOME", home.Path());
        if (c.xdgDocuments)
            env.Set("XDG_DOCUMENTS_DIR", home.Path() + c.xdgDocuments);
        // The variables have to be set before this, as the folder is worked out from them on
        // reloading.
        FixoraConfig::Instance().Reload();
        ASSERT_TRUE(FixoraConfig::Instance().DocumentsFolderIsDefault()) << c.legend;
        ASSERT_EQ(FixoraConfig::Instance().DocumentsFolder(), c.expected) << c.legend;
        // Checked after the folder's name was asked for: finding the path must not create
        // anything; only the open below may.
        ASSERT_FALSE(std::filesystem::exists(c.expected)) << c.legend;

        HANDLE h = CreateFileW(L"\\My Documents\\QYM_GPS_20240102_030405.txt", GENERIC_WRITE, 0,
                               nullptr, OPEN_ALWAYS, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << c.legend;
        EXPECT_TRUE(CloseHandle(h)) << c.legend;
        EXPECT_TRUE(std::filesystem::exists(c.expected + "/QYM_GPS_20240102_030405.txt"))
            << c.legend;
    }
}
