// The sqlserver-standin executable: its options, and a run that FreeTDS's own tsql
// talks to.
#include "server/browser.h"
#include "server/command_line.h"
#include "wire/socket.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, declared here only
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that the child runs with the test's environment.
extern char** environ;

namespace standin::test {
namespace {

TEST(CommandLine, OptionsFillTheServerOptionsAndFaults)
{
    // Values may contain '=' and ':'. For --fail, the pattern is everything before =547:, and the
    // text is everything after the colon that follows the number. For --delay, the x=y=250 example
    // yields the pattern x=y and 250 ms.
    const CommandLine line =
        parseCommandLine({"--listen",     "0.0.0.0:0",    "--sa-password",    "p=w:d",
                          "--script",     "a.sql",        "--script",         "b.sql",
                          "--data",       "/tmp/d",       "--backup-dir",     "/srv/bak",
                          "--log",        "/tmp/l.jsonl", "--fail",           "set a=b=547:No, a=1:fine",
                          "--drop",       "^delete",      "--delay",          "x=y=250",
                          "--encryption", "required",     "--tls-cert",       "/etc/c.pem",
                          "--tls-key",    "/etc/k.pem",   "--server-version", "2005"});
    EXPECT_EQ(line.options.host, "0.0.0.0");
    EXPECT_EQ(line.options.port, 0);
    EXPECT_EQ(line.options.saPassword, "p=w:d");
    EXPECT_EQ(line.options.scripts, (std::vector<std::filesystem::path>{"a.sql", "b.sql"}));
    EXPECT_EQ(line.options.dataDirectory, "/tmp/d");
    EXPECT_EQ(line.options.backupDirectory, "/srv/bak");
    EXPECT_EQ(line.options.logFile, "/tmp/l.jsonl");
    ASSERT_EQ(line.failures.size(), 1u);
    EXPECT_EQ(line.failures[0].first, "set a=b");
    EXPECT_EQ(line.failures[0].second.number, 547);
    EXPECT_EQ(line.failures[0].second.text, "No, a=1:fine");
    EXPECT_EQ(line.drops, (std::vector<std::string>{"^delete"}));
    ASSERT_EQ(line.delays.size(), 1u);
    EXPECT_EQ(line.delays[0].first, "x=y");
    EXPECT_EQ(line.delays[0].second, std::chrono::milliseconds(250));
    EXPECT_EQ(line.options.encryption, EncryptionSetting::Required);
    EXPECT_EQ(line.options.tlsCertificate, "/etc/c.pem");
    EXPECT_EQ(line.options.tlsKey, "/etc/k.pem");
    EXPECT_EQ(line.options.version.name, "2005");
    // The 2005 release brings its TLS range along with its name.
    EXPECT_EQ(line.options.version.tls, TlsRange::Tls10Only);
}

TEST(CommandLine, DefaultsAndBadOptions)
{
    const CommandLine defaults = parseCommandLine({});
    EXPECT_EQ(defaults.options.host, "127.0.0.1");
    EXPECT_EQ(defaults.options.port, 1433);
    EXPECT_EQ(defaults.options.encryption, EncryptionSetting::Login);
    EXPECT_EQ(defaults.options.version.name, "2022");
    EXPECT_FALSE(defaults.options.preLoginVersion);
    const auto preLogin = parseCommandLine({"--pre-login-version", "2000"}).options.preLoginVersion;
    ASSERT_TRUE(preLogin);
    EXPECT_EQ(preLogin->name, "2000");
    EXPECT_EQ(parseCommandLine({"--encryption", "off"}).options.encryption, EncryptionSetting::Off);
    // A bracketed IPv6 host loses its brackets.
    EXPECT_EQ(parseCommandLine({"--listen", "[::1]:1500"}).options.host, "::1");
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
    EXPECT_EQ(defaults.options.version.language, MessageLanguage::usEnglish);
    // In either order with the release it plays.
    for (const std::vector<std::string>& chinese :
         {std::vector<std::string>{"--language", "简体中文", "--server-version", "2000"},
          {"--server-version", "2000", "--language", "简体中文"}}) {
        const CommandLine line = parseCommandLine(chinese);
        EXPECT_EQ(line.options.version.language, MessageLanguage::simplifiedChinese);
        EXPECT_EQ(line.options.version.name, "2000");
    }
    // Each entry must throw on its own, covering a host without a port, a port over 65535, an
    // empty host, an unknown option, unparsable fault rules, an unclosed regex, and an option left
    // without its value.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--listen", "localhost"},
                                                {"--listen", "h:70000"},
                                                {"--listen", ":5"},
                                                {"--bogus", "x"},
                                                {"--fail", "regex-without-number"},
                                                {"--delay", "x=soon"},
                                                {"--drop", "(unclosed"},
                                                {"--encryption", "on"},
                                                {"--language", "chinese"},
                                                {"--server-version", "2022"},
                                                {"--pre-login-version", "8"},
                                                {"--tls-cert", "c.pem"},
                                                {"--tls-key", "k.pem"},
                                                {"--script"}}) {
        EXPECT_THROW(parseCommandLine(bad), CommandLineError)
            << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    }
}

