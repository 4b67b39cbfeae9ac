// Garmin Xero FIT files: the FIT record stream through its definition records, checked by its CRCs.
#include "files/import.h"
#include "files/import_text.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace {

const QString kReaderName = ImportReaderName(ImportReader::GarminFit);

constexpr quint16 kFileIdMessage = 0;
constexpr quint16 kChronoSessionMessage = 387;
constexpr quint16 kChronoShotMessage = 388;
constexpr quint8 kTimestampField = 253;
// Fields of the chronograph messages; speeds in m/s x 1000, the weight in grains x 10.
constexpr quint8 kSessionMinSpeed = 0;
constexpr quint8 kSessionMaxSpeed = 1;
constexpr quint8 kSessionAvgSpeed = 2;
constexpr quint8 kSessionGrainWeight = 5;
constexpr quint8 kSessionSd = 6;
constexpr quint8 kShotSpeed = 0;
constexpr quint8 kShotNumber = 1;
constexpr double kSpeedScale = 1000.0;
constexpr double kWeightScale = 10.0;
constexpr quint64 kChronographFileType = 54;
constexpr qint64 kFitEpochUnixSeconds = 631065600; // 1989-12-31 00:00 UTC
constexpr int kLocalTypes = 16;

quint16 FitCrc(quint16 crc, quint8 byte) {
    static constexpr std::array<quint16, 16> table{0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                                   0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                                   0x5000, 0x9C01, 0x8801, 0x4400};
    quint16 tmp = table[crc & 0xF];
    crc = (crc >> 4) & 0x0FFF;
    crc = crc ^ tmp ^ table[byte & 0xF];
    tmp = table[crc & 0xF];
    crc = (crc >> 4) & 0x0FFF;
    return crc ^ tmp ^ table[(byte >> 4) & 0xF];
}

quint16 FitCrcOf(const QByteArray& bytes, qsizetype count) {
    quint16 crc = 0;
    for (qsizetype i = 0; i < count; ++i)
        crc = FitCrc(crc, quint8(bytes[i]));
    return crc;
}

