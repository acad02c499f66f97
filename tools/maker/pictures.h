#pragma once
// The pictures the maker paints: a title's picture and the placeholder.
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class QGuiApplication;

namespace lorvo::maker {

// Text needs fonts, and fonts need a QGuiApplication. While a scope lives, one
// exists: the caller's own, or a temporary one (offscreen unless the caller
// chose a platform) when the process has no application object at all. Under a
// plain QCoreApplication no fonts are available and pictures are drawn without
// text.
class PaintingScope {
public:
    PaintingScope();
    ~PaintingScope();
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;
    bool canDrawText() const { return m_canDrawText; }

private:
    std::unique_ptr<QGuiApplication> m_ownApp;
    bool m_canDrawText = false;
};

inline constexpr QSize kPictureSize{300, 400};

// The title on a gradient whose colours follow from `colourSeed`, with an
// optional smaller caption (CD name, year) near the bottom.
QImage titlePicture(const QString& title, const QString& caption, quint32 colourSeed, QSize size,
                    const PaintingScope& scope);

// A neutral grey "No picture" card.
QImage placeholderPicture(QSize size, const PaintingScope& scope);

} // namespace lorvo::maker
