/*
 * Both helpers end in one call of the shared runner, whose argument list starts with
 * PELKIN_FIND_PATH and goes on with the caller's arguments in order.
 */
#include "tests/cli/FindRun.h"

namespace pelkin::test {

hostile::ProgramResult RunFind(const std::vector<std::string>& args, const hostile::ProgramOptions& options)
{
    std::vector<std::string> argv{PELKIN_FIND_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return hostile::RunProgram(argv, options);
}

hostile::ProgramResult RunFindInto(const std::vector<std::string>& args, const std::string& path)
{
    hostile::ProgramOptions options;
    options.stdoutPath = path;
    return RunFind(args, options);
}

}  // namespace pelkin::test
