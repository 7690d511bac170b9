// The --html pages of run, summarize and compare as a reader gets them: loaded in a real
// browser (headless Chromium), every table and the plot are there, nothing is fetched and no
// message reaches the console; printed to PDF they are A4 with nothing cut off at the edge;
// and texts from outside (a receiver's version text, a file name, an option) stay text. With
// FIXORA_SCREENSHOT_DIR set, the run page's picture for the README is written there.
#include "ToolProcess.h"

#include "tools/ttff/HtmlReport.h"
#include "tools/ttff/TtffPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

struct Finished {
    int status = -1; // -1: still running at the deadline, and killed
    std::string out, err;
};

// Runs a program of the system in a process group of its own, so that a browser that hangs
// is ended with every process it started; the wait is bounded.
Finished RunBounded(const std::vector<std::string>& argv, double timeoutS) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string out = dir + "/stdout", err = dir + "/stderr";
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    cargs.reserve(args.size() + 1);
    for (auto& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    Finished done;
    if (posix_spawn(&pid, cargs[0], &actions, &attributes, cargs.data(), environ) == 0) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<long long>(timeoutS * 1000));
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (status != -1)
            done.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Helpers of the browser that outlived it go with its group.
        ::kill(-pid, SIGKILL);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    done.out = ToolProcess::Read(out);
    done.err = ToolProcess::Read(err);
    fs::remove_all(dir);
    return done;
}

// Headless Chromium with a fresh profile for each load, nothing of it reaching the network.
class Browser {
public:
    Browser() : m_program(FindProgram("chromium")) {}
    bool Available() const { return !m_program.empty(); }

    // action is --dump-dom, --screenshot=FILE or --print-to-pdf=FILE.
    Finished Load(const std::string& page, const std::string& action,
                  const std::vector<std::string>& more = {}) const {
        const std::string profile = ToolProcess::TempFolder();
        std::vector<std::string> argv = {m_program,
                                         "--headless",
                                         "--disable-gpu",
                                         "--disable-quic",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--enable-logging=stderr",
                                         "--v=0",
                                         "--user-data-dir=" + profile};
        // Its sandbox refuses to start as root; as anyone else it stays on.
        if (::geteuid() == 0)
            argv.push_back("--no-sandbox");
        argv.insert(argv.end(), more.begin(), more.end());
        argv.push_back(action);
        argv.push_back("file://" + page);
        Finished done = RunBounded(argv, 60);
        fs::remove_all(profile);
        return done;
    }

    // What the page wrote to the console, or what the browser logged about it: a script
    // that ran, a resource the page's policy refused.
    static std::vector<std::string> ConsoleLines(const std::string& log) {
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find(":CONSOLE") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

private:
    std::string m_program;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The page as the browser built it: every table and the plot, nothing loaded from outside.
void ExpectWholePage(const Browser& browser, const std::string& page,
                     const std::vector<std::string>& ids, size_t starts) {
    const Finished dom = browser.Load(page, "--dump-dom");
    ASSERT_EQ(dom.status, 0) << dom.err;
    for (const std::string& id : ids)
        EXPECT_NE(dom.out.find("id=\"" + id + "\""), std::string::npos) << page << ": no " << id;
    const size_t figure = dom.out.find("<figure id=\"plot\"");
    ASSERT_NE(figure, std::string::npos) << page;
    EXPECT_EQ(dom.out.find("<svg", figure), dom.out.find('>', figure) + 2) << page;
    EXPECT_GE(Count(dom.out, "<path") + Count(dom.out, "<circle"), 1u) << page;
    EXPECT_EQ(Count(dom.out, "<tr class=\"fix\">") + Count(dom.out, "<tr class=\"timeout\">") +
                  Count(dom.out, "<tr class=\"failed\">"),
              starts)
        << page;
    // The dump escapes '<' in text, so a match is an element of the page, not a text in it;
    // attributes are double-quoted, so one named src or href stands outside any value.
    const std::regex fetching(
        R"re(<(script|link|img|iframe|object|embed)\b|<[a-z][^\s>]*(\s+[^\s=>]+(="[^"]*")?)*\s+(src|href)=)re",
        std::regex::icase);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(dom.out, found, fetching)) << page << ": " << found.str();
    EXPECT_EQ(Browser::ConsoleLines(dom.err), std::vector<std::string>()) << page;
}

