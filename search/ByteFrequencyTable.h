#pragma once

namespace pelkin {

// How common each byte value is in source text, log-scaled: 0 for a byte never seen,
// 255 for the most common. The text finder looks for a find text's rarest bytes first.
// Generated from a large source tree by tools/gen_byte_frequency.py (from the Linux 6.1
// source: an older table of unknown making could not be reproduced from it exactly,
// so it was measured again, with the same speed).
extern const unsigned char BYTE_FREQUENCY[256];

}  // namespace pelkin
