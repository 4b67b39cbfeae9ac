#include "files/strings_file.h"

#include "files/string_sources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace {

const QString kFormatName = QStringLiteral("VELORA strings");

struct KindName {
    StringSource::Kind kind;
    const char* name;
};
constexpr KindName kKinds[] = {
    {StringSource::Kind::File, "file"},
    {StringSource::Kind::Series, "series"},
    {StringSource::Kind::Ladder, "ladder"},
};

QString KindText(StringSource::Kind kind) {
    for (const KindName& entry : kKinds) {
        if (entry.kind == kind)
            return QLatin1String(entry.name);
    }
    return {};
}

std::optional<StringSource::Kind> KindFrom(const QString& text) {
    for (const KindName& entry : kKinds) {
        if (text == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

QJsonObject SourceObject(const StringSource& source, const QDir& base) {
    QJsonObject object{{"kind", KindText(source.kind)}};
    if (source.kind != StringSource::Kind::File)
        return object;
    object.insert("path", base.relativeFilePath(source.path));
    object.insert("absolute_path", source.path);
    object.insert("index", source.index);
    object.insert("reader", source.reader);
    object.insert("sha1", QString::fromLatin1(source.digest.toHex()));
    return object;
}

QJsonObject RowObject(const ShotStringRow& row, const QDir& base) {
    QJsonArray velocities;
    for (double v : row.metresPerSecond)
        velocities.append(v);
    return {
        {"included", row.included},
        {"name", row.name},
        {"date", row.when.isValid() ? row.when.toString(Qt::ISODateWithMs) : QString()},
        {"value", row.typedValue ? QJsonValue(*row.typedValue) : QJsonValue(QJsonValue::Null)},
        {"notes", row.notes},
        {"source", SourceObject(row.source, base)},
        {"velocities_mps", velocities},
    };
}

// Reading fails at the first fault with a message that names where it is.
class Refusal {
public:
    bool failed() const { return !message.isEmpty(); }
    void fail(const QString& text) {
        if (message.isEmpty())
            message = text;
    }
    const QString& text() const { return message; }

private:
    QString message;
};

QList<double> Velocities(const QJsonValue& value, const QString& where, Refusal& refusal) {
    if (!value.isArray()) {
        refusal.fail(where + QStringLiteral(": no velocities"));
        return {};
    }
    QList<double> velocities;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const double v = array[i].toDouble(std::nan(""));
        if (!array[i].isDouble() || !std::isfinite(v) || v <= 0) {
            refusal.fail(where + QStringLiteral(": velocity %1 is not a positive number").arg(i + 1));
            return {};
        }
        velocities.append(v);
    }
    return velocities;
}

StringSource SourceFrom(const QJsonObject& object, const QDir& base, const QString& where, Refusal& refusal) {
    StringSource source;
    const std::optional<StringSource::Kind> kind = KindFrom(object.value("kind").toString());
    if (!kind) {
        refusal.fail(where +
                     QStringLiteral(": unknown source kind \"%1\"").arg(object.value("kind").toString()));
        return source;
    }
    source.kind = *kind;
    if (source.kind != StringSource::Kind::File)
        return source;
    const QString relative = object.value("path").toString();
    const QString absolute = object.value("absolute_path").toString();
    const QString beside = relative.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(relative));
    source.path = !beside.isEmpty() && QFileInfo::exists(beside) ? beside : absolute;
    if (source.path.isEmpty())
        source.path = beside;
    source.index = object.value("index").toInt();
    source.reader = object.value("reader").toString();
    source.digest = QByteArray::fromHex(object.value("sha1").toString().toLatin1());
    return source;
}

ShotStringRow RowFrom(const QJsonValue& value, int number, const QDir& base, Refusal& refusal) {
    const QString where = QStringLiteral("string %1").arg(number);
    ShotStringRow row;
    if (!value.isObject()) {
        refusal.fail(where + QStringLiteral(" is not an object"));
        return row;
    }
    const QJsonObject object = value.toObject();
    row.included = object.value("included").toBool(true);
    row.name = object.value("name").toString();
    const QString date = object.value("date").toString();
    row.when = date.isEmpty() ? QDateTime() : QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!date.isEmpty() && !row.when.isValid())
        refusal.fail(where + QStringLiteral(": the date \"%1\" does not read").arg(date));
    const QJsonValue typed = object.value("value");
    if (typed.isDouble())
        row.typedValue = typed.toDouble();
    else if (!typed.isNull() && !typed.isUndefined())
        refusal.fail(where + QStringLiteral(": the value is not a number"));
    row.notes = object.value("notes").toString();
    row.source = SourceFrom(object.value("source").toObject(), base, where, refusal);
    row.metresPerSecond = Velocities(object.value("velocities_mps"), where, refusal);
    return row;
}

