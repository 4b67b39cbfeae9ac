// Read-out and shot-list number formats, mask rules and the text-to-number parsing shared by the program.
#pragma once

#include <QString>
#include <optional>

QString FormatShotLine(double x);
QString FormatNumberLong(double x);
QString DecimalsMask(int k);
QString ScientificMask(int k);
QString FormatWithMask(const QString& mask, double x, bool twoDigit);
QString FormatFitted(const QString& mask, double x);
QString FormatCount(double x);
QString FormatPowerFactor(double pf, bool plain);
QString FormatPowerFactorAverage(double pf, bool plain);
// A read-out hint: fixed format with `digits` decimals, a blank and the unit.
QString HintText(double value, int digits, const QString& unit);

QString SanitizeMask(const QString& text, const QString& defaultMask);

bool ParseNumber(const QString& text, double& value);
bool ParseNumberLenient(const QString& text, double& value);
std::optional<QString> ExtractLastNumber(const QString& text);
QString StripControlChars(const QString& text);
