#include "readers/multibytedecoder.h"

#include "readers/codepages.h"

#include <QStringDecoder>

namespace lorvo {

namespace {

class QtDecoder final : public MultiByteDecoder {
public:
    explicit QtDecoder(const char* name) : m_name(name), m_decoder(name, QStringConverter::Flag::Stateless) {}
    bool isValid() const { return m_decoder.isValid(); }

    QString decode(QByteArrayView bytes) override
    {
        m_decoder.resetState();
        QString text = m_decoder.decode(bytes);
        // Some of Qt's converters substitute the control character SUB for what they cannot read.
        const bool substituted =
            text.contains(QChar::ReplacementCharacter) || (text.contains(u'\x1a') && !bytes.contains('\x1a'));
        if (!m_decoder.hasError())
            return substituted ? QString() : text;
        // Qt's converter keeps reporting an error once it has seen one: a fresh one for the next character.
        m_decoder = QStringDecoder(m_name, QStringConverter::Flag::Stateless);
        return {};
    }

private:
    const char* m_name;
    QStringDecoder m_decoder;
};

} // namespace

std::unique_ptr<MultiByteDecoder> openSystemDecoder(int codePage)
{
    const auto names = codePageNames(codePage);
    return names.empty() ? nullptr : openPlatformDecoder(codePage, names);
}

std::unique_ptr<MultiByteDecoder> openCodePageDecoder(int codePage)
{
    for (const char* name : codePageNames(codePage)) {
        auto decoder = std::make_unique<QtDecoder>(name);
        if (decoder->isValid())
            return decoder;
    }
    return openSystemDecoder(codePage);
}

} // namespace lorvo
