/*
 * Decodes JPEG 2000 pictures held in memory into a QImage and encodes a QImage losslessly, with
 * OpenJPEG doing the coding. OpenJPEG reaches the bytes through callbacks that share one Memory
 * cursor, which MakeStream ties to a stream. Reading goes from signature to header, size check,
 * decoding, a check of the components and scaling to 8 bits; the size check has to stay ahead of
 * decoding. Writing fills one plane per component, then sets up, starts, encodes and ends the
 * compression in that order.
 */
#include "Jp2Codec.h"

#include "PageSizeBound.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Jp2Codec {

namespace {

// One cursor serves both directions: a set pOut marks writing, otherwise pData and nSize bound the
// reading. The bytes belong to the caller and must outlive the stream.
struct Memory {
    const uint8_t* pData = nullptr;
    QByteArray* pOut = nullptr;
    OPJ_SIZE_T nSize = 0;
    OPJ_SIZE_T nPos = 0;
};

OPJ_SIZE_T ReadBytes(void* pBuffer, OPJ_SIZE_T nCount, void* pUser)
{
    auto* m = static_cast<Memory*>(pUser);
    // OpenJPEG takes this all-ones value, not 0, as the end of the data.
    if (m->nPos >= m->nSize)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min(nCount, m->nSize - m->nPos);
    std::memcpy(pBuffer, m->pData + m->nPos, n);
    m->nPos += n;
    return n;
}

OPJ_SIZE_T WriteBytes(void* pBuffer, OPJ_SIZE_T nCount, void* pUser)
{
    auto* m = static_cast<Memory*>(pUser);
    const OPJ_SIZE_T end = m->nPos + nCount;
    // The array grows only when the write passes its end, so after a seek back, as for a box
    // length filled in later, the bytes are overwritten and the rest is kept.
    if (end > OPJ_SIZE_T(m->pOut->size()))
        m->pOut->resize(qsizetype(end));
    std::memcpy(m->pOut->data() + m->nPos, pBuffer, nCount);
    m->nPos = end;
    return nCount;
}

// Moves relative to the cursor, clamped to the data when reading, and returns the distance really
// moved: at 90 of 100 bytes, a skip of 20 returns 10.
OPJ_OFF_T Skip(OPJ_OFF_T nCount, void* pUser)
{
    auto* m = static_cast<Memory*>(pUser);
    // When writing there is no end yet, so the limit is just the largest position a signed offset
    // can hold.
    const OPJ_SIZE_T limit = m->pOut ? OPJ_SIZE_T(-1) / 2 : m->nSize;
    const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(OPJ_OFF_T(m->nPos) + nCount, 0, OPJ_OFF_T(limit));
    const OPJ_OFF_T moved = target - OPJ_OFF_T(m->nPos);
    m->nPos = OPJ_SIZE_T(target);
    return moved;
}

OPJ_BOOL Seek(OPJ_OFF_T nPos, void* pUser)
{
    auto* m = static_cast<Memory*>(pUser);
    if (nPos < 0 || (!m->pOut && OPJ_SIZE_T(nPos) > m->nSize))
        return OPJ_FALSE;
    m->nPos = OPJ_SIZE_T(nPos);
    return OPJ_TRUE;
}

// Swallows the library's messages; callers learn of a failure from return values alone.
void Quiet(const char*, void*)
{
}

struct CodecDeleter {
    void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};
struct ImageDeleter {
    void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};

opj_stream_t* MakeStream(Memory* pMemory, bool bInput)
{
    opj_stream_t* pStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, bInput ? OPJ_TRUE : OPJ_FALSE);
    if (!pStream)
        return nullptr;
    // The null free function leaves the Memory with the caller, so destroying the stream does not
    // touch it.
    opj_stream_set_user_data(pStream, pMemory, nullptr);
    if (bInput) {
        opj_stream_set_user_data_length(pStream, pMemory->nSize);
        opj_stream_set_read_function(pStream, ReadBytes);
    } else {
        opj_stream_set_write_function(pStream, WriteBytes);
    }
    opj_stream_set_skip_function(pStream, Skip);
    opj_stream_set_seek_function(pStream, Seek);
    return pStream;
}

// Brings one sample to 0..255. Signed samples are first shifted up by half their range, so -128 at
// 8 bits becomes 0. Deeper ones lose their low bits (4095 at 12 bits gives 255), shallower ones
// are stretched (7 at 4 bits gives 7 * 255 / 15 = 119). The precision must be 1 to 31, or the
// shifts are undefined; Read checks this first.
int Sample(const opj_image_comp_t& comp, size_t i)
{
    int v = comp.data[i] + (comp.sgnd ? 1 << (comp.prec - 1) : 0);
    if (comp.prec > 8)
        v >>= comp.prec - 8;
    else if (comp.prec < 8)
        v = v * 255 / ((1 << comp.prec) - 1);
    return std::clamp(v, 0, 255);
}

} // namespace

bool IsJp2(const uint8_t* p, size_t n)
{
    static const uint8_t kSignature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return n >= sizeof kSignature && std::memcmp(p, kSignature, sizeof kSignature) == 0;
}

bool IsCodeStream(const uint8_t* p, size_t n)
{
    // The start-of-codestream marker, followed at once by the size marker.
    return n >= 4 && p[0] == 0xFF && p[1] == 0x4F && p[2] == 0xFF && p[3] == 0x51;
}

