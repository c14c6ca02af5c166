#pragma once
// JPEG 2000 pictures through OpenJPEG: the JP2 file form and the bare code stream (j2k, jpc, j2c),
// grey or colour, with or without alpha; written losslessly.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace Jp2Codec {

bool IsJp2(const uint8_t* pData, size_t nSize);
bool IsCodeStream(const uint8_t* pData, size_t nSize);
// The picture; false, with error, when the file cannot be read.
bool Read(const uint8_t* pData, size_t nSize, QImage& image, QString& error);
// The picture as a JP2 file, or as a bare code stream when codeStream is set.
bool Write(QByteArray& out, const QImage& image, bool codeStream);

} // namespace Jp2Codec