quint64 ReadUnsigned(const QByteArray& bytes, qsizetype at, int size, bool bigEndian) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
        const quint64 byte = quint8(bytes[at + (bigEndian ? i : size - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

QString FileTypeName(quint64 type) {
    static const QHash<quint64, QString> names{{1, "device"},
                                               {2, "settings"},
                                               {3, "sport"},
                                               {4, "activity"},
                                               {5, "workout"},
                                               {6, "course"},
                                               {7, "schedules"},
                                               {9, "weight"},
                                               {10, "totals"},
                                               {11, "goals"},
                                               {14, "blood pressure"},
                                               {15, "monitoring"},
                                               {20, "activity summary"},
                                               {28, "daily monitoring"},
                                               {32, "monitoring"},
                                               {34, "segment"},
                                               {35, "segment list"},
                                               {40, "exd configuration"}};
    return names.value(type, QStringLiteral("type %1").arg(type));
}

struct FieldDefinition {
    quint8 number = 0;
    quint8 size = 0;
    quint8 baseType = 0;
};

struct Definition {
    bool defined = false;
    bool bigEndian = false;
    quint16 message = 0;
    QList<FieldDefinition> fields;
    qsizetype size = 0; // the data record's bytes after its header, developer fields included
};

// Field number to value; fields holding their type's "invalid" marker and arrays are left out.
using FieldValues = QHash<quint8, quint64>;

bool IsInvalid(quint64 value, const FieldDefinition& field) {
    const bool zeroInvalid =
        field.baseType == 0x0A || field.baseType == 0x8B || field.baseType == 0x8C || field.baseType == 0x90;
    if (zeroInvalid)
        return value == 0;
    const quint64 allOnes = field.size == 8 ? ~quint64(0) : (quint64(1) << (8 * field.size)) - 1;
    return value == allOnes;
}

struct Shot {
    double mps = 0;
    std::optional<quint64> number;
    std::optional<qint64> timestamp;
};

struct Session {
    std::optional<double> weightGrains;
    StatedStatistics stated;
};

std::optional<double> Scaled(const FieldValues& values, quint8 field, double scale) {
    if (!values.contains(field))
        return std::nullopt;
    return double(values.value(field)) / scale;
}

Session SessionOf(const FieldValues& values) {
    Session session;
    session.weightGrains = Scaled(values, kSessionGrainWeight, kWeightScale);
    session.stated.meanMps = Scaled(values, kSessionAvgSpeed, kSpeedScale);
    session.stated.minMps = Scaled(values, kSessionMinSpeed, kSpeedScale);
    session.stated.maxMps = Scaled(values, kSessionMaxSpeed, kSpeedScale);
    session.stated.sdMps = Scaled(values, kSessionSd, kSpeedScale);
    return session;
}

class FitStream {
public:
    FitStream(const QByteArray& bytes, qsizetype begin, qsizetype end) : bytes(bytes), at(begin), end(end) {}

    // Walks every record; false with `error` set when the file is damaged or not a chronograph file.
    bool run() {
        while (at < end && error.isEmpty()) {
            if (!record()) {
                cut = true;
                break;
            }
        }
        if (error.isEmpty() && fileType != kChronographFileType)
            error = QStringLiteral("Not a chronograph file (the FIT file has no file_id message).");
        return error.isEmpty();
    }

    QString error;
    bool cut = false; // a record ran past the end of the bytes
    QList<Shot> shots;
    QList<Session> sessions;

private:
    bool record() {
        const quint8 header = quint8(bytes[at++]);
        if (header & 0x80) {
            const quint32 offset = header & 0x1F;
            const quint32 previous = quint32(lastTimestamp & 0x1F);
            lastTimestamp = (lastTimestamp & ~qint64(0x1F)) + offset + (offset < previous ? 0x20 : 0);
            return data((header >> 5) & 0x3, lastTimestamp);
        }
        if (header & 0x40)
            return definition(header & 0x0F, header & 0x20);
        return data(header & 0x0F, std::nullopt);
    }

    bool definition(int local, bool developerFields) {
        if (at + 5 > end)
            return false;
        Definition& d = definitions[local];
        d = Definition{};
        d.bigEndian = quint8(bytes[at + 1]) == 1;
        d.message = quint16(ReadUnsigned(bytes, at + 2, 2, d.bigEndian));
        const int count = quint8(bytes[at + 4]);
        at += 5;
        if (at + 3 * count > end)
            return false;
        for (int i = 0; i < count; ++i, at += 3) {
            const FieldDefinition field{quint8(bytes[at]), quint8(bytes[at + 1]), quint8(bytes[at + 2])};
            d.fields.append(field);
            d.size += field.size;
        }
        if (developerFields) {
            if (at + 1 > end)
                return false;
            const int developerCount = quint8(bytes[at++]);
            if (at + 3 * developerCount > end)
                return false;
            for (int i = 0; i < developerCount; ++i, at += 3)
                d.size += quint8(bytes[at + 1]);
        }
        d.defined = true;
        return true;
    }

    bool data(int local, std::optional<qint64> compressedTime) {
        const Definition& d = definitions[local];
        if (!d.defined) {
            error = QStringLiteral("The FIT file is damaged: a data record has no definition.");
            return true;
        }
        if (at + d.size > end)
            return false;
        FieldValues values;
        qsizetype fieldAt = at;
        for (const FieldDefinition& field : d.fields) {
            const bool scalar = field.size == 1 || field.size == 2 || field.size == 4 || field.size == 8;
            if (scalar) {
                const quint64 value = ReadUnsigned(bytes, fieldAt, field.size, d.bigEndian);
                if (!IsInvalid(value, field))
                    values.insert(field.number, value);
            }
            fieldAt += field.size;
        }
        at += d.size;
        if (values.contains(kTimestampField))
            lastTimestamp = qint64(values.value(kTimestampField));
        else if (compressedTime)
            values.insert(kTimestampField, quint64(*compressedTime));
        message(d.message, values);
        return true;
    }

    void message(quint16 number, const FieldValues& values) {
        if (number == kFileIdMessage)
            fileId(values);
        else if (fileType != kChronographFileType)
            return;
        else if (number == kChronoSessionMessage)
            sessions.append(SessionOf(values));
        else if (number == kChronoShotMessage)
            shots.append(ShotOf(values));
    }

    void fileId(const FieldValues& values) {
        if (!values.contains(0)) {
            error = QStringLiteral("Not a chronograph file (the FIT file's file_id message names no type).");
            return;
        }
        fileType = values.value(0);
        if (fileType != kChronographFileType)
            error = QStringLiteral("Not a chronograph file (a FIT %1 file).").arg(FileTypeName(fileType));
    }

    static Shot ShotOf(const FieldValues& values) {
        Shot shot;
        shot.mps = double(values.value(kShotSpeed, 0)) / kSpeedScale; // a missing speed is a missed shot
        if (values.contains(kShotNumber))
            shot.number = values.value(kShotNumber);
        if (values.contains(kTimestampField))
            shot.timestamp = qint64(values.value(kTimestampField));
        return shot;
    }

    const QByteArray& bytes;
    qsizetype at;
    qsizetype end;
    std::array<Definition, kLocalTypes> definitions;
    qint64 lastTimestamp = 0;
    quint64 fileType = ~quint64(0);
};

// A shot number that does not grow starts the next string.
QList<ImportedString> GroupShots(const FitStream& stream, const QString& title) {
    QList<ImportedString> strings;
    std::optional<quint64> previous;
    for (const Shot& shot : stream.shots) {
        if (strings.isEmpty() || (shot.number && previous && *shot.number <= *previous))
            strings.append(ImportedString{});
        if (shot.number)
            previous = shot.number;
        ImportedString& string = strings.last();
        QDateTime when;
        if (shot.timestamp)
            when = QDateTime::fromSecsSinceEpoch(*shot.timestamp + kFitEpochUnixSeconds, Qt::UTC);
        if (!string.date.isValid())
            string.date = when;
        AddShot(string, shot.mps, when.time());
    }
    for (qsizetype i = 0; i < strings.size(); ++i) {
        strings[i].name = strings.size() == 1 ? title : QStringLiteral("%1 #%2").arg(title).arg(i + 1);
        if (stream.sessions.size() == strings.size()) {
            strings[i].weightGrains = stream.sessions[i].weightGrains;
            strings[i].stated = stream.sessions[i].stated;
        }
        FinishString(strings[i]);
    }
    return strings;
}

} // namespace

ImportResult ReadGarminFit(const QByteArray& bytes, const QString& fileName, const ImportOptions&) {
    if (auto refused = RefuseOversized(bytes, kReaderName))
        return *refused;
    const qsizetype headerSize = bytes.isEmpty() ? 0 : quint8(bytes[0]);
    if ((headerSize != 12 && headerSize != 14) || bytes.size() < headerSize || bytes.mid(8, 4) != ".FIT")
        return RefusedImport(kReaderName, QStringLiteral("Not a FIT file (no \".FIT\" header)."));
    if (headerSize == 14) {
        const quint16 stored = quint16(ReadUnsigned(bytes, 12, 2, false));
        if (stored != 0 && stored != FitCrcOf(bytes, 12))
            return RefusedImport(kReaderName, QStringLiteral("The FIT file is damaged (header checksum)."));
    }
    const qsizetype dataEnd = headerSize + qsizetype(ReadUnsigned(bytes, 4, 4, false));
    const bool complete = bytes.size() >= dataEnd + 2;
    if (complete && quint16(ReadUnsigned(bytes, dataEnd, 2, false)) != FitCrcOf(bytes, dataEnd))
        return RefusedImport(kReaderName, QStringLiteral("The FIT file is damaged (checksum mismatch)."));
    FitStream stream(bytes, headerSize, std::min(dataEnd, bytes.size()));
    if (!stream.run())
        return RefusedImport(kReaderName, stream.error);
    ImportResult result;
    result.readerName = kReaderName;
    result.truncated = !complete || stream.cut;
    result.strings = GroupShots(stream, FileTitle(fileName));
    return result;
}
