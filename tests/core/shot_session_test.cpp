// The owner of the shots: the cut, results that leave the series alone, times that stay with their shots,
// and what observers are told.
#include "core/shot_limits.h"
#include "core/shot_session.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 12, 15), QTime(8, 0, 0));

// Adds shots whose display value is their m/s value, one second apart from kStart.
void AddShots(ShotSession& session, const std::vector<double>& values) {
    for (double v : values)
        session.addShot(v, v, kStart.addSecs(session.shotCount()));
}

// What the observers were told, in order.
struct Told {
    explicit Told(ShotSession& session) {
        QObject::connect(&session, &ShotSession::shotAdded,
                         [this](const ShotRecord& shot, bool shown) { added.push_back({shot, shown}); });
        QObject::connect(&session, &ShotSession::shotsReplaced, [this] { ++replaced; });
        QObject::connect(&session, &ShotSession::oldestDropped, [this](int n) { dropped.push_back(n); });
    }
    std::vector<std::pair<ShotRecord, bool>> added;
    int replaced = 0;
    std::vector<int> dropped;
};

} // namespace

TEST(ShotSession, TheCapCutsValuesTimesAndShownValuesTogether) {
    ShotSession session;
    Told told(session);
    std::vector<double> values;
    for (int i = 0; i < kShotCutThreshold; ++i)
        values.push_back(300 + i % 7);
    AddShots(session, values);
    EXPECT_EQ(session.shotCount(), kShotCutThreshold);
    EXPECT_TRUE(told.dropped.empty());

    EXPECT_EQ(session.addShot(999, 999, kStart.addSecs(kShotCutThreshold)), kShotCutThreshold + 1 - kKeptShots);
    ASSERT_EQ(session.shotCount(), kKeptShots);
    ASSERT_EQ(session.shownCount(), kKeptShots);
    EXPECT_EQ(told.dropped, std::vector<int>({kShotCutThreshold + 1 - kKeptShots}));
    // Shot 102 is the oldest kept: its value, its time and its chart number went on together.
    EXPECT_EQ(session.shots().front(), (ShotRecord{300.0 + 101 % 7, kStart.addSecs(101)}));
    EXPECT_EQ(session.shownX(0), 102);
    EXPECT_EQ(session.nextPointX(), kShotCutThreshold + 2);
    EXPECT_EQ(session.shownTime(0), kStart.addSecs(101));
    // Past the cap the statistics count the kept values only.
    EXPECT_EQ(session.stats().count, kKeptShots);
    double sum = 0;
    for (double v : session.shownValues())
        sum += v;
    EXPECT_NEAR(session.stats().mean, sum / kKeptShots, 1e-9);
    EXPECT_EQ(session.stats().lastVelocity, 999);
}

TEST(ShotSession, AResultLeavesTheSeriesAndTakesNoLiveShots) {
    ShotSession session;
    AddShots(session, {300, 310, 305});
    Told told(session);
    session.showResult(ShownKind::Dv, {10, -5}, {3.048, -1.524});

    EXPECT_TRUE(session.showsResult());
    EXPECT_EQ(session.seriesMps(), std::vector<double>({300, 310, 305}));
    EXPECT_EQ(session.shownMps(), std::vector<double>({3.048, -1.524}));
    EXPECT_EQ(session.stats().count, 2);
    EXPECT_FALSE(session.shownTime(0).isValid()); // differences are not shots
    EXPECT_EQ(told.replaced, 1);

    session.addShot(320, 320, kStart.addSecs(60));
    EXPECT_EQ(session.shotCount(), 4);
    EXPECT_EQ(session.shownValues(), QList<double>({10, -5}));
    EXPECT_EQ(session.stats().count, 2);
    ASSERT_EQ(told.added.size(), 1u);
    EXPECT_FALSE(told.added[0].second);

    session.replaceShots({300, 310}, {300, 310}, {});
    EXPECT_FALSE(session.showsResult());
    EXPECT_EQ(session.shownMps(), std::vector<double>({300, 310}));
}

// The newest m/s value and the mean of the squares follow whatever is shown: the shots, or a result.
TEST(ShotSession, TheNewestMpsAndTheMeanSquareFollowTheShownValues) {
    ShotSession session;
    EXPECT_FALSE(session.newestShownMps());
    EXPECT_FALSE(session.shownMpsMeanSquare());

    AddShots(session, {300, 310, 320});
    EXPECT_EQ(session.newestShownMps(), 320);
    EXPECT_DOUBLE_EQ(*session.shownMpsMeanSquare(), (300.0 * 300 + 310 * 310 + 320 * 320) / 3);

    session.showResult(ShownKind::Dv, {10, -5}, {3, -4});
    session.addShot(330, 330, kStart.addSecs(60)); // joins the series, not the result
    EXPECT_EQ(session.newestShownMps(), -4);
    EXPECT_DOUBLE_EQ(*session.shownMpsMeanSquare(), (9.0 + 16) / 2);

    session.showResult(ShownKind::Dv, {}, {});
    EXPECT_FALSE(session.newestShownMps());
    EXPECT_FALSE(session.shownMpsMeanSquare());
}

