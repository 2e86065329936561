#pragma once

#include "engine/processor/ParameterTable.h"

#include <array>
#include <cstddef>

namespace brannoval
{

/** The parameters in the order hosts see them; the engine addresses each by its raw value cell, looked
    up once. */
enum class Param : size_t
{
#define BRANNOVAL_PARAMETER_ENUMERATOR(id, name, shape) id,
    BRANNOVAL_FOR_EACH_PARAMETER (BRANNOVAL_PARAMETER_ENUMERATOR)
#undef BRANNOVAL_PARAMETER_ENUMERATOR
        count
};

inline constexpr size_t numParameters = static_cast<size_t> (Param::count);

/** Parameter IDs in the order of `Param`. These strings are what hosts, presets and saved states
    address; they never change. */
inline constexpr std::array<const char*, numParameters> parameterIds {
#define BRANNOVAL_PARAMETER_ID(id, name, shape) #id,
    BRANNOVAL_FOR_EACH_PARAMETER (BRANNOVAL_PARAMETER_ID)
#undef BRANNOVAL_PARAMETER_ID
};

constexpr const char* idOf (Param parameter) noexcept
{
    return parameterIds[static_cast<size_t> (parameter)];
}

/** The EQ bands in the order low, low-mid, high-mid, high. */
inline constexpr size_t numEqBands = 4;

} // namespace brannoval
