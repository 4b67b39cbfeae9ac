// The meter's text protocol: framing of serial and Bluetooth LE bytes into lines, and one line to a velocity.
#pragma once

#include "app/ini_file.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

using PushLine = std::function<void(const QString& line)>;

// Serial framing: CR dropped, LF ends the line, every other byte widened by sign extension.
class SerialFramer {
public:
    explicit SerialFramer(PushLine push);
    void feed(const char* data, qsizetype size);
    // Drops the partial line (input purged while intake is paused, or a line cut off when the reader stops: a
    // cut-off "312.45" would read as 31). Returns how many bytes were dropped.
    qsizetype discard();

private:
    PushLine push;
    QByteArray serialLine;
};

// Bluetooth LE framing of one notification payload. Text payloads go through `bleTextBuffer`; complete, trimmed,
// non-empty lines are pushed unless `paused`. Anything else is handed to `log` as a hex dump.
void FrameBlePayload(const QByteArray& payload, QString& bleTextBuffer, bool paused, const PushLine& push,
                     const std::function<void(const QString&)>& log);
// "01 FF 20"
QString HexDump(const QByteArray& payload);

struct MeterTiming {
    bool enabled = false;
    int countOffset = 0;
    double gateMetres = 0;
    double clockHz = 0;
};
MeterTiming LoadMeterTiming(const IniFile& ini);

bool ParseValueWithUnit(const QString& text, double& number, QString& unitWord);

// Value phase of a meter line: the display-unit velocity, or nothing. `factor` is the display-to-m/s factor.
std::optional<double> MeterLineValue(const QString& line, const MeterTiming& timing, double factor);