bool Read(const uint8_t* pData, size_t nSize, QImage& image, QString& error)
{
    Memory memory;
    memory.pData = pData;
    memory.nSize = nSize;
    // Whatever lacks the JP2 signature is tried as a bare code stream; other data then fails at
    // the header.
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(IsJp2(pData, nSize) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(MakeStream(&memory, true));
    if (!codec || !stream) {
        error = QStringLiteral("out of memory");
        return false;
    }
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* pRaw = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &pRaw)) {
        // No owner holds the image yet, so a header that failed midway is released by hand.
        opj_image_destroy(pRaw);
        error = QStringLiteral("not a JPEG 2000 file");
        return false;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> raw(pRaw);
    // The picture is the area between two corners: x0 = 10 and x1 = 110 make it 100 wide. The
    // subtraction is unsigned and wraps when the corners are reversed, hence the order test beside
    // the size bound.
    const uint64_t nWidth = raw->x1 - raw->x0, nHeight = raw->y1 - raw->y0;
    if (raw->x1 < raw->x0 || raw->y1 < raw->y0 || !PageSizeBound::Allowed(nWidth, nHeight)) {
        error = QStringLiteral("JPEG 2000 size refused (%1 x %2)").arg(nWidth).arg(nHeight);
        return false;
    }
    if (raw->numcomps == 0) {
        error = QStringLiteral("JPEG 2000 file without components");
        return false;
    }
    if (!opj_decode(codec.get(), stream.get(), raw.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        error = QStringLiteral("damaged JPEG 2000 file");
        return false;
    }
    // Only pictures whose components all cover the whole image are taken.
    for (OPJ_UINT32 c = 0; c < raw->numcomps; ++c) {
        const opj_image_comp_t& comp = raw->comps[c];
        // The pixel loop uses one index for all components, so a colour plane stored at half width
        // would be read past its end.
        if (!comp.data || comp.w != nWidth || comp.h != nHeight || comp.prec == 0 || comp.prec > 31) {
            error = QStringLiteral("JPEG 2000 form not supported");
            return false;
        }
    }
    // One component is grey, two are grey with alpha, three are colour, four or more are colour
    // with alpha; those after the fourth are ignored.
    const bool bColour = raw->numcomps >= 3;
    const bool bAlpha = raw->numcomps == 2 || raw->numcomps >= 4;
    QImage out(int(nWidth), int(nHeight), bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) {
        error = QStringLiteral("out of memory");
        return false;
    }
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const size_t i = size_t(y) * nWidth + size_t(x);
            const int r = Sample(raw->comps[0], i);
            const int g = bColour ? Sample(raw->comps[1], i) : r;
            const int b = bColour ? Sample(raw->comps[2], i) : r;
            const int a = bAlpha ? Sample(raw->comps[bColour ? 3 : 1], i) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    image = out;
    return true;
}

bool Write(QByteArray& out, const QImage& source, bool codeStream)
{
    if (source.isNull())
        return false;
    const bool bGrey = source.isGrayscale();
    const bool bAlpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Gives 1 to 4, which the four entries of parms hold, in the layout Read expects, alpha last.
    const int nComps = (bGrey ? 1 : 3) + (bAlpha ? 1 : 0);
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (int c = 0; c < nComps; ++c) {
        parms[c].dx = parms[c].dy = 1;
        parms[c].w = OPJ_UINT32(image.width());
        parms[c].h = OPJ_UINT32(image.height());
        parms[c].prec = 8;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> raw(
        opj_image_create(OPJ_UINT32(nComps), parms, bGrey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!raw)
        return false;
    // opj_image_create sizes the components but leaves the image's own extent unset, and the
    // encoder works from that extent.
    raw->x1 = OPJ_UINT32(image.width());
    raw->y1 = OPJ_UINT32(image.height());
    if (bAlpha)
        raw->comps[nComps - 1].alpha = 1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const size_t i = size_t(y) * size_t(image.width()) + size_t(x);
            if (bGrey) {
                raw->comps[0].data[i] = qGray(line[x]);
            } else {
                raw->comps[0].data[i] = qRed(line[x]);
                raw->comps[1].data[i] = qGreen(line[x]);
                raw->comps[2].data[i] = qBlue(line[x]);
            }
            if (bAlpha)
                raw->comps[nComps - 1].data[i] = qAlpha(line[x]);
        }
    }
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(codeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec)
        return false;
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_cparameters_t parameters;
    // The default is six resolutions. For a shorter side of 20 the loop below drops to five, since
    // 32 exceeds 20 and 16 does not.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    // The colour transform mixes the first three components, so grey has to go without it.
    parameters.tcp_mct = bGrey ? 0 : 1;
    // Each resolution level halves the picture; a small picture has fewer of them.
    while (parameters.numresolution > 1 &&
           (1 << (parameters.numresolution - 1)) > std::min(image.width(), image.height()))
        --parameters.numresolution;
    // Encoding goes into a local array, so a failure at any step leaves the caller's out as it
    // was.
    QByteArray bytes;
    Memory memory;
    memory.pOut = &bytes;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(MakeStream(&memory, false));
    if (!stream || !opj_setup_encoder(codec.get(), &parameters, raw.get()) ||
        !opj_start_compress(codec.get(), raw.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return false;
    out = bytes;
    return true;
}

} // namespace Jp2Codec
