/*
 * Copies the program under its own file name into the object's temporary folder and opens it to
 * all users, leaving either a path or a problem text behind.
 */
#include "tests/hostile/ReachableProgram.h"

#include <filesystem>
#include <system_error>

namespace pelkin::hostile {

ReachableProgram::ReachableProgram(const std::string& program)
{
    const std::filesystem::path source(program);
    const std::filesystem::path copy = std::filesystem::path(m_dir.Path()) / source.filename();
    std::error_code error;
    std::filesystem::copy_file(source, copy, error);
    if (!error) {
        using std::filesystem::perms;
        // Sets mode 0755 whatever the source had. A failure lands in the same `error`, so the
        // check below covers both steps.
        std::filesystem::permissions(copy, perms::owner_all | perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec, error);
    }
    if (error) {
        m_strProblem = "cannot copy " + program + " where every user may run it: " + error.message();
        return;
    }
    m_strPath = copy.string();
}

}  // namespace pelkin::hostile
