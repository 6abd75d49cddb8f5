// Writes the desktop entry and the AppStream metadata: pelkin_metadata APP_ID DESKTOP_FILE METAINFO_FILE
#include <fstream>
#include <iostream>

#include "app/DesktopMetadata.h"

namespace {

bool WriteFile(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: pelkin_metadata APP_ID DESKTOP_FILE METAINFO_FILE\n";
        return 2;
    }
    const bool ok = WriteFile(argv[2], pelkin::DesktopEntry(argv[1])) &&
                    WriteFile(argv[3], pelkin::AppStreamMetadata(argv[1]));
    return ok ? 0 : 1;
}
