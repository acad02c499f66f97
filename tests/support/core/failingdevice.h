#pragma once
// A device that serves its bytes and then fails every further read, as a disk
// that breaks in the middle of a file does.
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace lorvo::test {

class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(QByteArray bytes) : m_bytes(std::move(bytes)) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_pos >= m_bytes.size()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_pos);
        std::memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

} // namespace lorvo::test
