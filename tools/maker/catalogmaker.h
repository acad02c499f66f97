#pragma once
// Writes catalogue folders: from a JSON description (the demo), or a large
// deterministic synthetic one for benchmarks. Throws lorvo::FileError.
#include <QString>

namespace lorvo::maker {

struct SyntheticOptions {
    int titles = 100000;
    int melodies = 1000000;
    int categories = 40;      // of which the first `albumCategories` have Type 2
    int albumCategories = 4;
    quint32 seed = 1;
    bool pictures = false;    // write a small picture per title
};

void writeSynthetic(const QString& folder, const SyntheticOptions& options);
void writeFromDescription(const QString& jsonPath, const QString& folder);

} // namespace lorvo::maker
