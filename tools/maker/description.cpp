// The demo catalogue: every record, info line and picture comes from a JSON
// description (see tools/README.md for its layout).
#include "tools/maker/catalogmaker.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/fileerror.h"
#include "core/catalogue/records.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "tools/maker/jpegwriter.h"
#include "tools/maker/output.h"
#include "tools/maker/pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace lorvo::maker {
namespace {

// Builds the demo catalogue in two phases. First Reader loads the JSON and writeFromDescription
// turns it into checked records; the sets of ids and codes filled on the way catch duplicates and
// let later records refer to earlier ones, so categories come before software and software before
// melodies. Picture and remarks files are loaded in this phase too. Only then is the folder made
// and everything written: record files, info lines, remarks and last the pictures. A mistake
// leaves as FileError, which ends the run at the first one found.
constexpr int kJpegQuality = 88;
// Limits for fields stored as qint32: integer() refuses anything outside them, so the casts at the
// calls cut nothing off.
constexpr qint64 kMinI32 = std::numeric_limits<qint32>::min();
constexpr qint64 kMaxI32 = std::numeric_limits<qint32>::max();

// Reads the description and reports every mistake with the place it was found.
class Reader {
public:
    explicit Reader(QString jsonPath) : m_path(std::move(jsonPath)) {}

    // Never returns, which lets the callers use the checked value right after it without an else.
    // An empty where leaves out the colon as well.
    [[noreturn]] void fail(const QString& where, const QString& what) const
    {
        throw FileError(m_path, where.isEmpty() ? what : where + QStringLiteral(": ") + what);
    }

    // Errors name the file that was read, not always the description, since remarks and pictures
    // come through here as well.
    QByteArray readFile(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FileError(path, file.errorString());
        const QByteArray bytes = file.readAll();
        // readAll has no error result of its own: a read that breaks off just gives fewer bytes,
        // so error() is asked afterwards.
        if (file.error() != QFileDevice::NoError)
            throw FileError(path, file.errorString());
        return bytes;
    }

    // A path in the description is relative to the description's folder.
    QString resolve(const QString& path) const
    {
        // An absolute path keeps its own folder. With the description in /data/demo.json,
        // "pics/../a.jpg" becomes /data/a.jpg.
        return QDir::cleanPath(QFileInfo(m_path).dir().absoluteFilePath(path));
    }

    QJsonObject document() const
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(m_path), &error);
        if (error.error != QJsonParseError::NoError)
            fail(QStringLiteral("offset %1").arg(error.offset), error.errorString());
        if (!doc.isObject())
            fail({}, QStringLiteral("the description must be a JSON object"));
        return doc.object();
    }

    QJsonArray array(const QJsonObject& o, const char* key, bool required) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // Only a missing key counts as left out; an explicit null is not undefined and fails the
        // array check.
        if (v.isUndefined() && !required)
            return {};
        if (!v.isArray())
            fail(QLatin1String(key), QStringLiteral("an array is expected"));
        return v.toArray();
    }

    QJsonObject object(const QJsonValue& v, const QString& where) const
    {
        if (!v.isObject())
            fail(where, QStringLiteral("an object is expected"));
        return v.toObject();
    }

    qint64 integer(const QJsonObject& o, const char* key, const QString& where, qint64 min, qint64 max,
                   std::optional<qint64> fallback = std::nullopt) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        const QString at = where + QLatin1Char('.') + QLatin1String(key);
        if (v.isUndefined() && fallback)
            return *fallback;
        if (!v.isDouble())
            fail(at, QStringLiteral("a whole number is expected"));
        const double d = v.toDouble();
        // JSON numbers are compared as double, so 5.0 passes as 5 and 5.5 is refused.
        if (d != std::floor(d) || d < double(min) || d > double(max))
            fail(at, QStringLiteral("a whole number from %1 to %2 is expected").arg(min).arg(max));
        return qint64(d);
    }

    // Text in the catalogue's 8-bit code page, at most `maxLength` bytes.
    QByteArray text(const QJsonObject& o, const char* key, const QString& where, int maxLength,
                    bool required = true) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        const QString at = where + QLatin1Char('.') + QLatin1String(key);
        if (v.isUndefined() && !required)
            return {};
        if (!v.isString())
            fail(at, QStringLiteral("a text is expected"));
        const QByteArray bytes = toAnsi(v.toString());
        // Measured after the conversion, since the limit is for the stored bytes. A text that is
        // too long is refused, never cut.
        if (bytes.size() > maxLength)
            fail(at, QStringLiteral("longer than %1 characters").arg(maxLength));
        return bytes;
    }

    // "12.5" (MB) or 125000 (ten-thousandths of a MB).
    qint64 size(const QJsonObject& o, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String("size"));
        const QString at = where + QStringLiteral(".size");
        if (v.isString()) {
            const std::optional<qint64> units = parseDecimal(v.toString().toLatin1(), '.');
            if (!units || *units < 0)
                fail(at, QStringLiteral("\"%1\" is not a size in MB").arg(v.toString()));
            return *units;
        }
        // A bare number counts units, so 12 means 0.0012 MB, and a bare 12.5 is refused. The
        // halved limit becomes 2^62 as a double, which still fits the cast in integer(); the full
        // qint64 maximum would round up to 2^63, which does not.
        return integer(o, "size", where, 0, std::numeric_limits<qint64>::max() / 2);
    }

