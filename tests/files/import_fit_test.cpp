// The FIT reader on hand-built files (byte orders, compressed timestamps, developer fields, other file types,
// damage) and cross-checked against Garmin's own FIT SDK.
#include "files/import.h"

#include "support/device_files.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// CRC-16 of the FIT protocol (reflected polynomial 0xA001, start 0), bit by bit.
quint16 Crc16(const QByteArray& bytes) {
    quint16 crc = 0;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

void PutLittle(QByteArray& bytes, quint64 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void PutBig(QByteArray& bytes, quint64 value, int size) {
    for (int i = size - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void Put(QByteArray& bytes, quint64 value, int size, bool bigEndian) {
    bigEndian ? PutBig(bytes, value, size) : PutLittle(bytes, value, size);
}

// A 14-byte header with its CRC, the records and the file CRC.
QByteArray FitFile(const QByteArray& records) {
    QByteArray file;
    file.append(char(14));
    file.append(char(0x20));
    PutLittle(file, 2193, 2);
    PutLittle(file, quint64(records.size()), 4);
    file.append(".FIT");
    PutLittle(file, Crc16(file), 2);
    file.append(records);
    PutLittle(file, Crc16(file), 2);
    return file;
}

struct Field {
    quint8 number, size, baseType;
};

void AppendField(QByteArray& bytes, const Field& field) {
    bytes.append(char(field.number));
    bytes.append(char(field.size));
    bytes.append(char(field.baseType));
}

QByteArray Definition(int local, quint16 message, const QList<Field>& fields, bool bigEndian,
                      const QList<Field>& developer = {}) {
    QByteArray bytes;
    bytes.append(char(0x40 | (developer.isEmpty() ? 0 : 0x20) | local));
    bytes.append(char(0));
    bytes.append(char(bigEndian ? 1 : 0));
    Put(bytes, message, 2, bigEndian);
    bytes.append(char(fields.size()));
    for (const Field& field : fields)
        AppendField(bytes, field);
    if (!developer.isEmpty()) {
        bytes.append(char(developer.size()));
        for (const Field& field : developer)
            AppendField(bytes, field);
    }
    return bytes;
}

QByteArray FileId(quint8 type) {
    return Definition(0, 0, {{0, 1, 0x00}, {1, 2, 0x84}}, false) + QByteArray("\x00", 1) + char(type) +
           QByteArray("\x01\x00", 2);
}

constexpr quint32 kStart = 1086000000; // low five bits: 0

// Shots in big-endian records with a developer field, then two with compressed timestamps.
QByteArray ChronographRecords() {
    QByteArray records = FileId(54);
    records += Definition(1, 387, {{5, 2, 0x84}, {3, 2, 0x84}}, true);
    records += char(1);
    PutBig(records, 1473, 2); // 147.3 grains
    PutBig(records, 4, 2);
    records += Definition(2, 388, {{253, 4, 0x86}, {0, 4, 0x86}, {1, 2, 0x84}}, true, {{0, 3, 0}});
    records += char(2);
    PutBig(records, kStart, 4);
    PutBig(records, 800000, 4);
    PutBig(records, 1, 2);
    records += QByteArray("\xAA\xBB\xCC", 3);
    records += Definition(3, 388, {{0, 4, 0x86}, {1, 2, 0x84}}, false);
    records += char(0x80 | (3 << 5) | 7); // 7 s after the last full timestamp
    PutLittle(records, 805500, 4);
    PutLittle(records, 2, 2);
    records += char(0x80 | (3 << 5) | 2); // offset below the last one: the 32-second counter rolled over
    PutLittle(records, 0, 4);             // missed
    PutLittle(records, 3, 2);
    records += char(0x80 | (3 << 5) | 4);
    PutLittle(records, 0xFFFFFFFF, 4); // speed invalid: missed as well
    PutLittle(records, 4, 2);
    records += char(0x03);
    PutLittle(records, 799250, 4);
    PutLittle(records, 5, 2);
    return records;
}

TEST(ImportFit, DefinitionsByteOrdersCompressedTimestampsAndDeveloperFields) {
    const ImportResult result = ReadGarminFit(FitFile(ChronographRecords()), "/sd/GARMIN/Xero/06-18.fit");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_FALSE(result.truncated);
    ASSERT_EQ(result.strings.size(), 1);
    const ImportedString& string = result.strings[0];
    EXPECT_EQ(string.name, "06-18");
    EXPECT_EQ(string.velocitiesMps, (QList<double>{800.0, 805.5, 799.25}));
    EXPECT_EQ(string.missedSkipped, 2);
    EXPECT_EQ(string.weightGrains, 147.3);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(kStart + 631065600LL, Qt::UTC);
    EXPECT_EQ(string.date, start);
    // The last shot has no timestamp of its own and no compressed one: the times are left out.
    EXPECT_TRUE(string.times.isEmpty());
}

// A compressed timestamp holds the low five bits of the time: an offset below the last full timestamp's low
// bits means the 32-second counter rolled over; an equal offset is the same second.
TEST(ImportFit, CompressedTimestampsGiveTheShotTimes) {
    const struct {
        quint8 offset;
        int seconds; // after the full timestamp, whose low five bits are 30
    } cases[] = {{5, 7}, {30, 0}, {31, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.offset));
        QByteArray records = FileId(54);
        records += Definition(0, 388, {{253, 4, 0x86}, {0, 4, 0x86}}, false);
        records += char(0);
        PutLittle(records, kStart + 30, 4); // low five bits: 30
        PutLittle(records, 800000, 4);
        records += Definition(1, 388, {{0, 4, 0x86}}, false);
        records += char(0x80 | (1 << 5) | c.offset);
        PutLittle(records, 801000, 4);
        const ImportResult result = ReadGarminFit(FitFile(records), "x.fit");
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        ASSERT_EQ(result.strings.size(), 1);
        const QDateTime first = QDateTime::fromSecsSinceEpoch(kStart + 30 + 631065600LL, Qt::UTC);
        EXPECT_EQ(result.strings[0].times, (QList<QTime>{first.time(), first.addSecs(c.seconds).time()}));
    }
}

// The session message states the string's average, extremes and deviation in m/s x 1000.
TEST(ImportFit, TheSessionStatesTheStringsFigures) {
    QByteArray records = FileId(54);
    records += Definition(0, 388, {{0, 4, 0x86}, {1, 2, 0x84}}, false);
    for (const auto& [speed, number] : {std::pair<quint64, quint64>{800000, 1}, {802500, 2}}) {
        records += char(0);
        PutLittle(records, speed, 4);
        PutLittle(records, number, 2);
    }
    records +=
        Definition(1, 387, {{0, 4, 0x86}, {1, 4, 0x86}, {2, 4, 0x86}, {5, 4, 0x86}, {6, 4, 0x86}}, false);
    records += char(1);
    for (const quint64 value : {800000, 802500, 801250, 1750, 1250})
        PutLittle(records, value, 4);
    const ImportResult result = ReadGarminFit(FitFile(records), "stated.fit");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.strings.size(), 1);
    const StatedStatistics& stated = result.strings[0].stated;
    EXPECT_EQ(stated.meanMps, 801.25);
    EXPECT_EQ(stated.minMps, 800.0);
    EXPECT_EQ(stated.maxMps, 802.5);
    EXPECT_EQ(stated.sdMps, 1.25);
    EXPECT_EQ(StatedSpreadMps(stated), 2.5);
    EXPECT_EQ(result.strings[0].weightGrains, 175.0);
}

TEST(ImportFit, OtherFitFilesAreRefusedByName) {
    struct Case {
        quint8 type;
        const char* name;
    };
    const Case cases[] = {{4, "(a FIT activity file)"},
                          {5, "(a FIT workout file)"},
                          {6, "(a FIT course file)"},
                          {99, "(a FIT type 99 file)"}};
    for (const Case& c : cases) {
        QByteArray records = FileId(c.type);
        records += Definition(1, 20, {{253, 4, 0x86}}, false) + char(1) + QByteArray(4, '\x10');
        const ImportResult result = ReadGarminFit(FitFile(records), "activity.fit");
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QStringLiteral("Not a chronograph file ") + c.name))
            << result.error.toStdString();
    }
    const ImportResult noFileId =
        ReadGarminFit(FitFile(Definition(0, 20, {{0, 1, 2}}, false) + QByteArray("\x00\x01", 2)), {});
    EXPECT_FALSE(noFileId.ok());
}