TEST(CommandLine, BrowserAnswersForItsInstanceAndAnEmptyPasswordStaysOnLoopback)
{
    // The browser takes its own host and port, and it comes with an instance name.
    const CommandLine line =
        parseCommandLine({"--listen", "127.0.0.2:0", "--browser", "127.0.0.2:1434", "--instance", "W7SQL"});
    EXPECT_EQ(line.options.browserHost, "127.0.0.2");
    EXPECT_EQ(line.options.browserPort, 1434);
    EXPECT_EQ(line.options.instanceName, "W7SQL");
    EXPECT_EQ(parseCommandLine({"--listen", "0.0.0.0:0", "--sa-password", "x"}).options.host, "0.0.0.0");
    EXPECT_EQ(parseCommandLine({"--listen", "[::1]:0"}).options.saPassword, "");
    // Neither --browser nor --instance is accepted alone, a browser port needs a host, and
    // --browser-beyond-loopback is refused without the browser it applies to.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--browser", "127.0.0.1:1434"},
                                                {"--instance", "W7SQL"},
                                                {"--browser", "1434", "--instance", "W7SQL"},
                                                {"--listen", "0.0.0.0:0"},
                                                {"--listen", "192.168.1.5:1433", "--sa-password", ""},
                                                {"--browser-beyond-loopback"}}) {
        EXPECT_THROW(parseCommandLine(bad), CommandLineError) << ::testing::PrintToString(bad);
    }
    EXPECT_TRUE(
        parseCommandLine({"--browser", "0.0.0.0:1434", "--instance", "W7SQL", "--browser-beyond-loopback"})
            .options.browserBeyondLoopback);
}

// A host is loopback by the addresses it resolves to, not by how its name begins.
TEST(CommandLine, AHostIsLoopbackByTheAddressesItResolvesTo)
{
    struct Case {
        const char* host;
        bool loopback;
    };
    // Mapped IPv6 forms and the all-digit form count as loopback because they resolve to a
    // loopback address. The wildcard addresses do not count, and a name under .invalid does not
    // count even though it starts with 127.
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"127.3.2.1", true}, Case{"::1", true},
                          Case{"localhost", true}, Case{"::ffff:127.0.0.1", true}, Case{"2130706433", true},
                          Case{"0.0.0.0", false}, Case{"::", false}, Case{"192.168.1.5", false},
                          Case{"::ffff:192.168.1.5", false}, Case{"127.standin.invalid", false}}) {
        EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
    }
    // A name that resolves to nothing cannot be shown to be loopback, so listening on it is
    // refused.
    EXPECT_THROW(parseCommandLine({"--listen", "127.standin.invalid:0"}), CommandLineError);
}

TEST(Browser, AnswersBeyondLoopbackOnlyWhenToldTo)
{
    // The fifth argument lets a browser on a non-loopback address be built; without it,
    // construction throws.
    EXPECT_NO_THROW(Browser("127.0.0.1", 0, "W7SQL", 1433));
    EXPECT_THROW(Browser("0.0.0.0", 0, "W7SQL", 1433), std::runtime_error);
    EXPECT_NO_THROW(Browser("0.0.0.0", 0, "W7SQL", 1433, true));
}

