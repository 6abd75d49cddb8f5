#pragma once

#include "ui/resources/Resources.h"

namespace pelkin {

// Template 102: the main search dialog with its controls and file-type items.
const DialogTemplate& SearchDialogTemplate();

}  // namespace pelkin
