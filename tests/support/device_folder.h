// Folders laid out as devices and phones write them, with small invented shot files, for the folder scan,
// the strings window and the command line.
#pragma once

#include "support/file_bytes.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

// A LabRadar SD-card report of one series in ft/s: `series` "0001", the velocities as written.
inline QByteArray LabRadarReport(const QByteArray& series, const QList<QByteArray>& feetPerSecond) {
    QByteArray bytes = "sep=;\r\n"
                       "Device ID;LBR-0012345;;\r\n"
                       "Series No;" +
                       series +
                       ";;\r\n"
                       "Total number of shots;" +
                       QByteArray::number(feetPerSecond.size()) +
                       ";;\r\n"
                       "Units velocity;fps;;\r\n"
                       "Units distances;yd;;\r\n"
                       "\r\n"
                       "Shot ID;V0;V10;V20;Date;Time;\r\n";
    int shot = 1;
    for (const QByteArray& v : feetPerSecond) {
        bytes += QByteArray::number(shot).rightJustified(4, '0') + ';' + v +
                 ";2790;2770;05-18-2024;10:" + QByteArray::number(10 + shot) + ":00;\r\n";
        ++shot;
    }
    return bytes;
}

// One shot's radar track: not a string.
inline QByteArray LabRadarTrack() {
    return "sep=;\r\nTime (s);Vel (fps);Dist (yd);SNR\r\n0.000;2811.2;0.0;48.1\r\n0.010;2809.9;9.4;47.6\r\n";
}

// A MagnetoSpeed V3 LOG.CSV with two series in ft/s: base, base + 7, base + 14, then base + 29, base + 37.
inline QByteArray MagnetoSpeedLog(int base = 2801) {
    const auto v = [base](int plus) { return QByteArray::number(base + plus); };
    return "Series, 1, Shots:,3\r\n"
           "Min," +
           v(0) + ",Max," + v(14) +
           "\r\n"
           "Avg," +
           v(7) +
           ".0,S-D,7.0\r\n"
           "ES,14\r\n"
           "\r\n"
           "Series,Shot,Speed\r\n"
           "1,1," +
           v(0) +
           ",ft/s\r\n"
           "1,2," +
           v(7) +
           ",ft/s\r\n"
           "1,3," +
           v(14) +
           ",ft/s\r\n"
           "----,----,----,----\r\n"
           "Series, 2, Shots:,2\r\n"
           "Min," +
           v(29) + ",Max," + v(37) +
           "\r\n"
           "Avg," +
           v(33) +
           ".0,S-D,5.7\r\n"
           "ES,8\r\n"
           "\r\n"
           "Series,Shot,Speed\r\n"
           "2,1," +
           v(29) +
           ",ft/s\r\n"
           "2,2," +
           v(37) +
           ",ft/s\r\n"
           "----,----,----,----\r\n";
}

// Writes `bytes` to `relative` under `root`, making the folders on the way.
inline QString WriteUnder(const QString& root, const QString& relative, const QByteArray& bytes) {
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFileBytes(path, bytes);
    return path;
}

// A LabRadar card with two series (each with its track files), a MagnetoSpeed card's log, a macOS shadow
// file and a picture: 3 shot files (4 strings), 3 track files, 2 unknown files.
inline void WriteMixedCard(const QString& root) {
    WriteUnder(root, "LBR/SR0001/SR0001 Report.csv", LabRadarReport("0001", {"2811", "2805", "2817"}));
    WriteUnder(root, "LBR/SR0001/TRK/Shot0001 Track.csv", LabRadarTrack());
    WriteUnder(root, "LBR/SR0001/TRK/Shot0002 Track.csv", LabRadarTrack());
    WriteUnder(root, "LBR/SR0002/SR0002 Report.csv", LabRadarReport("0002", {"2841", "2850"}));
    WriteUnder(root, "LBR/SR0002/TRK/Shot0001 Track.csv", LabRadarTrack());
    WriteUnder(root, "MAGNETO/LOG.CSV", MagnetoSpeedLog());
    WriteUnder(root, "LBR/SR0001/._SR0001 Report.csv", QByteArray("\0\5\26\7Mac OS X", 12));
    WriteUnder(root, "DCIM/target.jpg", QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 24));
}