// The executable with its standard output on a pipe; SIGTERM and a wait when it goes.
class StandinProcess {
public:
    // The program path becomes argv[0]. The argv pointers point into the strings of arguments,
    // which live until the constructor returns, after the spawn. The child's stdout is the pipe's
    // write end, and the child closes its copy of the read end. The parent closes its write end so
    // that a read sees end of file once the child is gone.
    explicit StandinProcess(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), STANDIN_EXECUTABLE);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    // A process that was never waited for is killed and reaped, so no test leaves a child behind.
    ~StandinProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        std::fclose(output_);
    }
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    // Returns one line with its newline, at most 511 characters, or an empty string at end of
    // file. An empty string therefore means the process closed its output without printing.
    std::string readLine()
    {
        char line[512];
        return std::fgets(line, sizeof line, output_) ? std::string(line) : std::string();
    }
    void terminate() { ::kill(pid_, SIGTERM); }
    // The exit code, or -1 when a signal ended the process.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
};

// A file under the temporary directory, removed when the test is done with it.
class TemporaryFile {
public:
    // The process id in the name keeps parallel test processes apart. The file is written only
    // when text is given, so a log path is left for the server to create. Removing a file that was
    // never made does not fail.
    TemporaryFile(const std::string& name, const std::string& text = {})
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        if (!text.empty())
            std::ofstream(path_) << text;
    }
    ~TemporaryFile() { std::filesystem::remove(path_); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The input goes in through a file redirect, the password is quoted for the shell, and stderr is
// merged into the output. The result is empty if popen fails. The input file lives until the
// function returns, after pclose.
std::string runTsql(std::uint16_t port, const std::string& input)
{
    const TemporaryFile inputFile("standin-tsql-input", input);
    const std::string command = "TDSVER=7.4 tsql -H 127.0.0.1 -p " + std::to_string(port) +
                                " -U sa -P 'cli pw' < " + inputFile.path() + " 2>&1";
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

TEST(Executable, ListensServesTsqlAndStopsOnSigterm)
{
    // Skipped where FreeTDS's tsql is not installed.
    if (std::system("command -v tsql >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tsql is not installed";
    const TemporaryFile script(
        "standin-cli-script",
        "CREATE DATABASE CliDb\nGO\nUSE CliDb\nGO\nCREATE TABLE t (name nvarchar(20))\n"
        "INSERT INTO t VALUES (N'from the script')\nGO\n");
    const TemporaryFile log("standin-cli-log");
    // Port 0 leaves the choice to the operating system; the first line on stdout names the port
    // actually bound, which the regex extracts.
    StandinProcess process({"--listen", "127.0.0.1:0", "--sa-password", "cli pw", "--script", script.path(),
                            "--log", log.path(), "--fail", "boom=50001:exploded on purpose"});

    const std::string line = process.readLine();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+)\n)"))) << line;
    const auto port = static_cast<std::uint16_t>(std::stoi(match[1].str()));

    // The second batch matches the --fail pattern boom, so the injected text must show up in
    // tsql's output.
    const std::string output = runTsql(port, "select name from CliDb..t\ngo\nselect 'boom'\ngo\nexit\n");
    EXPECT_NE(output.find("from the script"), std::string::npos) << output;
    EXPECT_NE(output.find("exploded on purpose"), std::string::npos) << output;

    process.terminate();
    // SIGTERM must end the server with exit code 0, and the first line of the log must record the
    // first batch sent.
    EXPECT_EQ(process.wait(), 0);
    std::ifstream in(log.path());
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find(R"("sql":"select name from CliDb..t)"), std::string::npos) << first;
}

TEST(Executable, UnusableCertificateExitsWithCodeThree)
{
    // With an unusable certificate, the server prints no listening line and exits with code 3.
    StandinProcess process({"--listen", "127.0.0.1:0", "--tls-cert", "/nonexistent/cert.pem", "--tls-key",
                            "/nonexistent/key.pem"});
    EXPECT_EQ(process.readLine(), "");
    EXPECT_EQ(process.wait(), 3);
}

TEST(Executable, FailingScriptExitsWithCodeTwo)
{
    // A script that fails makes the server exit with code 2 before it prints anything.
    const TemporaryFile script("standin-bad-script", "CREATE TABLE (\nGO\n");
    StandinProcess process({"--listen", "127.0.0.1:0", "--script", script.path()});
    EXPECT_EQ(process.readLine(), "");
    EXPECT_EQ(process.wait(), 2);
}

}  // namespace
}  // namespace standin::test
