#pragma once
// A document as one line of text with its formatting, for comparisons:
// blocks joined by " | "; a block's alignment, indents and spacing first in
// angle brackets ("<c li24 fi-12>", pixels) when it has any; a run of text
// whose format differs from the plain one as "[text|attributes]" (font family,
// size other than 12 pt, b, i, u, s, #rrggbb text colour, bg#rrggbb
// background, sup, sub). A line break inside a block shows as "\n"; a block
// drawn as a horizontal rule as "<hr>".
#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace lorvo::test {

inline QString describeFormat(const QTextCharFormat& f)
{
    QStringList a;
    if (const QStringList families = f.fontFamilies().toStringList(); !families.isEmpty())
        a << families.first();
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != 12.0)
        a << QString::number(f.fontPointSize()) + QStringLiteral("pt");
    if (f.fontWeight() >= QFont::Bold)
        a << QStringLiteral("b");
    if (f.fontItalic())
        a << QStringLiteral("i");
    if (f.fontUnderline())
        a << QStringLiteral("u");
    if (f.fontStrikeOut())
        a << QStringLiteral("s");
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        a << f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        a << QStringLiteral("bg") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        a << QStringLiteral("sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        a << QStringLiteral("sub");
    return a.join(QLatin1Char(' '));
}

inline QString describeBlock(const QTextBlock& block)
{
    QString out;
    const QTextBlockFormat bf = block.blockFormat();
    QStringList b;
    const Qt::Alignment h = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (h == Qt::AlignHCenter)
        b << QStringLiteral("c");
    else if (h == Qt::AlignRight)
        b << QStringLiteral("r");
    else if (h == Qt::AlignJustify)
        b << QStringLiteral("j");
    auto length = [&b](const char* name, qreal v) {
        if (v != 0)
            b << QLatin1String(name) + QString::number(v);
    };
    length("li", bf.leftMargin());
    length("ri", bf.rightMargin());
    length("fi", bf.textIndent());
    length("sb", bf.topMargin());
    length("sa", bf.bottomMargin());
    if (bf.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        b << QStringLiteral("hr");
    if (!b.isEmpty())
        out = QLatin1Char('<') + b.join(QLatin1Char(' ')) + QLatin1Char('>');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        QString text = f.text();
        text.replace(QChar::LineSeparator, QStringLiteral("\\n"));
        const QString attrs = describeFormat(f.charFormat());
        out += attrs.isEmpty() ? text : QLatin1Char('[') + text + QLatin1Char('|') + attrs + QLatin1Char(']');
    }
    return out;
}

inline QString describe(const QTextDocument& doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << describeBlock(b);
    return blocks.join(QStringLiteral(" | "));
}

// The first block that contains `text`, described.
inline QString describeBlockWith(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(text))
            return describeBlock(b);
    }
    return QStringLiteral("(no block with \"%1\")").arg(text);
}

} // namespace lorvo::test
