#pragma once
// GIF pictures through giflib: every frame of a file is a page of its own; writing makes one file
// of all pages, each with its own colour table of at most 256 colours.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace GifCodec {

bool IsGif(const uint8_t* pData, size_t nSize);
// Frame nFrame of the file (on a canvas of the file's screen size; transparent pixels of a frame
// with a transparent colour give a picture with alpha); nFrames gets the file's frame count.
// False, with error, when the file cannot be read or has no such frame.
bool Read(const uint8_t* pData, size_t nSize, int nFrame, QImage& image, int& nFrames, QString& error);
// The pages as one GIF file; false when a page is empty or giflib refuses.
bool Write(QByteArray& out, const std::vector<QImage>& pages);

} // namespace GifCodec