TEST(ImportFit, DamagedFilesAreRefused) {
    const QByteArray good = FitFile(ChronographRecords());
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray flipped = good;
    flipped[40] = char(flipped[40] ^ 0x01);
    QByteArray badHeader = good;
    badHeader[3] = char(badHeader[3] ^ 0x01);
    const Case cases[] = {
        {"a data byte changed", flipped, "checksum"},
        {"a header byte changed", badHeader, "header checksum"},
        {"no FIT signature", QByteArray("\x0E\x10\x00\x00\x00\x00\x00\x00.FTT\x00\x00", 14),
         "Not a FIT file"},
        {"empty", QByteArray(), "Not a FIT file"},
        {"data record before its definition", FitFile(FileId(54) + QByteArray("\x05\x01\x02", 3)),
         "definition"},
    };
    for (const Case& c : cases) {
        const ImportResult result = ReadGarminFit(c.bytes, {});
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.error.contains(c.reason)) << c.what << ": " << result.error.toStdString();
    }
}

TEST(ImportFit, ShotNumbersStartingAgainSplitTheStrings) {
    QByteArray records = FileId(54);
    records += Definition(0, 387, {{5, 2, 0x84}}, false);
    records += char(0);
    PutLittle(records, 1500, 2);
    records += Definition(1, 388, {{0, 4, 0x86}, {1, 2, 0x84}}, false);
    const std::pair<quint64, quint64> shots[] = {{800000, 1}, {801000, 2}, {700000, 1}};
    for (const auto& [speed, number] : shots) {
        records += char(1);
        PutLittle(records, speed, 4);
        PutLittle(records, number, 2);
    }
    records += char(0);
    PutLittle(records, 1200, 2);
    const ImportResult result = ReadGarminFit(FitFile(records), "two.fit");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.strings.size(), 2);
    EXPECT_EQ(result.strings[0].velocitiesMps, (QList<double>{800.0, 801.0}));
    EXPECT_EQ(result.strings[1].velocitiesMps, (QList<double>{700.0}));
    EXPECT_EQ(result.strings[0].weightGrains, 150.0);
    EXPECT_EQ(result.strings[1].weightGrains, 120.0);
    EXPECT_EQ(result.strings[1].name, "two #2");
}