private:
    QString m_path;
};

QString indexed(const char* name, qsizetype i)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i);
}

enum class PictureKind { Generate, None, File };

// displayTitle keeps the title as written in the JSON for painting, while record.Title holds the
// converted bytes. pictureFile is set only for PictureKind::File.
struct Title {
    TSoftwareRecord record;
    PictureKind picture = PictureKind::Generate;
    QString pictureFile;
    QString displayTitle;
};

bool isJpeg(const QByteArray& bytes)
{
    // Looks only at the first three bytes, the start of a JPEG stream. The size test guards the
    // indexing, and the casts are needed where char is signed: 0xFF would compare as -1.
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 && quint8(bytes[2]) == 0xFF;
}

} // namespace

void writeFromDescription(const QString& jsonPath, const QString& folder)
{
    const Reader in(jsonPath);
    const QJsonObject root = in.document();

    // Read and check everything before the first file is written.
    std::vector<TCategoryRecord> categories;
    QSet<qint32> categoryIds;
    const QJsonArray categoryArray = in.array(root, "categories", true);
    for (qsizetype i = 0; i < categoryArray.size(); ++i) {
        const QString at = indexed("categories", i);
        const QJsonObject o = in.object(categoryArray[i], at);
        TCategoryRecord c;
        c.Id = qint32(in.integer(o, "id", at, kMinI32, kMaxI32));
        // The limits here and below stay one under the slot constants, so a text never fills its
        // slot completely.
        c.Name = in.text(o, "name", at, cat::NameSlot - 1);
        c.Type = qint32(in.integer(o, "type", at, kMinI32, kMaxI32, 1));
        if (categoryIds.contains(c.Id))
            in.fail(at, QStringLiteral("category id %1 occurs twice").arg(c.Id));
        categoryIds.insert(c.Id);
        categories.push_back(c);
    }

    std::vector<Title> titles;
    QSet<qint32> codes;
    const QJsonArray softwareArray = in.array(root, "software", true);
    for (qsizetype i = 0; i < softwareArray.size(); ++i) {
        const QString at = indexed("software", i);
        const QJsonObject o = in.object(softwareArray[i], at);
        Title t;
        TSoftwareRecord& r = t.record;
        r.Code = qint32(in.integer(o, "code", at, kMinI32, kMaxI32));
        r.Title = in.text(o, "title", at, sw::TitleSlot - 1);
        r.Size = in.size(o, at);
        r.CDName = in.text(o, "cdName", at, sw::CDNameSlot - 1);
        r.CategoryId = qint32(in.integer(o, "categoryId", at, kMinI32, kMaxI32));
        r.Year = quint16(in.integer(o, "year", at, 0, 65535, 0));
        r.Comments = in.text(o, "comments", at, sw::CommentsSlot - 1, false);
        if (codes.contains(r.Code))
            in.fail(at, QStringLiteral("software code %1 occurs twice").arg(r.Code));
        if (!categoryIds.contains(r.CategoryId))
            in.fail(at, QStringLiteral("category %1 does not exist").arg(r.CategoryId));
        codes.insert(r.Code);
        t.displayTitle = o.value(QLatin1String("title")).toString();

        const QJsonValue picture = o.value(QLatin1String("picture"));
        // toString() gives an empty text for anything but a string, so null or a number ends in
        // the error branch. A file really called none can be given as ./none.
        if (picture.isUndefined() || picture.toString() == QLatin1String("generate")) {
            t.picture = PictureKind::Generate;
        } else if (picture.toString() == QLatin1String("none")) {
            t.picture = PictureKind::None;
        } else if (picture.isString() && !picture.toString().isEmpty()) {
            t.picture = PictureKind::File;
            t.pictureFile = in.resolve(picture.toString());
        } else {
            in.fail(at + QStringLiteral(".picture"), QStringLiteral("\"generate\", \"none\" or a JPEG file expected"));
        }
        titles.push_back(std::move(t));
    }

    // The key may be missing; the melody file is then still written, with no records.
    std::vector<TMelodyRecord> melodies;
    QSet<qint32> melodyCodes;
    const QJsonArray melodyArray = in.array(root, "melodies", false);
    for (qsizetype i = 0; i < melodyArray.size(); ++i) {
        const QString at = indexed("melodies", i);
        const QJsonObject o = in.object(melodyArray[i], at);
        TMelodyRecord m;
        m.Code = qint32(in.integer(o, "code", at, kMinI32, kMaxI32));
        m.AlbumCode = qint32(in.integer(o, "albumCode", at, kMinI32, kMaxI32));
        m.Title = in.text(o, "title", at, mel::TitleSlot - 1);
        m.Size = in.size(o, at);
        if (melodyCodes.contains(m.Code))
            in.fail(at, QStringLiteral("melody code %1 occurs twice").arg(m.Code));
        if (!codes.contains(m.AlbumCode))
            in.fail(at, QStringLiteral("album %1 is no software title").arg(m.AlbumCode));
        melodyCodes.insert(m.Code);
        melodies.push_back(m);
    }

    const QJsonArray infoArray = in.array(root, "info", true);
    if (infoArray.size() != 7)
        in.fail(QStringLiteral("info"), QStringLiteral("seven lines are expected"));
    QList<QByteArray> infoLines;
    for (const QJsonValue& line : infoArray) {
        if (!line.isString())
            in.fail(QStringLiteral("info"), QStringLiteral("every line must be a text"));
        infoLines.append(toAnsi(line.toString()));
    }
    // Index 6 exists because any other count has thrown above. The converted bytes are parsed, and
    // zero or a negative capacity is refused.
    if (!parseWhole32(infoLines[6]) || *parseWhole32(infoLines[6]) <= 0)
        in.fail(QStringLiteral("info[6]"), QStringLiteral("the capacity must be a whole number of MB"));

    QByteArray remarks;
    const QJsonValue remarksValue = root.value(QLatin1String("remarks"));
    if (remarksValue.isString()) {
        const QString r = remarksValue.toString();
        // A document written inline, or the name of an RTF file.
        remarks = r.startsWith(QLatin1String("{\\rtf")) ? toAnsi(r) : in.readFile(in.resolve(r));
    } else if (!remarksValue.isUndefined()) {
        in.fail(QStringLiteral("remarks"), QStringLiteral("RTF text or a file name is expected"));
    }

    // Runs parallel to titles, with empty entries for titles without a picture file. Loading them
    // now means that an unreadable picture is found while nothing has been written yet.
    std::vector<QByteArray> pictureFiles(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].picture != PictureKind::File)
            continue;
        pictureFiles[i] = in.readFile(titles[i].pictureFile);
        if (!isJpeg(pictureFiles[i]))
            throw FileError(titles[i].pictureFile, QStringLiteral("The file is not a JPEG picture."));
    }

    // The first change on disk. From here on a failure leaves the files already written in place.
    makeFolder(folder);
    const Catalogue target(folder);

    // Records are joined in the order of the description with nothing put between them; the buffer
    // is cleared and reused for each record file.
    QByteArray bytes;
    for (const TCategoryRecord& c : categories)
        bytes += encodeCategory(c);
    writeWholeFile(target.filePath(kCategoryFile), bytes);
    bytes.clear();
    for (const Title& t : titles)
        bytes += encodeSoftware(t.record);
    writeWholeFile(target.filePath(kMainFile), bytes);
    bytes.clear();
    for (const TMelodyRecord& m : melodies)
        bytes += encodeMelody(m);
    writeWholeFile(target.filePath(kMelodyFile), bytes);
    writeWholeFile(target.filePath(kInfoFile), textLines(infoLines));
    // A missing key writes no remarks file, while an empty file given by name still writes an
    // empty one.
    if (!remarksValue.isUndefined())
        writeWholeFile(target.filePath(kRemarksFile), remarks);

    // Both painting functions take the scope, so it is made before the first picture and lives
    // until the last is done.
    const PaintingScope scope;
    const QString placeholderPath = target.placeholderPath();
    writeWholeFile(placeholderPath, encodeJpeg(placeholderPicture(kPictureSize, scope), kJpegQuality, placeholderPath));
    for (size_t i = 0; i < titles.size(); ++i) {
        const Title& t = titles[i];
        const QString path = target.picturePath(t.record.Code);
        switch (t.picture) {
        case PictureKind::None:
            // A picture left from an earlier run would show for a title that has none.
            if (QFile::exists(path) && !QFile::remove(path))
                throw FileError(path, QStringLiteral("An old picture cannot be removed."));
            break;
        case PictureKind::File:
            // The bytes go out as they were read, without being encoded again.
            writeWholeFile(path, pictureFiles[i]);
            break;
        case PictureKind::Generate: {
            QString caption = fromAnsi(t.record.CDName);
            // Year 0 stands for no year and is the default of a missing key. "CD 7" and 1999 give
            // "CD 7  ·  1999"; with 0 the caption is just "CD 7".
            if (t.record.Year != 0)
                caption += QStringLiteral("  \u00b7  %1").arg(t.record.Year);
            // The cast wraps a negative code, -1 becoming 4294967295, so different codes stay
            // different.
            const QImage image = titlePicture(t.displayTitle, caption, quint32(t.record.Code), kPictureSize, scope);
            writeWholeFile(path, encodeJpeg(image, kJpegQuality, path));
            break;
        }
        }
    }
}

} // namespace lorvo::maker
