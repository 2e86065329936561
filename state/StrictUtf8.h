#pragma once

#include <cstddef>

namespace brannoval::state
{

/** True when the bytes are well-formed UTF-8 in the strict sense: every sequence in its shortest
    form, no surrogate halves, nothing above U+10FFFF, and no sequence cut off at the end. The
    framework's own check accepts over-long forms (such as C0 80 for a zero), which its string code
    then miscounts, so every text from outside passes this test before a string is built from it. */
bool isStrictUtf8 (const void* data, size_t numBytes);

} // namespace brannoval::state
