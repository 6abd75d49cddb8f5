/*
 * Makes the text of the tree's files and recognises its lines again later. Lines and NumberedLines
 * pad a body to a fixed width and add its checksum and a line feed, Make puts such text on disk
 * through WriteWhole, and IsWholeLine computes the checksum afresh to tell a complete line from
 * joined pieces. Makers and checkers share one layout, so a change to one needs the same change in
 * the other.
 */
#include "tests/churn/ChurnTree.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/churn/ChurnWriter.h"

namespace pelkin::churn {

namespace {

constexpr std::size_t kBody = ChurnTree::LINE_SIZE - 9;  // then 8 hex digits and the line feed

std::uint32_t Checksum(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        // A CRC-32 taken bit by bit: 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial goes in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Hex(std::uint32_t value)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return digits;
}

}  // namespace

std::string ChurnTree::Folder(int folder) const
{
    return m_strRoot + "/d" + std::to_string(folder);
}

std::string ChurnTree::File(int folder, int file) const
{
    return Folder(folder) + "/f" + std::to_string(file) + ".txt";
}

std::string ChurnTree::NumberedFile() const
{
    return m_strRoot + "/numbered.txt";
}

void ChurnTree::Make(std::mt19937& random) const
{
    WriteWhole(NumberedFile(), NumberedLines());
    for (int folder = 0; folder < FOLDERS; ++folder) {
        if (mkdir(Folder(folder).c_str(), 0755) != 0)
            throw std::runtime_error("cannot make " + Folder(folder));
        for (int file = 0; file < FILES; ++file)
            WriteWhole(File(folder, file), Lines(1 + random() % MOST_LINES, random));
    }
}

std::string ChurnTree::Lines(std::size_t count, std::mt19937& random)
{
    std::string text;
    text.reserve(count * LINE_SIZE);
    for (std::size_t i = 0; i < count; ++i) {
        std::string body = std::string(FIND_TEXT) + " " + Hex(random()) + " ";
        // The head takes 6 + 1 + 8 + 1 = 16 bytes, so 39 equal letters fill the body to 55; 8
        // digits and the line feed then make 64.
        body.resize(kBody, static_cast<char>('a' + random() % 26));
        text += body + Hex(Checksum(body)) + '\n';
    }
    return text;
}

std::string ChurnTree::NumberedLines()
{
    std::string text;
    for (int number = 1; number <= NUMBERED_LINES; ++number) {
        char head[32];
        std::snprintf(head, sizeof head, "%s L%06d ", FIND_TEXT, number);
        std::string body = head;
        body.resize(kBody, '.');
        text += body + Hex(Checksum(body)) + '\n';
    }
    return text;
}

long ChurnTree::NumberIn(std::string_view line)
{
    const std::string_view head = FIND_TEXT;
    // A line from Lines has a lowercase hex digit where the 'L' would stand, so it gives 0 here.
    if (!IsWholeLine(line) || !line.starts_with(head) || line.substr(head.size(), 2) != " L")
        return 0;
    return std::strtol(std::string(line.substr(head.size() + 2, 6)).c_str(), nullptr, 10);
}

bool ChurnTree::IsWholeLine(std::string_view text)
{
    // The size is tested first because back() needs a text that is not empty and substr(kBody, 8)
    // throws when the text is shorter than kBody.
    return text.size() == LINE_SIZE && text.back() == '\n' &&
           text.substr(kBody, 8) == Hex(Checksum(text.substr(0, kBody)));
}

}  // namespace pelkin::churn
