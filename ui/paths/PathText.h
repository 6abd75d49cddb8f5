#pragma once

#include <string>
#include <string_view>

#include <QString>

// Texts and paths travel as bytes; these turn them into what Qt shows and what
// other programs can resolve.
namespace pelkin {

// Bytes shown as text: UTF-8, each invalid byte as U+FFFD.
QString DecodeBytes(std::string_view bytes);

// The path as this process opens it: a relative one below the current folder
// (kept relative when the current folder cannot be had). Bytes stay as they are.
std::string AbsolutePath(std::string_view path);

}  // namespace pelkin
