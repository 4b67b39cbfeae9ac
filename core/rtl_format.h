// Number formatting and parsing with the exact rules of the FormatFloat / FloatToStrF / StrToFloat routines.
#pragma once

#include <QChar>
#include <QString>
#include <optional>

// The decimal separator of the user's locale; tests may force one.
QChar DecimalSeparator();
void SetDecimalSeparatorOverride(std::optional<QChar> separator);
// The separator of shot files: the locale's when it is "," or ".", else "." (readers of other programs know
// no other separator).
QChar ShotFileDecimalSeparator();

// FormatFloat with masks made of '0', '#', '.', "E+" and exponent digits.
QString FormatFloat(const QString& mask, double value);                  // locale separator
QString FormatFloat(const QString& mask, double value, QChar separator); // forced separator

// FloatToStrF, fixed format, precision 18, `digits` decimals (locale separator unless one is given).
QString FloatToStrFFixed(double value, int digits);
QString FloatToStrFFixed(double value, int digits, QChar separator);

// FloatToStrF, general format, 15 significant digits, always "." as separator.
QString FloatToStrFGeneral(double value);

// StrToFloat with "." as separator; false on any text the routine rejects or a non-finite result.
bool StrToFloat(const QString& text, double& value);