// ---- Cross-check with Garmin's FIT SDK for JavaScript (tests/files/fit_sdk/install.sh puts it in the build)
// ----

std::optional<QJsonObject> DecodeWithGarminSdk(const QString& fitPath, QString& skipReason) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        skipReason = QStringLiteral("node is not installed");
        return std::nullopt;
    }
    if (!QDir(QStringLiteral(VELORA_FITSDK_DIR "/node_modules/@garmin/fitsdk")).exists()) {
        skipReason = QStringLiteral(
            "@garmin/fitsdk is not installed; run tests/files/fit_sdk/install.sh " VELORA_FITSDK_DIR);
        return std::nullopt;
    }
    QProcess process;
    process.start(node,
                  {QStringLiteral(VELORA_FIT_DECODE_SCRIPT), QStringLiteral(VELORA_FITSDK_DIR), fitPath});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "the FIT SDK decoder failed: " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

void CrossCheck(const QString& path) {
    QString skipReason;
    const auto sdk = DecodeWithGarminSdk(path, skipReason);
    if (!sdk)
        GTEST_SKIP() << skipReason.toStdString();
    ASSERT_TRUE(sdk->value("integrity").toBool());
    ASSERT_TRUE(sdk->value("errors").toArray().isEmpty());
    ASSERT_EQ(sdk->value("fileType").toInt(), 54);
    const ImportResult ours = ReadGarminFit(ReadFileBytes(path), path);
    ASSERT_TRUE(ours.ok()) << ours.error.toStdString();
    QList<double> speeds;
    QList<QDateTime> times;
    for (const ImportedString& string : ours.strings) {
        speeds += string.velocitiesMps;
        for (const QTime& time : string.times)
            times.append(QDateTime(string.date.date(), time, Qt::UTC));
    }
    QList<double> sdkSpeeds;
    QList<QDateTime> sdkTimes;
    for (const QJsonValue& shot : sdk->value("shots").toArray()) {
        const double speed = shot.toObject().value("speed").toDouble();
        if (speed <= 0)
            continue; // missed: ours leave them out
        sdkSpeeds.append(speed);
        sdkTimes.append(QDateTime::fromString(shot.toObject().value("time").toString(), Qt::ISODateWithMs));
    }
    ASSERT_FALSE(sdkSpeeds.isEmpty());
    ASSERT_EQ(speeds.size(), sdkSpeeds.size());
    for (qsizetype i = 0; i < speeds.size(); ++i)
        EXPECT_NEAR(speeds[i], sdkSpeeds[i], 1e-9) << "shot " << i + 1;
    if (!times.isEmpty()) {
        EXPECT_EQ(times, sdkTimes);
    }
    const QJsonArray sessions = sdk->value("sessions").toArray();
    if (ours.strings.size() == 1 && sessions.size() == 1) {
        EXPECT_EQ(ours.strings[0].weightGrains.value_or(-1),
                  sessions[0].toObject().value("grainWeight").toDouble());
    }
}

TEST(ImportFitCrossCheck, DeviceFileAgreesWithGarminSdk) {
    CrossCheck(DeviceFilePath(DeviceFiles::kXeroFit));
}

TEST(ImportFitCrossCheck, HandBuiltFileAgreesWithGarminSdk) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Garmin's JavaScript SDK reads neither compressed timestamps nor developer fields without their
    // description messages; this file mixes byte orders and redefines a local message type instead.
    QByteArray records = FileId(54);
    records += Definition(1, 387, {{5, 2, 0x84}, {3, 2, 0x84}}, true) + char(1);
    PutBig(records, 1473, 2);
    PutBig(records, 3, 2);
    records += Definition(2, 388, {{253, 4, 0x86}, {0, 4, 0x86}, {1, 2, 0x84}}, true) + char(2);
    PutBig(records, kStart + 3, 4);
    PutBig(records, 800000, 4);
    PutBig(records, 1, 2);
    records += Definition(2, 388, {{1, 2, 0x84}, {0, 4, 0x86}, {253, 4, 0x86}}, false);
    for (const quint64 shot : {2, 3}) {
        records += char(2);
        PutLittle(records, shot, 2);
        PutLittle(records, 800000 + 1250 * shot, 4);
        PutLittle(records, kStart + 3 + 17 * shot, 4);
    }
    const QString path = temp.filePath("built.fit");
    WriteFileBytes(path, FitFile(records));
    CrossCheck(path);
}

} // namespace
