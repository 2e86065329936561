#pragma once

#include <locale>
#include <string>
#include <utility>

namespace testSupport
{
/** Makes the process's C++ locale write numbers as a German one does ("1.234,5") while it lives,
    without needing that locale installed on the machine. */
class CommaDecimalLocale
{
public:
    CommaDecimalLocale() :
        previous (std::locale::global (std::locale (std::locale::classic(), new CommaDecimals))) {}
    ~CommaDecimalLocale() { std::locale::global (previous); }

    CommaDecimalLocale (const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator= (const CommaDecimalLocale&) = delete;

private:
    struct CommaDecimals : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    std::locale previous;
};

/** What `make` gives in the classic locale, then under a comma-decimal one. */
template<typename Make>
auto inClassicThenCommaDecimalLocale (Make&& make)
{
    auto classic = make();
    const CommaDecimalLocale commaDecimals;
    return std::make_pair (std::move (classic), make());
}
} // namespace testSupport
