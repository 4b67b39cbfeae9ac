#include "links/shot_intake.h"

#include "core/shot_limits.h"

void ShotIntake::NotifyLinesWaiting() {
    if (lines.claimDrainNotice())
        emit linesWaiting();
}

QString ShotIntake::TakeDropReport() {
    if (dropReportClock.isValid() && !dropReportClock.hasExpired(1000))
        return {};
    const std::size_t dropped = lines.takeDroppedCount();
    if (dropped == 0)
        return {};
    dropReportClock.start();
    return QStringLiteral("Intake: %1 lines from the meter were dropped; more than %2 were waiting to be added.")
        .arg(dropped)
        .arg(kMaxUnreadMeterLines);
}
