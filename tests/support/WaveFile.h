#pragma once
// Voice message fixtures: Wave recordings of 8 kHz, 16-bit mono PCM silence.
#include <QByteArray>
#include <QString>

namespace WaveFile {

QByteArray PcmSilence(int nSeconds);
// Writes the recording; false when the file cannot be written.
bool Write(const QString& path, int nSeconds);

} // namespace WaveFile
