#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace pelkin {
namespace {

using test::TempDir;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built pelkin-find with `args`, without a shell, collecting both outputs.
Outcome RunFind(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = PELKIN_FIND_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return outcome;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, 60000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[65536];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(FindCommand, PrintsMatchRowsAsPathLineText)
{
    TempDir dir;
    dir.WriteFile("a.txt", "one foo\r\ntwo\nlast foo");
    const Outcome r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dir / "a.txt:1:one foo\n" + dir / "a.txt:3:last foo\n");  // a line feed is added where none was
    EXPECT_EQ(r.err, "");
}

TEST(FindCommand, PrintsAnOpenFailureRowAsItsText)
{
    TempDir dir;
    ASSERT_EQ(symlink("nowhere", (dir / "gone.txt").c_str()), 0);
    const Outcome r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Could not open file " + dir / "gone.txt\n");
}

TEST(FindCommand, RowsOptionPrintsEveryRowTextAsMadeEndedByNul)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x foo\nlast foo");
    const std::string path = dir / "a.txt";
    const Outcome r = RunFind({"--rows", "foo", dir.Path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path + "\x01" "1\x01" "x foo\n" + std::string(1, '\0') + path + "\x01" "2\x01" "last foo" + std::string(1, '\0'));
}

TEST(FindCommand, ExitsWithOneWhenNothingMatches)
{
    TempDir dir;
    dir.WriteFile("a.txt", "bar\n");
    const Outcome r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(RunFind({"foo", dir / "missing"}).status, 1);
}

TEST(FindCommand, OptionsSetCaseWordAndPattern)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x FOO y\nfoobar\n");
    dir.WriteFile("b.h", "foo\n");
    EXPECT_EQ(RunFind({"foo", dir.Path(), "-p", "*.txt"}).out, dir / "a.txt:1:x FOO y\n" + dir / "a.txt:2:foobar\n");
    EXPECT_EQ(RunFind({"-c", "--pattern", "*.txt", "foo", dir.Path()}).out, dir / "a.txt:2:foobar\n");
    EXPECT_EQ(RunFind({"--whole-word", "-p*.txt", "foo", dir.Path()}).out, dir / "a.txt:1:x FOO y\n");
    EXPECT_EQ(RunFind({"-cw", "--pattern=*.txt", "FOO", dir.Path()}).out, dir / "a.txt:1:x FOO y\n");
    EXPECT_EQ(RunFind({"--match-case", "-p", "*.h", "foo", dir.Path()}).out, dir / "b.h:1:foo\n");
}

TEST(FindCommand, DefaultPatternNeedsADotInThePath)
{
    TempDir dir;
    dir.WriteFile("Makefile", "foo\n");
    dir.WriteFile("a.txt", "foo\n");
    EXPECT_EQ(RunFind({"foo", dir.Path()}).out, dir / "a.txt:1:foo\n");
    EXPECT_EQ(RunFind({"-p", "*", "foo", dir.Path()}).status, 0);
}

TEST(FindCommand, ArgumentsAfterDoubleDashAreOperands)
{
    TempDir dir;
    dir.WriteFile("a.txt", "use -c here\n");
    const Outcome r = RunFind({"--", "-c", dir.Path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dir / "a.txt:1:use -c here\n");
}

TEST(FindCommand, NothingSearchedExitsWithTwoAndSaysWhy)
{
    TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"", dir.Path()}, {"foo", ""}, {"-p", "", "foo", dir.Path()}}) {
        const Outcome r = RunFind(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("nothing searched"), std::string::npos) << r.err;
    }
}

TEST(FindCommand, BadUsageExitsWithTwoAndAMessage)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"foo"}, {"a", "b", "c"}, {"-x", "a", "b"}, {"--nope", "a", "b"}, {"a", "b", "-p"}}) {
        const Outcome r = RunFind(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("pelkin-find: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

TEST(FindCommand, HelpAndVersion)
{
    const Outcome help = RunFind({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: pelkin-find [OPTIONS] FIND_TEXT FOLDER\n", 0), 0u);
    for (const char* option : {"--match-case", "--whole-word", "--pattern", "--rows", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(RunFind({"-h"}).out, help.out);

    const Outcome version = RunFind({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pelkin-find 1.0.0.1\n");
}

TEST(FindCommand, ManyRowsAllArriveThroughTheBlockBuffer)
{
    TempDir dir;
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += "foo " + std::to_string(i) + "\n";
    dir.WriteFile("big.txt", content);
    const Outcome r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.status, 0);
    std::size_t lines = 0;
    for (char c : r.out)
        lines += c == '\n';
    EXPECT_EQ(lines, 200000u);
    const std::string last = dir / "big.txt:200000:foo 199999\n";
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
}

}  // namespace
}  // namespace pelkin
