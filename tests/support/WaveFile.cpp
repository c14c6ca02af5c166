/*
 * Builds a complete Wave file in memory, header chunks and then zero samples, and writes it out in
 * one go.
 */
#include "WaveFile.h"

#include <QFile>
#include <QtEndian>

namespace {

QByteArray Le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le16(quint16 v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

} // namespace

namespace WaveFile {

QByteArray PcmSilence(int nSeconds)
{
    const QByteArray samples(16000 * nSeconds, 0);
    // PCM, one channel, 8000 samples a second, 16000 bytes a second, 2-byte frames of 16 bits.
    const QByteArray fmt = Le16(1) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(16);
    // The RIFF size leaves out the first 8 bytes of the file: one second has 16000 sample bytes,
    // so it is 4 + 8 + 16 + 8 + 16000 = 16036.
    return "RIFF" + Le32(4 + 8 + fmt.size() + 8 + samples.size()) + "WAVE" + "fmt " + Le32(fmt.size()) + fmt + "data"
           + Le32(samples.size()) + samples;
}

bool Write(const QString& path, int nSeconds)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(PcmSilence(nSeconds)) >= 0;
}

} // namespace WaveFile
