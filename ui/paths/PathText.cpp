#include "ui/paths/PathText.h"

#include <unistd.h>

#include <climits>

namespace pelkin {

QString DecodeBytes(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string AbsolutePath(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr)
        return std::string(path);
    std::string absolute(folder);
    if (absolute.back() != '/')
        absolute += '/';
    return absolute.append(path);
}

}  // namespace pelkin