// Printed: A4 pages, and no word beyond the printable width (the browser clips what does
// not fit, so a word cut at the edge or one missing shows as well). words are texts that
// must be printed, one per start, the last column of the starts' table.
void ExpectPrintsOnA4(const Browser& browser, const std::string& page,
                      const std::vector<std::string>& words) {
    const std::string pdftotext = FindProgram("pdftotext");
    if (pdftotext.empty()) {
        ADD_FAILURE() << "pdftotext is missing (apt-get install poppler-utils)";
        return;
    }
    const std::string pdf = page + ".pdf";
    const Finished printed =
        browser.Load(page, "--print-to-pdf=" + pdf, {"--no-pdf-header-footer"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const Finished boxes = RunBounded({pdftotext, "-bbox", pdf, "-"}, 60);
    ASSERT_EQ(boxes.status, 0) << boxes.err;
    const std::regex pageBox(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    const std::regex wordBox(
        R"re(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)<)re");
    int pages = 0;
    for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), pageBox);
         it != std::sregex_iterator(); ++it, ++pages) {
        EXPECT_NEAR(std::stod((*it)[1]), 595.3, 1.0) << page; // 210 mm
        EXPECT_NEAR(std::stod((*it)[2]), 841.9, 1.0) << page; // 297 mm
    }
    EXPECT_GE(pages, 1) << page;
    // 210 mm less the right margin of 12 mm, in points, and a point for the rounding.
    const double edge = (210.0 - 12.0) / 25.4 * 72.0 + 1.0;
    std::vector<std::string> printedWords;
    for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), wordBox);
         it != std::sregex_iterator(); ++it) {
        EXPECT_LE(std::stod((*it)[1]), edge) << page << ": \"" << (*it)[2] << "\" runs off";
        printedWords.push_back((*it)[2]);
    }
    for (const std::string& word : words)
        EXPECT_NE(std::find(printedWords.begin(), printedWords.end(), word), printedWords.end())
            << page << ": \"" << word << "\" is not on paper";
}

std::vector<std::string> LongitudesOf(const std::string& json) {
    std::vector<std::string> values;
    const std::regex pattern("\"longitude\":([-0-9.]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

class HtmlPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_browser.Available())
            GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
        m_dir = ToolProcess::TempFolder();
    }
    void TearDown() override {
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }
    Browser m_browser;
    std::string m_dir;
};

} // namespace

TEST(HtmlReport, EscapesMarkupAndReplacesWhatIsNoUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string in, out;
    } cases[] = {
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a & \"b\"", "a &amp; &quot;b&quot;"},
        {"48\xC2\xB0N 2\xE2\x82\xAC \xF0\x9F\x9B\xB0",
         "48\xC2\xB0N 2\xE2\x82\xAC \xF0\x9F\x9B\xB0"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"\xFF\xFE", fffd + fffd},                       // bytes that begin nothing
        {"\xC0\xAF", fffd + fffd},                       // an overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},            // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // above U+10FFFF
        {"end\xE2\x82", "end" + fffd + fffd},            // cut short
        {"\x01\x1B[2J\x7F", fffd + fffd + "[2J" + fffd}, // control characters
        {"\xC2\x85", fffd},                              // a C1 control, one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlReport::Escaped(c.in), c.out) << c.in;
}

