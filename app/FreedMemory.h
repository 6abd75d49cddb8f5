#pragma once

namespace pelkin {

// Sets the C library's heap, for the whole process, to give freed memory back to the
// system soon: after a search, the window keeps what its rows hold and little more.
void GiveFreedMemoryBack();

}  // namespace pelkin
