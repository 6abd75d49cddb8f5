#pragma once

#include <optional>

#include <QCursor>
#include <QIcon>

// The program's pictures from its Qt resource file, looked up by identifier.
namespace pelkin {

// Icon resource with both of its images; a null icon when there is none.
QIcon LoadResourceIcon(unsigned id);

// Cursor resource (monochrome with mask, its own hot spot); none when it cannot be loaded.
std::optional<QCursor> LoadResourceCursor(unsigned id);

}  // namespace pelkin