// A receiver, a file name and an option that hold markup and broken bytes: in the page they
// are text, and the browser finds nothing to run or fetch.
TEST_F(HtmlPage, TextsFromOutsideStayText) {
    const std::string hostile = "FW<script>console.log('in')</script><img src=x>\xFF&\"'";
    CampaignHeader header;
    header.port = "/dev/<b>tty";
    header.baud = 4800;
    header.protocol = "psrf";
    header.versionText = hostile;
    header.mode = "cold";
    StartRecord start;
    start.number = 1;
    start.mode = RestartMode::Cold;
    start.protocol = "psrf";
    start.result = StartResult::Fix;
    start.ttffMs = 40250;
    const std::vector<StartRecord> starts = {start};
    const CampaignSummary summary = CampaignSummary::Of(starts);
    HtmlReport::Made made;
    made.command = "run";
    made.options = {{"csv", "<i>x</i>.csv"}, {"quiet", ""}};
    made.utcMs = 1'798'106'400'123;
    made.host = "lab<3";
    const std::string page =
        HtmlReport::Campaign(made, header, starts, summary, nullptr,
                             TtffPlot::Svg({TtffPlot::Title(header.versionText, header.mode, 1),
                                            starts, summary, 300, ""}));
    EXPECT_EQ(HtmlReport::ValidUtf8(page), page);
    for (const char* raw : {"<script", "<img", "<b>tty", "<i>x", "lab<3"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    EXPECT_NE(page.find("FW&lt;script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&#39;&lt;i&gt;x&lt;/i&gt;.csv&#39; --quiet"), std::string::npos);

    const std::string path = m_dir + "/hostile.html";
    std::ofstream(path) << page;
    ExpectWholePage(m_browser, path, {"header", "summary", "starts"}, 1);
}

// The three commands for real: a campaign against the simulated receiver, the Settings page's
// logs, and the one compared with the other.
TEST_F(HtmlPage, RunSummarizeAndCompareLoadWholeAndPrintOnA4) {
    const std::string link = m_dir + "/gps";
    ToolProcess receiver("sim/fixora-receiver", {"--link", link, "--duration", "120", "--seed", "7",
                                                 "--time-scale", "20"});
    for (int i = 0; i < 500 && !fs::exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(link)) << receiver.Stderr();
    const std::string run = m_dir + "/run.html", runJson = m_dir + "/run.json";
    ToolProcess campaign("tools/fixora-ttff",
                         {"run", "--port", link, "--mode", "cold", "--count", "3", "--min-ttff",
                          "0.05", "--timeout", "15", "--quiet", "--json", runJson, "--html", run});
    ASSERT_EQ(campaign.Wait(120), 0) << campaign.Stderr();

    const std::string logA = m_dir + "/QYM_GPS_NAV_INIT_CS_20261224_110000.txt";
    const std::string logB = m_dir + "/QYM_GPS_NAV_INIT_CS_20261224_120000.txt";
    std::ofstream(logA) << "001 00:00:41\n002 00:00:39\n003 00:00:44\n";
    std::ofstream(logB) << "001 00:00:40\n002 00:00:42\n";
    const std::string logs = m_dir + "/logs.html", logsJson = m_dir + "/logs.json";
    ToolProcess summarize("tools/fixora-ttff",
                          {"summarize", "--json", logsJson, "--html", logs, logA, logB});
    ASSERT_EQ(summarize.Wait(30), 0) << summarize.Stderr();

    const std::string compared = m_dir + "/compare.html";
    ToolProcess compare("tools/fixora-ttff", {"compare", "--html", compared, logsJson, runJson});
    ASSERT_EQ(compare.Wait(30), 0) << compare.Stderr();
    EXPECT_NE(ToolProcess::Read(compared).find("NEW is faster than BASE"), std::string::npos);

    ExpectWholePage(m_browser, run, {"header", "summary", "starts"}, 3);
    ExpectWholePage(m_browser, logs, {"header", "summary", "starts-1", "starts-2"}, 5);
    ExpectWholePage(m_browser, compared, {"verdict", "header", "summary", "statistics"}, 0);
    ExpectPrintsOnA4(m_browser, run, LongitudesOf(ToolProcess::Read(runJson)));
    ExpectPrintsOnA4(m_browser, logs, {});
    ExpectPrintsOnA4(m_browser, compared, {"1.0000"});

    // The picture the README shows: a wide window, the page from its top.
    const std::string shot = m_dir + "/run.png";
    const Finished taken = m_browser.Load(run, "--screenshot=" + shot,
                                          {"--window-size=1000,1700", "--hide-scrollbars"});
    ASSERT_EQ(taken.status, 0) << taken.err;
    const std::string png = ToolProcess::Read(shot);
    ASSERT_GT(png.size(), 10'000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    if (const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR"))
        fs::copy_file(shot, fs::path(dir) / "ttff-report.png",
                      fs::copy_options::overwrite_existing);
}
