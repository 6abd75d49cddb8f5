#include "tests/support/TempDir.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace pelkin::test {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pelkin-test-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_strPath = templ;
}

TempDir::~TempDir()
{
    RemoveTree(m_strPath);
}

std::string TempDir::operator/(std::string_view relative) const
{
    return m_strPath + "/" + std::string(relative);
}

std::string TempDir::MakeDir(std::string_view relative) const
{
    std::string full = m_strPath;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
            slash = relative.size();
        if (slash > start) {
            full += '/';
            full.append(relative.substr(start, slash - start));
            mkdir(full.c_str(), 0755);
        }
        start = slash + 1;
    }
    return full;
}

std::string TempDir::WriteFile(std::string_view relative, std::string_view content) const
{
    std::size_t slash = relative.rfind('/');
    if (slash != std::string_view::npos)
        MakeDir(relative.substr(0, slash));
    std::string full = *this / relative;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

bool RemoveTree(const std::string& path)
{
    // Make every folder writable first, so that a test's unreadable folders go too.
    const char* chmodArgs[] = {"chmod", "-R", "u+rwx", "--", path.c_str(), nullptr};
    const char* rmArgs[] = {"rm", "-rf", "--", path.c_str(), nullptr};
    bool ok = true;
    for (const char** args : {chmodArgs, rmArgs}) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, const_cast<char* const*>(args), environ) != 0)
            return false;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

}  // namespace pelkin::test
