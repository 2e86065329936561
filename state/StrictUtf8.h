#pragma once

#include <cstddef>

namespace brannoval::state
{

/** True when the bytes are well-formed UTF-8: each character in its shortest form, no surrogate
    halves and nothing above U+10FFFF. */
bool isStrictUtf8 (const void* data, size_t size);

} // namespace brannoval::state
