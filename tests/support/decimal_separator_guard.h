// Forces the decimal separator of the number formats for the lifetime of a test, then restores the locale's.
#pragma once

#include "core/rtl_format.h"

class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(QChar separator) { SetDecimalSeparatorOverride(separator); }
    ~DecimalSeparatorGuard() { SetDecimalSeparatorOverride(std::nullopt); }
    DecimalSeparatorGuard(const DecimalSeparatorGuard&) = delete;
    DecimalSeparatorGuard& operator=(const DecimalSeparatorGuard&) = delete;
};
