#pragma once

#include "ui/resources/Resources.h"

namespace pelkin {

// Dialog template 130, the About box.
const DialogTemplate& AboutDialogTemplate();

}  // namespace pelkin
