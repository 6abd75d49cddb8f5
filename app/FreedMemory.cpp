#include "app/FreedMemory.h"

#include <malloc.h>

namespace pelkin {

// glibc raises its trim threshold after every large block freed (to tens of MiB),
// and a heap keeps a free top below it resident. Fixed at glibc's own start value,
// the memory a search freed goes back to the system once the search is over. The
// heaps of the search's threads give their free tops back only as a block is freed
// into them, which small blocks kept aside for reuse (fastbins) never are: without
// those, what the threads freed last goes back too, instead of staying resident
// once they have ended (malloc_trim leaves those heaps' tops alone). Nor does a heap
// keep a pad of free memory beyond its top as it trims (128 KiB by default, in each
// of a search's many heaps).
void GiveFreedMemoryBack()
{
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_MXFAST, 0);
    mallopt(M_TOP_PAD, 0);
}

}  // namespace pelkin
