#pragma once

#include <functional>

#include "ui/folders/FolderBrowserDialog.h"

namespace pelkin::test {

// Runs the action on the folder browser once it shows (waiting up to about five
// seconds, failing the test if it never does) and ends the browser if the action
// left it open, so that a step that failed part-way does not hang the test.
void WhenBrowserShows(std::function<void(FolderBrowserDialog&)> action);

}  // namespace pelkin::test
