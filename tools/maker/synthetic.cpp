// Large deterministic catalogues for benchmarks. Everything follows from the
// seed through a small generator of our own, so the bytes are the same on
// every platform and standard library.
#include "tools/maker/catalogmaker.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/records.h"
#include "tools/maker/jpegwriter.h"
#include "tools/maker/output.h"
#include "tools/maker/pictures.h"

#include <QFile>

#include <iterator>
#include <stdexcept>
#include <vector>

namespace lorvo::maker {
namespace {

// splitmix64: tiny, fast and fully specified.
class Random {
public:
    // Any seed will do, zero included, since next() adds its constant before it mixes.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // The state only ever advances by an odd constant, modulo 2^64, so it passes through every
        // 64-bit value before it repeats. The mixing below works on a copy and does not feed back
        // into the state. The arithmetic must stay unsigned, because it relies on wrapping.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0); the modulo bias is far below anything a benchmark sees.
    quint32 below(quint32 n) { return quint32(next() % n); }
    // Takes one draw and reduces it by the list's length. Adding, removing or reordering words
    // therefore changes the catalogue that a given seed produces.
    template <size_t N> const char* pick(const char* const (&items)[N]) { return items[below(N)]; }

private:
    quint64 m_state;
};

// The word tables keep ten words a line.
// clang-format off
// Upper-case words of software titles. The first word of a title is drawn
// evenly from this list, so a two-letter filter matched from the start hits
// (words with that prefix) / (list size) of the titles: "CO" about 4.5 %,
// "ST" 3.3 %, "MA" 3.0 %, "PR" 2.7 %.
constexpr const char* kTitleWords[] = {
    "ACCESS", "ACTION", "ACTIVE", "ADVANCED", "ADVENTURE", "AGENT", "ALPHA", "ANALYZER", "ANIMATOR", "ARCADE",
    "ARCHIVE", "ARENA", "ATLAS", "AUDIO", "AUTO", "BACKUP", "BASIC", "BATTLE", "BEACON", "BINARY",
    "BLUE", "BOARD", "BOOK", "BRIDGE", "BRIGHT", "BUILDER", "BURNER", "BUSINESS", "CALENDAR", "CANVAS",
    "CAPTURE", "CARD", "CASTLE", "CATALOG", "CENTER", "CHART", "CHESS", "CIRCUIT", "CITY", "CLASSIC",
    "CLEAN", "CLIP", "CLOCK", "CODE", "COLLECTION", "COLOR", "COMMANDER", "COMPACT", "COMPANION", "COMPOSER",
    "COMPUTE", "CONNECT", "CONTROL", "CONVERTER", "COPY", "CORE", "COSMIC", "COUNTER", "CRAFT", "CREATOR",
    "CRYSTAL", "CUBE", "DATA", "DECK", "DELUXE", "DESIGN", "DESK", "DIAGRAM", "DICTIONARY", "DIGITAL",
    "DIRECT", "DISK", "DOCUMENT", "DRAGON", "DRAW", "DRIVE", "DRIVER", "EAGLE", "EASY", "EDIT",
    "EDITOR", "EDUCATION", "ELEMENT", "EMPIRE", "ENCYCLOPEDIA", "ENGINE", "EXPERT", "EXPLORER", "EXPRESS", "FACTORY",
    "FAMILY", "FAST", "FILE", "FINANCE", "FLASH", "FLIGHT", "FONT", "FORCE", "FORM", "FORTRESS",
    "FRAME", "FREE", "GALAXY", "GALLERY", "GAME", "GARDEN", "GATE", "GEOMETRY", "GIANT", "GLOBE",
    "GOLD", "GRAPHIC", "GRID", "GUARD", "GUIDE", "HARBOR", "HELPER", "HERO", "HOME", "HORIZON",
    "HUNTER", "ICON", "IMAGE", "INFINITE", "INSTALLER", "ISLAND", "JOURNAL", "JUNGLE", "KEEPER", "KEY",
    "KINGDOM", "KIT", "LAB", "LANGUAGE", "LASER", "LEARN", "LEGEND", "LIBRARY", "LIGHT", "LINK",
    "LIVE", "LOGIC", "MACRO", "MAGIC", "MAIL", "MANAGER", "MAP", "MARKET", "MASTER", "MATH",
    "MATRIX", "MAZE", "MEDIA", "MEMORY", "MENU", "METRO", "MIND", "MINI", "MIRROR", "MISSION",
    "MOBILE", "MONITOR", "MOTION", "MOUNTAIN", "MULTI", "MUSIC", "NAVIGATOR", "NET", "NETWORK", "NIGHT",
    "NOTE", "NOVA", "OCEAN", "OFFICE", "OMEGA", "OPEN", "OPTIMIZER", "ORBIT", "ORGANIZER", "PACK",
    "PAINT", "PALETTE", "PANEL", "PAPER", "PARTITION", "PASSWORD", "PATROL", "PHOTO", "PILOT", "PIXEL",
    "PLANET", "PLANNER", "PLATINUM", "PLAYER", "PLUS", "POCKET", "POINT", "POLAR", "PORTAL", "POWER",
    "PRECISION", "PREMIUM", "PRESENTER", "PRESS", "PRIME", "PRINT", "PRO", "PROFESSIONAL", "PROJECT", "PUZZLE",
    "QUANTUM", "QUEST", "QUICK", "RACER", "RADAR", "RADIO", "RAPID", "READER", "RECORDER", "RECOVERY",
    "REGISTRY", "REMOTE", "REPAIR", "REPORT", "RESCUE", "RIVER", "ROBOT", "ROCKET", "ROYAL", "RULER",
    "SAFE", "SCAN", "SCANNER", "SCHOOL", "SCIENCE", "SCREEN", "SCRIPT", "SEARCH", "SECRET", "SECURE",
    "SERVER", "SHADOW", "SHIELD", "SIGNAL", "SILVER", "SIMULATOR", "SKETCH", "SKY", "SMART", "SOLAR",
    "SOUND", "SPACE", "SPEED", "SPELL", "SPORT", "SPRINT", "STAR", "STATION", "STEEL", "STOCK",
    "STORM", "STORY", "STRATEGY", "STREAM", "STREET", "STUDIO", "STYLE", "SUITE", "SUMMIT", "SUN",
    "SUPER", "SUPPORT", "SWIFT", "SYNC", "SYSTEM", "TABLE", "TACTIC", "TALK", "TASK", "TEACHER",
    "TERMINAL", "TEXT", "THEATER", "THUNDER", "TIME", "TITAN", "TOOL", "TOOLBOX", "TOUCH", "TOWER",
    "TRACK", "TRADE", "TRAINER", "TRAVEL", "TREASURE", "TURBO", "TUTOR", "TYPE", "ULTIMATE", "ULTRA",
    "UNIVERSE", "UPDATE", "UTILITY", "VALLEY", "VECTOR", "VIEWER", "VILLAGE", "VIRTUAL", "VISION", "VISUAL",
    "VOICE", "VOYAGER", "WALL", "WARRIOR", "WAVE", "WEATHER", "WEB", "WIZARD", "WORD", "WORKS",
    "WORKSHOP", "WORLD", "WRITER", "XPRESS", "YACHT", "ZEBRA", "ZENITH", "ZERO", "ZONE", "ZOOM",
};

// Last words that make a title read like a product: editions and versions.
constexpr const char* kTitleEndings[] = {
    "2000", "2.0", "3.1", "4", "5.5", "6", "2002", "SE", "GOLD", "DELUXE", "PRO", "PLUS", "LITE",
    "EDITION", "SUITE", "COLLECTION", "II", "III", "JUNIOR", "PLATINUM", "EXPRESS", "STUDIO", "TOOLKIT", "KIT",
};

// Editions that end every title of a vocabulary catalogue; often none.
constexpr const char* kVocabularyEditions[] = {"", "", " 2", " 3", " XP", " DELUXE", " GOLD", " 2000"};

// Words of melody titles, in title case as a track list has them.
constexpr const char* kMelodyWords[] = {
    "Morning", "Evening", "Midnight", "Summer", "Winter", "Autumn", "Spring", "Rain", "Storm", "River",
    "Ocean", "Harbour", "Mountain", "Valley", "Garden", "Street", "City", "Lights", "Shadows", "Dreams",
    "Heart", "Soul", "Fire", "Ice", "Wind", "Stars", "Moon", "Sun", "Sky", "Road",
    "Train", "Highway", "Bridge", "Window", "Door", "Letter", "Song", "Dance", "Waltz", "Blues",
    "Serenade", "Lullaby", "Echo", "Silence", "Thunder", "Velvet", "Silver", "Golden", "Blue", "Red",
    "Green", "Crystal", "Paper", "Glass", "Stone", "Wild", "Quiet", "Lonely", "Happy", "Broken",
    "Endless", "Distant", "Hidden", "Secret", "Sweet", "Bitter", "Gentle", "Restless", "Falling", "Rising",
    "Walking", "Running", "Dancing", "Dreaming", "Waiting", "Calling", "Leaving", "Coming", "Home", "Away",
    "Together", "Alone", "Forever", "Tonight", "Yesterday", "Tomorrow", "Again", "Once", "Last", "First",
    "Little", "Big", "Old", "New", "Young", "Long", "Slow", "Fast", "High", "Low",
    "Island", "Desert", "Forest", "Meadow", "Lake", "Coast", "Horizon", "Market", "Carnival", "Festival",
    "Memory", "Promise", "Journey", "Return", "Story", "Anchor", "Mirror", "Candle", "Lantern", "Compass",
};

// Whole sentences, because comments() puts up to three of them in a row; the same one can come up
// twice.
constexpr const char* kCommentPhrases[] = {
    "Full version.", "Shareware edition, 30 days.", "Freeware.", "Demo version.", "Runs from the CD.",
    "Needs 16 MB of memory.", "Needs 32 MB of memory.", "Needs a sound card.", "Needs a 3D graphics card.",
    "English and German.", "Multilingual.", "With manual in PDF.", "Includes sample files.",
    "Updated edition.", "Includes all patches.", "Two players over the network.", "For children from 6.",
    "For schools and families.", "Registration code on the CD cover.", "Setup in the folder SETUP.",
    "Over 500 levels.", "Over 2000 clip-art images.", "Includes 300 fonts.", "Fast and small.",
    "Popular with our customers.", "New in this catalogue.", "Recommended.", "Complete collection.",
    "Portable, no installation.", "Source code included.",
};

// Twelve names here and 36 in the next list; categoryName() numbers the repeats when a catalogue
// asks for more.
constexpr const char* kAlbumCategoryNames[] = {
    "MUSIC - POP", "MUSIC - ROCK", "MUSIC - JAZZ", "MUSIC - CLASSICAL", "MUSIC - DANCE", "MUSIC - FOLK",
    "MUSIC - SOUNDTRACKS", "MUSIC - COUNTRY", "MUSIC - BLUES", "MUSIC - LATIN", "MUSIC - CHILDREN", "MUSIC - MIXED",
};

constexpr const char* kSoftwareCategoryNames[] = {
    "UTILITIES", "ANTIVIRUS", "BACKUP AND RECOVERY", "DISK TOOLS", "FILE MANAGERS", "COMPRESSION",
    "OFFICE", "WORD PROCESSING", "SPREADSHEETS", "DATABASES", "FINANCE", "ORGANIZERS",
    "GRAPHICS", "PHOTO EDITING", "3D AND CAD", "CLIP ART", "FONTS", "DESKTOP PUBLISHING",
    "GAMES - ACTION", "GAMES - STRATEGY", "GAMES - ADVENTURE", "GAMES - SPORTS", "GAMES - PUZZLE", "GAMES - KIDS",
    "EDUCATION", "LANGUAGES", "REFERENCE", "SCIENCE",
    "DRIVERS - VIDEO", "DRIVERS - SOUND", "DRIVERS - PRINTERS", "DRIVERS - NETWORK",
    "INTERNET", "E-MAIL", "PROGRAMMING", "MULTIMEDIA",
};
// clang-format on

QByteArray categoryName(int index, int albumCategories)
{
    // The first albumCategories indexes are albums, the rest software, and each group counts from
    // 0 in its own list.
    const bool album = index < albumCategories;
    const int n = album ? index : index - albumCategories;
    const int count = album ? int(std::size(kAlbumCategoryNames)) : int(std::size(kSoftwareCategoryNames));
    QByteArray name = album ? kAlbumCategoryNames[size_t(n % count)] : kSoftwareCategoryNames[size_t(n % count)];
    // The second round through a list starts with 2: album index 12 becomes "MUSIC - POP 2", so
    // names within a group stay different.
    if (n >= count)
        name += ' ' + QByteArray::number(n / count + 1);
    return name;
}

QByteArray softwareTitle(Random& rng)
{
    // 2 to 5 words; the last one an edition word in a third of the titles.
    const int words = 2 + int(rng.below(4));
    QByteArray title = rng.pick(kTitleWords);
    for (int w = 1; w < words; ++w) {
        title += ' ';
        // The draw for an edition happens only at the last word, thanks to the short circuit.
        // Swapping the two conditions would use up extra numbers and change all titles that
        // follow.
        title += (w == words - 1 && rng.below(3) == 0) ? rng.pick(kTitleEndings) : rng.pick(kTitleWords);
    }
    return title;
}

// `count` (at least 1) words or phrases drawn from the list, with a space between two.
template <size_t N> QByteArray drawWords(Random& rng, const char* const (&words)[N], int count)
{
    // One statement per draw fixes the order of the words; a count below 1 still gives one word.
    QByteArray text = rng.pick(words);
    for (int w = 1; w < count; ++w) {
        text += ' ';
        text += rng.pick(words);
    }
    return text;
}

// 1 to 3 words and an edition: a third of the titles are one word and an
// edition, which gives fewer than three thousand different ones.
QByteArray vocabularyTitle(Random& rng)
{
    // The number of words is drawn before the words themselves, as the argument is evaluated
    // before the call.
    QByteArray title = drawWords(rng, kTitleWords, 1 + int(rng.below(3)));
    return title + rng.pick(kVocabularyEditions); // drawn after the words, on every compiler
}

QByteArray melodyTitle(Random& rng)
{
    return drawWords(rng, kMelodyWords, 1 + int(rng.below(4)));
}

QByteArray comments(Random& rng)
{
    return drawWords(rng, kCommentPhrases, 1 + int(rng.below(3)));
}

// Mostly small programs, some large suites and games, up to a full CD.
qint64 softwareSize(Random& rng)
{
    // Sizes count units of 100 bytes, so 2000 is 0.2 MB. The limits are cumulative: 35 % of the
    // programs fall in the first range, 35 % in the second, then 18 %, 9 % and 3 %. Each call
    // takes exactly two draws, whichever range is hit.
    const quint32 bucket = rng.below(100);
    if (bucket < 35)
        return 2000 + rng.below(18000); // 0.2 to 2 MB
    if (bucket < 70)
        return 20000 + rng.below(180000); // 2 to 20 MB
    if (bucket < 88)
        return 200000 + rng.below(800000); // 20 to 100 MB
    if (bucket < 97)
        return 1000000 + rng.below(2000000); // 100 to 300 MB
    // The odd 1 makes the upper end inclusive: the largest result is 6500000.
    return 3000000 + rng.below(3500001);     // 300 to 650 MB
}

qint64 melodySize(Random& rng)
{
    return 20000 + rng.below(100000); // 2 to 12 MB
}

QByteArray cdName(const char* prefix, int number)
{
    // Number 7 with "SW-" gives "SW-00007". Numbers of more than five digits are kept whole, not
    // cut.
    return prefix + QByteArray::number(number).rightJustified(5, '0');
}

// Half of kPictureSize each way, so each title's picture has a quarter of the pixels to paint and
// compress.
constexpr QSize kSmallPictureSize{150, 200};

} // namespace

// Draws the categories of all titles first, then writes the category, melody, main, info and
// remarks files and at last the pictures. The melodies come before the titles because an album's
// size is the sum of its melodies. Categories, melodies and titles each have a generator of their
// own, so the number of melodies does not shift the random words of the titles.
void writeSynthetic(const QString& folder, const SyntheticOptions& o)
{
    if (o.titles < 0 || o.melodies < 0 || o.categories < 1 || o.albumCategories < 0 || o.albumCategories > o.categories)
        throw std::invalid_argument("writeSynthetic: counts out of range");

    makeFolder(folder);
    const Catalogue target(folder);
    // Each seed owns a block of four generator seeds: 1 uses 4, 5 and 6, while 2 uses 8, 9 and 10,
    // so no two tables start from the same state.
    const quint64 seed = o.seed;

    // Categories of the titles first: the album titles are needed to place the melodies.
    Random categoryRng(seed * 4 + 0);
    std::vector<qint32> titleCategory(size_t(o.titles));
    // Holds an index into albumCodes and albumSize, or -1 for software. If title 3 is the first
    // album, albumOfTitle[2] is 0 and albumCodes[0] is 3.
    std::vector<int> albumOfTitle(size_t(o.titles), -1);
    std::vector<qint32> albumCodes;
    for (int i = 0; i < o.titles; ++i) {
        const int category = int(categoryRng.below(quint32(o.categories)));
        // Codes start at 1 while indexes start at 0; the category file below has to use the same c
        // + 1.
        titleCategory[size_t(i)] = category + 1;
        if (category < o.albumCategories) {
            albumOfTitle[size_t(i)] = int(albumCodes.size());
            albumCodes.push_back(i + 1);
        }
    }
    // Known only after the draw: even with album categories allowed, a small catalogue may get no
    // album title. Going on would index an empty albumCodes. No file has been written yet.
    if (o.melodies > 0 && albumCodes.empty())
        throw std::invalid_argument("writeSynthetic: melodies need at least one album title");

    {
        QByteArray bytes;
        for (int c = 0; c < o.categories; ++c)
            bytes += encodeCategory({c + 1, categoryName(c, o.albumCategories), c < o.albumCategories ? 2 : 1});
        writeWholeFile(target.filePath(kCategoryFile), bytes);
    }

    // Melodies: each album holds a run of consecutive melodies, as a track list would.
    std::vector<qint64> albumSize(albumCodes.size(), 0);
    {
        Random rng(seed * 4 + 1);
        ChunkedFile file(target.filePath(kMelodyFile));
        const qint64 albums = qint64(albumCodes.size());
        TMelodyRecord m;
        for (int i = 0; i < o.melodies; ++i) {
            // Spreads the melodies evenly in unbroken runs: 10 melodies over 3 albums give runs of
            // 4, 3 and 3. With fewer melodies than albums some albums stay empty and keep size 0.
            // The product is formed in 64 bits because two large counts could overflow an int.
            const size_t album = size_t(qint64(i) * albums / o.melodies);
            m.Code = i + 1;
            m.AlbumCode = albumCodes[album];
            m.Title = melodyTitle(rng);
            m.Size = melodySize(rng);
            // Complete once this loop ends; the main file reads the sums for its album records.
            albumSize[album] += m.Size;
            file.append(encodeMelody(m));
        }
        // Without this call the destructor would delete the temporary file and no melody file
        // would appear.
        file.commit();
    }

    // Filled only when pictures are wanted, and kept so that painting can wait until the records
    // are on disk.
    std::vector<QByteArray> pictureTitles;
    {
        Random rng(seed * 4 + 2);
        ChunkedFile file(target.filePath(kMainFile));
        TSoftwareRecord r;
        if (o.pictures)
            pictureTitles.reserve(size_t(o.titles));
        for (int i = 0; i < o.titles; ++i) {
            const int album = albumOfTitle[size_t(i)];
            r.Code = i + 1;
            // The two kinds of title use different numbers of draws, so switching the vocabulary
            // option also changes the years, comments and sizes that follow.
            r.Title = o.vocabulary ? vocabularyTitle(rng) : softwareTitle(rng);
            r.CategoryId = titleCategory[size_t(i)];
            // Gives 1992 to 2008.
            r.Year = quint16(1992 + rng.below(17));
            r.Comments = comments(rng);
            // Drawn for albums as well, though they don't use it, so that a title takes the same
            // draws whether or not it is an album. Moving this into the else branch would change
            // every later record.
            const qint64 size = softwareSize(rng);
            if (album >= 0) {
                r.Size = albumSize[size_t(album)];
                // Twelve albums share a CD: albums 0 to 11 are on AU-00001 and album 12 opens
                // AU-00002.
                r.CDName = cdName("AU-", album / 12 + 1);
            } else {
                r.Size = size;
                // i counts all titles, albums included, so the number rises every 40 titles and a
                // software CD may list fewer than 40 programs.
                r.CDName = cdName("SW-", i / 40 + 1);
            }
            file.append(encodeSoftware(r));
            if (o.pictures)
                pictureTitles.push_back(r.Title);
        }
        file.commit();
    }

    // The line with the counts tells which run made a catalogue: 1000 titles, 5000 melodies and
    // seed 7 read "SYNTHETIC 1000/5000 SEED 7".
    writeWholeFile(target.filePath(kInfoFile),
                   textLines({"Synthetic Catalogue Services", "1 Example Road, Testville", "catalogue@example.com",
                              "www.example.com", "+00 000 000 000",
                              "SYNTHETIC " + QByteArray::number(o.titles) + '/' + QByteArray::number(o.melodies) +
                                  " SEED " + QByteArray::number(o.seed),
                              "700"}));
    writeWholeFile(target.filePath(kRemarksFile),
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}\\f0\\fs20{\\b Synthetic catalogue}\\par "
                   "Generated for measurements; the titles are random words.\\par}");

    // Lives until the last picture is done, so a temporary application object is created at most
    // once and not for each picture.
    const PaintingScope scope;
    const QString placeholderPath = target.placeholderPath();
    // Written even when title pictures are switched off.
    writeWholeFile(placeholderPath, encodeJpeg(placeholderPicture(kPictureSize, scope), 85, placeholderPath));
    // Does nothing without the pictures option, as the list is then empty.
    for (size_t i = 0; i < pictureTitles.size(); ++i) {
        // The list is in record order, so i + 1 is the Code of the title's record. The same number
        // seeds the colours, which gives neighbouring titles different backgrounds.
        const QString path = target.picturePath(qint32(i + 1));
        const QImage image =
            titlePicture(QString::fromLatin1(pictureTitles[i]), {}, quint32(i + 1), kSmallPictureSize, scope);
        writeWholeFile(path, encodeJpeg(image, 80, path));
    }
}

} // namespace lorvo::maker