TEST(ShotSession, ReplacedShotsKeepTheirTimesOnlyWhenEveryValueHasOne) {
    const QList<QDateTime> two = {kStart, kStart.addSecs(1)};
    const struct {
        QList<QDateTime> times;
        bool kept;
    } cases[] = {{two, true}, {{kStart}, false}, {{}, false}};
    for (const auto& c : cases) {
        ShotSession session;
        session.replaceShots({300, 301}, {300, 301}, c.times);
        ASSERT_EQ(session.shotCount(), 2);
        EXPECT_EQ(session.shotTimes() == two, c.kept);
        EXPECT_EQ(session.shownTime(1).isValid(), c.kept);
        EXPECT_EQ(session.peekShotNumber(), 3);
        EXPECT_EQ(session.nextPointX(), 3);
    }
}

TEST(ShotSession, TheListReadBackKeepsTimesWhileTheCountStays) {
    ShotSession session;
    AddShots(session, {300, 310, 320});
    session.markListEdited();
    EXPECT_TRUE(session.listEdited());
    EXPECT_TRUE(session.refreshPending());

    session.readSeriesFromList({301, 311, 321});
    EXPECT_FALSE(session.listEdited());
    EXPECT_TRUE(session.refreshPending()); // the chart and the statistics still show the old values
    EXPECT_EQ(session.shots()[2], (ShotRecord{321, kStart.addSecs(2)}));

    session.readSeriesFromList({301, 311});
    ASSERT_EQ(session.shotCount(), 2);
    for (const ShotRecord& shot : session.shots())
        EXPECT_FALSE(shot.time.isValid());

    // While a result is shown, the list holds the result: reading it back leaves the shots alone.
    session.showResult(ShownKind::Sym, {1, 2}, {1, 2});
    session.readSeriesFromList({5, 6});
    EXPECT_EQ(session.shownMps(), std::vector<double>({5, 6}));
    EXPECT_EQ(session.seriesMps(), std::vector<double>({301, 311}));
}

TEST(ShotSession, DroppingOldestShotsStaysWithinTheSeries) {
    ShotSession session;
    AddShots(session, {1, 2, 3});
    session.dropOldestShots(0);
    session.dropOldestShots(-4);
    EXPECT_EQ(session.shotCount(), 3);
    session.dropOldestShots(2);
    EXPECT_EQ(session.seriesMps(), std::vector<double>({3}));
    session.dropOldestShots(7);
    EXPECT_EQ(session.shotCount(), 0);
    // The shown values are the chart's: the list's cut does not reach them.
    EXPECT_EQ(session.shownCount(), 3);
    EXPECT_EQ(session.timesOf({0, 5}), QList<QDateTime>(2));
}

TEST(ShotSession, ASelectionCountsStoredValuesOnlyWhileTheShownValuesAreTheShots) {
    ShotSession session;
    session.replaceShots({300, 310, 320}, {91.44, 94.488, 97.536}, {});
    const ShownSelection middle = session.select([](int, double x, double) { return x >= 2; });
    EXPECT_EQ(middle.stats.count, 2);
    EXPECT_DOUBLE_EQ(middle.stats.mean, 315);
    EXPECT_DOUBLE_EQ(middle.displaySquares, 310.0 * 310 + 320.0 * 320);
    EXPECT_EQ(middle.stored, 2);
    EXPECT_DOUBLE_EQ(middle.storedSquares, 94.488 * 94.488 + 97.536 * 97.536);
    EXPECT_EQ(middle.shotNumbers, QList<double>({2, 3}));
    EXPECT_EQ(middle.shown, 3);

    // A hand edit left the series one shot short: values no longer pair with shots.
    session.readSeriesFromList({91.44, 94.488});
    EXPECT_EQ(session.select().stored, 0);
    session.showResult(ShownKind::Sym, {-20, 0, 20}, {-6.096, 0, 6.096});
    EXPECT_EQ(session.select().stored, 0);
}

TEST(ShotSession, ClearStartsAfresh) {
    ShotSession session;
    AddShots(session, {300, 310});
    session.takeShotNumber();
    session.markListEdited();
    Told told(session);
    session.clear();
    EXPECT_EQ(session.shotCount(), 0);
    EXPECT_EQ(session.shownCount(), 0);
    EXPECT_EQ(session.stats().count, 0);
    EXPECT_FALSE(session.stats().hasLastVelocity);
    EXPECT_EQ(session.peekShotNumber(), 1);
    EXPECT_EQ(session.nextPointX(), 1);
    EXPECT_FALSE(session.refreshPending());
    EXPECT_EQ(told.replaced, 1);
}