// A file source that moved or changed since the strings file was written: the row keeps what it had.
QString SourceNotice(const ShotStringRow& row) {
    if (row.source.kind != StringSource::Kind::File)
        return {};
    const QString kept = QStringLiteral("its row keeps the %1 shots it had").arg(row.metresPerSecond.size());
    if (!QFileInfo(row.source.path).isFile())
        return QStringLiteral("%1: not found (moved or deleted since the strings file was saved); %2")
            .arg(row.source.path, kept);
    if (!row.source.digest.isEmpty() && FileDigest(row.source.path) != row.source.digest)
        return QStringLiteral("%1: changed since the strings file was saved; %2").arg(row.source.path, kept);
    return {};
}

void ReadHead(const QJsonObject& root, StringsDocument& document, Refusal& refusal) {
    const QJsonObject variable = root.value("variable").toObject();
    document.variable.name = variable.value("name").toString(document.variable.name);
    document.variable.unit = variable.value("unit").toString(document.variable.unit);
    const QJsonObject details = root.value("details").toObject();
    for (auto it = details.begin(); it != details.end(); ++it)
        document.details.insert(it.key(), it.value().toString());
    const QJsonObject graph = root.value("graph").toObject();
    const QString mode = graph.value("mode").toString(StringsGraphModeName(document.choices.mode));
    const std::optional<StringsGraphMode> parsed = StringsGraphModeFromName(mode);
    if (!parsed)
        refusal.fail(QStringLiteral("unknown graph mode \"%1\"").arg(mode));
    document.choices.mode = parsed.value_or(document.choices.mode);
    document.choices.fitLine = graph.value("fit_line").toBool(document.choices.fitLine);
    document.choices.flatSpots = graph.value("flat_spots").toBool(document.choices.flatSpots);
}

void CheckFormat(const QJsonObject& root, Refusal& refusal) {
    if (root.value("format").toString() != kFormatName)
        return refusal.fail(QStringLiteral("not a VELORA strings file"));
    const QJsonValue version = root.value("version");
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toInt() < 1)
        return refusal.fail(QStringLiteral("the format version is missing or not a whole number"));
    if (version.toInt() > kStringsFileVersion)
        refusal.fail(QStringLiteral("written by a newer VELORA (format version %1; this one reads up to %2)")
                         .arg(version.toInt())
                         .arg(kStringsFileVersion));
}

} // namespace

QByteArray WriteStringsDocument(const StringsDocument& document, const QString& filePath) {
    const QDir base = QFileInfo(filePath).absoluteDir();
    QJsonArray rows;
    for (const ShotStringRow& row : document.rows) {
        if (!row.live)
            rows.append(RowObject(row, base));
    }
    QJsonObject details;
    for (auto it = document.details.begin(); it != document.details.end(); ++it)
        details.insert(it.key(), it.value());
    const QJsonObject root{
        {"format", kFormatName},
        {"version", kStringsFileVersion},
        {"variable", QJsonObject{{"name", document.variable.name}, {"unit", document.variable.unit}}},
        {"details", details},
        {"graph", QJsonObject{{"mode", StringsGraphModeName(document.choices.mode)},
                              {"fit_line", document.choices.fitLine},
                              {"flat_spots", document.choices.flatSpots}}},
        {"strings", rows},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

StringsFileRead ParseStringsDocument(const QByteArray& bytes, const QString& filePath) {
    StringsFileRead read;
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        read.error = QStringLiteral("not a VELORA strings file (%1 at byte %2)")
                         .arg(parseError.errorString())
                         .arg(parseError.offset);
        return read;
    }
    Refusal refusal;
    const QJsonObject root = json.object();
    CheckFormat(root, refusal);
    if (!refusal.failed() && !root.value("strings").isArray())
        refusal.fail(QStringLiteral("the file lists no strings"));
    if (!refusal.failed())
        ReadHead(root, read.document, refusal);
    const QDir base = QFileInfo(filePath).absoluteDir();
    const QJsonArray strings = root.value("strings").toArray();
    for (qsizetype i = 0; i < strings.size() && !refusal.failed(); ++i)
        read.document.rows.append(RowFrom(strings[i], int(i + 1), base, refusal));
    if (refusal.failed()) {
        read.error = refusal.text();
        read.document = StringsDocument();
        return read;
    }
    for (const ShotStringRow& row : read.document.rows) {
        const QString notice = SourceNotice(row);
        if (!notice.isEmpty())
            read.notices.append(notice);
    }
    return read;
}

StringsFileRead ReadStringsFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        StringsFileRead read;
        read.error = QFileInfo::exists(path) ? QStringLiteral("cannot be read (%1)").arg(file.errorString())
                                             : QStringLiteral("No such file or directory");
        return read;
    }
    return ParseStringsDocument(file.readAll(), path);
}

QString SaveStringsFile(const StringsDocument& document, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(WriteStringsDocument(document, path));
    if (!file.commit())
        return file.errorString();
    return {};
}

bool IsStringsFile(const QString& path) {
    return QFileInfo(path).suffix().compare(kStringsFileSuffix, Qt::CaseInsensitive) == 0;
}
