#pragma once
// Writes catalogue folders: from a JSON description (the demo), or a large
// deterministic synthetic one for benchmarks. Throws lorvo::FileError.
//
// Painting the pictures needs fonts, that is a QGuiApplication: the caller's
// own, or, when the process has no application object yet, a temporary one
// made for the call (offscreen unless QT_QPA_PLATFORM says otherwise). Under a
// plain QCoreApplication the pictures are painted without text.
#include <QString>

namespace lorvo::maker {

struct SyntheticOptions {
    int titles = 100000;
    int melodies = 1000000;
    int categories = 40; // of which the first `albumCategories` have Type 2
    int albumCategories = 4;
    quint32 seed = 1;
    bool pictures = false; // write a small picture per title
    // Titles of one to three words and an edition such as " 2", " XP" or
    // " DELUXE": many equal titles and many shared beginnings.
    bool vocabulary = false;
};

// Codes are 1..titles and 1..melodies in file order; category ids 1..categories.
// Titles are 2 to 5 upper-case words (see `vocabulary` for the other kind); the first word is drawn evenly from a
// list of a few hundred, so from-the-start filters hit a few per cent of the
// titles ("CO" about 4.5 %, "ST" 3.3 %, "MA" 3.0 %, "PR" 2.7 %). Each title
// lands in a random category; the melodies are spread in consecutive runs over
// the album titles, whose Size is the sum of their melodies. Also writes
// info.txt (capacity 700), Remarks.rtf and NoPic.jpg. The same options give the
// same bytes. Throws std::invalid_argument for impossible options (melodies
// without any album title among the titles).
void writeSynthetic(const QString& folder, const SyntheticOptions& options);

// Layout of the description: tools/README.md. The whole description is
// checked before the first file is written; a mistake throws FileError naming
// the description and the place, for instance "software[12].title: longer
// than 75 characters".
void writeFromDescription(const QString& jsonPath, const QString& folder);

} // namespace lorvo::maker
