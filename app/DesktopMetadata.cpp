/*
 * Builds the two texts that describe the program to a Linux desktop, each joined in one expression
 * from fixed lines and a few shared values. The caller's application id goes into both, and the
 * summary, categories and version have one source, so the two texts cannot disagree. Values are
 * inserted as they are, without escaping, so the shared ones must suit both a key file line and
 * XML text: no line break, ampersand or angle bracket. Nothing is stored here; writing the strings
 * out is left to the caller.
 */
#include "app/DesktopMetadata.h"

#include "ui/resources/MakerInfo.h"
#include "pelkin/Version.h"

namespace pelkin {

namespace {

constexpr const char* kSummary = "Find a piece of text in the files of a folder tree";
// Stands beside kVersion in the release element, so the two change together. Written as
// year-month-day.
constexpr const char* kReleaseDate = "2026-12-22";
// Where the desktop's menus and software centres list Pelkin.
constexpr const char* kCategories[] = {"Utility", "TextTools"};

// Gives + a std::string operand: two literals, or a literal and a string_view, do not join with
// it.
std::string Str(std::string_view text)
{
    return std::string(text);
}

// Each category between `before` and `after`.
std::string Categories(std::string_view before, std::string_view after)
{
    std::string list;
    // With an empty `before` and ";" after, this gives "Utility;TextTools;", the last semicolon
    // included.
    for (const char* category : kCategories)
        list.append(before).append(category).append(after);
    return list;
}

}  // namespace

std::string DesktopEntry(std::string_view appId)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Pelkin\n"
           "GenericName=Text Search\n"
           "Comment=" + Str(kSummary) + "\n"
           "Exec=pelkin\n"
           "Icon=" + Str(appId) + "\n"
           "Terminal=false\n"
           "Categories=" + Categories("", ";") + "\n"
           "Keywords=search;find;text;files;folder;\n"
           "StartupNotify=true\n"
           "StartupWMClass=" + Str(kWindowClass) + "\n"
           "X-Pelkin-Version=" + Str(kVersion) + "\n";
}

std::string AppStreamMetadata(std::string_view appId)
{
    // The launchable id is the application id plus ".desktop", so the desktop entry has to be
    // installed under that file name.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<component type=\"desktop-application\">\n"
           "  <id>" + Str(appId) + "</id>\n"
           "  <metadata_license>MIT</metadata_license>\n"
           "  <project_license>MIT</project_license>\n"
           "  <name>Pelkin</name>\n"
           "  <summary>" + Str(kSummary) + "</summary>\n"
           "  <description>\n"
           "    <p>Pelkin searches the text files of a folder and all of its "
           "subfolders for a piece of text and lists every line that contains it, with the file's "
           "path and the line number.</p>\n"
           "    <p>Pick a file-type pattern, choose whether case matters and whether only whole words "
           "count, and press Find. A double-click on a result opens its file with the desktop's "
           "program for it. The command pelkin-find (a package of its own) runs the same search "
           "without a window.</p>\n"
           "  </description>\n"
           "  <launchable type=\"desktop-id\">" + Str(appId) + ".desktop</launchable>\n"
           "  <icon type=\"stock\">" + Str(appId) + "</icon>\n"
           "  <categories>\n" + Categories("    <category>", "</category>\n") + "  </categories>\n"
           "  <developer_name>" + Str(kMakerName) + "</developer_name>\n"
           "  <provides>\n"
           "    <binary>pelkin</binary>\n"
           "  </provides>\n"
           "  <releases>\n"
           "    <release version=\"" + Str(kVersion) + "\" date=\"" + kReleaseDate + "\"/>\n"
           "  </releases>\n"
           "  <content_rating type=\"oars-1.1\"/>\n"
           "</component>\n";
}

}  // namespace pelkin
