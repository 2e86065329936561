#pragma once

namespace brannoval
{

/** log2 (e) and ln (2), for powers and logarithms of e taken through base 2. */
inline constexpr double log2OfE = 1.44269504088896340736;
inline constexpr double ln2 = 0.69314718055994530942;

} // namespace brannoval
