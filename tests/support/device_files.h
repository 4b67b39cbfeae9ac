// The other chronographs' files written for the tests (tests/files/data/devices, made by make_fixtures.py).
#pragma once

#include <QString>

// `relative` below the folder, e.g. "labradar/LBR/SR0003/SR0003 Report.csv".
inline QString DeviceFilePath(const QString& relative) {
    return QStringLiteral(VELORA_DEVICE_FILES "/") + relative;
}

// Fixtures that several tests read, below the folder.
namespace DeviceFiles {
inline const QString kLabRadarReport = QStringLiteral("labradar/LBR/SR0003/SR0003 Report.csv");
inline const QString kLabRadarTrack = QStringLiteral("labradar/LBR/SR0003/TRK/Shot0001 Track.csv");
inline const QString kLabRadarLx = QStringLiteral("labradar/lx/Series 21.csv");
inline const QString kProChronoRows = QStringLiteral("prochrono/rows.csv");
inline const QString kMagnetoSpeed = QStringLiteral("magnetospeed/LOG.CSV");
inline const QString kShotMarker = QStringLiteral("shotmarker/shotslog.csv");
inline const QString kShotViewXlsx = QStringLiteral("shotview/ios/ShotView sessions.xlsx");
inline const QString kShotViewXls = QStringLiteral("shotview/android/ShotView sessions.xls");
inline const QString kXeroFit = QStringLiteral("garmin/06-15-2024_10-02-11.fit");
inline const QString kWatchFit = QStringLiteral("garmin/watch_activity.fit");
} // namespace DeviceFiles
